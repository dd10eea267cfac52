// What the report windows show after their commands: a reload on a new
// choice, the collection's rows as the log grows past the template, a
// capture, a print, the logo leaving with the window's deactivation, the
// parallel run's sheets and polls. Each time the screen shows what the
// sheet draws afresh, the user touching nothing but the window's own
// controls (on a real display under a window manager as offscreen).
#include "report_fixture.h"
#include "reports/accuracy_report_window.h"
#include "reports/parallel_run_window.h"
#include "reports/patrol_report_window.h"
#include "support/screen_shows.h"
#include "support/settle.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QImage>
#include <QPushButton>

using namespace reports;
using testing_support::screen_shows_as_drawn;

namespace {

class ReportSheetsOnScreen : public ReportSimTest {
protected:
    // Shown as the report menu shows it, brought to the front.
    static void open(QWidget& w)
    {
        w.resize(1000, 700);
        w.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
        activate(w);
        ASSERT_TRUE(testing_support::settled());
    }
    static bool until(const std::function<bool()>& done)
    {
        const QDeadlineTimer limit(20000);
        while (!done() && !limit.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        return done();
    }
};

}  // namespace

TEST_F(ReportSheetsOnScreen, PatrolAndFactoryRecordShowEachChangeOnTheScreen)
{
    QImage logo(64, 32, QImage::Format_ARGB32);
    logo.fill(QColor(200, 30, 30));
    ASSERT_TRUE(logo.save(path("logo.png")));
    PatrolReportWindow w(host_);
    ASSERT_NO_FATAL_FAILURE(open(w));  // the continuous-run report
    SheetView* sheet = w.F1Book1;
    const Workbook& b = w.book();
    ASSERT_EQ(b.pictures(b.active_sheet()).size(), 1u) << "the logo";
    ASSERT_TRUE(screen_shows_as_drawn(sheet)) << "as opened";

    // The collection: its first reading, then rows past the template's
    // last, the sheet following them down.
    w.Combo2->setEditText("0");  // every tick reads
    w.xpcmdbutton5->click();
    ASSERT_TRUE(w.running);
    ASSERT_EQ(b.text(12, 3), "230.01");
    EXPECT_TRUE(screen_shows_as_drawn(sheet)) << "after the first reading";
    w.Timer2.setInterval(1);  // the ticks of a run, without their seconds
    ASSERT_TRUE(until([&] { return w.row_no > 30; }));
    w.xpcmdbutton5->click();
    ASSERT_FALSE(w.running);
    ASSERT_TRUE(testing_support::settled());
    const int last = w.row_no - 1;
    EXPECT_EQ(b.text(last, 3), "230.01");
    EXPECT_FALSE(sheet->cell_rect(last, 3).isEmpty()) << "the last row is out of view";
    EXPECT_TRUE(screen_shows_as_drawn(sheet)) << "after " << last - 11 << " readings";

    // Another report chosen, and the window brought to the front again.
    w.set_choice(2, false);
    activate(w);
    ASSERT_EQ(b.text(1, 1), "机组出厂记录");
    EXPECT_TRUE(screen_shows_as_drawn(sheet)) << "after the factory record was chosen";
    w.Combo1->setCurrentIndex(0);
    w.xpcmdbutton4->click();  // 召测数据 into the first load step
    ASSERT_EQ(b.text(12, 3), "230.01");
    EXPECT_FALSE(sheet->cell_rect(12, 3).isEmpty());
    EXPECT_TRUE(screen_shows_as_drawn(sheet)) << "after 召测数据";
    dialogs_.push(true);
    w.xpcmdbutton1->click();  // 打  印
    ASSERT_EQ(pdf_count(), 1);
    EXPECT_TRUE(screen_shows_as_drawn(sheet)) << "after 打印";

    QEvent leaving(QEvent::WindowDeactivate);
    QCoreApplication::sendEvent(&w, &leaving);
    ASSERT_TRUE(b.pictures(b.active_sheet()).empty()) << "the logo stays";
    EXPECT_TRUE(screen_shows_as_drawn(sheet)) << "after the window was left";
    w.close();
}

TEST_F(ReportSheetsOnScreen, AccuracyCaptureAndClearShowOnTheScreen)
{
    AccuracyReportWindow w(host_);
    ASSERT_NO_FATAL_FAILURE(open(w));
    SheetView* sheet = w.F1Book1;
    const Workbook& b = w.book();
    ASSERT_TRUE(screen_shows_as_drawn(sheet)) << "as opened";
    click_cell(sheet, 10, 0);  // the row's heading captures into it
    ASSERT_EQ(b.text(10, 3), "230.07");
    EXPECT_TRUE(screen_shows_as_drawn(sheet)) << "after the capture";
    w.jcbutton1->click();  // 清除数据
    ASSERT_EQ(b.text(10, 3), "");
    EXPECT_TRUE(screen_shows_as_drawn(sheet)) << "after 清除数据";
    w.close();
}

TEST_F(ReportSheetsOnScreen, ParallelRunSheetsPollsAndPrintShowOnTheScreen)
{
    boxes_.station = " 1";
    ParallelRunWindow w(host_);
    ASSERT_NO_FATAL_FAILURE(open(w));
    SheetView* sheet = w.F1Book1;
    const Workbook& b = w.book();
    ASSERT_EQ(b.sheet_name(1), "台位1");
    ASSERT_TRUE(screen_shows_as_drawn(sheet)) << "as opened";

    // Two stations: a sheet each and "全部".
    w.xpcmdbutton12[0]->click();
    w.Check4[1]->setChecked(true);
    w.Command1[0]->click();
    ASSERT_EQ(b.sheet_count(), 3);
    ASSERT_TRUE(testing_support::settled());
    EXPECT_TRUE(screen_shows_as_drawn(sheet)) << "after the station sheets were made";

    quick(w);  // station 2 never answers: the simulated meter is station 1
    w.xpcmdbutton14->click();  // a manual poll of both stations
    ASSERT_EQ(b.text(1, 12, 3), "230.01");
    EXPECT_TRUE(screen_shows_as_drawn(sheet)) << "after the manual poll";

    w.xpcmdbutton12[1]->click();
    dialogs_.push(true);
    w.Command1[3]->click();  // 打印 of the ticked sheets
    ASSERT_EQ(pdf_count(), 1);
    ASSERT_TRUE(testing_support::settled());
    EXPECT_TRUE(screen_shows_as_drawn(sheet)) << "after the print";
    w.close();
}
