#pragma once
// A bench in one process on virtual time: the meter model on a virtual
// line (metersim/virtual_line.h), the program's own link over it, and the
// program's jobs run through their own code as the windows run them (the
// steady poll's reads, the parameter window's read, the curve and transient
// fetches, the waveform analysis, a report's read-only read, the writes of
// a test's start and stop). A run takes no real time, so every fault of the
// model can be played on every frame, and the same run comes out the same
// on every machine.
//
// The world also holds the link to the line's own record: every reply the
// link takes is checked against what the meter really answered to that
// frame, and a run of reads the link vouched for with a reply that was not
// its frame's is counted, apart from the cases no rule can tell apart
// (link/meter_link.h), which are counted by name.
#include "link/endpoint.h"
#include "metersim/meter_model.h"
#include "metersim/virtual_line.h"
#include "platform/dialogs.h"

#include <QWidget>

#include <cstdint>
#include <unordered_map>
#include <memory>
#include <string>
#include <vector>

namespace line_sim {

// The user at the boxes of a run: a failed read's retry box is answered
// Retry twice in a job, then Cancel (Abort, No); the failure count's
// "继续吗？" OK; every other box its default button.
class SimDialogs final : public Dialogs {
public:
    void new_job() { retries_ = 0; }
    const std::vector<QString>& texts() const { return texts_; }
    void clear() { texts_.clear(); }

protected:
    Answer do_message(const QString& text, Buttons buttons, Icon icon, const QString& title,
                      Answer default_button, QWidget* owner) override;
    std::optional<QString> do_input(const QString&, const QString&, const QString&, QWidget*) override
    {
        return std::nullopt;
    }
    QString do_open_file(const QString&, const QString&, const QString&, QWidget*) override { return {}; }
    QString do_save_file(const QString&, const QString&, const QString&, QWidget*) override { return {}; }
    bool do_print_setup(QPrinter&, QWidget*) override { return false; }
    bool do_page_setup(wb::PageSetup&, QWidget*) override { return false; }

private:
    int retries_ = 0;
    std::vector<QString> texts_;
};

enum class Job {
    SteadyPoll,        // the main window's 召测稳态数据: lock, eight reads, release
    Inspection,        // three polls on a 1 s inspection's ticks
    ParamRead,         // the parameter window's 召测参数: lock, page, settings
    ParamSet,          // one of its settings written (the value the meter holds)
    TestRun,           // 突加 started, its countdown, 返回静态
    CurveFetch,        // 召测整定曲线 of the setting test window
    TransientFetch,    // 召测瞬态数据: lock, settings, lock page 1, both tests
    WaveformAnalysis,  // the waveform window's 召测数据
    ReadOnly,          // a report's collection: lock, one read that releases
};
const char* job_name(Job j);
const std::vector<Job>& all_jobs();
// The window's time-out of the job's reads.
int job_timeout_ms(Job j);

// A fault of the line on the job's n-th frame (from 1; retries count).
struct SimFault {
    int frame = 0;
    metersim::LineFault fault;
};

struct JobRun {
    bool said_success = false;            // the job told the user "成功!" (or its like)
    std::unordered_map<QString, QString> filed;  // what it showed or stored, by place
    std::vector<QByteArray> frames;       // what it sent, in order
    std::int64_t began_us = 0, ended_us = 0;
    double ms() const { return double(ended_us - began_us) / 1000.0; }
    int writes_heard(const QByteArray& frame) const;
};

// What the link did wrong in the runs of reads it vouched for.
struct Vouching {
    int wrong = 0;           // a reply not its frame's, and its own came before the verdict
    int named_lost = 0;      // ... its own reply never came (a copy taken in its place),
                             // or was taken for the next frame of its shape, and so on to
                             // one whose own reply never came
    int named_after = 0;     // ... its own reply comes after the verdict (out of turn)
    QString first;           // the first wrong one, described
};

class LineWorld {
public:
    // answer_ms: how long the meter takes for each request.
    explicit LineWorld(int answer_ms, int baud = 9600);
    ~LineWorld();
    LineWorld(const LineWorld&) = delete;
    LineWorld& operator=(const LineWorld&) = delete;

    JobRun run(Job job, const std::vector<SimFault>& faults = {});
    void idle(std::int64_t ms) { line_->idle(ms); }
    // Time goes by until the meter owes nothing (at most `ms`).
    void idle_until_quiet(std::int64_t ms);

    metersim::VirtualLine& line() { return *line_; }
    metersim::MeterModel& model() { return model_; }
    meter::MeterLink& link() { return *link_; }
    SimDialogs& dialogs() { return dialogs_; }
    // What the checks found since the last call.
    Vouching take_vouching();
    // Everything on the line and every decision of the link, by time (to
    // read a case that broke a rule).
    std::string trace() const;

private:
    struct Window {
        std::vector<std::pair<std::uint64_t, int>> wrong;  // (frame taken for, request the reply was)
    };
    void on_take(std::uint64_t sent, const QByteArray& reply);
    void on_verdict(meter::Vouch v);
    JobRun run_job(Job job);

    SimDialogs dialogs_;
    metersim::MeterModel model_;
    metersim::VirtualLine* line_ = nullptr;  // owned by the link
    std::unique_ptr<meter::MeterLink> link_;
    QWidget main_;  // the busy dialog's parent
    std::vector<Window> windows_;
    std::vector<std::pair<std::uint64_t, int>> outside_;  // wrong takes in no run of reads
    std::vector<std::pair<std::int64_t, std::string>> events_;  // the link's decisions, by time (µs)
    Vouching vouching_;
};

}  // namespace line_sim
