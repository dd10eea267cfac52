// The exit command and the shut-down of the main window.
#include "jobs/job_handle.h"
#include "platform/app_state.h"
#include "platform/dialogs.h"
#include "platform/settings_store.h"
#include "platform/database.h"
#include "shell/main_window.h"
#include "shell/layouts.h"
#include "shell/sys_settings.h"

#include "platform/wait.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QToolButton>
#include <cmath>

void MainWindow::exit_command()
{
    if (meter::JobHandle::refuse_if_busy(QStringLiteral(",进行中!请停止后退出!")))
        return;
    shut_down();
    if (on_quit)
        on_quit();
}

bool MainWindow::shut_down()
{
    if (shut_down_done_)
        return false;
    shut_down_done_ = true;
    AppState& st = app();
    // The settings row first: when it cannot be stored the program ends
    // with the reason, and nothing else of this exit is stored.
    if (db_->is_open()) {
        QString error, details;
        if (!sys_settings::write(*db_, collect_sys_row(), &error, &details)) {
            dialogs().message_with_details(error, details, Buttons::Ok, Icon::Critical);
            db_->close();
            closing_allowed_ = true;
            return false;
        }
    }
    db_->close();
    if (SettingsStore* s = st.settings) {
        s->set_export_path(st.export_path);
        s->set_auto_layout_shown(!image3_[1]->isHidden());
        s->set_alarm_sound(st.alarm_sound);
        s->set_alarm_flash(st.alarm_flash);
        QString error;
        if (!s->sync(&error))
            dialogs().message(error);
    }
    if (hooks_.stop_chime)
        hooks_.stop_chime();
    // A window item clicked since the last scheme (the fluctuation test is
    // item 6, the number of the automatic-test scheme) owns no arrangement:
    // what is on screen belongs to the scheme it came from.
    QStringList failed;
    QString error;
    if (!store_state(layouts::is_scheme(cur_item) ? cur_item : shown_scheme, &error))
        failed << error;
    if (!store_state(0, &error))
        failed << error;
    failed.removeDuplicates();
    report_layout_failures(failed);  // one box for both
    closing_allowed_ = true;
    // A job may still wait for the meter below this call (the session ended
    // inside its exchange): it ends as its own stop ends it, releasing where
    // it would, and only then do its windows go.
    if (!meter::JobHandle::stop_for_shut_down()) {
        finish_shut_down();
        return true;
    }
    closing_ = new QTimer(this);
    closing_->setInterval(10);
    connect(closing_, &QTimer::timeout, this, [this] {
        if (!meter::JobHandle::stop_for_shut_down())
            finish_shut_down();
    });
    closing_->start();
    return true;
}

void MainWindow::finish_shut_down()
{
    if (closing_)
        closing_->stop();
    meter_params_window_.reset();
    if (hooks_.unload_windows)
        hooks_.unload_windows();
    if (quit_pending_) {
        quit_pending_ = false;
        QCoreApplication::quit();  // the quit that waited for the job
    }
}

void MainWindow::session_end() { shut_down(); }

bool MainWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != QCoreApplication::instance() || event->type() != QEvent::Quit)
        return QMainWindow::eventFilter(watched, event);
    shut_down();
    if (!closing_ || !closing_->isActive())
        return false;  // nothing runs: the windows close, the program ends
    quit_pending_ = true;
    return true;
}

int MainWindow::delay_seconds(int n) { return int(std::nearbyint(n / 1000.0)); }

void MainWindow::Delay(int n) { platform::pump_wait(delay_seconds(n) * 1000); }
