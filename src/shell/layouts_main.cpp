// Display schemes of the main window: the pane arrangement stored in and
// restored from the layout files, the mode switch and the factory restore.
#include "platform/app_state.h"
#include "platform/dialogs.h"
#include "shell/frm_main.h"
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

QByteArray frm_main::layout_bytes() const { return saveState(k_layout_version); }

void frm_main::save_state(int n)
{
    // An operator keeps only the start-up arrangement.
    if (app().user_level == 0 && n != 0)
        return;
    layouts::write(app().home, n, layout_bytes());
}

void frm_main::load_state(int n)
{
    shown_scheme = n;
    if (n != 6)
        frame4_[0]->setVisible(true);
    const QByteArray bytes = layouts::read(app().home, n);
    if (!bytes.isEmpty())
        restoreState(bytes, k_layout_version);
    apply_dock_features();
    update_desk_room();
    int hidden = 0;
    for (const char* title : {"稳态数据", "实时曲线", "虚拟仪器"})
        if (QDockWidget* d = pane_by_title(QString::fromUtf8(title)); d && d->isHidden())
            ++hidden;
    if (QDockWidget* d = pane_by_title(QStringLiteral("瞬态数据")); d && d->isHidden())
        frame4_[1]->setVisible(false);  // and stays hidden
    if (hidden == 3)
        frame4_[0]->setVisible(false);
}

void frm_main::mode_switch(int k)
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
        cur_item = 6;
        load_state(6);
        task_title = QStringLiteral("全自动试验：");
        picdesk_->setVisible(true);
        if (app().user_level == 0)
            picture2_->setVisible(true);
    } else {
        save_state(6);
    }
}

void frm_main::bring_forward(int index)
{
    const QString title = index == 0 ? QStringLiteral("参数设置") : QStringLiteral("报警记录");
    if (QDockWidget* d = pane_by_title(title)) {
        d->show();
        d->raise();
    }
}

void frm_main::restore_factory_layouts()
{
    if (dialogs().message(QStringLiteral("确定要恢复全部显示方案的默认布局？"), Buttons::OkCancel,
                          Icon::None, {}, Answer::Cancel)
        != Answer::Ok)
        return;
    layouts::restore_factory(app().home);
    load_state(cur_item);
    update();
    dialogs().message(QStringLiteral("恢复默认布局成功！"));
}
