// The toolbar's buttons, the print menu of its drop-down button, the data
// export, and the meter parameter window it opens.
#include "jobs/job_handle.h"
#include "platform/app_state.h"
#include "platform/dialogs.h"
#include "platform/home.h"
#include "workbook/print_job.h"
#include "workbook/sheet_print.h"
#include "workbook/export_file.h"
#include "shell/icons.h"
#include "shell/main_window.h"
#include "shell/steady_print.h"
#include "widgets/indicators.h"
#include "widgets/screen_capture.h"

#include <QAction>
#include <QDir>
#include <QDockWidget>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QPrinter>
#include <QPushButton>
#include <QToolBar>
#include <QToolButton>

namespace {

struct Tb {
    int index;
    const char* caption;  // nullptr: separator or placeholder
};
// Buttons 2, 5, 7 are separators, 9 and 11 placeholders, 3 an empty button.
const Tb k_buttons[] = {
    {1, "系统参数 "},
    {3, ""},
    {4, "保存"},
    {6, "查询"},
    {8, "导出数据"},
    {10, "性能报表"},
    {12, "打印"},
};
const char* const k_print_menu[9] = {"打印屏幕",     "-",           "打印稳态数据",
                                     "全部瞬态数据", "实时曲线数据", "-",
                                     "打印性能报告", "-",           "打印报警记录"};

// The folder a save dialog opens in: export_path names the last exported
// file (or a folder).
QString export_folder()
{
    const QString p = app().export_path;
    if (p.isEmpty())
        return QDir::homePath();
    const QFileInfo fi(p);
    return fi.isDir() ? p : fi.absolutePath();
}

// The proposed file: base name (when safe as a file name) + ".xlsx" in the
// export folder.
QString proposed_file(const QString& base)
{
    const QString name = base + QStringLiteral(".xlsx");
    const QString f = home::file_in(export_folder(), name);
    return f.isEmpty() ? export_folder() : f;
}

}  // namespace

// Asks where to export, writes book there and says how it went; the file
// chosen becomes the folder of the next export.
static void export_book_dialog(const Workbook& book, const QString& base, const QString& done)
{
    const wb::Exported e = wb::export_book_dialog(
        book, {QStringLiteral("导出"), proposed_file(base), QStringLiteral("Excel 工作簿 (*.xlsx)"),
               QStringLiteral("xlsx"), done});
    if (!e.path.isEmpty())
        app().export_path = e.path;
}

void MainWindow::build_toolbar_buttons()
{
    for (int index = 1; index <= 12; ++index) {
        const Tb* tb = nullptr;
        for (const Tb& t : k_buttons)
            if (t.index == index)
                tb = &t;
        if (!tb) {
            if (index == 2 || index == 5 || index == 7)
                tb_buttons_[index] = toolbar_->addSeparator();
            continue;
        }
        auto* a = new QAction(QString::fromUtf8(tb->caption), toolbar_);
        a->setObjectName(QStringLiteral("Tb_ShortcutBar_%1").arg(index));
        a->setIcon(icons::toolbar_icon(index));
        connect(a, &QAction::triggered, this, [this, index] { toolbar_click(index); });
        tb_buttons_[index] = a;
        if (index != 12) {
            toolbar_->addAction(a);
            continue;
        }
        auto* menu = new QMenu(this);
        menu->setObjectName(QStringLiteral("ButtonMenus_12"));
        for (int i = 1; i <= 9; ++i) {
            QAction* m = QString::fromUtf8(k_print_menu[i - 1]) == QLatin1String("-")
                             ? menu->addSeparator()
                             : menu->addAction(QString::fromUtf8(k_print_menu[i - 1]));
            m->setObjectName(QStringLiteral("ButtonMenu_%1").arg(i));
            connect(m, &QAction::triggered, this, [this, i] { print_menu_click(i); });
        }
        auto* tbtn = new QToolButton(toolbar_);
        tbtn->setDefaultAction(a);
        tbtn->setMenu(menu);
        tbtn->setPopupMode(QToolButton::MenuButtonPopup);
        tbtn->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        toolbar_->addWidget(tbtn);
    }
    // Captions under the pictures keep the toolbar narrow enough for a
    // 1366 px wide screen.
    toolbar_->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    toolbar_->addSeparator();
}

QAction* MainWindow::toolbar_button(int index) const
{
    const auto it = tb_buttons_.find(index);
    return it == tb_buttons_.end() ? nullptr : it->second;
}

void MainWindow::show_meter_params()
{
    if (!meter_params_window_ && hooks_.make_meter_params)
        // Owned by the main window, so that it stays in front of it.
        meter_params_window_ = hooks_.make_meter_params();
    if (!meter_params_window_)
        return;
    meter_params_window_->show();
    meter_params_window_->raise();
    meter_params_window_->activateWindow();
}

QWidget* MainWindow::meter_params_window() const { return meter_params_window_.get(); }

void MainWindow::unload_meter_params()
{
    // Unloaded after the click that asked for it has returned.
    if (meter_params_window_) meter_params_window_.release()->deleteLater();
}

void MainWindow::toolbar_click(int index)
{
    switch (index) {
    case 1:
        if (meter::JobHandle::refuse_if_busy())
            return;
        show_meter_params();
        break;
    case 4:
        if (record_.save)
            record_.save();
        break;
    case 6:
        if (hooks_.show_record_browser)
            hooks_.show_record_browser();
        break;
    case 8:
        export_data();
        break;
    case 10:
        picture2_->hide();
        picdesk_->hide();
        if (hooks_.show_performance_report)
            hooks_.show_performance_report(true);
        break;
    case 12:
        // The face presses "仪表参数...", which opens the parameter window
        // during a job too: only button 1 refuses while busy, and the
        // window's own commands refuse to talk to the meter then.
        if (curt_button2_8_ && curt_button2_8_->isEnabled())
            curt_button2_8_->click();
        break;
    default:
        break;
    }
}

void MainWindow::export_data()
{
    if (!record_.attached())
        return;
    const RecordAccess& b = record_;
    // The export workbook puts the load steps over sheets 7 and 8 of the
    // composition book, which hold the harmonics pages: it is composed in
    // a copy, and print_book stays as the prints need it.
    Workbook out = *b.print;
    if (out.sheet_count() < b.print_sheets)
        out.set_sheet_count(b.print_sheets);
    for (int i = 0; i <= 10 && i + 1 <= b.steady->sheet_count(); ++i) {
        out.copy_range(*b.steady, i + 1, {1, 1, 34, 5}, i + 7, 1, 1);
        out.set_sheet_name(i + 7, b.steady->sheet_name(i + 1));
    }
    if (hooks_.print_chart_sheet)
        hooks_.print_chart_sheet(out, false);
    out.copy_range(*b.alarm_log, 1, {1, 1, 65500, 4}, b.alarm_print_sheet, 2, 1);
    export_book_dialog(out, text2_[1]->text(), QStringLiteral("导出数据、曲线，成功！"));
}

void MainWindow::with_pane_shown(const QString& title, const std::function<void()>& print)
{
    const bool desk_shown = !picdesk_->isHidden();
    picdesk_->show();
    QDockWidget* dock = pane_by_title(title);
    const bool hidden = dock && dock->isHidden();
    // Raising the pane switches the tabs it shares: the tab the user had in
    // front comes back after the print (a pane behind a tab is parked where
    // nothing of it shows).
    QDockWidget* front = nullptr;
    if (dock)
        for (QDockWidget* d : tabifiedDockWidgets(dock))
            if (!d->visibleRegion().isEmpty())
                front = d;
    if (dock) {
        dock->show();
        dock->raise();
    }
    print();
    if (dock)
        dock->setHidden(hidden);
    if (front)
        front->raise();
    picdesk_->setVisible(desk_shown);
}

void MainWindow::print_menu_click(int index)
{
    auto printer = wb::make_printer(app().print_pdf_dir);
    const RecordAccess* b = record_.attached() ? &record_ : nullptr;
    switch (index) {
    case 1: {
        std::vector<std::pair<SegmentDisplay*, bool>> leds;
        for (int i = 0; i < 12; ++i)
            if (auto* d = findChild<SegmentDisplay*>(QStringLiteral("GXLEDDisplay1_%1").arg(i))) {
                leds.emplace_back(d, d->blinking());
                d->set_blinking(false);
            }
        Delay(1000);
        // The whole screen as it looks now: the parameter window, the busy
        // dialog and the other windows of the program with the main window.
        const QImage shot = screen_capture::capture_screen(this);
        QString error;
        if (dialogs().print_setup(*printer) && !wb::print_picture(*printer, shot, &error))
            dialogs().message(error);
        for (auto& [d, on] : leds)
            d->set_blinking(on);
        break;
    }
    case 3:
        if (b)
            with_pane_shown(QStringLiteral("稳态数据"), [&] {
                wb::print_sheets_with_dialog(dialogs(), steady_print::print_book(*b->steady),
                                             *printer, wb::PrintWhich::All);
            });
        break;
    case 4:
        if (b)
            with_pane_shown(QStringLiteral("瞬态数据"), [&] {
                Workbook& tb = *b->tran;
                const std::uint8_t mask =
                    hooks_.curve_picker ? hooks_.curve_picker(tb.active_sheet()) : 0;
                if (mask == 0)
                    return;
                int first = 0;
                for (int i = 1; i <= 8; ++i) {
                    const bool on = mask & (1u << (i - 1));
                    tb.set_print_flag(i, on);
                    if (on && !first)
                        first = i;
                }
                tb.set_active_sheet(first);  // flags first as well
                if (hooks_.print_curve_sheets)
                    hooks_.print_curve_sheets(false);
                for (int i = 1; i <= 8; ++i)
                    tb.set_print_flag(i, false);
            });
        break;
    case 5:
        if (b)
            with_pane_shown(QStringLiteral("实时曲线"), [&] {
                Workbook& pb = *b->print;
                if (hooks_.print_chart_sheet)
                    hooks_.print_chart_sheet(pb, false);
                pb.set_active_sheet(b->chart_sheet);
                pb.set_print_area(b->chart_sheet,
                                  QStringLiteral("$a$1:$l$%1").arg(*b->tick_count + 31));
                wb::print_sheets_with_dialog(dialogs(), pb, *printer, wb::PrintWhich::Active);
            });
        break;
    case 7:
        if (hooks_.print_performance_report)
            hooks_.print_performance_report();
        break;
    case 9:
        if (b && *b->alarm_count != 0)
            wb::print_sheets_with_dialog(dialogs(), *b->alarm_log, *printer,
                                         wb::PrintWhich::Active);
        else
            dialogs().message(QStringLiteral("没有报警数据，无须打印！"));
        break;
    default:
        break;
    }
}

void MainWindow::alarm_export()
{
    if (record_.attached())
        export_book_dialog(*record_.alarm_log,
                           QStringLiteral("报警数据") + text2_[1]->text(),
                           QStringLiteral("报警数据导出成功！"));
}

void MainWindow::alarm_print()
{
    if (record_.attached() && *record_.alarm_count >= 1) {
        auto printer = wb::make_printer(app().print_pdf_dir);
        wb::print_sheets_with_dialog(dialogs(), *record_.alarm_log, *printer,
                                     wb::PrintWhich::Active);
    } else {
        dialogs().message(QStringLiteral("没有报警记录！"));
    }
}
