#include "records/install.h"
#include "realtime/install.h"
#include "started_main.h"
#include "shell/factory_layouts.h"
#include "shell/main_window.h"
#include "shell/layouts.h"
#include "support/fixtures.h"
#include "support/settle.h"
#include "widgets/navigation_menu.h"

#include <QDir>
#include <QDockWidget>
#include <QFile>
#include <QImage>
#include <QTabBar>
#include <QToolButton>
#include <QtTest/QTest>
#include <functional>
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
    // "恢复默认布局" of the menu, which the configured super-user sees.
    void restore_from_menu()
    {
        QAction* relay = w->action(QStringLiteral("mnurelay"));
        ASSERT_TRUE(relay->isVisible());
        ASSERT_TRUE(relay->isEnabled());
        relay->trigger();
    }
};

// The window's picture, with the panes' contents in them.
class LayoutPictures : public Layouts {
protected:
    void install_more(MainWindow& m) override { realtime::install(m); }
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(Layouts::SetUp());
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
        ASSERT_TRUE(testing_support::settled());
    }
    QImage shot() const
    {
        EXPECT_TRUE(testing_support::settled());
        return w->grab().toImage().convertToFormat(QImage::Format_RGB32);
    }
    // The window's picture shows c where c stands: c is in front, not a tab
    // behind another pane nor covered.
    bool in_front(const QImage& window, QWidget* c) const
    {
        if (!c->isVisible())
            return false;
        const QRect r(c->mapTo(w.get(), QPoint(0, 0)), c->size());
        if (r.isEmpty() || !window.rect().contains(r))
            return false;
        return window.copy(r) == c->grab().toImage().convertToFormat(QImage::Format_RGB32);
    }
    // The panes the picture shows in front, by id.
    std::vector<int> in_front(const QImage& window) const
    {
        std::vector<int> ids;
        for (int id = 1; id <= 6; ++id)
            if (in_front(window, w->pane(id)))
                ids.push_back(id);
        return ids;
    }
    // A pane is at hand: in front, or its tab on screen.
    bool at_hand(const QImage& window, int id) const
    {
        if (in_front(window, w->pane(id)))
            return true;
        for (QTabBar* tabs : w->findChildren<QTabBar*>(Qt::FindDirectChildrenOnly))
            for (int i = 0; tabs->isVisible() && i < tabs->count(); ++i)
                if (tabs->tabText(i) == w->pane(id)->windowTitle())
                    return true;
        return false;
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
    w->apply_user(UserKind::SuperUser, "admin");
    for (int n : layouts::factory_schemes)
        put(path(layouts::file_name(n)), "mine");
    dialogs_.push(Answer::Cancel);
    ASSERT_NO_FATAL_FAILURE(restore_from_menu());
    for (int n : layouts::factory_schemes)
        EXPECT_EQ(bytes_of(path(layouts::file_name(n))), "mine") << n;
    EXPECT_EQ(dialogs_.messages().back(), "确定要恢复全部显示方案的默认布局？");

    dialogs_.push(Answer::Ok);
    ASSERT_NO_FATAL_FAILURE(restore_from_menu());
    for (int n : layouts::factory_schemes)
        EXPECT_EQ(bytes_of(path(layouts::file_name(n))),
                  bytes_of(path("mode/" + layouts::file_name(n)))) << n;
    EXPECT_EQ(dialogs_.messages().back(), "恢复默认布局成功！");
}

TEST_F(Layouts, FactoryRestoreTellsWhichFactoryCopiesItCouldNotRead)
{
    w->apply_user(UserKind::SuperUser, "admin");
    for (int n : layouts::factory_schemes)
        put(path(layouts::file_name(n)), "mine");
    ASSERT_TRUE(QFile::remove(path("mode/Layout5.lay")));
    dialogs_.clear();
    dialogs_.push(Answer::Ok);
    ASSERT_NO_FATAL_FAILURE(restore_from_menu());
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
    ASSERT_NO_FATAL_FAILURE(restore_from_menu());
    EXPECT_EQ(dialogs_.messages().back(), "恢复默认布局失败，原有布局未改变：\n没有可用的出厂布局文件");
}

// An earlier restore that a crash cut short, whose old copy an earlier
// version left as a folder: the restore settles it first, keeping the
// folder under a name of its own, says so once as dealt with, and goes on.
TEST_F(Layouts, FactoryRestoreSettlesAnEarlierOneFirstAndGoesOn)
{
    w->apply_user(UserKind::SuperUser, "admin");
    const QDir home(path(""));
    ASSERT_TRUE(home.mkdir(".~Layout1.lay.old"));
    put(path(".~files.journal"),
        R"({"format":1,"token":"5","commit":"journal","state":"committed","files":[{"name":"Layout1.lay","action":"replace","had_old":true}]})");
    dialogs_.clear();
    dialogs_.push(Answer::Ok);
    ASSERT_NO_FATAL_FAILURE(restore_from_menu());
    const QStringList kept = home.entryList({"Layout1.lay.kept-*"}, QDir::Dirs);
    ASSERT_EQ(kept.size(), 1);
    ASSERT_EQ(dialogs_.messages().size(), 3u);
    EXPECT_EQ(dialogs_.messages()[1], "上次中断的保存已处理完毕：\n" + path(".~Layout1.lay.old")
                                          + " 是一个文件夹，不是普通文件，未作处理，已改名为 " + path(kept[0])
                                          + " 保留；此后的保存照常进行。");
    EXPECT_EQ(dialogs_.messages()[2], "恢复默认布局成功！");
    for (int n : layouts::factory_schemes)
        EXPECT_EQ(bytes_of(path(layouts::file_name(n))), bytes_of(path("mode/" + layouts::file_name(n)))) << n;
    EXPECT_FALSE(QFile::exists(path(".~files.journal")));
}

// The scheme on screen is laid out anew from its factory arrangement at
// once; a cancelled restore leaves the picture as it was.
TEST_F(LayoutPictures, FactoryRestoreShowsTheCurrentSchemesFactoryArrangement)
{
    // Scheme 2 as this home keeps it: the default arrangement, the steady
    // sheet in front.
    w->apply_user(UserKind::SuperUser, "admin");
    put(path("Layout2.lay"), bytes_of(path("Layout.def")));
    w->menu_left()->SetClickButton("CheckDnb1", "wp_02");
    ASSERT_EQ(w->cur_item, 2);
    const QImage mine = shot();
    ASSERT_EQ(in_front(mine), (std::vector<int>{1, 2, 6}));

    dialogs_.push(Answer::Cancel);
    ASSERT_NO_FATAL_FAILURE(restore_from_menu());
    EXPECT_EQ(shot(), mine);

    dialogs_.push(Answer::Ok);
    ASSERT_NO_FATAL_FAILURE(restore_from_menu());
    ASSERT_EQ(dialogs_.messages().back(), "恢复默认布局成功！");
    // The factory scheme 2: the virtual instrument in front of the sheets.
    EXPECT_EQ(in_front(shot()), (std::vector<int>{1, 5, 6}));
}

TEST_F(LayoutPictures, ModeSwitchToAutomaticAndBack)
{
    app().user_level = 1;
    auto* to_automatic = qobject_cast<QToolButton*>(w->image3(0));
    auto* to_manual = qobject_cast<QToolButton*>(w->image3(1));
    ASSERT_TRUE(to_automatic && to_manual);
    // The switch's place on the toolbar, as the window shows it.
    const QRect place(to_automatic->mapTo(w.get(), QPoint(0, 0)), to_automatic->size());
    const QImage manual_switch = shot().copy(place);

    QTest::mouseClick(to_automatic, Qt::LeftButton);
    const QImage automatic = shot();
    EXPECT_EQ(w->cur_item, 6);
    EXPECT_EQ(w->task_title, "全自动试验：");
    // "手动试验" stands where "全自动试验界面" stood.
    EXPECT_FALSE(to_automatic->isVisible());
    EXPECT_TRUE(to_manual->isVisible());
    EXPECT_EQ(QRect(to_manual->mapTo(w.get(), QPoint(0, 0)), to_manual->size()), place);
    EXPECT_NE(automatic.copy(place), manual_switch);
    EXPECT_TRUE(w->frame4(0)->isHidden());
    // The automatic arrangement keeps every pane at hand (the alarm log,
    // the instrument and the real-time chart among them).
    for (int id = 1; id <= 6; ++id)
        EXPECT_TRUE(at_hand(automatic, id)) << id;
    const std::vector<int> front = in_front(automatic);
    EXPECT_FALSE(front.empty());

    QFile::remove(path("Layout6.lay"));
    QTest::mouseClick(to_manual, Qt::LeftButton);
    const QImage manual = shot();
    EXPECT_TRUE(QFile::exists(path("Layout6.lay")));
    EXPECT_EQ(w->cur_item, 6);
    EXPECT_EQ(manual.copy(place), manual_switch);
    EXPECT_FALSE(to_manual->isVisible());
    EXPECT_FALSE(w->frame4(0)->isHidden());
    // No other scheme is loaded: the panes stay as they were.
    EXPECT_EQ(in_front(manual), front);
    for (int id : front)
        EXPECT_EQ(manual.copy(w->pane(id)->geometry()), automatic.copy(w->pane(id)->geometry())) << id;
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

// The side strip's "报警记录" brings the alarm log to the front, also when it
// is a tab behind another pane or closed; "参数设置" the parameters.
TEST_F(LayoutPictures, SideLabelsBringTheirPanesToTheFront)
{
    QWidget* alarm_label = w->findChild<QWidget*>("Label8_1");
    QWidget* params_label = w->findChild<QWidget*>("Label8_0");
    ASSERT_TRUE(alarm_label && params_label);
    ASSERT_TRUE(alarm_label->isVisible()) << "the operator's side strip";
    QDockWidget* params = w->pane(1);
    QDockWidget* alarm = w->pane(6);

    struct Row {
        const char* name;
        std::function<void()> arrange;
    };
    const Row rows[] = {
        {"a tab behind 参数设置",
         [&] {
             w->tabifyDockWidget(params, alarm);
             params->raise();
         }},
        {"closed", [&] { alarm->close(); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        row.arrange();
        const QImage before = shot();
        ASSERT_FALSE(in_front(before, alarm));
        QTest::mouseClick(alarm_label, Qt::LeftButton);
        const QImage after = shot();
        EXPECT_TRUE(in_front(after, alarm));
        EXPECT_TRUE(in_front(after, alarm->widget()));
    }
    // Tabbed with the alarm log in front, "参数设置" brings the parameters back.
    ASSERT_FALSE(in_front(shot(), params));
    QTest::mouseClick(params_label, Qt::LeftButton);
    const QImage last = shot();
    EXPECT_TRUE(in_front(last, params));
    EXPECT_FALSE(in_front(last, alarm));
}
