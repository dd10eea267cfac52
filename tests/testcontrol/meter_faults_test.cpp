// The curve fetch of both test windows, the waveform analysis and the
// harmonics fetch through the faults of a meter and its line
// (support/meter_faults.h), each pressed in its real window of the wired
// program, on its window's own time-out: no cell holds another register's
// value, and no job says it succeeded where it did not.
#include "link/register_map.h"
#include "support/meter_faults.h"
#include "waveform/waveform_fetch.h"
#include "waveform/harmonics_window.h"
#include "waveform/waveform_quality_window.h"
#include "wired_main.h"

#include <QLabel>

using metersim::Fault;
using testing_support::Cells;
using testing_support::MeterFaultRow;

namespace {

struct FaultedJob {
    const char* name;
    const char* window;
    int timeout_ms;  // the window's own copy of the endpoint table
    int hit;         // the register whose next read the fault is put on
    std::function<void(WiredMainTest&)> open;
    std::function<void(WiredMainTest&)> press;
};
void PrintTo(const FaultedJob& j, std::ostream* os) { *os << j.name; }

std::vector<FaultedJob> faulted_jobs()
{
    using T = WiredMainTest;
    namespace blocks = meter::blocks;
    // The second page of the first curve: the pages after it have replies
    // of its length.
    return {
        {"SettingCurves", "frm_chartzd", 1000, blocks::zd_curve.address(0, 108),
         [](T& t) { t.test_window("wp_07", "frm_chartzd"); }, [](T& t) { t.in("frm_chartzd", "Command7")->click(); }},
        {"FluctuationCurves", "frm_chartbd", 1000, blocks::bd_curve.address(0, 108),
         [](T& t) { t.test_window("wp_06", "frm_chartbd"); }, [](T& t) { t.in("frm_chartbd", "Command7")->click(); }},
        // The second figure, of two registers as the others.
        {"WaveformAnalysis", "frm_chartbx", 1000, waveform::bx_items()[0].regs[1],
         [](T& t) { waveform::show_waveform_quality_window(t.w.get()); },
         [](T& t) { t.in("frm_chartbx", "Command1_0")->click(); }},
        // The second spectrum block of 64 registers.
        {"Harmonics", "frm_xb", 6000, blocks::xb_spectrum.address(0, 64), [](T& t) { t.open_xb(); },
         [](T& t) { t.in("frm_xb", "Command1")->click(); }},
    };
}

bool must_succeed(const MeterFaultRow& r)
{
    return r.shape == MeterFaultRow::Repeated || r.shape == MeterFaultRow::Lost
        || (r.shape == MeterFaultRow::OneLate && r.timeouts <= 2);
}

class JobFaults : public WiredMainTest,
                  public ::testing::WithParamInterface<std::tuple<FaultedJob, MeterFaultRow>> {
protected:
    const FaultedJob& job() const { return std::get<0>(GetParam()); }
    const MeterFaultRow& row() const { return std::get<1>(GetParam()); }
    Cells cells() const
    {
        Cells c;
        testing_support::add_cells(c, 1, waveform::host_of_main(w.get()).data());
        if (auto* bx = w->findChild<waveform::WaveformQualityWindow*>("frm_chartbx"))
            testing_support::add_cells(c, 2, bx->bx_report);
        if (auto* xb = w->findChild<waveform::HarmonicsWindow*>("frm_xb"))
            testing_support::add_cells(c, 3, xb->xb_book);
        return c;
    }
    // The job, pressed; true when it said it succeeded and nothing failed.
    bool run()
    {
        dialogs_.clear();
        // The user cancels a block's failure box instead of trying for ever.
        for (int k = 0; k < 4; ++k) dialogs_.push(Answer::Cancel);
        job().press(*this);
        EXPECT_FALSE(app().link_busy);
        QStringList said;
        if (BusyDialog* d = press_if_loaded()) said << d->Label2->text();
        for (const QString& m : dialogs_.messages()) said << m;
        const bool success = std::any_of(said.begin(), said.end(), [](const QString& t) { return t.endsWith(QStringLiteral("成功!")); });
        const bool failure = std::any_of(said.begin(), said.end(), [](const QString& t) { return t.contains(QStringLiteral("失败")); });
        dialogs_.clear();
        return success && !failure;
    }
};

}  // namespace

TEST_P(JobFaults, EveryCellHoldsItsOwnValueOrNothing)
{
    sim_.with_model([](metersim::MeterModel& m) { m.counters = false; });
    // A meter that takes its time, so that a late or repeated reply lands
    // while a later read waits.
    sim_.set_answer_time(testing_support::kMeterAnswerMs);
    job().open(*this);
    link_->set_time_scale(1000.0 / job().timeout_ms);
    const bool said_success = testing_support::run_through_fault(
        sim_, row(), job().hit, 1000, [this] { return run(); }, [this] { return cells(); }, job().name);
    if (must_succeed(row())) EXPECT_TRUE(said_success);
}

INSTANTIATE_TEST_SUITE_P(Meters, JobFaults,
                         ::testing::Combine(::testing::ValuesIn(faulted_jobs()),
                                            ::testing::ValuesIn(testing_support::meter_fault_rows())),
                         [](const auto& i) {
                             return std::string(std::get<0>(i.param).name) + "_"
                                  + testing_support::row_name(std::get<1>(i.param));
                         });

namespace {
class TestWindowTimeOut : public WiredMainTest, public ::testing::WithParamInterface<FaultedJob> {};
}  // namespace

// A test window waits its own 1000 ms for a reply, not the main window's
// 5000 ms: a page answered 1.5 s late is asked for again, and the fetch
// still ends well with the page's own values.
TEST_P(TestWindowTimeOut, IsTheWindowsOwn)
{
    const FaultedJob& j = GetParam();
    j.open(*this);
    sim_.fault_next_read_of(j.hit, {Fault::Delay, 1500});
    sim_.clear_log();
    dialogs_.clear();
    j.press(*this);
    EXPECT_FALSE(app().link_busy);
    // The second request takes a span of its own (a register more or
    // before): both hold the page's 108 registers.
    const auto requests = sim_.requests();
    const auto holds_page = [&j](const QByteArray& f) {
        if (f.size() != 8 || f[1] != char(meter::fn_read)) return false;
        const int reg = quint8(f[2]) << 8 | quint8(f[3]), count = quint8(f[4]) << 8 | quint8(f[5]);
        return reg <= j.hit && reg + count >= j.hit + 108;
    };
    EXPECT_GE(std::count_if(requests.begin(), requests.end(), holds_page), 2)
        << "the page asked for again after 1000 ms";
    ASSERT_NE(press_if_loaded(), nullptr);
    EXPECT_TRUE(press_if_loaded()->Label2->text().endsWith(QStringLiteral("成功!")))
        << qPrintable(press_if_loaded()->Label2->text());
}

INSTANTIATE_TEST_SUITE_P(Windows, TestWindowTimeOut,
                         ::testing::Values(faulted_jobs()[0], faulted_jobs()[1]),
                         [](const auto& i) { return std::string(i.param.name); });
