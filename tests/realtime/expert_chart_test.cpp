// The real-time chart's expert options: a login of the super-user typed in
// lower case switches them on for the rest of the program; any other login
// leaves the chart zooming into points only, without context actions.
#include "records/install.h"
#include "platform/settings_store.h"
#include "realtime/install.h"
#include "realtime/panes.h"
#include "realtime/rt_chart.h"
#include "shell/main_window.h"
#include "support/fixtures.h"

#include <QAction>
#include <QApplication>
#include <QChartView>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QLineSeries>
#include <QPushButton>
#include <QTabBar>
#include <QTimer>
#include <QtTest/QTest>
#include <gtest/gtest.h>

namespace {

class ExpertChart : public HomeTest {
protected:
    void SetUp() override
    {
        HomeTest::SetUp();
        ASSERT_TRUE(settings_->set_super_user("Boss", "Key9"));
        w = std::make_unique<MainWindow>();
        records::install(*w);
        w->on_quit = [] {};
        realtime::install(*w);
        QString error;
        ASSERT_TRUE(w->start_up(&error)) << qPrintable(error);
        w->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
        ASSERT_NO_FATAL_FAILURE(click_pane_tab(QStringLiteral("实时曲线")));
        pane = w->findChild<realtime::RtChartPane*>();
        ASSERT_NE(pane, nullptr);
    }
    void TearDown() override
    {
        w.reset();
        HomeTest::TearDown();
    }

    // The chart's pane shares its place with the sheets: its tab brings it
    // to the front.
    void click_pane_tab(const QString& title)
    {
        for (QTabBar* tabs : w->findChildren<QTabBar*>(Qt::FindDirectChildrenOnly))
            for (int i = 0; i < tabs->count(); ++i)
                if (tabs->tabText(i) == title) {
                    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(i).center());
                    ASSERT_EQ(tabs->currentIndex(), i);
                    return;
                }
        FAIL() << "no tab " << qPrintable(title);
    }

    // "管理员登录": the name and the password typed into the login window, then Enter.
    void login(const QString& name, const QString& password)
    {
        bool typed = false;
        QTimer::singleShot(0, [&] {
            QWidget* dlg = QApplication::activeModalWidget();
            ASSERT_NE(dlg, nullptr);
            ASSERT_EQ(dlg->objectName(), "frmLogin");
            auto* box = dlg->findChild<QComboBox*>("txt1");
            box->lineEdit()->clear();
            QTest::keyClicks(box->lineEdit(), name);
            auto* pw = dlg->findChild<QLineEdit*>("txt2");
            pw->setFocus();
            QTest::keyClicks(pw, password);
            typed = true;
            QTest::keyClick(dlg, Qt::Key_Return);
        });
        w->action("mnulogin")->trigger();
        EXPECT_TRUE(typed);
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "the login window closed";
    }

    // A drag across the middle of the plot; true when it zoomed into the values.
    bool drag_zooms_into_values()
    {
        realtime::RtChart* chart = pane->Pego1;
        QWidget* area = chart->view()->viewport();
        const double top = chart->y_max();
        const QPoint from(area->width() / 3, area->height() / 3), to(area->width() / 2, area->height() / 2);
        QTest::mousePress(area, Qt::LeftButton, {}, from);
        QTest::mouseMove(area, (from + to) / 2);
        QTest::mouseMove(area, to);
        QTest::mouseRelease(area, Qt::LeftButton, {}, to);
        EXPECT_TRUE(chart->is_zoomed()) << "a drag zooms into the points for everyone";
        const bool values = chart->y_max() < top;
        pane->Command2_0->click();  // "恢复100%"
        EXPECT_FALSE(chart->is_zoomed());
        EXPECT_DOUBLE_EQ(chart->y_max(), top);
        return values;
    }
    Qt::ContextMenuPolicy menu() const { return pane->Pego1->view()->contextMenuPolicy(); }

    std::unique_ptr<MainWindow> w;
    realtime::RtChartPane* pane = nullptr;
};

}  // namespace

TEST_F(ExpertChart, TheLowerCaseSuperUsersLoginSwitchesThemOnForGood)
{
    ASSERT_TRUE(pane->Pego1->isVisible());
    EXPECT_FALSE(drag_zooms_into_values());
    EXPECT_EQ(menu(), Qt::NoContextMenu);

    login("BOSS", "KEY9");
    EXPECT_EQ(app().user_level, 1);
    EXPECT_FALSE(drag_zooms_into_values()) << "the super-user in upper case";
    EXPECT_EQ(menu(), Qt::NoContextMenu);

    login("boss", "key9");
    EXPECT_EQ(app().user_name, "boss");
    EXPECT_TRUE(drag_zooms_into_values());
    EXPECT_EQ(menu(), Qt::ActionsContextMenu);
    QGuiApplication::clipboard()->clear();
    auto* copy = pane->Pego1->view()->findChild<QAction*>("copy_picture");
    ASSERT_NE(copy, nullptr);
    ASSERT_TRUE(copy->isEnabled());
    copy->trigger();
    EXPECT_EQ(QGuiApplication::clipboard()->image().size(), QSize(800, 400));
    auto* points = pane->Pego1->view()->findChild<QAction*>("show_points");
    ASSERT_NE(points, nullptr);
    points->trigger();
    EXPECT_TRUE(pane->Pego1->series(0)->pointsVisible());

    // Once on, the options stay on whoever logs in next.
    login("BOSS", "KEY9");
    EXPECT_TRUE(drag_zooms_into_values());
    EXPECT_EQ(menu(), Qt::ActionsContextMenu);
}
