// What the performance report shows after each of its own commands and the
// main window's fill: the report's new content on the screen as its sheet
// draws it afresh (on a real display under a window manager as offscreen).
#include "perf_main_fixture.h"
#include "perfreport/performance_report_window.h"
#include "records/install.h"
#include "records/record_session.h"
#include "shell/main_window.h"
#include "support/fixtures.h"
#include "support/screen_shows.h"
#include "support/settle.h"
#include "workbook/sheet_view.h"

#include <QAction>
#include <QPointer>
#include <QPushButton>
#include <QTabBar>
#include <QtTest/QTest>
#include <gtest/gtest.h>

namespace {

class PerfReportScreen : public PerfReportMainTest {};

}  // namespace

TEST_F(PerfReportScreen, EachFillShowsOnTheScreen)
{
    w_->records()->books.steady_book.set_text(1, 1, 2, "231");
    w_->action("ixn")->trigger();
    QPointer<perfreport::PerformanceReportWindow> r = perfreport::report_window(*w_);
    ASSERT_TRUE(r && r->isVisible());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(r.data()));
    ASSERT_TRUE(testing_support::settled());
    SheetView* sheet = r->F1Book1;
    ASSERT_FALSE(sheet->cell_rect(3, 2).isEmpty()) << "the report's first labels are out of view";
    ASSERT_TRUE(testing_support::screen_shows_as_drawn(sheet)) << "as opened";

    r->xpcmdbutton11->click();  // the English report
    ASSERT_EQ(r->book().text(1, 3, 2), "Model");
    EXPECT_TRUE(testing_support::screen_shows_as_drawn(sheet)) << "after 英文报表";

    // Another sheet, chosen by its tab, filled again from the changed record.
    auto* tabs = sheet->findChild<QTabBar*>();
    ASSERT_TRUE(tabs && tabs->count() >= 3);
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(2).center());
    ASSERT_EQ(r->book().active_sheet(), 3);
    EXPECT_TRUE(testing_support::screen_shows_as_drawn(sheet)) << "after the tab";
    w_->records()->books.steady_book.set_text(1, 1, 2, "232");
    r->xpcmdbutton4->click();  // 刷新数据
    EXPECT_EQ(r->book().active_sheet(), 3);
    EXPECT_EQ(tabs->currentIndex(), 2);
    EXPECT_TRUE(testing_support::screen_shows_as_drawn(sheet)) << "after 刷新数据";

    w_->toolbar_button(10)->trigger();  // 性能报表: the main window's fill, in Chinese
    ASSERT_EQ(r->book().text(1, 3, 2), "产品型号");
    EXPECT_EQ(tabs->currentIndex(), r->book().active_sheet() - 1);
    EXPECT_TRUE(testing_support::screen_shows_as_drawn(sheet)) << "after the toolbar's fill";
    r->close();
}
