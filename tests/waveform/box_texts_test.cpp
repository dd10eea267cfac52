// The message boxes of the four waveform fetches and of the recording's
// start, each brought about by a meter that fails the exchange, with the
// texts, buttons and titles a user reads.
#include "wave_fixture.h"

#include "support/box_check.h"
#include "waveform/waveform_fetch.h"
#include "waveform/wave_recording_window.h"
#include "waveform/recording_fetch.h"
#include "waveform/modulation_fetch.h"
#include "waveform/harmonics_fetch.h"

#include <QPushButton>

using namespace waveform;

namespace {

// The meter answers but refuses the read, so the exchange fails on a reply that did arrive.
constexpr metersim::Fault kFails{metersim::Fault::Exception, 4};
// The write goes out and no echo returns, so the sender cannot tell whether the meter took it.
constexpr metersim::Fault kNoEcho{metersim::Fault::NoEcho, 0};

enum class Job { Recording, Harmonics, Analysis, Modulation, RecordingStart };

struct Row {
    const char* name;
    Job job;
    std::function<void(metersim::MeterSim&)> fault;
    ExpectedBox box;
    // The harmonics factors row expects 2, because that fetch goes on without the factors and a
    // second box follows.
    std::size_t boxes = 1;  // boxes the job shows in all; the first is the row's
};

std::function<void(metersim::MeterSim&)> fails_reads_of(int reg)
{
    // reg is captured by value, because the function is stored in a Row and runs long after this
    // call has returned.
    return [reg](metersim::MeterSim& s) { s.fault_reads_of(reg, kFails); };
}
// k counts exchanges from 1. A recording start sends the mode first and the start second, so 1 and
// 2 bring about two different boxes.
std::function<void(metersim::MeterSim&)> no_echo_at(int k)
{
    return [k](metersim::MeterSim& s) { s.fault_at(k, kNoEcho); };
}
void no_echo(metersim::MeterSim& s) { s.set_fault(kNoEcho); }
// The meter locks page n whatever page the lock names.
std::function<void(metersim::MeterSim&)> stuck_on_page(int n)
{
    return [n](metersim::MeterSim& s) { s.with_model([n](metersim::MeterModel& m) { m.stuck_page = n; }); };
}

const ExpectedBox kLock{"锁定数据失败，请重试！"};
// For boxes that offer to read a block again. Cancel ends the job after one box; a Retry would
// meet the same fault, which stands until clear_faults.
ExpectedBox cancel(const char* text) { return {text, Buttons::RetryCancel, "提示", Answer::Cancel}; }

// googletest finds this overload by its name and prints the row's name instead of the bytes of the
// struct.
void PrintTo(const Row& r, std::ostream* os) { *os << r.name; }

class WaveBoxTexts : public WaveSimTest, public ::testing::WithParamInterface<Row> {
protected:
    void run(Job job)
    {
        switch (job) {
        case Job::Recording: {
            WaveLink link(QStringLiteral("frm_chartlb"), host_);
            RecordingPhase ph;
            EXPECT_NE(fetch_phase_wave(link, 0, ph), RecordingOutcome::Done);
            return;
        }
        case Job::Harmonics: {
            WaveLink link(QStringLiteral("frm_xb"), host_);
            Workbook book = make_xb_book();
            fetch_harmonics(link, book, {});
            return;
        }
        case Job::Analysis: {
            WaveLink link(QStringLiteral("frm_chartbx"), host_);
            Workbook report = make_bx_report();
            WaveformData data;
            // The result is not checked here: chart_call returns "ok" even when the waves are
            // cancelled, so it would not tell the rows apart.
            chart_call(link, report, data, {});
            return;
        }
        case Job::Modulation: {
            WaveLink link(QStringLiteral("frm_charttz"), host_);
            ModulationData data;
            EXPECT_NE(fetch_modulation(link, data), ModulationOutcome::Done);
            return;
        }
        case Job::RecordingStart: {
            WaveRecordingWindow w(host_, &main_);
            w.Command3->click();
            // After a failed start the button must offer the start again, or the user could not
            // repeat it.
            EXPECT_EQ(w.Command3->text(), QStringLiteral("启动录波"));
            return;
        }
        }
    }
};

}  // namespace

TEST_P(WaveBoxTexts, ShowTheirTexts)
{
    const Row& r = GetParam();
    r.fault(sim_);
    // The answer is queued before the job runs, since the box is answered from within the fetch.
    // Rows without an answer queue nothing.
    if (r.box.answer) dialogs_.push(*r.box.answer);
    run(r.job);
    sim_.clear_faults();
    const std::vector<QString> texts = dialogs_.messages();
    // This must be an ASSERT: front() below would be undefined on an empty list.
    ASSERT_EQ(texts.size(), r.boxes) << (texts.empty() ? "" : texts.front().toStdString());
    expect_box(dialogs_.shown().front(), r.box, r.name);
    // A queued answer left over would mean that the Retry/Cancel box never asked for it.
    EXPECT_EQ(dialogs_.pending(), 0u);
}

// Registers are a curve's first register plus the offset of a block within it. Voltage starts at
// 10 in blocks of 120, so 10 + 120 * 5 is its sixth block. The spectrum has 254 registers a
// channel, read 64 apart: 212 + 254 * 2 + 64 is the second read of the third channel. The
// harmonics waves have 512 a channel, and the modulation curves 72.
INSTANTIATE_TEST_SUITE_P(Rows, WaveBoxTexts, ::testing::Values(
    Row{"recording lock", Job::Recording, no_echo, kLock},
    Row{"recording page", Job::Recording, fails_reads_of(0), {"页面位置为第0页，请重新定位！"}},
    Row{"recording voltage", Job::Recording, fails_reads_of(10 + 120 * 5), cancel("召测电压录波波形曲线，失败！")},
    Row{"recording current", Job::Recording, fails_reads_of(25738 + 120 * 3), cancel("召测电流录波波形曲线，失败！")},
    Row{"recording mode", Job::RecordingStart, no_echo_at(1), {"设置录波模式，失败！"}},
    Row{"recording start", Job::RecordingStart, no_echo_at(2), {"启动录波:通讯失败!"}},
    Row{"harmonics lock", Job::Harmonics, no_echo, kLock},
    Row{"harmonics page", Job::Harmonics, fails_reads_of(0), {"召测页面信息失败！\n\r"}},
    Row{"harmonics wrong page", Job::Harmonics, stuck_on_page(3), {"页面位置为第3页，请重新定位！"}},
    Row{"harmonics distortion", Job::Harmonics, fails_reads_of(188), {"召测总谐波失败！"}},
    Row{"harmonics spectrum", Job::Harmonics, fails_reads_of(212 + 254 * 2 + 64), cancel("召测谐波数据，失败！")},
    Row{"harmonics factors", Job::Harmonics, fails_reads_of(1736), {"召测谐波系数失败，将以AD值显示！"}, 2},
    Row{"harmonics wave", Job::Harmonics, fails_reads_of(1748 + 512 * 3), cancel("召测波形曲线，失败！")},
    Row{"analysis lock", Job::Analysis, no_echo, kLock},
    Row{"analysis wave", Job::Analysis, fails_reads_of(1748 + 512 * 4 + 120), cancel("召测波形曲线，失败！")},
    Row{"modulation lock", Job::Modulation, no_echo, kLock},
    Row{"modulation values", Job::Modulation, fails_reads_of(4820), {"召测调制数据失败！"}},
    Row{"modulation curve", Job::Modulation, fails_reads_of(4845 + 72), cancel("召测调制波形曲线，失败！")}));
