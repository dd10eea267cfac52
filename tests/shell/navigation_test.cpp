/*
 * Checks how clicks in the left-hand navigation menu change the main window: the current item, the
 * visible panels and the layout files. The fixture supplies a started window as w, and a click is
 * made by naming a group key and an item key. The number in the item key becomes cur_item, and
 * leaving a scheme stores it as Layout followed by its number. A click refused because of a
 * running job must change none of this.
 */
#include "jobs/job_handle.h"
#include "records/install.h"
#include "started_main.h"
#include "shell/main_window.h"
#include "shell/layouts.h"
#include "shell/nav_items.h"
#include "support/fixtures.h"
#include "widgets/navigation_menu.h"

#include <QDockWidget>
#include <QFile>
#include <QPushButton>
#include <gtest/gtest.h>

class Navigation : public StartedMainTest {
protected:
    // An empty item key chooses the group alone, as GroupChangesFollowTheTestPanel does.
    void click(const char* group, const char* key) { w->menu_left()->SetClickButton(group, key); }
    // group is the zero-based position in buttons(), not a key.
    QStringList captions(int group)
    {
        QStringList out;
        for (MenuNode* n : w->menu_left()->buttons()[group]->Nodes)
            out << n->Caption;
        return out;
    }
};

TEST_F(Navigation, GroupsItemsAndStartState)
{
    const auto& b = w->menu_left()->buttons();
    ASSERT_EQ(b.size(), 3);
    EXPECT_EQ(b[0]->Key, "CheckDnb1");
    EXPECT_EQ(b[1]->Caption, "项目实验");
    EXPECT_EQ(b[2]->Key, "CheckDnb4");
    EXPECT_EQ(b[2]->Ico, 3);
    EXPECT_EQ(captions(0), QStringList({"显示方案一", "显示方案二", "显示方案三"}));
    EXPECT_EQ(captions(1), QStringList({"1.波动实验", "2.整定实验", "3.突加/突卸", "4.波形分析", "5.录波/调制"}));
    EXPECT_EQ(captions(2), QStringList({"性能报告", "出厂记录", "连续运行", "精度报告"}));
    // The first group is selected from the start although no item has been clicked, so cur_item is
    // still 0.
    EXPECT_EQ(w->menu_left()->selectedButton()->Key, "CheckDnb1");
    EXPECT_EQ(w->scheme_group(), b[0]);
    EXPECT_EQ(w->cur_item, 0);
    EXPECT_FALSE(w->picdesk()->isHidden());
    EXPECT_FALSE(w->picture2()->isHidden());
    // The number is taken from the digits after "wp_".
    EXPECT_EQ(nav::item_number("wp_30"), 30);
}

// The columns of row 2001 hold the scheme names: B gives the second and D the fourth. Names
// without a cell keep their defaults.
TEST_F(Navigation, SchemeNamesComeFromSaveVts)
{
    QFile f(path("save.vts"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write("vts 1\nsheet \"Sheet1\"\nB2001 \"电压界面\"\nD2001 \"功率界面\"\nend\n");
    f.close();
    // The fixture's w started before the file was rewritten, so a second window is needed to read
    // it.
    MainWindow other;
    records::install(other);
    QString error;
    ASSERT_TRUE(other.start_up(&error)) << qPrintable(error);
    EXPECT_EQ(app().scheme_names,
              QStringList({"显示方案一", "电压界面", "显示方案三", "功率界面", "显示方案五"}));
    QStringList c;
    for (MenuNode* n : other.menu_left()->buttons()[0]->Nodes)
        c << n->Caption;
    // The menu lists three schemes, so the name from D2001 is in scheme_names but not here.
    EXPECT_EQ(c, QStringList({"显示方案一", "电压界面", "显示方案三"}));
}

TEST_F(Navigation, MissingSaveVtsStopsStartUp)
{
    QFile::remove(path("save.vts"));
    MainWindow other;
    records::install(other);
    QString error;
    EXPECT_FALSE(other.start_up(&error));
    // The error must name the file that is missing.
    EXPECT_TRUE(error.contains("save.vts"));
}

TEST_F(Navigation, ItemClicksStoreAndLoadSchemes)
{
    // Removed first, so that finding the file later proves that the click wrote it.
    QFile::remove(path("Layout0.lay"));
    click("CheckDnb1", "wp_02");
    EXPECT_EQ(w->cur_item, 2);
    EXPECT_TRUE(QFile::exists(path("Layout0.lay"))) << "the first click stores scheme 0, also for an operator";
    click("CheckDnb2", "wp_04");
    EXPECT_EQ(w->cur_item, 4);
    EXPECT_TRUE(w->return_static_visible());
}

TEST_F(Navigation, WindowItemsRunTheirActionAndHideTheDesk)
{
    int opened = 0;
    // The counter takes the place of the item's action, so the test sees only that the click ran
    // it.
    w->set_item_action(30, [&] { ++opened; });
    click("CheckDnb4", "wp_30");
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(w->cur_item, 30);
    EXPECT_TRUE(w->picdesk()->isHidden());
    EXPECT_TRUE(w->picture2()->isHidden());
    // Going back to a display scheme brings both panels back.
    click("CheckDnb1", "wp_01");
    EXPECT_FALSE(w->picdesk()->isHidden());
    EXPECT_FALSE(w->picture2()->isHidden());
}

TEST_F(Navigation, RefusedClickChangesNothing)
{
    app().user_level = 1;
    click("CheckDnb1", "wp_02");
    // Deleted after scheme 2 became current, so if the file turns up again, a later click stored
    // it.
    QFile::remove(path("Layout2.lay"));
    int opened = 0;
    w->set_item_action(6, [&] { ++opened; });
    // The job stays alive until the test ends, so the accepted click on wp_30 below also happens
    // while it runs.
    meter::JobHandle job("电压整定");  // a running job
    click("CheckDnb2", "wp_06");
    EXPECT_EQ(dialogs_.messages().back(), "电压整定,进行中!请勿操做此项!");
    EXPECT_EQ(opened, 0);
    EXPECT_EQ(w->cur_item, 2) << "a refused click keeps the current scheme";
    EXPECT_FALSE(QFile::exists(path("Layout2.lay"))) << "and saves no layout";
    int reports = 0;
    w->set_item_action(30, [&] { ++reports; });
    click("CheckDnb4", "wp_30");
    EXPECT_EQ(reports, 1) << "the performance report is never refused";
    // Leaving the scheme for good saves its layout.
    EXPECT_TRUE(QFile::exists(path("Layout2.lay")));
}

// The test panel shows with group CheckDnb1 and hides with CheckDnb2; the return control does the
// opposite.
TEST_F(Navigation, GroupChangesFollowTheTestPanel)
{
    ASSERT_FALSE(w->frame4(0)->isHidden());
    click("CheckDnb2", "");
    EXPECT_TRUE(w->frame4(0)->isHidden());
    EXPECT_TRUE(w->return_static_visible());
    click("CheckDnb1", "");
    EXPECT_FALSE(w->frame4(0)->isHidden());
    EXPECT_FALSE(w->return_static_visible());
}
