/*
 * Runs the program's own reading and writing code against a simulated meter and records the frames
 * it sent, the values it filed and whether it reported success. A world builds a link over a
 * virtual line and installs it, with its scripted dialogs, as the program's own until it is
 * destroyed. run() arms the faults, runs the job and copies its frames from the line's record.
 * Meanwhile the link's observer calls gather replies that were not the frame's own, and each
 * verdict sorts them into counts that take_vouching() hands over. Times are read from the line's
 * clock.
 */
#include "support/line_sim/line_world.h"

#include "jobs/vouched_reads.h"
#include "link/data_lock.h"
#include "link/frames.h"
#include "link/register_map.h"
#include "platform/app_state.h"
#include "realtime/meter_settings_read.h"
#include "realtime/steady_reads.h"
#include "records/record_books.h"
#include "testcontrol/curve_fetch.h"
#include "testcontrol/transient_fetch.h"
#include "waveform/wave_link.h"
#include "waveform/waveform_fetch.h"
#include "workbook/workbook.h"

#include <algorithm>

namespace line_sim {

Answer SimDialogs::do_message(const QString& text, Buttons buttons, Icon, const QString&, Answer default_button,
                              QWidget*)
{
    texts_.push_back(text);
    switch (buttons) {
    // Both kinds of retry box share one count: at 0 and 1 the answer is Retry, from 2 on it is
    // Cancel or Abort. A job on a line that stays dead therefore comes to an end.
    case Buttons::RetryCancel: return retries_++ < 2 ? Answer::Retry : Answer::Cancel;
    case Buttons::AbortRetryIgnore: return retries_++ < 2 ? Answer::Retry : Answer::Abort;
    case Buttons::OkCancel: return Answer::Ok;
    default: return default_button;
    }
}

const char* job_name(Job j)
{
    switch (j) {
    case Job::SteadyPoll: return "steady_poll";
    case Job::Inspection: return "inspection";
    case Job::ParamRead: return "param_read";
    case Job::ParamSet: return "param_set";
    case Job::TestRun: return "test_start_stop";
    case Job::CurveFetch: return "curve_fetch";
    case Job::TransientFetch: return "transient_fetch";
    case Job::WaveformAnalysis: return "waveform_analysis";
    case Job::ReadOnly: return "read_only";
    }
    return "?";
}

const std::vector<Job>& all_jobs()
{
    static const std::vector<Job> jobs{Job::SteadyPoll, Job::Inspection,     Job::ParamRead,
                                       Job::ParamSet,   Job::TestRun,        Job::CurveFetch,
                                       Job::TransientFetch, Job::WaveformAnalysis, Job::ReadOnly};
    return jobs;
}

namespace {
// The window decides the time-out. job_timeout_ms() and run_job() both ask here, so late faults
// and cost bounds are scaled by the time-out of the window the job really runs under.
const char* window_of(Job j)
{
    switch (j) {
    case Job::ParamRead:
    case Job::ParamSet: return "frm_qt";
    case Job::CurveFetch: return "frm_chartzd";
    case Job::WaveformAnalysis: return "frm_chartbx";
    case Job::ReadOnly: return "frm_bglx";
    default: return "frm_main";
    }
}

void file_values(JobRun& run, const QString& key, const meter::ReadResult& r)
{
    // A failed read files nothing, so it cannot look like a wrong value. A good one files under
    // the key and an index: key "t" gives t0, t1 and so on.
    if (!r.ok) return;
    for (std::size_t k = 0; k < r.values.size(); ++k) run.filed[key + QString::number(k)] = QString::number(r.values[k]);
}

void file_floats(JobRun& run, const QString& key, const std::vector<float>& v)
{
    for (std::size_t k = 0; k < v.size(); ++k) run.filed[key + QString::number(k)] = QString::number(v[k]);
}

// Every cell of a book's columns first..last that holds a text.
void file_book(JobRun& run, const QString& key, const Workbook& b, int first, int last)
{
    // The number in the key packs sheet, row and column: sheet 2, row 15, column 3 gives (2 *
    // 10000 + 15) * 100 + 3 = 2001503. It stays unique while rows are below 10000 and columns
    // below 100.
    for (int s = 1; s <= b.sheet_count(); ++s)
        for (int r = 1; r <= b.last_row(s); ++r)
            for (int c = first; c <= last; ++c)
                if (const QString t = b.text(s, r, c); !t.isEmpty())
                    run.filed[key + QString::number((s * 10000 + r) * 100 + c)] = t;
}

// The steady-state poll as the main window runs it: what it files once its
// reads are vouched, and whether it ends "成功!".
bool steady_poll(meter::LinkEndpoint& ep, JobRun& run, const QString& key)
{
    ep.link().reset_failures();
    const realtime::SteadyReadings r = realtime::read_steady(ep, 1);
    // Sent before the verdict is looked at, so a poll whose reads are in doubt releases the meter
    // too.
    ep.para_set(meter::reg::command, meter::codes::release, 2);
    if (r.vouched) {
        // Only the blocks before the short one are filed. With short_block 2 the run time and
        // block a are kept, while the energy time, block b and the averages are left out; a
        // negative value files them all.
        const int upto = r.short_block >= 0 ? r.short_block : int(realtime::steady_reads.size());
        if (upto > 0) file_values(run, key + "t", r.run_time);
        if (upto > 1) file_floats(run, key + "a", r.block_a);
        if (upto > 2) file_values(run, key + "e", r.energy_time);
        if (upto > 3) file_floats(run, key + "b", r.block_b);
        if (upto > 4)
            for (std::size_t k = 0; k < r.averaged.size(); ++k)
                file_floats(run, key + "v" + QString::number(k), r.averaged[k]);
    }
    // Stricter than the filing above: a vouched poll with a short block files its first blocks and
    // still does not count as a success.
    return r.vouched && r.all_read && r.locked && r.short_block < 0;
}
}  // namespace

int job_timeout_ms(Job j) { return meter::LinkEndpoint::for_window(QString::fromLatin1(window_of(j))).timeout_ms(); }

// Counts the frames the job sent that equal this one byte for byte. Frames the line lost are among
// them, since run() copies every request, heard or not.
int JobRun::writes_heard(const QByteArray& frame) const
{
    return static_cast<int>(std::count(frames.begin(), frames.end(), frame));
}

LineWorld::LineWorld(int answer_ms, int baud)
{
    model_.counters = false;
    auto line = std::make_unique<metersim::VirtualLine>(model_);
    // The link takes ownership of the line below; this plain pointer stays for driving the clock
    // and reading the record, and is good only as long as link_ lives.
    line_ = line.get();
    line_->set_baud(baud);
    line_->set_answer_ms(answer_ms);
    link_ = std::make_unique<meter::MeterLink>(
        [] {
            meter::LinkSettings s;
            s.port = QStringLiteral("1 ");
            return s;
        },
        meter::LinkParts{nullptr, nullptr, &dialogs_}, std::move(line));
    meter::MeterLink::Observer o;
    // Each mark opens a window on a stack and each verdict closes the newest one, so a run of
    // reads inside another is judged on its own replies.
    o.marked = [this] {
        windows_.emplace_back();
        events_.emplace_back(line_->now_us(), "mark");
    };
    o.took = [this](std::uint64_t sent, const QByteArray& reply) { on_take(sent, reply); };
    o.verdict = [this](meter::Vouch v) { on_verdict(v); };
    link_->set_observer(std::move(o));
    AppState& st = app();
    st.dialogs = &dialogs_;
    st.press_parent = &main_;
    meter::set_program_link(link_.get());
}

LineWorld::~LineWorld()
{
    // Done before the members go, so that the program does not keep a pointer to a destroyed link.
    // The dialogs and the parent are cleared only if they are still this world's.
    meter::set_program_link(nullptr);
    AppState& st = app();
    if (st.dialogs == &dialogs_) st.dialogs = nullptr;
    if (st.press_parent == &main_) st.press_parent = nullptr;
}

void LineWorld::idle_until_quiet(std::int64_t ms)
{
    // The deadline ends the wait on a line that goes on owing; a line that owes nothing returns at
    // once. The state is looked at again after every 10 ms step.
    const std::int64_t until = line_->now_ms() + ms;
    while (!line_->owes_nothing() && line_->now_ms() < until) line_->idle(10);
}

void LineWorld::on_take(std::uint64_t sent, const QByteArray& reply)
{
    events_.emplace_back(line_->now_us(), "take for frame " + std::to_string(sent));
    // Frame numbers start at 1, so frame n is rq[n - 1], and 0 or a number past the record is
    // passed over. The bytes decide: a reply equal to the frame's own is right, whichever request
    // brought it.
    const auto& rq = line_->requests();
    if (sent == 0 || sent > rq.size() || rq[sent - 1].reply == reply) return;
    // The reply of some other request: which one, by the line's record.
    int from = 0;
    // Where several deliveries carry the same bytes the last one wins; 0 stays if none matches.
    for (const auto& d : line_->delivered())
        if (d.bytes == reply) from = d.request;
    const std::pair<std::uint64_t, int> w{sent, from};
    // With no run of reads open, no verdict will follow, so the pair waits for take_vouching().
    if (windows_.empty())
        outside_.push_back(w);
    else
        windows_.back().wrong.push_back(w);
}

void LineWorld::on_verdict(meter::Vouch v)
{
    static const char* names[] = {"nothing", "vouched", "doubted", "unheard"};
    events_.emplace_back(line_->now_us(), std::string("verdict ") + names[static_cast<int>(v)] + ", proofs "
                                              + std::to_string(link_->proofs()));
    if (windows_.empty()) return;
    const Window w = windows_.back();
    windows_.pop_back();
    // The window is popped before this return, to keep marks and verdicts in step. After a doubted
    // or unheard verdict, wrong replies are not counted, as the link did not vouch for them.
    if (v != meter::Vouch::Vouched && v != meter::Vouch::Nothing) return;
    for (const auto& [sent, from] : w.wrong) {
        const int own = static_cast<int>(sent);
        // Where the frame's own reply came and was taken in turn for the
        // next frame of its shape, that one's own reply decides, and so on.
        int last = own;
        // Bounds the walk, since the pairs can form a ring: frame 5 took the reply of 6 and frame
        // 6 that of 5.
        std::size_t steps = 0;
        // Say frame 5 took the reply of 4, and frame 6 that of 5. Starting at 5, whose own reply
        // came, the walk moves to 6; if the reply to 6 never came, it stops there and the case
        // counts as named_lost.
        for (bool on = true; on && line_->reply_came(last) && steps++ < w.wrong.size();) {
            on = false;
            for (const auto& [next, next_from] : w.wrong)
                if (next_from == last && static_cast<int>(next) != last) {
                    last = static_cast<int>(next);
                    on = true;
                    break;
                }
        }
        // Order matters: a reply still on its way is sorted out first, then one that never came.
        // What remains had its own reply and yet took another, and that counts as wrong.
        if (line_->reply_coming(last)) {
            ++vouching_.named_after;
        } else if (!line_->reply_came(last)) {
            ++vouching_.named_lost;
        } else {
            ++vouching_.wrong;
            if (vouching_.first.isEmpty())
                vouching_.first = QStringLiteral("frame %1 (%2) took the reply of frame %3")
                                      .arg(own)
                                      .arg(meter::hex(line_->requests()[sent - 1].bytes))
                                      .arg(from);
        }
    }
}

std::string LineWorld::trace() const
{
    std::vector<std::pair<std::int64_t, std::string>> all = events_;
    for (const auto& r : line_->requests())
        all.emplace_back(r.at_us, "sent " + std::to_string(r.index) + ": " + meter::hex(r.bytes).toStdString()
                                      + (r.heard ? "" : " (lost)"));
    for (const auto& d : line_->delivered())
        all.emplace_back(d.at_us, "came for " + std::to_string(d.request) + (d.copy ? " (copy)" : "")
                                      + (d.garbled ? " (garbled)" : "") + ": " + meter::hex(d.bytes.left(12)).toStdString());
    // Stable, so entries of the same microsecond keep the order they were added in: link events,
    // then frames sent, then replies.
    std::stable_sort(all.begin(), all.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::string out;
    // Microseconds are shown as milliseconds with one digit, cut off and not rounded: 1234567
    // becomes 1234.5.
    for (const auto& [at, what] : all) out += std::to_string(at / 1000) + "." + std::to_string(at % 1000 / 100) + " " + what + "\n";
    return out;
}

// Hands over the counts gathered since the last call and starts again from zero. Call it after
// each run, or the replies of one job are charged to the next.
Vouching LineWorld::take_vouching()
{
    // A read's reply taken in no run of reads is one no job vouched for:
    // wrong, it counts as vouched wrongly. A write is vouched by its echo
    // alone: an echo of another write to its register taken for it is
    // wrong but where its own never came (or comes only later).
    for (const auto& [sent, from] : outside_) {
        const int own = static_cast<int>(sent);
        const bool write = static_cast<std::uint8_t>(line_->requests()[sent - 1].bytes[1]) == meter::fn_write;
        if (write && line_->reply_coming(own)) {
            ++vouching_.named_after;
        } else if (write && !line_->reply_came(own)) {
            ++vouching_.named_lost;
        } else {
            ++vouching_.wrong;
            if (vouching_.first.isEmpty())
                vouching_.first =
                    QStringLiteral("frame %1 took the reply of frame %2 outside a vouched run").arg(sent).arg(from);
        }
    }
    outside_.clear();
    const Vouching v = vouching_;
    vouching_ = {};
    return v;
}

JobRun LineWorld::run(Job job, const std::vector<SimFault>& faults)
{
    line_->clear_faults();
    for (const SimFault& f : faults) line_->fault_at(f.frame, f.fault);
    const int first = line_->sent();
    dialogs_.new_job();
    // A window left open by the last job would otherwise catch replies this job takes outside a
    // run of reads, and they would miss outside_.
    windows_.clear();
    const std::int64_t began = line_->now_us();
    JobRun run = run_job(job);
    // A fault set on a frame the job never reached must not strike the next job.
    line_->clear_faults();
    run.began_us = began;
    run.ended_us = line_->now_us();
    const auto& rq = line_->requests();
    // The count before the job is the index of its first frame: after 12 earlier frames, the job's
    // own begin at rq[12], which is frame 13.
    for (std::size_t k = static_cast<std::size_t>(first); k < rq.size(); ++k) run.frames.push_back(rq[k].bytes);
    return run;
}

JobRun LineWorld::run_job(Job job)
{
    JobRun run;
    meter::LinkEndpoint ep = meter::LinkEndpoint::for_window(QString::fromLatin1(window_of(job)), link_.get());
    switch (job) {
    case Job::SteadyPoll: run.said_success = steady_poll(ep, run, QString()); break;
    case Job::Inspection: {
        // Timer3 ticks every second; a tick while a poll runs is skipped.
        const std::int64_t t0 = line_->now_ms();
        bool all = true;
        for (int k = 0; k < 3; ++k) {
            if (k > 0) {
                // The next whole second after the start, strictly later than now: a poll that ends
                // 2300 ms after t0 waits 700 ms for the tick at 3000, and one that ends at exactly
                // 2000 also waits for 3000.
                const std::int64_t next = t0 + 1000 * ((line_->now_ms() - t0) / 1000 + 1);
                line_->idle(next - line_->now_ms());
            }
            // The poll stands first in the condition so that it runs even when an earlier one
            // failed. Its number in the key keeps the three polls' values apart.
            all = steady_poll(ep, run, QString::number(k) + ":") && all;
        }
        run.said_success = all;
        break;
    }
    case Job::ParamRead: {
        const realtime::MeterSettingsRead r = realtime::read_meter_settings(ep, 1);
        if (r.vouched) {
            file_values(run, "p", r.page);
            file_values(run, "s", r.settings);
        }
        run.said_success = r.locked && r.vouched && r.page.ok && r.settings.ok;
        break;
    }
    case Job::ParamSet:
        // 额定电压, to the value the meter holds: a run leaves the meter as it was.
        run.said_success = ep.para_set(QStringLiteral("设置额定电压"), meter::blocks::settings_block.reg + 4,
                                       model_.get_float(0, meter::blocks::settings_block.reg + 4), 4);
        break;
    case Job::TestRun: {
        const bool started = ep.para_set(meter::reg::command, 36, 2);
        line_->idle(2000);  // the countdown
        const bool stopped = ep.para_set(meter::reg::command, 32, 2);
        const bool released = ep.para_set(meter::reg::command, meter::codes::release, 2);
        // The results are joined only here, so a failed start does not keep the stop and the
        // release from being sent.
        run.said_success = started && stopped && released;
        break;
    }
    case Job::CurveFetch: {
        Workbook data;
        testcontrol::CurveChart chart;
        testcontrol::CurveFetch f(ep, testcontrol::TestWindow::Setting, data, chart, {});
        run.said_success = f.run();
        file_book(run, "d", data, testcontrol::data_column(testcontrol::TestWindow::Setting),
                  testcontrol::data_column(testcontrol::TestWindow::Setting));
        break;
    }
    case Job::TransientFetch: {
        // The dispatcher's sequence: lock, the settings (vouched), lock page
        // 1, both tests, release.
        Workbook tran, print, data;
        tran.set_sheet_count(8);
        print.set_sheet_count(8);
        bool ok = false;
        if (ep.para_set(meter::reg::command, meter::codes::lock_page_0, 2)) {
            meter::ReadResult s;
            if (!meter::read_vouched(ep, [&] {
                     s = ep.TX(1, meter::blocks::settings_block.reg, meter::blocks::settings_block.tp,
                               meter::blocks::settings_block.size);
                     return s.ok;
                 }).vouched)
                s = {};
            if (s.ok) {
                file_values(run, "s", s);
                app().rated_voltage = s.single(2);
                if (ep.para_set(meter::reg::command, meter::codes::lock_transient, 2)) {
                    testcontrol::TransientFetch::Host h;
                    h.station_text = [] { return QStringLiteral(" 1"); };
                    testcontrol::TransientFetch fetch(ep, {&tran, &print, &data}, h);
                    ok = fetch.fetch_transient_data();
                }
            }
        }
        // Reached on every path, a failed lock included. The books are filed even when the fetch
        // failed, so that values left by a broken run are checked as well.
        ep.para_set(meter::reg::command, meter::codes::release, 2);
        file_book(run, "d", data, 1, 8);
        file_book(run, "t", tran, 1, 10);
        run.said_success = ok;
        break;
    }
    case Job::WaveformAnalysis: {
        Workbook data, log;
        QString status;
        waveform::WaveHost host;
        host.station_text = [] { return QStringLiteral(" 1"); };
        host.status = [&status](const QString& t) { status = t; };
        host.data_book = [&data] { return &data; };
        host.rt_log = [&log] { return &log; };
        host.serial_number = [] { return QStringLiteral("SN01"); };
        host.report_title = [] { return QStringLiteral("报告"); };
        waveform::WaveLink link(QStringLiteral("frm_chartbx"), host);
        Workbook report = waveform::make_bx_report();
        // Taken before the job fills the report: only cells whose text differs from this copy are
        // filed, not the form's fixed texts.
        const Workbook blank = report;
        waveform::WaveformData wave;
        waveform::chart_call(link, report, wave, {});
        // Success is judged by the last status text the job showed.
        run.said_success = status.endsWith(QStringLiteral("成功!"));
        file_book(run, "d", data, waveform::kBxCol, waveform::kBxCol);
        for (int r = 1; r <= report.last_row(1); ++r)
            for (int c = 1; c <= 12; ++c)
                if (const QString t = report.text(1, r, c); t != blank.text(1, r, c))
                    run.filed[QStringLiteral("r%1:%2").arg(r).arg(c)] = t;
        break;
    }
    case Job::ReadOnly: {
        meter::DataLock lock(ep);
        if (!lock.taken()) {
            lock.release();
            break;
        }
        // The mark must come before the read, as the question whether the reads are vouched is
        // asked from this point on.
        const meter::RunMark mark = ep.link().mark();
        const meter::ReadResult r = ep.TX(1, meter::blocks::steady_block_a.reg, meter::blocks::steady_block_a.tp, 60);
        if (!r.refused) lock.released_by_read();
        // Tested in this order, the link is asked for its verdict only on a good read of at least
        // 30 values; anything less files nothing and leaves the job without success.
        if (r.ok && r.size() >= 30 && meter::reads_vouched(ep, mark)) {
            file_values(run, "a", r);
            run.said_success = true;
        }
        break;
    }
    }
    return run;
}

}  // namespace line_sim
