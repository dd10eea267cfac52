// The report menu: the choice it sets and the windows it opens and keeps.
#include "reports/patrol_report_window.h"
#include "reports/accuracy_report_window.h"
#include "reports/report_menu.h"
#include "support/fixtures.h"

using namespace reports;

class ReportMenuTest : public HomeTest {};

TEST_F(ReportMenuTest, EntriesSetTheChoiceAndKeepTheirWindows)
{
    int desk_hidden = 0;
    ReportHost h;
    h.hide_desk = [&] { ++desk_hidden; };
    ReportMenu m(h);
    m.ixjbg_Click();
    PatrolReportWindow* w0 = m.report_window(0);
    ASSERT_NE(w0, nullptr);
    EXPECT_EQ(app().report_kind, 0);
    EXPECT_FALSE(app().single_phase_report);
    EXPECT_EQ(w0->book().text(1, 1), "机组连续工况试验测试报告表");
    EXPECT_EQ(desk_hidden, 1);
    w0->book().set_text(12, 1, "kept");
    m.ixjbg_Click();  // the same window, its sheet untouched
    EXPECT_EQ(m.report_window(0), w0);
    EXPECT_EQ(w0->book().text(12, 1), "kept");

    m.ichu_Click();
    ASSERT_NE(m.report_window(1), nullptr);
    EXPECT_NE(m.report_window(1), w0);
    EXPECT_EQ(app().report_kind, 2);
    EXPECT_EQ(m.report_window(1)->book().text(1, 1), "机组出厂记录");
    EXPECT_EQ(w0->book().text(12, 1), "kept");  // until it is activated again

    m.show_accuracy_report_window();  // the last choice was the factory record
    EXPECT_EQ(m.accuracy_window()->book().text(1, 1), "机组出厂记录");

    m.ijl_Click();
    EXPECT_EQ(app().report_kind, 5);
    EXPECT_TRUE(m.shared_window()->isModal());

    // A closed window is opened afresh and reloads.
    w0->close();
    testing_support::pump(10);
    EXPECT_EQ(m.report_window(0), nullptr);
    m.ixjbg_Click();
    EXPECT_EQ(m.report_window(0)->book().text(12, 1), "");
    m.release();
}
