// The waveform analysis against a meter that answers one figure after the
// window's 1000 ms time-out: every cell holds its own figure's value, or
// nothing and the fetch says that it failed; a late reply is never filed
// under the figure read after it. Within two time-outs the read's later
// attempts outlast the late reply and every figure is had.
#include "wave_fixture.h"

#include "platform/format.h"
#include "waveform/waveform_fetch.h"
#include "waveform/waveform_quality_window.h"

#include <QPushButton>

using namespace waveform;
using metersim::Fault;

namespace {

struct Lateness {
    Fault::Kind kind;  // Delay: the meter answers in turn; Late: it goes on meanwhile
    int ms;
};
void PrintTo(const Lateness& l, std::ostream* os) { *os << (l.kind == Fault::Late ? "late" : "delay") << l.ms; }

class AnalysisWithALateFigure : public WaveSimTest, public ::testing::WithParamInterface<Lateness> {};

}  // namespace

TEST_P(AnalysisWithALateFigure, EveryCellHoldsItsOwnFigure)
{
    // Register 154 is Ub's peak; Uc's peak (156) is read after it. The
    // simulator's figures name their register. Every other figure takes
    // 150 ms, so that a late reply comes while a later figure's read waits.
    for (const WaveformItem& it : bx_items())
        for (const int reg : it.regs) sim_.fault_reads_of(reg, {Fault::Late, 150});
    sim_.fault_reads_of(154, {GetParam().kind, GetParam().ms});
    WaveformQualityWindow w(host_, &main_);
    w.Command1[0]->click();  // "召测数据"
    EXPECT_FALSE(app().link_busy);

    int unread = 0, n = 0;
    for (const WaveformItem& it : bx_items())
        for (std::size_t k = 0; k < 3; ++k, ++n) {
            const int reg = it.regs[k];
            const QString own = fmt::number(static_cast<float>(reg), QString::fromUtf8(it.pattern));
            const QString shown = w.bx_report.text(1, it.row, kBxValueCols[k]);
            if (shown.isEmpty()) ++unread;
            else EXPECT_EQ(shown, own) << "register " << reg;
            EXPECT_EQ(w.bx_report.text(1, it.row + kBxPrintOffset, kBxPrintCols[k]), shown) << "register " << reg;
            if (n + 1 < kBxAngleRow) EXPECT_EQ(data_.text(1, n + 1, kBxCol), shown) << "register " << reg;
        }
    if (GetParam().ms > 2 * 1000) {
        // Later than the two time-outs a frame stays on the line: every
        // such reply is one nothing asked for, so no run is vouched and
        // the fetch fails, leaving no figure at all.
        EXPECT_EQ(unread, n);
        EXPECT_EQ(status_, "召测波形数据:通讯失败!");
        return;
    }
    EXPECT_EQ(data_.text(1, kBxAngleRow + 1, kBxCol), "136");
    EXPECT_EQ(data_.text(1, kBxAngleRow + 2, kBxCol), "138");
    EXPECT_EQ(data_.text(1, kBxWaveRow, kBxCol), "1748");  // the waves are fetched
    // Three attempts outlast each late reply: every figure is had.
    EXPECT_EQ(unread, 0);
    EXPECT_EQ(status_, "召测波形曲线:成功!");
    EXPECT_EQ(link_->frames_on_line(), 0);
    EXPECT_TRUE(dialogs_.messages().empty());
}

INSTANTIATE_TEST_SUITE_P(Meters, AnalysisWithALateFigure,
                         ::testing::Values(Lateness{Fault::Delay, 1200}, Lateness{Fault::Delay, 1500},
                                           Lateness{Fault::Delay, 2500}, Lateness{Fault::Late, 1200},
                                           Lateness{Fault::Late, 1500}, Lateness{Fault::Late, 2500}),
                         [](const ::testing::TestParamInfo<Lateness>& i) {
                             return std::string(i.param.kind == Fault::Late ? "GoingOn" : "InTurn")
                                  + std::to_string(i.param.ms) + "ms";
                         });
