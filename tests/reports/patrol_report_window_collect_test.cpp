// The continuous-run collection at its limits, through the window and its
// own timer against the simulated meter: the sheet's last row ends it with
// a box.
#include "report_fixture.h"
#include "reports/patrol_report_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>

using namespace reports;

namespace {

// Lets the window system run (the collection's timer ticks, the meter
// answers) until pred holds, or gives up after a generous limit.
template <class P>
bool wait_until(P pred, int ms = 20000)
{
    QDeadlineTimer dl(ms);
    while (!pred() && !dl.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return pred();
}

}  // namespace

class PatrolCollectTest : public ReportSimTest {
protected:
    // The readings of the log block the meter was asked for.
    int readings() const
    {
        const QStringList rx = received();
        return int(std::count_if(rx.begin(), rx.end(), [](const QString& f) { return f.startsWith("01 03 00 1E"); }));
    }
};

// A continued start near the end of the sheet: the reading that fills its
// last row is the last one; the collection stops there and says why, the
// start number box showing that row's number.
TEST_F(PatrolCollectTest, AtTheSheetsLastRowTheCollectionStopsAndSaysSo)
{
    const QString full = QStringLiteral(
        "报表已写满：第 65536 行（序号 65525）是表格的最后一行，循环检测已停止。请打印或导出本报表后重新开始。");
    const struct {
        const char* start;
        int readings;  // the start's, and the ticks' until the last row
    } rows[] = {
        {"65523", 3},
        {"65525", 1},  // the start's own reading fills the last row
    };
    for (const auto& r : rows) {
        PatrolReportWindow w(host_);
        activate(w);
        w.Combo2->setEditText("x");  // every tick reads
        w.Check1->setChecked(true);
        w.Text1->setText(QString::fromUtf8(r.start));
        dialogs_.clear();
        const int before = readings();
        w.xpcmdbutton5->click();
        ASSERT_TRUE(wait_until([&] { return !w.running; })) << r.start;
        EXPECT_EQ(readings() - before, r.readings) << r.start;
        EXPECT_EQ(dialogs_.messages(), std::vector<QString>({full})) << r.start;
        EXPECT_FALSE(w.Timer2.isActive()) << r.start;
        EXPECT_FALSE(app().link_busy) << r.start;
        EXPECT_EQ(w.xpcmdbutton5->text(), "循环测试") << r.start;
        EXPECT_TRUE(w.Text2->isEnabled()) << r.start;
        EXPECT_EQ(w.Text1->text(), "65525") << r.start;
        const Workbook& b = w.book();
        EXPECT_EQ(b.row_count(1), wb::kMaxRow) << r.start;
        EXPECT_EQ(b.text(wb::kMaxRow, 1), "65525") << r.start;
        EXPECT_EQ(b.text(wb::kMaxRow, 3), "230.01") << r.start;
    }
}
