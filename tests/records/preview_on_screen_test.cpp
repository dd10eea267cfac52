// What the record browser's preview shows when another record is chosen on
// the tree: that record's books on the screen as the views draw them
// afresh, the book in front at once and each other book when its tab is
// chosen (on a real display under a window manager as offscreen).
#include "browser_fixture.h"
#include "support/screen_shows.h"
#include "support/settle.h"
#include "workbook/sheet_view.h"

#include <QTabBar>

using testing_support::screen_shows_as_drawn;

TEST_F(RecordBrowserTest, APreviewShowsOnTheScreenInEveryTab)
{
    saved("A1", "2025", "03", "01");
    saved("B2", "2026", "12", "15");
    auto w = open();
    ASSERT_EQ(shown(*w), "B2");  // the newest
    ASSERT_TRUE(testing_support::settled());
    const auto front = [&] { return w->F1Book1[std::size_t(w->TabStrip1->currentIndex())]; };
    ASSERT_TRUE(screen_shows_as_drawn(front())) << "as opened";

    press(*w, "wpA1", Qt::LeftButton);
    ASSERT_EQ(shown(*w), "A1");
    ASSERT_TRUE(testing_support::settled());
    EXPECT_FALSE(front()->cell_rect(2, 2).isEmpty()) << "the serial's cell is out of view";
    EXPECT_TRUE(screen_shows_as_drawn(front())) << "after A1 was chosen";
    for (int tab = 0; tab < w->TabStrip1->count(); ++tab) {
        QTest::mouseClick(w->TabStrip1, Qt::LeftButton, {}, w->TabStrip1->tabRect(tab).center());
        ASSERT_TRUE(testing_support::settled());
        ASSERT_EQ(w->TabStrip1->currentIndex(), tab);
        ASSERT_TRUE(front()->isVisible());
        EXPECT_TRUE(screen_shows_as_drawn(front())) << "tab " << qPrintable(w->TabStrip1->tabText(tab));
    }
}
