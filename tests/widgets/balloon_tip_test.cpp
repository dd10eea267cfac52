/*
 * Checks the pop-up tip in two halves. The first drives a live BalloonTip through a small helper
 * that sends pointer events straight to the target widget and calls tick() by hand, so the tests
 * count ticks and never wait. A tip appears once the pointer has rested for some ticks, and it
 * goes away when its life is over, the pointer leaves or a button is pressed. The second half
 * checks the free functions behind the picture: the outline, the place beside the pointer, the
 * size of the body and the painting.
 */
#include "widgets/balloon_tip.h"
#include "qt_print.h"

#include <QCoreApplication>
#include <QEnterEvent>
#include <QMouseEvent>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

// The target is declared before the tip, so the tip is destroyed first, while the widget it
// watches still exists.
struct Tour {
    QWidget target;
    BalloonTip tip;
    Tour()
    {
        target.resize(200, 100);
        target.show();
        // Both times are counted in ticks and set before ShowToolTip, small enough to follow by
        // hand.
        tip.DelayTime = 1;
        tip.KillTime = 3;
        tip.ShowToolTip(&target, "标题", "text", 0, 100);
    }
    // The position on the screen is the local one plus 400 each way. sendEvent delivers at once,
    // so the tip has reacted when this returns.
    void move(int x, int y)
    {
        QMouseEvent e(QEvent::MouseMove, QPointF(x, y), QPointF(400 + x, 400 + y), Qt::NoButton,
                      Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&target, &e);
    }
    void enter()
    {
        QEnterEvent e(QPointF(5, 5), QPointF(5, 5), QPointF(405, 405));
        QCoreApplication::sendEvent(&target, &e);
    }
    void leave()
    {
        QEvent e(QEvent::Leave);
        QCoreApplication::sendEvent(&target, &e);
    }
    void press()
    {
        QMouseEvent e(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(405, 405), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&target, &e);
    }
    // No event loop runs in these tests, so the tip's own timer cannot add ticks to the ones
    // counted here.
    void ticks(int n)
    {
        for (int i = 0; i < n; ++i)
            tip.tick();
    }
};

} // namespace

TEST(BalloonTip, RestShowsAndLifeEnds)
{
    Tour t;
    t.enter();
    t.move(10, 10);
    t.ticks(2); // the move, then one still tick
    EXPECT_EQ(t.tip.tip_window(), nullptr);
    t.ticks(1); // the second still tick
    ASSERT_NE(t.tip.tip_window(), nullptr);
    EXPECT_TRUE(t.tip.tip_window()->isVisible());
    // Three ticks are still within a KillTime of 3; the fourth closes the tip.
    t.ticks(3);
    EXPECT_NE(t.tip.tip_window(), nullptr);
    t.ticks(1);
    EXPECT_EQ(t.tip.tip_window(), nullptr) << "KillTime ticks later";
    EXPECT_FALSE(t.tip.Alive);
    // Once its life has run out the tip is no longer Alive, and neither a move nor ten ticks of
    // rest bring it back.
    t.move(12, 12);
    t.ticks(10);
    EXPECT_EQ(t.tip.tip_window(), nullptr) << "resting again shows nothing";

    t.press(); // a click, leaving and coming back brings it back
    EXPECT_TRUE(t.tip.Alive);
    t.leave();
    t.enter();
    t.move(20, 20);
    t.ticks(3);
    EXPECT_NE(t.tip.tip_window(), nullptr);
}

TEST(BalloonTip, MovingLeavingAndClicking)
{
    Tour t;
    t.enter();
    // Every tick finds a new position, so the count of still ticks never gets anywhere.
    for (int i = 0; i < 10; ++i) {
        t.move(10 + i, 10);
        t.tip.tick();
    }
    EXPECT_EQ(t.tip.tip_window(), nullptr) << "a moving pointer gets no tip";

    // The last tick of the loop has already taken in the last move, so two still ticks are enough
    // here; elsewhere it takes three after a move.
    t.ticks(2);
    ASSERT_NE(t.tip.tip_window(), nullptr);
    t.leave();
    EXPECT_EQ(t.tip.tip_window(), nullptr);
    EXPECT_FALSE(t.tip.Alive);
    EXPECT_FALSE(t.tip.timer_running());

    // A new Tour is needed, as leaving has ended the first one. A click also closes the tip and
    // stops the timer, but leaves Alive true.
    Tour c;
    c.enter();
    c.move(10, 10);
    c.ticks(3);
    ASSERT_NE(c.tip.tip_window(), nullptr);
    c.press();
    EXPECT_EQ(c.tip.tip_window(), nullptr);
    EXPECT_TRUE(c.tip.Alive);
    EXPECT_FALSE(c.tip.timer_running());
}

TEST(BalloonTip, SecondCallArmsTheNewTip)
{
    Tour t;
    t.enter();
    t.move(10, 10);
    t.ticks(3);
    ASSERT_NE(t.tip.tip_window(), nullptr);
    // With a tip on view, the call takes it away and does not yet arm the new one. It needs the
    // second call, and then a move and three ticks, with no new entry into the widget.
    t.tip.ShowToolTip(&t.target, "next", "text");
    EXPECT_EQ(t.tip.tip_window(), nullptr) << "the first call only closes";
    EXPECT_TRUE(t.tip.Alive);
    t.tip.ShowToolTip(&t.target, "next", "text");
    t.move(30, 30);
    t.ticks(3);
    EXPECT_NE(t.tip.tip_window(), nullptr);
}

TEST(BalloonTip, CallerLooksOutliveARemovalAndAnOmittedAlphaIsOpaque)
{
    Tour t;
    t.tip.looks.style = 1;
    t.tip.looks.back_color = rgb_value(250, 240, 200);
    t.tip.DelayTime = 1;
    t.tip.KillTime = 3;
    // The helper has already armed a tip, but none is on view yet, so this one call is enough.
    t.tip.ShowToolTip(&t.target, "标题", "text"); // no opacity given
    t.enter();
    t.move(10, 10);
    t.ticks(3);
    ASSERT_NE(t.tip.tip_window(), nullptr);
    EXPECT_DOUBLE_EQ(t.tip.tip_window()->windowOpacity(), 1.0);
    t.leave(); // the tip is taken away
    EXPECT_EQ(t.tip.tip_window(), nullptr);
    EXPECT_EQ(t.tip.looks.style, 1);
    EXPECT_EQ(t.tip.looks.back_color, rgb_value(250, 240, 200));
    EXPECT_EQ(t.tip.DelayTime, 1);
    EXPECT_EQ(t.tip.KillTime, 3);

    // The next tip is drawn with them: a balloon has a stem, so it is taller
    // than its body.
    t.tip.ShowToolTip(&t.target, "标题", "text");
    t.enter();
    t.move(20, 20);
    t.ticks(3);
    ASSERT_NE(t.tip.tip_window(), nullptr);
    EXPECT_GT(t.tip.tip_window()->height(), t.tip.body_size().height());
}

TEST(TipDrawing, BalloonOutline)
{
    // 60 x 30 opening below and right: stem point at column 18 of row 0.
    const QRegion below_right = tip_region(60, 30, 17, 17, true);
    auto row = [](const QRegion& r, int y) {
        QList<int> cols;
        for (int x = 0; x < 60; ++x)
            if (r.contains(QPoint(x, y)))
                cols << x;
        return cols;
    };
    EXPECT_EQ(row(below_right, 0), QList<int>{18});
    EXPECT_EQ(row(below_right, 16).size(), 17);
    EXPECT_EQ(row(below_right, 16).first(), 18);
    EXPECT_EQ(row(below_right, 17).first(), 5) << "rounded corner";
    // The corners are alike on both sides: column 5 is the first and 59 - 5 = 54 the last.
    EXPECT_EQ(row(below_right, 17).last(), 54);
    EXPECT_EQ(row(below_right, 18).first(), 4);
    EXPECT_EQ(row(below_right, 30).size(), 60);
    EXPECT_EQ(row(below_right, 46).first(), 5);
    EXPECT_TRUE(row(below_right, 47).isEmpty());
    // The signs place the stem. A negative fourth argument mirrors it, 60 - 18 = 42; a negative
    // third one puts it below the body, with its point in the last row, 46.
    EXPECT_EQ(row(tip_region(60, 30, 17, -17, true), 0), QList<int>{42});
    EXPECT_EQ(row(tip_region(60, 30, -17, 17, true), 46), QList<int>{18});
    // Without the balloon shape the region is the bare rectangle, with no stem and square corners.
    EXPECT_EQ(tip_region(60, 30, 0, 0, false), QRegion(0, 0, 60, 30));
}

TEST(TipDrawing, PlacementBesideThePointer)
{
    const QSize screen(1000, 800), body(100, 40);
    struct Row { QPoint p; QRect window; int v, h; };
    // The window is 57 high, 40 for the body and 17 for the stem. At 500, 400 it ends right above
    // the pointer, 343 + 57 = 400. At x = 950 it would reach 950 - 16 + 100 = 1034, past the
    // screen's 1000, so it turns to the left. At y = 30 there is no room for 57 rows above, so it
    // opens below.
    const Row rows[] = {
        {{500, 400}, QRect(484, 343, 100, 57), -17, 17},  // above and right
        {{950, 400}, QRect(867, 343, 100, 57), -17, -17}, // near the right edge
        {{500, 30}, QRect(484, 48, 100, 57), 17, 17},     // near the top: below
        {{500, 790}, QRect(484, 733, 100, 57), -17, 17},  // near the bottom
    };
    for (const Row& r : rows) {
        const TipPlacement t = place_tip(r.p, body, screen, true);
        EXPECT_EQ(t.window, r.window) << r.p.x() << "," << r.p.y();
        EXPECT_EQ(t.v_offset, r.v);
        EXPECT_EQ(t.h_offset, r.h);
    }
    // Without a stem the body sits directly at the pointer: one column to the right, and 400 - 40
    // = 360 for its top.
    EXPECT_EQ(place_tip({500, 400}, body, screen, false).window, QRect(501, 360, 100, 40));
}

TEST(TipDrawing, BodyAndPicture)
{
    TipLooks looks;
    TipContent titled{"Title", "line one\nline two", {}};
    TipContent blank{"", "line one\nline two", {}};
    const QSize a = tip_body_size(looks, titled), b = tip_body_size(looks, blank);
    // tip_body_size changes the content it is given: an empty title becomes a single space, so it
    // still takes up a line's height.
    EXPECT_EQ(blank.title, " ");
    const QSize text = text_extent(looks.font, "line one\nline two", false);
    // A title adds 13 rows beyond the two text heights, while the blank one adds none. The width
    // is that of the wider text plus 20.
    EXPECT_EQ(a.height() - 13, text.height() + text_extent(looks.font, "Title", true).height());
    EXPECT_EQ(b.height(), text.height() + text_extent(looks.font, " ", true).height());
    EXPECT_EQ(a.width(), std::max(text.width(), text_extent(looks.font, "Title", true).width()) + 20);

    looks.back_color = rgb_value(250, 240, 200);
    looks.text_color = rgb_value(0, 0, 128);
    looks.style = 1;
    const TipPlacement place = place_tip({500, 400}, a, {1000, 800}, true);
    QImage img = render_tip(looks, titled, place);
    EXPECT_EQ(img.size(), place.window.size());
    // The tip opens above the pointer, so row 20 lies in the body and the stem is at the bottom.
    // The outermost column is the frame, in the text colour, and two columns further in is
    // background.
    EXPECT_EQ(img.pixelColor(a.width() - 3, 20), QColor(250, 240, 200));
    EXPECT_EQ(img.pixelColor(a.width() - 1, 20), QColor(0, 0, 128)) << "frame";
    EXPECT_EQ(img.pixelColor(18, img.height() - 1), QColor(0, 0, 128)) << "stem point";

    looks.back_style = 2;
    looks.gradient_start = rgb_value(255, 0, 0);
    // A system colour, not a plain one: render_tip resolves it and writes the result back into
    // looks, as the last check shows.
    looks.gradient_end = sys_color(24);
    img = render_tip(looks, titled, place);
    // The gradient starts at the left edge, so column 1 is still almost pure red.
    EXPECT_EQ(img.pixelColor(1, 20).red(), 255);
    EXPECT_LT(img.pixelColor(1, 20).green(), 10);
    EXPECT_EQ(looks.gradient_end, translate_color(sys_color(24))) << "resolved colour kept";
}
