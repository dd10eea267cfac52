#pragma once
// The measuring side of the main window: the steady-state poll poll_steady with
// its alarm stage, and periodic inspection (Timer2) with the real-time chart
// and log. Widgets are the panes' (realtime/panes.h); what belongs to the
// main window itself (status bar, station box, run-time box, the task
// title) comes in through Host. A poll, and periodic inspection from its
// start to its stop, hold the busy state (job_).
#include "link/endpoint.h"
#include "jobs/job_handle.h"
#include "realtime/alarm_chime.h"
#include "realtime/alarms.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTime>
#include <QTimer>
#include <cstdint>
#include <functional>
#include <memory>

namespace wb { class Workbook; }
using wb::Workbook;

namespace realtime {

class RtChartPane;
class TestControlPanel;
class VirtualInstrumentPane;

class Realtime : public QObject {
    Q_OBJECT
public:
    struct Host {
        std::function<void(const QString&)> status;   // StatusBar2 panel 5
        std::function<QString()> station_text;         // Combo1
        std::function<void(const QString&)> run_time;  // Text1
        std::function<void()> show_desk;               // Picdesk visible
        std::function<QString()> task_title;           // the running job's title
        std::function<void(const QString&)> set_task_title;
        std::function<void()> poll_waves;                    // the waveform fetch
        std::function<bool()> waveform_running;
        // The log views scroll to their newest row.
        std::function<void(int row)> alarm_log_shown, rt_log_shown;
    };
    struct Books {
        Workbook* steady = nullptr;
        Workbook* alarm = nullptr;
        Workbook* rt = nullptr;
        std::int32_t* alarm_count = nullptr;
        std::int32_t* tick_count = nullptr;
    };

    Realtime(VirtualInstrumentPane* vi, RtChartPane* rt, TestControlPanel* panel,
             QObject* parent = nullptr);
    ~Realtime() override;

    void set_host(Host h) { host_ = std::move(h); }
    Host& host() { return host_; }
    // The books the poll writes (the record's, once the record session
    // exists); until set, empty books of its own.
    void set_books(const Books& b);
    const Books& books() const { return books_; }
    // The link endpoint of the main window (time-out, read form, lamp).
    meter::LinkEndpoint& endpoint();
    // Another endpoint (tests: a shorter reply time-out).
    void set_endpoint(std::unique_ptr<meter::LinkEndpoint> ep);
    AlarmChime& chime() { return chime_; }

    // One steady-state poll into sheet n of steady_book.
    bool poll_steady(int n);
    bool polling() const { return polling_; }
    // A poll or an inspection holds the busy state.
    bool job_running() const { return job_.held(); }

    // The poll button "召测稳态数据" (dispatcher index 0).
    void poll_button();
    // Timer2's tick and the stop button "停止".
    void Timer2_Timer();
    void CurtButton3_Click();
    // A successful tick's chart point and log row from sheet n of
    // steady_book, the one its poll wrote; `at` is the row's time, the
    // tick's time on the inspection's schedule.
    void log_tick(const QTime& at, int n);
    QTimer& timer2() { return timer2_; }
    bool inspecting() const { return inspecting_; }

    // Sound switched off by its icon: the repetition stops at once.
    void sound_off();
    // A time scale for the inspection interval (tests and benchmarks): the
    // ticks come that much faster, and the log's times still step by the
    // interval as set, as on a clock running that much faster.
    void set_time_scale(double s) { time_scale_ = s; }

    QString task_title() const;
    void set_task_title(const QString& t);
    void status(const QString& text);
    int active_sheet() const;

private:
    void alarm_stage(int n);
    void link_lamp(bool lit, int state = 0);
    void release();
    void busy_text(const QString& text);
    bool check1() const;
    void finish_poll_report(const QString& text);
    // Empties on sheet n the cells of reads k to the last: a short block
    // leaves nothing of an earlier poll beside this one's.
    void blank_reads_from(int n, int k);
    // The poll's error path: the link lamp dark, the release, and the
    // error's box once the job has ended (a tick's after the tick).
    void poll_error(const QString& what);
    void after_stop_exchange();
    // The boxes of a tick, shown after it.
    void tell_after_tick(QStringList boxes);
    // Timer2 set for tick number `tick` of the schedule (at once when past).
    void arm_tick(qint64 tick);
    void run_tick(qint64 due);  // one tick's poll, log row and waveforms

    VirtualInstrumentPane* vi_;
    RtChartPane* rt_;
    TestControlPanel* panel_;
    Host host_;
    Books books_;
    struct OwnBooks;
    std::unique_ptr<OwnBooks> own_;
    std::unique_ptr<meter::LinkEndpoint> ep_;
    AlarmChime chime_;
    QTimer timer2_;
    QString task_title_;
    meter::JobHandle job_;
    bool polling_ = false;
    bool ticking_ = false;  // a tick's poll or waveform fetch runs
    bool inspecting_ = false;
    bool stop_pending_ = false;
    QString tick_failure_;        // the error box a tick's poll met
    bool failure_told_ = false;   // since the last good tick
    double time_scale_ = 1.0;
    // The inspection's schedule: tick k falls due k intervals after its
    // start on the monotonic clock and logs the time of day of the start
    // plus k intervals as set.
    QElapsedTimer schedule_;
    QTime schedule_start_;
    qint64 tick_ns_ = 0;          // the timer's interval (scaled)
    qint64 logged_step_ms_ = 0;   // the interval as set
    qint64 tick_due_ = 0;         // the last tick that fell due
};

}  // namespace realtime
