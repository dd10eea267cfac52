// A value the meter cannot have measured (NaN, an infinity) in a reply is a
// failed read in every job: nothing shows or stores it, and the job ends as
// after any failed read. Each job is started with its own button.
#include "records/record_session.h"
#include "wired_main.h"

#include <QLineEdit>
#include <gtest/gtest.h>
#include <limits>

namespace {

class UnmeasuredValues : public WiredMainTest {};

struct ValueRow {
    const char* name;
    std::function<void(UnmeasuredValues&)> open;
    std::function<void(UnmeasuredValues&)> start;
    int page, reg;  // where the meter holds the value
    float value;
    std::vector<Answer> answers;
    std::vector<QString> boxes;
    const char* status;  // the status bar at the job's end
};

void PrintTo(const ValueRow& r, std::ostream* os) { *os << r.name; }

class UnmeasuredValue : public UnmeasuredValues, public ::testing::WithParamInterface<ValueRow> {};

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

const auto transient_fetch = [](UnmeasuredValues& t) { t.find(QStringLiteral("xpcmdbutton1_6"))->click(); };
const auto setting_window = [](UnmeasuredValues& t) { t.test_window("wp_07", "frm_chartzd"); };
const auto setting_curves = [](UnmeasuredValues& t) { t.in("frm_chartzd", "Command7")->click(); };

const ValueRow kRows[] = {
    // The rated voltage of the settings the transient fetch reads first.
    {"transient_settings", nullptr, transient_fetch, 0, 10, kInf, {}, {"召测设置参数失败，请重试！"},
     "召测瞬态曲线数据:通讯失败!"},
    {"transient_extremes", nullptr, transient_fetch, 1, 4, -kInf, {Answer::Abort}, {"召测突加极值失败！"},
     "召测瞬态曲线数据:通讯失败!"},
    {"setting_curve", setting_window, setting_curves, 0, 5116, kNaN, {Answer::Cancel},
     {"召测电压整定波形曲线，失败！"}, "召测波形曲线:通讯失败!"},
};

}  // namespace

TEST_P(UnmeasuredValue, IsAFailedRead)
{
    const ValueRow& r = GetParam();
    if (r.open) r.open(*this);
    sim_.with_model([&](metersim::MeterModel& m) { m.set_float(r.page, r.reg, r.value); });
    for (Answer a : r.answers) dialogs_.push(a);
    r.start(*this);
    ASSERT_TRUE(wait_for([] { return !app().link_busy; }, 60000));
    testing_support::pump(20);
    EXPECT_EQ(dialogs_.messages(), r.boxes);
    EXPECT_EQ(status(), QString::fromUtf8(r.status));
}

INSTANTIATE_TEST_SUITE_P(Jobs, UnmeasuredValue, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<ValueRow>& i) { return std::string(i.param.name); });

// The steady-state sheet keeps the failed block's cells empty (here phase C
// voltage is NaN), as after a silent meter: no "NAN" and no 0 that would
// read back as a measurement.
TEST_F(UnmeasuredValues, TheSteadySheetShowsNothingOfAFailedBlock)
{
    find(QStringLiteral("xpcmdbutton1_0"))->click();
    ASSERT_TRUE(wait_for([] { return !app().link_busy; }));
    const Workbook& steady = w->records()->books.steady_book;
    ASSERT_FALSE(steady.text(1, 1, 4).isEmpty());
    sim_.with_model([](metersim::MeterModel& m) { m.set_float(0, 34, kNaN); });
    find(QStringLiteral("xpcmdbutton1_0"))->click();
    ASSERT_TRUE(wait_for([] { return !app().link_busy; }));
    EXPECT_EQ(steady.text(1, 1, 4), "");  // the NaN's own cell
    EXPECT_EQ(steady.text(1, 1, 2), "");  // and the rest of its block
    EXPECT_EQ(status(), "0%负载,召测稳态数据:通讯失败!");
}
