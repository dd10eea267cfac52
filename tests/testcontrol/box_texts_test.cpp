// The message boxes of the sudden-load readers, the transient fetch and the
// test windows' curve fetch, each brought about by a read the meter fails,
// with the texts, buttons and titles a user reads.
#include "link/register_map.h"
#include "support/box_check.h"
#include "tc_fixture.h"
#include "testcontrol/curve_fetch.h"
#include "testcontrol/transient_fetch.h"

#include <gtest/gtest.h>
#include <optional>

using namespace testcontrol;

namespace {

constexpr metersim::Fault kFails{metersim::Fault::Exception, 4};

using Box = ExpectedBox;

// One failing read and the box it must bring up. The box serves twice: its answer, if it has one,
// is queued before the run, and the whole of it is compared with what was shown.
struct Row {
    const char* name;
    int failing_register;  // -1: none
    Box box;
};

// Runs one row at a time against the simulated meter. check() does the preparing, the fault, the
// run and the comparison, so that a test supplies just the row and two callbacks.
class BoxTexts : public TcSimTest {
protected:
    void check(const Row& r, const std::function<void()>& prepare, const std::function<void()>& run)
    {
        // Comes before prepare, which may set a fault of its own that has to last through the run.
        sim_.clear_faults();
        // Each row on a line of its own: an exception reply while an earlier
        // row's unanswered frames are still owed could be theirs.
        link_->close_port();
        if (prepare) prepare();
        // Set after prepare, so that the preparation talks to a meter without this fault.
        if (r.failing_register >= 0) sim_.fault_reads_of(r.failing_register, kFails);
        // The run starts from zero, whatever prepare or an earlier row left in the count.
        meter::meter_link().set_failure_count(0);
        dialogs_.clear();
        // Boxes with a lone Ok button have no answer in their rows, so nothing is queued for them.
        if (r.box.answer) dialogs_.push(*r.box.answer);
        run();
        // Cleared before the assertions: a failed ASSERT leaves check() early, and the fault would
        // otherwise stay.
        sim_.clear_faults();
        const std::vector<QString> texts = dialogs_.messages();
        // Exactly one box must have been shown; a second one, say from a retry, fails the row.
        // This also guards the front() below.
        ASSERT_EQ(texts.size(), 1u) << r.name << ": " << (texts.empty() ? "" : texts[0].toStdString());
        expect_box(dialogs_.shown().front(), r.box, r.name);
        // An answer still waiting means that the box did not ask for it.
        EXPECT_EQ(dialogs_.pending(), 0u) << r.name;
    }
    // Builds a new fetch for each call, with a fixed station text and a draw callback that does
    // nothing, since these tests look at the boxes and not at the curves.
    TransientFetch fetch()
    {
        TransientFetch::Host h;
        h.station_text = [] { return QStringLiteral(" 1"); };
        h.draw = [](const TransientCurves&) {};
        return TransientFetch(ep_, {&tran_, &print_, &data_}, h);
    }
    // A failed ASSERT returns from this helper alone; the caller still goes on to its run.
    void lock(int code) { ASSERT_TRUE(ep_.para_set(0, code, 2)); }
};

// A pattern with an empty text; abort_box() copies it and fills the text in.
const Box kAbort{"", Buttons::AbortRetryIgnore, "提示", Answer::Abort};


// One row per box of the two readers; each row runs the reader whose read
// fails (rows are separate tests, so that they run side by side).
struct ReaderRow {
    // Picks the reader to run, so the failing register in row has to be one which that reader
    // reads.
    SuddenKind kind;
    Row row;
};
// GoogleTest finds this by its argument type and prints the row's name for the parameter instead
// of its raw bytes.
void PrintTo(const ReaderRow& r, std::ostream* os) { *os << r.row.name; }

// The answer No ends the read after one box, which is what check() expects; Yes would ask for
// another try.
const Box kNo{"", Buttons::YesNo, "提示", Answer::No};
Box retry(const char* t) { Box b = kNo; b.text = t; return b; }
Box abort_box(const char* t) { Box b = kAbort; b.text = t; return b; }
constexpr SuddenKind On = SuddenKind::On, Off = SuddenKind::Off;

class ReaderBoxTexts : public BoxTexts, public ::testing::WithParamInterface<ReaderRow> {};

TEST_P(ReaderBoxTexts, ShowTheirTexts)
{
    const ReaderRow& r = GetParam();
    // The lock is set as the preparation, before the fault, and the reader must then return false
    // once its box is answered.
    check(r.row, [&] { lock(meter::codes::lock_transient); }, [&] {
        EXPECT_FALSE(r.kind == On ? fetch().fetch_load_application() : fetch().fetch_load_removal());
    });
}

// A removal register is the matching application register plus 15244: 2 gives 15246, 42 gives
// 15286 and 844 gives 16088. From voltage 1 on, the curves of one kind start 1600 apart (844,
// 2444, 4044). Rows with an added offset fail inside a curve and not at its start, as 2444 + 400 =
// 2844 does, and must bring up the box of that same curve.
INSTANTIATE_TEST_SUITE_P(Rows, ReaderBoxTexts, ::testing::Values(
    ReaderRow{On, {"application results", 2, abort_box("召测突加极值失败！")}},
    ReaderRow{Off, {"removal results", 15246, abort_box("召测突卸极值失败！")}},
    ReaderRow{On, {"application count", 42, {"召测突加曲线点数失败！", Buttons::Ok, nullptr, std::nullopt}}},
    ReaderRow{Off, {"removal count", 15286, {"召测突卸曲线点数失败！", Buttons::Ok, nullptr, std::nullopt}}},
    ReaderRow{On, {"application time steps", 44 + 300, retry("召测突加X轴值失败！重试吗？")}},
    ReaderRow{Off, {"removal time steps", 15288 + 700, retry("召测突卸X轴值失败！重试吗？")}},
    ReaderRow{On, {"application voltage 1", 844, retry("召测突加电压1失败！重试吗？")}},
    ReaderRow{On, {"application voltage 2", 2444 + 400, retry("召测突加电压2失败！重试吗？")}},
    ReaderRow{On, {"application voltage 3", 4044, retry("召测突加电压3失败！重试吗？")}},
    ReaderRow{On, {"application voltage 4", 5644, retry("召测突加电压4失败！重试吗？")}},
    ReaderRow{On, {"application frequency", 7244, retry("召测突加频率失败！重试吗？")}},
    ReaderRow{On, {"application current 1", 8844, retry("召测突加电流1失败！重试吗？")}},
    ReaderRow{On, {"application current 2", 10444, retry("召测突加电流2失败！重试吗？")}},
    ReaderRow{On, {"application current 3", 12044, retry("召测突加电流3失败！重试吗？")}},
    ReaderRow{On, {"application current 4", 13644, retry("召测突加电流4失败！重试吗？")}},
    ReaderRow{Off, {"removal voltage 1", 16088, retry("召测突卸电压1失败！重试吗？")}},
    ReaderRow{Off, {"removal voltage 2", 17688 + 100, retry("召测突卸电压2失败！重试吗？")}},
    ReaderRow{Off, {"removal voltage 3", 19288, retry("召测突卸电压3失败！重试吗？")}},
    ReaderRow{Off, {"removal voltage 4", 20888, retry("召测突卸电压4失败！重试吗？")}},
    ReaderRow{Off, {"removal frequency", 22488, retry("召测突卸频率失败！重试吗？")}},
    ReaderRow{Off, {"removal current 1", 24088, retry("召测突卸电流1失败！重试吗？")}},
    ReaderRow{Off, {"removal current 2", 25688, retry("召测突卸电流2失败！重试吗？")}},
    ReaderRow{Off, {"removal current 3", 27288, retry("召测突卸电流3失败！重试吗？")}},
    ReaderRow{Off, {"removal current 4", 28888, retry("召测突卸电流4失败！重试吗？")}}));

// Covers the checks on the page and on the test's completeness. The first row fails a read; the
// other two have no failing register and get their box from the state that prepare sets up.
TEST_F(BoxTexts, TransientFetchChecksPageAndCompleteness)
{
    check({"page word unreadable", 0, {"召测页面信息失败！\n\r", Buttons::Ok, nullptr, std::nullopt}},
          [&] { lock(meter::codes::lock_transient); }, [&] { EXPECT_FALSE(fetch().fetch_transient_data()); });
    // The lock value is 128 + 3 = 131, and the box must name page 3.
    check({"another page", -1, {"页面位置为第3页，请重新定位！", Buttons::Ok, nullptr, std::nullopt}},
          [&] { lock(128 + 3); }, [&] { EXPECT_FALSE(fetch().fetch_transient_data()); });
    check({"incomplete test", -1, {"突加试验非正常结束，数据不完整：继续吗？", Buttons::YesNo, "提示", Answer::No}},
          [&] {
              // The model is changed before the lock, and the fetch then asks whether to go on
              // with incomplete data. The answer No makes it return false.
              sim_.with_model([](metersim::MeterModel& m) { m.set_reg(1, 1, 2); });
              lock(meter::codes::lock_transient);
          },
          [&] { EXPECT_FALSE(fetch().fetch_transient_data()); });
    // check() clears the boxes at its start and not at its end, so the last row's box can still be
    // looked at here.
    EXPECT_EQ(dialogs_.shown().front().default_button, Answer::No);
}

}  // namespace

TEST_F(BoxTexts, TestWindowCurveFetch)
{
    // Cancel ends the fetch after a single box, as No does for the readers.
    const Box cancel{"", Buttons::RetryCancel, "提示", Answer::Cancel};
    auto page = [&](const char* t) { Box b = cancel; b.text = t; return b; };
    struct WindowRow {
        TestWindow window;
        Row row;
    };
    // The page rows fail a register some way into the curves: 10562 + 4320 + 972 = 15854 for the
    // fluctuation window, 5116 + 2160 + 108 = 7384 for the setting voltage and 9450 + 324 = 9774
    // for the setting frequency.
    const WindowRow rows[] = {
        {TestWindow::Fluctuation, {"page word unreadable", 0, {"召测页面信息失败！\n\r", Buttons::Ok, nullptr, std::nullopt}}},
        {TestWindow::Fluctuation, {"fluctuation count", 10560, {"召测曲线点数失败！", Buttons::Ok, nullptr, std::nullopt}}},
        {TestWindow::Setting, {"setting count", 5114, {"召测曲线点数失败！", Buttons::Ok, nullptr, std::nullopt}}},
        {TestWindow::Fluctuation, {"fluctuation page", 10562 + 1080 * 4 + 108 * 9, page("召测波形曲线，失败！")}},
        {TestWindow::Setting, {"setting voltage page", 5116 + 1080 * 2 + 108, page("召测电压整定波形曲线，失败！")}},
        {TestWindow::Setting, {"setting frequency page", 9450 + 108 * 3, page("召测频率整定波形曲线，失败！")}},
    };
    for (const WindowRow& w : rows) {
        // A new chart for each row, so that nothing drawn in one is there in the next.
        CurveChart chart;
        // The empty braces are an empty prepare, which check() skips: no lock is set beforehand
        // here.
        check(w.row, {}, [&] { EXPECT_FALSE(CurveFetch(ep_, w.window, data_, chart, {}).run()) << w.row.name; });
    }
    CurveChart chart;
    // This fault is not tied to a register, so the row says -1 and prepare sets it; check() clears
    // it after the run.
    check({"lock refused", -1, {"锁定数据失败，请重试！", Buttons::Ok, nullptr, std::nullopt}},
          [&] { sim_.set_fault({metersim::Fault::NoEcho, 0}); },
          [&] { EXPECT_FALSE(CurveFetch(ep_, TestWindow::Fluctuation, data_, chart, {}).run()); });
}
