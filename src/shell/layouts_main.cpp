// Display schemes of the main window: the pane arrangement stored in and
// restored from the layout files, the mode switch and the factory restore.
#include "platform/app_state.h"
#include "platform/dialogs.h"
#include "shell/main_window.h"
#include "shell/layouts.h"

#include <QAction>
#include <QDockWidget>
#include <QLabel>
#include <QMenu>
#include <QToolButton>

namespace {
// Version tag of the saved arrangements; a file of another version is
// refused by restoreState and the previous arrangement stays.
constexpr int k_layout_version = 1;
}  // namespace

QByteArray MainWindow::layout_bytes() const { return saveState(k_layout_version); }

// For an operator, any scheme but 0 returns true with nothing written, so callers report no
// failure for it.
bool MainWindow::store_state(int n, QString* error)
{
    // An operator keeps only the start-up arrangement.
    if (app().user_level == 0 && n != 0)
        return true;
    return layouts::write(app().home, n, layout_bytes(), error);
}

void MainWindow::save_state(int n)
{
    QString error;
    if (!store_state(n, &error))
        report_layout_failures({error});
}

void MainWindow::report_layout_failures(const QStringList& errors)
{
    // An empty list shows nothing, so a caller can pass on whatever it gathered.
    if (!errors.isEmpty())
        dialogs().message(QStringLiteral("显示方案的布局未保存：\n%1").arg(errors.join(QLatin1Char('\n'))));
}

void MainWindow::load_state(int n)
{
    shown_scheme = n;
    // Scheme 6 is left out because mode_switch(0) has just hidden this box and loads 6 straight
    // after.
    if (n != 6)
        frame4_[0]->setVisible(true);
    const QByteArray bytes = layouts::read(app().home, n);
    // Without bytes the panes stay as they are, but the steps below still run against them.
    if (!bytes.isEmpty())
        restoreState(bytes, k_layout_version);
    apply_dock_features();
    update_desk_room();
    // Counts the panes that are explicitly hidden; isHidden() does not depend on the main window
    // being on screen yet. A title without a pane is not counted, so the box goes only when all
    // three exist and are hidden: two hidden and one open gives 2 and keeps it.
    int hidden = 0;
    for (const char* title : {"稳态数据", "实时曲线", "虚拟仪器"})
        if (QDockWidget* d = pane_by_title(QString::fromUtf8(title)); d && d->isHidden())
            ++hidden;
    if (QDockWidget* d = pane_by_title(QStringLiteral("瞬态数据")); d && d->isHidden())
        frame4_[1]->setVisible(false);  // and stays hidden
    if (hidden == 3)
        frame4_[0]->setVisible(false);
}

// k is the button that was clicked: 0 enters automatic mode, 1 returns to manual. The clicked
// button gives way to its partner 1 - k, so the one showing offers the way back.
void MainWindow::mode_switch(int k)
{
    if (k != 0 && k != 1)
        return;
    image3_[k]->setVisible(false);
    image3_[1 - k]->setVisible(true);
    label1_[1 - k]->setVisible(true);
    label1_[k]->setVisible(false);
    frame4_[0]->setVisible(k != 0);
    menu(QStringLiteral("mnubg"))->menuAction()->setEnabled(k != 0);
    if (k == 0) {
        // Set along with the load, since restore_factory_layouts reloads whichever scheme cur_item
        // names.
        cur_item = 6;
        load_state(6);
        task_title = QStringLiteral("全自动试验：");
        picdesk_->setVisible(true);
        if (app().user_level == 0)
            picture2_->setVisible(true);
    } else {
        // Leaving automatic mode keeps its arrangement as scheme 6, the one loaded on the next
        // entry; for an operator store_state skips this.
        save_state(6);
    }
}

void MainWindow::bring_forward(int index)
{
    const QString title = index == 0 ? QStringLiteral("参数设置") : QStringLiteral("报警记录");
    if (QDockWidget* d = pane_by_title(title)) {
        // A closed pane must be shown first; raise() then brings it to the front of any tabs it
        // shares.
        d->show();
        d->raise();
    }
}

void MainWindow::restore_factory_layouts()
{
    if (dialogs().message(QStringLiteral("确定要恢复全部显示方案的默认布局？"), Buttons::OkCancel,
                          Icon::None, {}, Answer::Cancel)
        != Answer::Ok)
        return;
    const layouts::Restored r = layouts::restore_factory(app().home);
    // Told before the result, because an earlier restore may have been settled even when this one
    // fails.
    if (!r.kept.isEmpty())
        dialogs().message(QStringLiteral("上次中断的保存已处理完毕：\n%1").arg(r.kept.join(QLatin1Char('\n'))));
    if (!r.error.isEmpty()) {
        dialogs().message(QStringLiteral("恢复默认布局失败，原有布局未改变：\n%1").arg(r.error));
        return;
    }
    // Loads the current scheme again so that the window shows the file now in place, not the
    // arrangement from before the restore.
    load_state(cur_item);
    update();
    if (!r.missing.isEmpty()) {
        dialogs().message(QStringLiteral("已恢复 %1 个方案的默认布局；以下出厂布局无法读取，对应方案的布局未改变：\n%2")
                              .arg(r.restored)
                              .arg(r.missing.join(QLatin1Char('\n'))));
        return;
    }
    dialogs().message(QStringLiteral("恢复默认布局成功！"));
}
