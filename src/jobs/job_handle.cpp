#include "jobs/job_handle.h"

#include "jobs/busy_dialog.h"
#include "link/meter_link.h"
#include "platform/app_state.h"
#include "platform/dialogs.h"

#include <QCloseEvent>
#include <QLabel>

#include <utility>

namespace meter {

namespace {

bool exchange_on_the_wire()
{
    const MeterLink* link = program_link();
    return link && link->in_flight();
}

std::uint64_t link_failures()
{
    const MeterLink* link = program_link();
    return link ? link->failures_noted() : 0;
}

void show_status(const QString& text)
{
    if (app().show_job_status)
        app().show_job_status(text);
}

// A text a job writes while it still works.
bool asks_to_wait(const QString& text) { return text.endsWith(QStringLiteral("请等待!")); }

QString with_colon(const QString& title) { return title.endsWith(u':') ? title : title + u':'; }

// The end text of a job that did not write one of its own.
void own_end_text(const AppState::RunningJob& job)
{
    if (!job.status.isEmpty() && !asks_to_wait(job.status))
        return;
    if (link_failures() == job.failures_at_take) {
        show_status(QString());
        return;
    }
    show_status(with_colon(job.title) + QStringLiteral("通讯失败!"));
}

// A job's failure boxes, once it is over: the busy dialog is not left
// standing behind them with a text that asks to wait.
void tell_now(const QStringList& boxes)
{
    if (boxes.isEmpty())
        return;
    if (BusyDialog* d = press_if_loaded())
        d->hide();
    for (const QString& text : boxes)
        dialogs().message(text);
}

}  // namespace

JobHandle::JobHandle(const QString& task_title, std::function<void()> restore)
{
    take(task_title, std::move(restore));
}

JobHandle::~JobHandle() { end(); }

bool JobHandle::held() const { return id_ != 0 && app().running_job.id == id_; }

bool JobHandle::take(const QString& task_title, std::function<void()> restore, QWidget* window)
{
    if (refuse_if_busy())
        return false;
    AppState& st = app();
    id_ = ++st.job_ids;
    restore_ = std::move(restore);
    st.running_job = {.id = id_, .title = task_title, .failures_at_take = link_failures(), .window = window};
    st.link_busy = true;
    if (st.lock_controls)
        st.lock_controls();
    // The previous job's outcome ("…成功!") must not stand beside this job
    // while its first exchange waits: the status bar, and the busy dialog
    // when the previous job left it up, say that this one runs.
    const QString wait = with_colon(task_title) + QStringLiteral("请等待!");
    status(wait);
    if (BusyDialog* d = press_if_loaded())
        d->Label2->setText(wait);
    return true;
}

void JobHandle::set_title(const QString& task_title)
{
    if (held())
        app().running_job.title = task_title;
}

void JobHandle::set_stop(std::function<void()> stop)
{
    if (held())
        app().running_job.stop = std::move(stop);
}

void JobHandle::set_close_stop(std::function<void()> stop)
{
    if (held())
        app().running_job.close_stop = std::move(stop);
}

void JobHandle::hold_refusals()
{
    if (held())
        app().running_job.holding_refusals = true;
}

QStringList JobHandle::take_held_refusals()
{
    if (!held())
        return {};
    AppState::RunningJob& job = app().running_job;
    job.holding_refusals = false;
    return std::exchange(job.held_refusals, {});
}

void JobHandle::end()
{
    if (!held()) {
        // A reset (tests) or a handle that never held: nothing is ours.
        id_ = 0;
        restore_ = nullptr;
        return;
    }
    // Taken out first: a restore that looks at the busy state sees it free
    // of stops, and a second end() does nothing.
    const std::function<void()> restore = std::move(restore_);
    restore_ = nullptr;
    AppState& st = app();
    st.running_job.stop = nullptr;
    st.running_job.close_stop = nullptr;
    if (restore)
        restore();
    own_end_text(st.running_job);
    const QStringList boxes = std::move(st.running_job.boxes_at_end);
    st.running_job = {};
    id_ = 0;
    st.link_busy = false;
    if (st.unlock_controls)
        st.unlock_controls();
    tell_now(boxes);
}

void JobHandle::status(const QString& text)
{
    AppState& st = app();
    if (st.running_job.id)
        st.running_job.status = text;
    show_status(text);
}

bool JobHandle::refuse_close(QCloseEvent* e) const
{
    if (!held())
        return false;
    e->ignore();
    tell_refusal(refusal());
    return true;
}

bool JobHandle::busy() { return app().link_busy || exchange_on_the_wire(); }

QString JobHandle::refusal(const QString& suffix)
{
    const AppState& st = app();
    return (st.running_job.id ? st.running_job.title : st.task_title) + suffix;
}

bool JobHandle::refuse_if_busy(const QString& suffix)
{
    if (!busy())
        return false;
    tell_refusal(refusal(suffix));
    return true;
}

void JobHandle::tell_refusal(const QString& text)
{
    AppState::RunningJob& job = app().running_job;
    if (job.id && job.holding_refusals) {
        if (!job.held_refusals.contains(text))
            job.held_refusals << text;
        return;
    }
    dialogs().message(text);
}

void JobHandle::tell_at_end(const QString& text)
{
    AppState::RunningJob& job = app().running_job;
    if (job.id) {
        // Each text once: phases that fail alike are told by one box.
        if (!job.boxes_at_end.contains(text))
            job.boxes_at_end << text;
    } else
        tell_now({text});
}

int JobHandle::boxes_kept()
{
    const AppState::RunningJob& job = app().running_job;
    return job.id ? static_cast<int>(job.boxes_at_end.size()) : 0;
}

void JobHandle::take_back_boxes(int kept_before)
{
    AppState::RunningJob& job = app().running_job;
    if (job.id && kept_before >= 0 && kept_before < job.boxes_at_end.size())
        job.boxes_at_end.resize(kept_before);
}

bool JobHandle::stop_running()
{
    AppState& st = app();
    if (!st.running_job.id || !st.running_job.stop)
        return false;
    if (exchange_on_the_wire()) {
        dialogs().message(refusal());
        return true;
    }
    // The stop is taken out before it runs, so a second press during its
    // own exchange finds nothing to stop.
    const std::function<void()> stop = std::move(st.running_job.stop);
    st.running_job.stop = nullptr;
    stop();
    return true;
}

bool JobHandle::refuse_stop()
{
    const AppState::RunningJob& job = app().running_job;
    if (!busy() || (job.id && job.stop && !exchange_on_the_wire()))
        return false;
    tell_refusal(refusal());
    return true;
}

bool JobHandle::stop_for_shut_down()
{
    if (exchange_on_the_wire())
        return true;  // its reply or its time-out comes first
    AppState::RunningJob& job = app().running_job;
    if (job.id) {
        // Taken out before it runs: each stop runs once.
        std::function<void()> stop = std::move(job.stop ? job.stop : job.close_stop);
        job.stop = nullptr;
        job.close_stop = nullptr;
        if (stop)
            stop();
    }
    return busy();
}

}  // namespace meter
