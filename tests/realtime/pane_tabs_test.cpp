// The panes that share a place under tabs: the real-time chart and the
// virtual instrument, behind the sheets' tab at start, come on screen laid
// out when their tab is clicked, and the window's arrangement is the one it
// had with every pane's contents shown.
#include "realtime/install.h"
#include "realtime/panes.h"
#include "realtime/rt_chart.h"
#include "shell/main_window.h"
#include "shell/started_main.h"
#include "support/settle.h"

#include <QDockWidget>
#include <QTabBar>
#include <QtTest/QTest>
#include <gtest/gtest.h>

namespace {

class PaneTabs : public StartedMainTest {
protected:
    void install_more(MainWindow& m) override { realtime::install(m); }
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(StartedMainTest::SetUp());
        w->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
        ASSERT_TRUE(testing_support::settled());
    }
    QTabBar* tabs_with(const QString& title, int* index) const
    {
        for (QTabBar* tabs : w->findChildren<QTabBar*>(Qt::FindDirectChildrenOnly))
            for (int i = 0; i < tabs->count(); ++i)
                if (tabs->tabText(i) == title) {
                    *index = i;
                    return tabs;
                }
        return nullptr;
    }
    void click_tab(const QString& title)
    {
        int i = -1;
        QTabBar* tabs = tabs_with(title, &i);
        ASSERT_NE(tabs, nullptr) << qPrintable(title);
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(i).center());
        ASSERT_EQ(tabs->currentIndex(), i);
        ASSERT_TRUE(testing_support::settled());
    }
    // Where the panes on screen stand (a pane behind a tab is parked off
    // screen), the centre and the panes' tab bars.
    std::vector<QRect> arrangement() const
    {
        std::vector<QRect> r;
        for (int id = 1; id <= 6; ++id)
            r.push_back(w->pane(id)->visibleRegion().isEmpty() ? QRect() : w->pane(id)->geometry());
        r.push_back(w->centralWidget()->geometry());
        for (QTabBar* tabs : w->findChildren<QTabBar*>(Qt::FindDirectChildrenOnly))
            r.push_back(tabs->isVisible() ? tabs->geometry() : QRect());
        return r;
    }

};

}  // namespace

TEST_F(PaneTabs, ABackPaneComesOnScreenLaidOutWhenItsTabIsClicked)
{
    auto* chart = w->findChild<realtime::RtChartPane*>();
    auto* instrument = w->findChild<realtime::VirtualInstrumentPane*>();
    ASSERT_TRUE(chart && instrument);
    ASSERT_FALSE(w->pane(2)->visibleRegion().isEmpty()) << "the sheets' tab in front at start";
    EXPECT_FALSE(chart->isVisible());
    EXPECT_FALSE(instrument->isVisible());
    const std::vector<QRect> before = arrangement();

    struct Row {
        const char* tab;
        QWidget* contents;
        int pane;
    };
    for (const Row& row : {Row{"实时曲线", chart, 4}, Row{"虚拟仪器", instrument, 5}}) {
        SCOPED_TRACE(row.tab);
        ASSERT_NO_FATAL_FAILURE(click_tab(QString::fromUtf8(row.tab)));
        EXPECT_TRUE(row.contents->isVisible());
        EXPECT_FALSE(row.contents->visibleRegion().isEmpty());
        // Laid out at the pane's size, not at the size it had when hidden.
        const QWidget* frame = w->frame(row.pane - 1);
        EXPECT_EQ(frame->size(), w->pane(row.pane)->widget()->size());
        EXPECT_EQ(row.contents->geometry(), frame->contentsRect());
    }
    EXPECT_TRUE(chart->Pego1->isVisible());
    EXPECT_GT(chart->Pego1->width(), 100);

    ASSERT_NO_FATAL_FAILURE(click_tab(QStringLiteral("稳态数据")));
    EXPECT_EQ(arrangement(), before) << "the panes stand where they stood with the back panes unseen";
}
