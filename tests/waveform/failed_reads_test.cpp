// A read that fails in a waveform fetch is no measurement: its cells stay
// empty, nothing passes for a value read, and the fetch ends saying that it
// failed. Each fetch is started with its window's button against the
// simulated meter.
#include "wave_fixture.h"

#include "waveform/harmonics_window.h"
#include "waveform/modulation_window.h"
#include "waveform/wave_recording_window.h"
#include "waveform/waveform_quality_window.h"

#include <QLabel>
#include <QPushButton>
#include <limits>

using namespace waveform;
using metersim::Fault;

namespace {

using MeterFault = std::function<void(metersim::MeterSim&)>;

MeterFault fails(int reg, Fault f)
{
    return [reg, f](metersim::MeterSim& s) { s.fault_reads_of(reg, f); };
}
// The meter holds a float it cannot have measured at reg.
MeterFault holds(int reg, float v)
{
    return [reg, v](metersim::MeterSim& s) { s.with_model([&](metersim::MeterModel& m) { m.set_float(0, reg, v); }); };
}

struct Cell {
    bool report;  // the window's sheet, else the data book's store
    int row, col;
};

struct AnalysisRow {
    const char* name;
    MeterFault fault;
    std::vector<Cell> empty;  // the cells of the failed read
};

void PrintTo(const AnalysisRow& r, std::ostream* os) { *os << r.name; }

// Register 15970: item 12's phase 2, report row 17 column 6, its print copy
// row 66 column 8, store row 35. Register 138: angle C, store row 33.
const std::vector<Cell> kTif2{{true, 17, 6}, {true, 66, 8}, {false, 35, 16}};
const std::vector<Cell> kAngleC{{false, 33, 16}};

class AnalysisFailedRead : public WaveSimTest, public ::testing::WithParamInterface<AnalysisRow> {};

}  // namespace

TEST_P(AnalysisFailedRead, LeavesItsCellsEmptyAndEndsAsFailed)
{
    const AnalysisRow& r = GetParam();
    link_->set_time_scale(0.25);  // a silent meter's three time-outs in a moment, the others' replies in time
    for (const Cell& c : r.empty) data_.set_text(1, c.row, c.col, "old");
    WaveformQualityWindow w(host_, &main_);
    r.fault(sim_);
    w.Command1[0]->click();  // "召测数据"
    EXPECT_FALSE(app().link_busy);
    for (const Cell& c : r.empty)
        EXPECT_EQ((c.report ? w.bx_report : data_).text(1, c.row, c.col), "") << c.row << "," << c.col;
    // The reads around it carry their values.
    EXPECT_EQ(w.bx_report.text(1, 17, 3), "15968.000");
    EXPECT_EQ(data_.text(1, 34, 16), "15968.000");
    EXPECT_EQ(data_.text(1, 32, 16), "136");
    EXPECT_EQ(data_.text(1, 1001, 16), "1748");  // the waves are fetched
    EXPECT_EQ(status_, "召测波形数据:通讯失败!");
    ASSERT_NE(press_if_loaded(), nullptr);
    EXPECT_EQ(press_if_loaded()->Label2->text(), "召测波形数据:通讯失败!");
    EXPECT_TRUE(dialogs_.messages().empty());
    EXPECT_EQ(writes_of(0), 1);  // released
}

INSTANTIATE_TEST_SUITE_P(Reads, AnalysisFailedRead, ::testing::Values(
    AnalysisRow{"no_reply", fails(15970, {Fault::NoReply}), kTif2},
    AnalysisRow{"exception", fails(15970, {Fault::Exception, 4}), kTif2},
    AnalysisRow{"bad_crc", fails(15970, {Fault::BadCrc}), kTif2},
    AnalysisRow{"nan", holds(15970, std::numeric_limits<float>::quiet_NaN()), kTif2},
    AnalysisRow{"angle_no_reply", fails(138, {Fault::NoReply}), kAngleC},
    AnalysisRow{"angle_infinite", holds(138, std::numeric_limits<float>::infinity()), kAngleC}),
    [](const ::testing::TestParamInfo<AnalysisRow>& i) { return std::string(i.param.name); });

TEST_F(WaveSimTest, AnalysisLockRefusedEndsWithoutAProgressTextStanding)
{
    WaveformQualityWindow w(host_, &main_);
    sim_.set_fault({Fault::NoEcho});
    w.Command1[0]->click();
    EXPECT_EQ(dialogs_.messages(), std::vector<QString>{"锁定数据失败，请重试！"});
    EXPECT_FALSE(app().link_busy);
    const BusyDialog* d = press_if_loaded();
    EXPECT_TRUE(!d || !d->isVisible()) << qPrintable(d->Label2->text());
    EXPECT_EQ(status_, "召测波形数据:通讯失败!");
}

TEST_F(WaveSimTest, HarmonicsQualityReadThatFailsStaysEmpty)
{
    HarmonicsWindow w(host_, &main_);
    w.xb_book.set_text(3, 17, 3, "old");
    sim_.fault_reads_of(15970, {Fault::BadCrc});  // item 7, phase B
    w.Command1->click();  // "召测谐波数据"
    EXPECT_EQ(w.xb_book.text(3, 17, 3), "");
    EXPECT_EQ(w.xb_book.text(3, 8, 3), "15968.000");
    // The rest of the fetch is in the book: sample 0 of Ua times its factor.
    EXPECT_EQ(w.xb_book.text(1, 401, 2), value_text(1748.0f * 1736.0f));
    EXPECT_EQ(dialogs_.messages(), std::vector<QString>{"召测波形曲线:通讯失败!"});
    EXPECT_EQ(status_, "召测波形曲线:通讯失败!");
    EXPECT_EQ(writes_of(0), 1);
}

TEST_F(WaveSimTest, AFailureOfARunThatIsReadAgainIsNotTold)
{
    HarmonicsWindow w(host_, &main_);
    // The lock's echo comes twice, the copy after the page read was taken:
    // that run's reads are in doubt. Its total-harmonics read then fails
    // all its attempts; the run is read again, and goes well.
    sim_.fault_at(1, {Fault::Repeat, 100});
    bad_crc(3, 3);
    w.Command1->click();  // "召测谐波数据"
    EXPECT_GE(link_->proofs(), 1u);
    EXPECT_EQ(dialogs_.messages(), std::vector<QString>{"召测波形曲线:成功!"});
    EXPECT_EQ(status_, "召测波形曲线:成功!");
    EXPECT_EQ(w.xb_book.text(1, 401, 2), value_text(1748.0f * 1736.0f));
}

TEST_F(WaveSimTest, RecordingPhaseWithoutItsScaleKeepsWhatTheRecordHolds)
{
    data_.set_text(1, 1, 9, "old");
    WaveRecordingWindow w(host_, &main_);  // phase A ticked
    sim_.fault_reads_of(4, {Fault::Exception, 4});  // the voltage scale
    w.Command4->click();  // "召测录波数据"
    EXPECT_EQ(data_.text(1, 1, 9), "old");  // no raw value passes for a volt
    EXPECT_EQ(status_, "录波召测:通讯失败!");
    EXPECT_EQ(writes_of(0), 1);
}

TEST_F(WaveSimTest, ModulationWithoutItsCountKeepsWhatTheRecordHolds)
{
    data_.set_text(1, 1, 12, "9");
    ModulationWindow w(host_, &main_);
    sim_.fault_reads_of(4844, {Fault::BadCrc});
    w.Command4->click();
    EXPECT_EQ(data_.text(1, 1, 12), "9");
    EXPECT_EQ(data_.text(1, 20, 12), "");
    EXPECT_EQ(dialogs_.messages(), std::vector<QString>{"召测调制数据失败！"});
    EXPECT_EQ(status_, "召测调制数据:通讯失败!");
}
