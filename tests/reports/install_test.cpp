// The report menu joined to the main window: its actions and the report
// windows' hooks from the window's controls.
#include "reports/install.h"
#include "reports/patrol_report_window.h"
#include "reports/report_menu.h"
#include "shell/main_window.h"
#include "support/fixtures.h"

#include <QAction>
#include <QLineEdit>

using namespace reports;

class ReportInstallTest : public HomeTest {};

TEST_F(ReportInstallTest, InstalledOnTheMainWindow)
{
    MainWindow w;
    w.on_quit = [] {};
    ReportMenu* m = install(w);
    EXPECT_EQ(report_menu(w), m);
    w.text2(1)->setText("SN7");
    w.action("ichu")->trigger();
    ASSERT_NE(m->report_window(1), nullptr);
    EXPECT_EQ(app().report_kind, 2);
    EXPECT_EQ(m->report_window(1)->book().text(4, 3), "SN7");
    EXPECT_FALSE(w.picdesk()->isVisible());
}
