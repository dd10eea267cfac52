// The status bar's job text: every job's end, a failed one included,
// replaces the end text of the job before it, so that the right of the
// status bar never says "成功!" of an earlier job while this one failed.
#include "jobs/job_handle.h"
#include "waveform/install.h"
#include "wired_main.h"

#include <gtest/gtest.h>

using metersim::Fault;

namespace {

class JobStatus : public WiredMainTest {};

struct StatusRow {
    const char* name;
    std::function<void(JobStatus&)> open;
    std::function<void(JobStatus&)> start;
    bool silent;       // the meter answers nothing
    const char* text;  // the status text at the job's end
};

void PrintTo(const StatusRow& r, std::ostream* os) { *os << r.name; }

class JobEndText : public JobStatus, public ::testing::WithParamInterface<StatusRow> {};

const auto poll = [](JobStatus& t) { t.find(QStringLiteral("xpcmdbutton1_0"))->click(); };
const auto modulation = [](JobStatus& t) { waveform::show_modulation_window(t.w.get()); };
const auto fetch_modulation = [](JobStatus& t) { t.in("frm_charttz", "Command4")->click(); };
const auto recording = [](JobStatus& t) { waveform::show_wave_recording_window(t.w.get()); };
const auto fetch_recording = [](JobStatus& t) { t.in("frm_chartlb", "Command4")->click(); };
const auto analysis = [](JobStatus& t) { waveform::show_waveform_quality_window(t.w.get()); };
const auto fetch_analysis = [](JobStatus& t) { t.in("frm_chartbx", "Command1_0")->click(); };
const auto harmonics = [](JobStatus& t) { t.open_xb(); };
const auto fetch_harmonics = [](JobStatus& t) { t.in("frm_xb", "Command1")->click(); };

const auto setting_window = [](JobStatus& t) { t.test_window("wp_07", "frm_chartzd"); };
const auto fetch_setting_curves = [](JobStatus& t) { t.in("frm_chartzd", "Command7")->click(); };

const StatusRow kRows[] = {
    {"steady_poll", nullptr, poll, false, "0%负载,召测稳态数据:成功!"},
    {"steady_poll_silent_meter", nullptr, poll, true, "0%负载,召测稳态数据:通讯失败!"},
    {"modulation", modulation, fetch_modulation, false, "召测调制数据:成功!"},
    {"modulation_silent_meter", modulation, fetch_modulation, true, "召测调制数据:通讯失败!"},
    {"wave_recording", recording, fetch_recording, false, "录波召测:成功!"},
    {"wave_recording_silent_meter", recording, fetch_recording, true, "录波召测:通讯失败!"},
    {"waveform_analysis", analysis, fetch_analysis, false, "召测波形曲线:成功!"},
    {"waveform_analysis_silent_meter", analysis, fetch_analysis, true, "召测波形数据:通讯失败!"},
    {"harmonics", harmonics, fetch_harmonics, false, "召测波形曲线:成功!"},
    {"harmonics_silent_meter", harmonics, fetch_harmonics, true, "召测谐波数据:通讯失败!"},
    {"setting_curves", setting_window, fetch_setting_curves, false, "召测波形曲线:成功!"},
    {"setting_curves_silent_meter", setting_window, fetch_setting_curves, true, "召测波形曲线:通讯失败!"},
};

}  // namespace

TEST_P(JobEndText, ReplacesTheEndTextOfTheJobBefore)
{
    const StatusRow& r = GetParam();
    // An earlier job's end stands in the status bar.
    meter::JobHandle::status(QStringLiteral("电压整定:成功!"));
    if (r.open) r.open(*this);
    if (r.silent) sim_.set_fault(Fault{Fault::NoReply});
    r.start(*this);
    ASSERT_TRUE(wait_for([] { return !app().link_busy; }, 60000));
    testing_support::pump(20);
    EXPECT_EQ(status(), QString::fromUtf8(r.text));
}

INSTANTIATE_TEST_SUITE_P(Jobs, JobEndText, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<StatusRow>& i) { return std::string(i.param.name); });
