// The sudden load fetch and the test windows' curve fetch against the
// simulated meter, whose values name their register (page 1: 100000 + r).
#include "link/register_map.h"
#include "records/record_books.h"
#include "tc_fixture.h"
#include "testcontrol/curve_fetch.h"
#include "testcontrol/transient_fetch.h"

#include <gtest/gtest.h>

using namespace testcontrol;
using meter::codes::lock_transient;

namespace {

class FetchTest : public TcSimTest {
protected:
    TransientFetch fetch()
    {
        TransientFetch::Host h;
        h.station_text = [] { return QStringLiteral(" 1"); };
        h.draw = [this](const TransientCurves& c) { drawn_.push_back(c); };
        return TransientFetch(ep_, {&tran_, &print_, &data_}, h);
    }
    QString d(int r, int c) const { return data_.text(records::kDataSheet, r, c); }
    std::vector<TransientCurves> drawn_;
};

}  // namespace

TEST_F(FetchTest, TransientFetchFillsTablesDataBookAndSixSheets)
{
    app().rated_voltage = 380;
    ASSERT_TRUE(ep_.para_set(0, lock_transient, 2));
    ASSERT_TRUE(fetch().fetch_transient_data()) << dialogs_.messages().size();
    EXPECT_TRUE(dialogs_.messages().empty());
    // Application: minima e(4..7) at registers 10.., deviations e(8) at 18.
    EXPECT_EQ(tran_.text(1, 13, 6), QStringLiteral("100010.0V"));
    EXPECT_EQ(print_.text(1, 13, 3), QStringLiteral("δu%: 100018.00"));
    EXPECT_EQ(tran_.text(2, 13, 8), QStringLiteral("100040.00s"));
    // Removal shows the maxima e(0..3).
    EXPECT_EQ(tran_.text(4, 13, 6), QStringLiteral("115246.0V"));
    EXPECT_EQ(d(1, 1), QStringLiteral("380"));
    EXPECT_EQ(d(6, 1), QStringLiteral("100002.0V"));
    EXPECT_EQ(d(14, 1), tran_.text(1, 13, 6));
    EXPECT_EQ(d(1, 8), QStringLiteral("800"));    // the scenario's count, divisor 1
    EXPECT_EQ(d(1, 7), QStringLiteral("44.00"));  // time step register 44 holds 44
    EXPECT_EQ(d(2, 7), QStringLiteral("89.00"));
    EXPECT_EQ(d(51, 1), QStringLiteral("100844.00"));
    EXPECT_EQ(d(852, 1), QStringLiteral("102446.00"));
    EXPECT_EQ(d(51, 6), QStringLiteral("124088.00"));
    EXPECT_EQ(d(800, 7), QStringLiteral("354800.00"));  // 44 + 45 + ... + 843: the sum of the steps so far
    ASSERT_EQ(drawn_.size(), 6u);
    EXPECT_EQ(drawn_[0].points, 800);
    EXPECT_DOUBLE_EQ(drawn_[0].axis_min, 0.65 * 380);
    EXPECT_EQ(drawn_[2].axis_min, 0);  // currents from 0 to phase A's top + 1
    EXPECT_DOUBLE_EQ(drawn_[2].axis_max, 108844.0 + 2 * 799 + 1);
    EXPECT_EQ(drawn_[0].labels.value(0), QStringLiteral("44.0"));
    EXPECT_EQ(tran_.active_sheet(), 1);
}

TEST_F(FetchTest, WrongPageAndGivenUpFetchLeaveTheRecordAsItWas)
{
    ASSERT_TRUE(ep_.para_set(0, meter::codes::lock_page_0, 2));
    EXPECT_FALSE(fetch().fetch_transient_data());
    EXPECT_EQ(dialogs_.last()->text, QStringLiteral("页面位置为第0页，请重新定位！"));

    ASSERT_TRUE(ep_.para_set(0, lock_transient, 2));
    data_.set_text(records::kDataSheet, 1, 7, QStringLiteral("old"));
    // The fifth time-axis page of the application test fails three times.
    no_reply_at({7, 8, 9, 10});
    dialogs_.push(Answer::No);
    EXPECT_FALSE(fetch().fetch_load_application());
    EXPECT_EQ(dialogs_.last()->text, QStringLiteral("召测突加X轴值失败！重试吗？"));
    EXPECT_EQ(dialogs_.last()->title, QStringLiteral("提示"));
    EXPECT_EQ(d(1, 7), QStringLiteral("old"));
    EXPECT_TRUE(d(51, 1).isEmpty());
    EXPECT_TRUE(tran_.text(1, 13, 6).isEmpty());
}

TEST_F(FetchTest, CurveFetchStoresPointsUpToTheCountAndReleases)
{
    sim_.with_model([](metersim::MeterModel& m) {
        m.set_reg(0, 10560, 100);
        m.set_reg(0, 10561, 0);
    });
    CurveChart chart;
    CurveFetch f(ep_, TestWindow::Fluctuation, data_, chart, {});
    ASSERT_TRUE(f.run());
    EXPECT_EQ(d(1, 11), QStringLiteral("10562"));
    EXPECT_EQ(d(100, 11), QStringLiteral("10760"));
    EXPECT_TRUE(d(101, 11).isEmpty());
    EXPECT_EQ(d(601, 11), QStringLiteral("11642"));
    EXPECT_EQ(d(2500, 11), QStringLiteral("15080"));  // point 100 of the fifth curve: 14882 + 2 * 99
    EXPECT_EQ(chart.points, 100);
    EXPECT_EQ(chart.labels[9], QStringLiteral("2"));  // a label step of 0 counts 9
    EXPECT_EQ(codes().back(), 0);

    // The setting window stores all 540 frequency points even with N = 0;
    // a cancelled page leaves data and chart alone and still releases.
    sim_.with_model([](metersim::MeterModel& m) { m.set_reg(0, 5114, 0); });
    CurveChart zd;
    CurveFetch g(ep_, TestWindow::Setting, data_, zd, {});
    ASSERT_TRUE(g.run());
    EXPECT_TRUE(d(1, 10).isEmpty());
    EXPECT_EQ(d(2401, 10), QStringLiteral("9450"));
    EXPECT_EQ(d(2940, 10), QStringLiteral("10528"));  // point 540: 9450 + 2 * 539

    data_.clear();
    sim_.clear_log();
    no_reply_at({6, 7, 8});  // lock, page, info, then the third page
    dialogs_.push(Answer::Cancel);
    EXPECT_FALSE(f.run());
    EXPECT_EQ(dialogs_.last()->text, QStringLiteral("召测波形曲线，失败！"));
    EXPECT_TRUE(d(1, 11).isEmpty());
    EXPECT_EQ(codes().back(), 0);
}

namespace {
// "R<register>x<count>" for each read the meter received, "W0=<code>" for a command.
QStringList reads_and_codes(const std::vector<QByteArray>& requests)
{
    QStringList out;
    for (const QByteArray& q : requests) {
        const int reg = (static_cast<std::uint8_t>(q[2]) << 8) | static_cast<std::uint8_t>(q[3]);
        const int n = (static_cast<std::uint8_t>(q[4]) << 8) | static_cast<std::uint8_t>(q[5]);
        if (q[1] == 0x03) out << QStringLiteral("R%1x%2").arg(reg).arg(n);
        else out << QStringLiteral("W%1=%2").arg(reg).arg((static_cast<std::uint8_t>(q[7]) << 8) | static_cast<std::uint8_t>(q[8]));
    }
    return out;
}

struct CurveReads {
    TestWindow window;
    int info;                  // the count and label step
    std::array<int, 5> curve;  // first register of each curve, ten pages of 108 apart
};
const CurveReads k_curve_reads[] = {
    {TestWindow::Setting, 5114, {5116, 6196, 7276, 8356, 9450}},
    {TestWindow::Fluctuation, 10560, {10562, 11642, 12722, 13802, 14882}},
};
}  // namespace

TEST_F(FetchTest, CurveFetchReadsEachWindowsCurvesWhereTheMeterKeepsThem)
{
    for (const CurveReads& row : k_curve_reads) {
        sim_.clear_log();
        CurveChart chart;
        CurveFetch f(ep_, row.window, data_, chart, {});
        ASSERT_TRUE(f.run());
        QStringList want{"W0=128", "R0x2", QStringLiteral("R%1x2").arg(row.info)};
        for (int first : row.curve)
            for (int p = 0; p < 10; ++p) want << QStringLiteral("R%1x108").arg(first + 108 * p);
        // The read that vouches for the pages, then the release.
        want << "R0x*" << "W0=0";
        QStringList got = reads_and_codes(sim_.requests());
        if (got.size() >= 2 && got[got.size() - 2].startsWith("R0x")) got[got.size() - 2] = "R0x*";
        EXPECT_EQ(got, want) << row.info;
    }
}
