#pragma once
// The busy state: one meter job at a time, given back only by the job that
// took it.
//
// A job (a poll, a test, a fetch, a collection) takes a JobHandle with its
// title before it sends anything. Taking refuses while another job holds
// the busy state or an exchange is on the wire: it shows the running job's
// title followed by ",进行中!请勿操做此项!" and holds nothing, and the
// running job is not touched. The handle's end (end(), or its destruction)
// is the only release: the starter's own buttons (the restore given at the
// take), link_busy false, the main window's controls (en_btn).
//
//     if (!job_.take(QStringLiteral("召测整定曲线:"), [this] { idle_buttons(); }))
//         return;              // refused: the message was shown, nothing sent
//     ... lock, read, release ...
//     job_.end();              // or let a local handle go out of scope
//
// A failure's box waits for that end (tell_at_end): it never stands while
// the job still sends its release and its status still asks to wait.
//
// Taking also locks the main window's controls (dis_btn), through the
// functions the main window installs in AppState (lock_controls,
// unlock_controls). A job whose end comes later than its handler (a
// countdown) keeps its handle as a member and ends it when the countdown
// ends or its stop runs; set_stop() tells "返回静态" how to end it.
//
// A window that holds a handle refuses its close while the handle is held
// (refuse_close); the window therefore never dies under its job.
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>

class QCloseEvent;
class QWidget;

namespace meter {

class JobHandle {
public:
    JobHandle() = default;  // holds nothing
    // The same as take() on an empty handle.
    explicit JobHandle(const QString& task_title, std::function<void()> restore = {});
    ~JobHandle();  // end()
    JobHandle(const JobHandle&) = delete;
    JobHandle& operator=(const JobHandle&) = delete;

    // Takes the busy state for the job titled task_title; false (with the
    // refusal shown) while any job, this one included, holds it or an
    // exchange is on the wire. restore runs first at the end. Taken, the
    // job's panel (and a busy dialog still up) reads task_title followed by
    // "请等待!" until the job says more. window: the window the job belongs
    // to, in front of which the busy dialog stands while the job runs
    // (null: the main window; else one of the windows the main window
    // owns).
    bool take(const QString& task_title, std::function<void()> restore = {}, QWidget* window = nullptr);
    bool held() const;
    explicit operator bool() const { return held(); }

    // The title that refusals show while this job runs.
    void set_title(const QString& task_title);
    // How "返回静态" ends this job (a countdown test's own stop); cleared
    // by end() or by set_stop({}).
    void set_stop(std::function<void()> stop);
    // How the program's shut-down ends this job when set_stop() gave it no
    // stop (an inspection's or a report collection's "停止").
    void set_close_stop(std::function<void()> stop);

    // While a step of this job runs that must keep its pace (a tick of the
    // inspection: its timer cannot fire again while a box opened inside the
    // tick stands), refusals of other commands are kept instead of shown.
    // take_held_refusals() ends that and hands them over, each text once,
    // for the job to show once the step is over.
    void hold_refusals();
    QStringList take_held_refusals();
    // The release; does nothing when nothing is held.
    void end();

    // The status bar's job panel: what the running job is doing, then how
    // it ended. Every job's end replaces the previous job's end text: with
    // the last text the job wrote, unless that asks to wait ("…请等待!")
    // or it wrote none; then with its title followed by "通讯失败!" when
    // an exchange of the job failed, else the panel is emptied.
    static void status(const QString& text);

    // The close rule of every window that runs jobs: while this handle is
    // held the close is ignored and the refusal shown. true when refused.
    bool refuse_close(QCloseEvent* e) const;

    // ---- for commands that start no job of their own --------------------
    // A job holds the busy state or an exchange is on the wire.
    static bool busy();
    // The running job's title (the main window's task_title when no handle
    // holds the busy state) followed by suffix.
    static QString refusal(const QString& suffix = QStringLiteral(",进行中!请勿操做此项!"));
    // busy(): refusal(suffix) shown, true.
    static bool refuse_if_busy(const QString& suffix = QStringLiteral(",进行中!请勿操做此项!"));
    // A refusal's box, or, while the running job holds refusals, kept for
    // after its step.
    static void tell_refusal(const QString& text);
    // A failure's box of the running job, told once the job has ended: after
    // its last exchange (the release on its way out) and its end text, with
    // the busy dialog put away, so that nothing on the screen still says
    // "请等待!" while the box stands and nothing goes to the meter after it.
    // Each text is told once; with no job running it comes at once.
    static void tell_at_end(const QString& text);
    // The boxes the running job keeps for its end so far; take_back_boxes()
    // drops those kept after such a count: a run of reads that is made
    // again takes back what its discarded run had to say.
    static int boxes_kept();
    static void take_back_boxes(int kept_before);
    // The running job's stop ("返回静态"): true when a running job had one
    // and it ran (or, with an exchange on the wire, the refusal was shown).
    static bool stop_running();
    // "返回静态" cannot run now: a job runs that has no stop of its own, or
    // an exchange is on the wire (a countdown test's start still waiting
    // for its echo among them). The refusal is shown; true.
    static bool refuse_stop();
    // The shut-down's end of the running job: once no exchange is on the
    // wire, its stop (or else its close stop) runs, once. true while a job
    // still holds the busy state or an exchange is on the wire: the windows
    // must wait for it to end.
    static bool stop_for_shut_down();

private:
    std::uint64_t id_ = 0;
    std::function<void()> restore_;
};

}  // namespace meter
