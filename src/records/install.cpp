#include "records/install.h"

#include "records/record_session.h"
#include "records/record_store.h"

#include "workbook/sheet_view.h"
#include "records/record_browser_window.h"
#include "records/record_binding.h"
#include "shell/main_window.h"
#include "widgets/navigation_menu.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QMenu>

namespace records {

namespace {

// The record browser, loaded on its first showing; shown again as it was
// while it stays loaded, and maximised, as it is designed, whichever "查询"
// opened it.
void show_browser(MainWindow& w, RecordSession& s)
{
    if (!s.browser) {
        s.browser = new RecordBrowserWindow(s, w.db());  // the session deletes it
        // A window of its own, owned by the main window so that it stays in
        // front of it (the session goes before the main window's children).
        s.browser->setParent(&w, s.browser->windowFlags() | Qt::Window);
    }
    s.browser->showMaximized();
    s.browser->raise();
    s.browser->activateWindow();
}

RecordAccess access_of(RecordSession& s)
{
    RecordBooks& b = s.books;
    RecordAccess a;
    a.steady = &b.steady_book;
    a.tran = &b.tran_book;
    a.print = &b.print_book;
    a.alarm_log = &b.alarm_log;
    a.rt_log = &b.rt_log;
    a.alarm_count = &b.alarm_count;
    a.tick_count = &b.tick_count;
    a.print_sheets = kPrintSheets;
    a.chart_sheet = kChartSheet;
    a.alarm_print_sheet = kAlarmPrintSheet;
    a.save = [&s] { s.lifecycle.isave_Click(); };
    return a;
}

std::shared_ptr<RecordSession> attach(MainWindow& w, QString* error, QString* details)
{
    auto s = std::make_shared<RecordSession>(w.db(), app().home);
    if (!s->start_up(app().report_title, error, details))
        return nullptr;
    RecordSession* rs = s.get();
    MainWindow* win = &w;
    w.set_record_access(access_of(*rs));

    rs->binding = std::make_unique<RecordBinding>(RecordWidgets::find(&w), rs->params,
                                                  rs->lifecycle, nullptr);

    LifecycleHooks& h = rs->lifecycle.hooks;
    h.en_btn = [win] { win->en_btn(); };
    h.enable_job_controls = [win] {
        if (QWidget* tran = win->findChild<QWidget*>(QStringLiteral("F1Book1_0")))
            tran->setEnabled(true);
        if (QMenu* bg = win->menu(QStringLiteral("mnubg")))
            bg->menuAction()->setEnabled(true);
    };
    h.hide_picture = [win] {
        QWidget* p = win->findChild<QWidget*>(QStringLiteral("Picture1_1"));
        if (p && p->isVisible()) {
            p->hide();
            QCoreApplication::processEvents();
        }
    };
    h.untick_wave = [win] {
        if (auto* b = win->findChild<QAbstractButton*>(QStringLiteral("Check2_6")))
            b->setChecked(false);
    };
    h.reset_run_time = [win] {
        if (auto* t = win->findChild<QLineEdit*>(QStringLiteral("Text1")))
            t->setText(QStringLiteral("运行:00时00分00秒"));
    };
    // The window's own hooks are read at call time: the subsystems that own
    // the charts install them after this.
    h.chart_init = [win] {
        if (win->hooks().chart_init)
            win->hooks().chart_init();
    };
    h.alarms_off = [win] {
        if (win->hooks().stop_blinking)
            win->hooks().stop_blinking();
        if (win->hooks().stop_chime)
            win->hooks().stop_chime();
    };
    h.reset_realtime_chart = [win] {
        if (win->hooks().pego1_init)
            win->hooks().pego1_init();
        if (win->hooks().startup_phasor)
            win->hooks().startup_phasor();
    };
    h.select_regular_group = [win] {
        if (NavigationMenu* m = win->menu_left())
            m->SetClickButton(QStringLiteral("CheckDnb1"), QStringLiteral("常规测试"));
    };

    // New books (a new record, a load): the transient pane shows them at
    // once, and its curve-kind box names the sheet shown ("  全部曲线", the
    // last entry, goes with any sheet and stays).
    h.books_changed = [win, rs] {
        win->books_replaced();
        QComboBox* box = win->combo5();
        const int s = rs->books.tran_book.active_sheet();
        if (box && box->currentIndex() != box->count() - 1 && s >= 1 && s < box->count())
            box->setCurrentIndex(s - 1);
    };

    h.after_load = [win, rs] {
        win->raise();
        win->activateWindow();
        if (rs->browser)
            rs->browser->hide();
        win->refresh_form();
        if (auto* tran = win->findChild<SheetView*>(QStringLiteral("F1Book1_0"))) {
            tran->setFocus();
        }
    };
    return s;
}

}  // namespace

void install(MainWindow& w)
{
    MainWindow::Hooks& wh = w.hooks();
    wh.recover_records = [&w](QString* why, QStringList* kept) {
        return RecordStore(w.db(), app().home).recover_at_start(why, kept);
    };
    wh.attach_records = [&w](QString* error, QString* details) { return attach(w, error, details); };
    // "查询" of the menu and of the toolbar.
    wh.show_record_browser = [&w] {
        if (RecordSession* rs = w.records())
            show_browser(w, *rs);
    };
    wh.prepare_books = [&w] {
        if (RecordSession* rs = w.records()) {
            rs->books.set_report_title(app().report_title);
            rs->books.tran_book.set_active_sheet(1);
        }
    };
    wh.new_record = [&w] {
        if (RecordSession* rs = w.records())
            rs->lifecycle.inew_Click();
    };
}

}  // namespace records
