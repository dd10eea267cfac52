#include "records/install.h"
#include "started_main.h"
#include "shell/factory_layouts.h"
#include "shell/main_window.h"
#include "shell/layouts.h"
#include "support/fixtures.h"
#include "widgets/navigation_menu.h"

#include <QDir>
#include <QDockWidget>
#include <QFile>
#include <gtest/gtest.h>

namespace {

QByteArray bytes_of(const QString& p)
{
    QFile f(p);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

void put(const QString& p, const QByteArray& b)
{
    QFile f(p);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(b);
}

}  // namespace

class Layouts : public StartedMainTest {
protected:
    void SetUp() override
    {
        StartedMainTest::SetUp();
        w->show();
        testing_support::pump(20);
    }
};

TEST_F(Layouts, FactoryHomeHasTheDefaultAndTheFactoryCopies)
{
    EXPECT_TRUE(QFile::exists(path("Layout.def")));
    for (int n : layouts::factory_schemes)
        EXPECT_TRUE(QFile::exists(path("mode/" + layouts::file_name(n)))) << n;
    EXPECT_EQ(layouts::file_name(0), "Layout0.lay");
    EXPECT_EQ(layouts::file_name(32), "Layout32.lay");
    // Scheme 0 from Layout.def: all six panes there, none closed.
    for (int id = 1; id <= 6; ++id)
        EXPECT_FALSE(w->pane(id)->isHidden()) << id;
    EXPECT_EQ(w->pane(1)->windowTitle(), "参数设置");
    EXPECT_EQ(w->pane(6)->windowTitle(), "报警记录");
    EXPECT_EQ(w->pane_by_title("虚拟仪器"), w->pane(5));
    EXPECT_EQ(w->frame(0)->parentWidget(), w->pane(1));
}

TEST_F(Layouts, OperatorStoresOnlySchemeZeroAdministratorBoth)
{
    put(path("Layout2.lay"), "old");
    w->cur_item = 2;
    w->exit_command();
    EXPECT_EQ(bytes_of(path("Layout2.lay")), "old");
    EXPECT_EQ(bytes_of(path("Layout0.lay")), w->layout_bytes());

    app().user_level = 1;
    w->save_state(2);
    EXPECT_EQ(bytes_of(path("Layout2.lay")), w->layout_bytes());
}

TEST_F(Layouts, AdministratorExitStoresTheCurrentSchemeAndNoTrailingBytes)
{
    w->apply_user(UserKind::Administrator, "admin");
    put(path("Layout3.lay"), QByteArray(100000, 'x'));
    put(path("Layout0.lay"), QByteArray(100000, 'y'));
    w->cur_item = 3;
    w->exit_command();
    EXPECT_EQ(bytes_of(path("Layout3.lay")), w->layout_bytes());
    EXPECT_EQ(bytes_of(path("Layout0.lay")), w->layout_bytes());
}

TEST_F(Layouts, ExitAfterAWindowItemKeepsTheAutomaticTestLayout)
{
    w->apply_user(UserKind::Administrator, "admin");
    w->menu_left()->SetClickButton("CheckDnb1", "wp_02");
    put(path("Layout6.lay"), "automatic");
    put(path("Layout2.lay"), "old");
    w->menu_left()->SetClickButton("CheckDnb2", "wp_06");  // "1.波动实验", not refused
    ASSERT_EQ(w->cur_item, 6);
    w->exit_command();
    EXPECT_EQ(bytes_of(path("Layout6.lay")), "automatic");
    EXPECT_EQ(bytes_of(path("Layout2.lay")), w->layout_bytes());  // the scheme on screen
}

TEST_F(Layouts, MissingSchemeFileLoadsTheDefault)
{
    // Layout.def with the alarm log closed; scheme 30 has no file.
    app().user_level = 1;
    w->pane(6)->hide();
    put(path("Layout.def"), w->layout_bytes());
    w->pane(6)->show();
    w->load_state(30);
    EXPECT_TRUE(w->pane(6)->isHidden());
}

TEST_F(Layouts, DataPanesDecideTheTestPanels)
{
    app().user_level = 1;
    for (int id : {2, 4, 5})
        w->pane(id)->hide();
    w->save_state(1);
    w->pane(3)->hide();
    w->save_state(2);
    for (int id : {2, 3, 4, 5})
        w->pane(id)->show();
    w->save_state(3);

    w->load_state(1);  // the three data panes hidden
    EXPECT_TRUE(w->frame4(0)->isHidden());
    EXPECT_FALSE(w->frame4(1)->isHidden());
    w->load_state(3);
    EXPECT_FALSE(w->frame4(0)->isHidden());
    w->load_state(2);  // the transient pane hidden: Frame4(1) goes for good
    EXPECT_TRUE(w->frame4(1)->isHidden());
    w->load_state(3);
    EXPECT_TRUE(w->frame4(1)->isHidden());
    w->frame4(0)->hide();
    w->load_state(6);
    EXPECT_TRUE(w->frame4(0)->isHidden()) << "scheme 6 does not show the test panel first";
}

TEST_F(Layouts, FactoryRestoreCancelLeavesFilesAndOkCopiesThem)
{
    app().user_level = 1;
    for (int n : layouts::factory_schemes)
        put(path(layouts::file_name(n)), "mine");
    dialogs_.push(Answer::Cancel);
    w->restore_factory_layouts();
    for (int n : layouts::factory_schemes)
        EXPECT_EQ(bytes_of(path(layouts::file_name(n))), "mine") << n;
    EXPECT_EQ(dialogs_.messages().back(), "确定要恢复全部显示方案的默认布局？");

    dialogs_.push(Answer::Ok);
    w->restore_factory_layouts();
    for (int n : layouts::factory_schemes)
        EXPECT_EQ(bytes_of(path(layouts::file_name(n))),
                  bytes_of(path("mode/" + layouts::file_name(n)))) << n;
    EXPECT_EQ(dialogs_.messages().back(), "恢复默认布局成功！");
}

TEST_F(Layouts, FactoryRestoreTellsWhichFactoryCopiesItCouldNotRead)
{
    app().user_level = 1;
    for (int n : layouts::factory_schemes)
        put(path(layouts::file_name(n)), "mine");
    ASSERT_TRUE(QFile::remove(path("mode/Layout5.lay")));
    dialogs_.clear();
    dialogs_.push(Answer::Ok);
    w->restore_factory_layouts();
    EXPECT_EQ(dialogs_.messages().back(),
              "已恢复 7 个方案的默认布局；以下出厂布局无法读取，对应方案的布局未改变：\n无法读取 "
                  + path("mode/Layout5.lay") + "：文件或文件夹不存在");
    for (int n : layouts::factory_schemes)
        EXPECT_EQ(bytes_of(path(layouts::file_name(n))),
                  n == 5 ? QByteArray("mine") : bytes_of(path("mode/" + layouts::file_name(n))))
            << n;
    EXPECT_FALSE(QFile::exists(path(".~files.journal")));

    // No factory copy at all: nothing to restore, and the box says so.
    for (int n : layouts::factory_schemes)
        QFile::remove(path("mode/" + layouts::file_name(n)));
    dialogs_.push(Answer::Ok);
    w->restore_factory_layouts();
    EXPECT_EQ(dialogs_.messages().back(), "恢复默认布局失败，原有布局未改变：\n没有可用的出厂布局文件");
}

TEST_F(Layouts, ModeSwitchToAutomaticAndBack)
{
    app().user_level = 1;
    w->mode_switch(0);
    EXPECT_EQ(w->cur_item, 6);
    EXPECT_EQ(w->task_title, "全自动试验：");
    EXPECT_TRUE(w->image3(0)->isHidden());
    EXPECT_FALSE(w->image3(1)->isHidden());
    EXPECT_TRUE(w->frame4(0)->isHidden());
    // The automatic arrangement keeps every pane at hand (the alarm log,
    // the instrument and the real-time chart among them).
    for (int id = 1; id <= 6; ++id)
        EXPECT_FALSE(w->pane(id)->isHidden()) << id;
    QFile::remove(path("Layout6.lay"));
    w->mode_switch(1);
    EXPECT_TRUE(QFile::exists(path("Layout6.lay")));
    EXPECT_EQ(w->cur_item, 6);
    EXPECT_FALSE(w->image3(0)->isHidden());
    EXPECT_FALSE(w->frame4(0)->isHidden());
    w->exit_command();
    settings_->sync();
    EXPECT_EQ(settings_->raw("zd"), "False");

    // The next start shows them too.
    MainWindow again;
    records::install(again);
    QString error;
    ASSERT_TRUE(again.start_up(&error)) << qPrintable(error);
    for (int id = 1; id <= 6; ++id)
        EXPECT_FALSE(again.pane(id)->isHidden()) << id;
}

TEST_F(Layouts, SideLabelBringsThePaneForward)
{
    w->bring_forward(1);
    EXPECT_FALSE(w->pane(6)->isHidden());
}
