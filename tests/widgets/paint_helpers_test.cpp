/*
 * Compares painting helpers pixel by pixel on small in-memory images, checks the mask that cuts
 * two corners off a form, and exercises the range, step and signal rules of FlatScrollBars.
 * Painting starts from a blue canvas, so untouched pixels are easy to tell from what was drawn.
 * The scroll bar tests change one object step by step and collect its signals in lists, so the
 * order of the calls matters. Bar 0 is the horizontal one and bar 1 the vertical one.
 */
#include "widgets/flat_scroll_bars.h"
#include "widgets/paint_helpers.h"

#include <QApplication>
#include <QFrame>
#include <QPainter>
#include <QScrollBar>
#include <QtTest/QTest>
#include <gtest/gtest.h>

namespace {

QImage canvas(QColor c = QColor(0, 0, 255), int w = 60, int h = 40)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(c);
    return img;
}

// The frame goes outside the rectangle. Left and top lines count back from 10; right and bottom
// lines count on from 30 and 20, the first coordinates past it, so the outer ring of width 1 lies
// at 8, 32 and 22.
QImage framed(int width, int style, int many)
{
    QImage img = canvas();
    QPainter p(&img);
    draw_3d_frame(p, QRect(10, 10, 20, 10), width, style, many);
    return img;
}

// One channel is enough for greys, and the blue canvas reads as 0. Black reads as 0 too, so black
// lines are checked by full colour instead.
int level(const QImage& img, int x, int y) { return img.pixelColor(x, y).red(); }

} // namespace

TEST(DrawTransparent, KeyColourShowsTheTargetThrough)
{
    QImage src(8, 8, QImage::Format_RGB32);
    src.fill(Qt::black);
    QPainter(&src).fillRect(2, 2, 4, 4, Qt::red);
    src.setPixel(3, 3, qRgb(0, 0, 0)); // a hole inside the picture
    QImage dst = canvas();
    {
        // The block ends the painter before the image is read.
        QPainter p(&dst);
        draw_transparent(p, src, 0, 0, 8, 8, 10, 10, Qt::black);
    }
    EXPECT_EQ(dst.pixelColor(12, 12), QColor(Qt::red));
    EXPECT_EQ(dst.pixelColor(13, 13), QColor(0, 0, 255)) << "inner key pixel";
    EXPECT_EQ(dst.pixelColor(10, 10), QColor(0, 0, 255));

    QImage all_key = canvas();
    QImage black(8, 8, QImage::Format_RGB32);
    black.fill(Qt::black);
    {
        QPainter p(&all_key);
        draw_transparent(p, black, 0, 0, 8, 8, 10, 10, Qt::black);
    }
    EXPECT_EQ(all_key, canvas());

    QImage opaque(8, 8, QImage::Format_RGB32);
    opaque.fill(QColor(10, 200, 30));
    QImage copy = canvas();
    {
        QPainter p(&copy);
        // Copies a 4 by 4 piece taken from (2, 2) of the source, so just 10 to 13 may change in
        // both directions.
        draw_transparent(p, opaque, 2, 2, 4, 4, 10, 10, Qt::black);
    }
    // Goes over the whole image, so paint spilling outside the target is caught as well.
    for (int y = 0; y < copy.height(); ++y)
        for (int x = 0; x < copy.width(); ++x) {
            const bool inside = x >= 10 && x < 14 && y >= 10 && y < 14;
            ASSERT_EQ(copy.pixelColor(x, y), inside ? QColor(10, 200, 30) : QColor(0, 0, 255))
                << x << "," << y;
        }
}

TEST(Draw3dFrame, RingsAndLevels)
{
    // Control at (10, 10) 20 x 10; width 1 gives rings 2 and 1 pixels outside.
    const QImage raised = framed(1, 0, 0);
    EXPECT_EQ(level(raised, 8, 8), 240);   // outer left/top
    EXPECT_EQ(level(raised, 8, 21), 240);  // left side stops short of the bottom line
    EXPECT_EQ(level(raised, 32, 12), 128); // outer right
    EXPECT_EQ(level(raised, 32, 22), 128); // bottom covers the bottom-right corner
    EXPECT_EQ(level(raised, 9, 12), 240);  // inner left
    EXPECT_EQ(level(raised, 31, 12), 128); // inner right
    EXPECT_EQ(level(raised, 7, 12), 0);    // untouched (blue)
    EXPECT_EQ(level(raised, 12, 12), 0);   // the control itself

    // Style 7 is drawn like style 3.
    EXPECT_EQ(framed(1, 7, 0), framed(1, 3, 0));
    // A negative style gives black lines in both rings.
    const QImage black = framed(1, -1, 0);
    EXPECT_EQ(black.pixelColor(8, 12), QColor(Qt::black));
    EXPECT_EQ(black.pixelColor(9, 12), QColor(Qt::black));

    const QImage zero = framed(0, 1, 0); // only the inner levels remain
    EXPECT_EQ(level(zero, 9, 12), 128);
    EXPECT_EQ(level(zero, 8, 12), 0);

    // With the last argument set, width 2 fills both outer pixels, 7 and 8. Style 1 puts a light
    // outer ring around a dark inner one on the left.
    const QImage many = framed(2, 1, 1);
    EXPECT_EQ(level(many, 7, 12), 240);
    EXPECT_EQ(level(many, 8, 12), 240);
    EXPECT_EQ(level(many, 9, 12), 128);
    EXPECT_EQ(level(many, 6, 12), 0);

    // A negative width acts like zero: the outer ring is gone and the inner one stays.
    const QImage negative = framed(-3, 0, 1);
    EXPECT_EQ(level(negative, 9, 12), 240);
    EXPECT_EQ(level(negative, 8, 12), 0);

    // The parent is declared first so that the child is destroyed first; in the other order the
    // parent would delete a child that lives on the stack.
    QWidget holder;
    QFrame child(&holder);
    child.setFrameShape(QFrame::Box);
    child.setGeometry(10, 10, 20, 10);
    QImage img = canvas();
    QPainter p(&img);
    // This overload takes the place from the widget itself and switches off the widget's own
    // frame.
    draw_3d_frame(p, &child, 1);
    EXPECT_EQ(child.frameShape(), QFrame::NoFrame);
    EXPECT_EQ(level(img, 8, 8), 240);
}

TEST(FormCorners, SixPointsCutTwoCorners)
{
    // The cuts are 6 pixels long, at top right and bottom left; the other two corners stay square.
    EXPECT_EQ(form_corner_polygon(666, 73),
              QPolygon({{0, 0}, {660, 0}, {666, 6}, {666, 73}, {6, 73}, {0, 67}}));
    QWidget w;
    w.resize(100, 50);
    shape_form_corners(&w);
    EXPECT_TRUE(w.mask().contains(QPoint(0, 0)));
    EXPECT_FALSE(w.mask().contains(QPoint(99, 0)));
    EXPECT_FALSE(w.mask().contains(QPoint(0, 49)));
    EXPECT_TRUE(w.mask().contains(QPoint(98, 48)));
}

TEST(FlatScrollBars, RangePageAndEvents)
{
    FlatScrollBars sb;
    for (int bar : {0, 1}) {
        EXPECT_EQ(sb.SmallChange(bar), 1);
        EXPECT_FALSE(sb.Visible(bar));
        EXPECT_FALSE(sb.Enabled(bar));
    }
    EXPECT_EQ(sb.Style(), 0);
    EXPECT_EQ(sb.Orientation(), 2);

    QList<int> changes, scrolls;
    QObject::connect(&sb, &FlatScrollBars::Change, &sb, [&](int& bar) { changes << bar; });
    QObject::connect(&sb, &FlatScrollBars::Scroll, &sb, [&](int& bar) { scrolls << bar; });
    sb.SetMax(1, 100);
    sb.SetLargeChange(1, 20);
    // The raw maximum is Max plus the page size: 100 + 20. A page of 30 lifts it to 130 and leaves
    // Max alone. The position stays at 0, so no Change is raised.
    EXPECT_EQ(sb.raw_max(1), 120);
    EXPECT_EQ(sb.LargeChange(1), 20);
    EXPECT_EQ(sb.Max(1), 100);
    sb.SetLargeChange(1, 30);
    EXPECT_EQ(sb.Max(1), 100);
    EXPECT_EQ(sb.raw_max(1), 130);
    EXPECT_TRUE(changes.isEmpty());

    sb.scroll_request(1, 0); // line up at the top
    EXPECT_TRUE(changes.isEmpty());
    sb.SetValue(1, 80);
    sb.SetValue(1, 80);
    // The second call sets the value already held and raises nothing.
    EXPECT_EQ(changes, QList<int>{1});
    sb.SetMax(1, 60); // the shrinking range pulls the position back
    EXPECT_EQ(sb.Value(1), 60);
    EXPECT_EQ(changes, (QList<int>{1, 1}));
    // A growing range leaves the position at 60, so there is no third Change.
    sb.SetMax(1, 70);
    EXPECT_EQ(changes.size(), 2);

    sb.SetSmallChange(1, 19);
    sb.scroll_request(1, 1); // line down stops at Max
    EXPECT_EQ(sb.Value(1), 70);
    // Request 6 goes to the start of the range.
    sb.scroll_request(1, 6);
    EXPECT_EQ(sb.Value(1), 0);
    sb.scroll_request(1, 5, 33); // a drag reports Change; the Scroll after it finds nothing new
    EXPECT_EQ(sb.Value(1), 33);
    EXPECT_TRUE(scrolls.isEmpty());
}

TEST(FlatScrollBars, WheelTurnsMoveTheVerticalBar)
{
    FlatScrollBars sb;
    sb.SetMax(1, 200);
    QList<int> amounts;
    bool veto = false;
    // The amount is passed by reference, so a handler can alter it before the bar moves; zero
    // cancels the turn and makes wheel() return false.
    QObject::connect(&sb, &FlatScrollBars::MouseWheel, &sb, [&](int&, int& amount) {
        amounts << amount;
        if (veto)
            amount = 0;
    });
    const int lines = std::max(1, QApplication::wheelScrollLines());
    // A negative turn moves down. SmallChange is still 1, so the value equals the number of lines.
    EXPECT_TRUE(sb.wheel(-120));
    EXPECT_EQ(amounts.last(), lines);
    EXPECT_EQ(sb.Value(1), lines);
    EXPECT_TRUE(sb.wheel(120));
    EXPECT_EQ(amounts.last(), -lines);
    veto = true;
    EXPECT_FALSE(sb.wheel(-120));
    // The turn back had already brought the value to 0, and the cancelled one left it there.
    EXPECT_EQ(sb.Value(1), 0);

}

TEST(FlatScrollBars, PressesOnTheBarsRaiseScrollClick)
{
    QWidget window;
    window.resize(200, 150);
    FlatScrollBars sb;
    sb.Create(&window);
    sb.SetOrientation(2);
    sb.SetEnabled(0, true);
    sb.SetEnabled(1, true);
    window.show();
    // Mouse events are sent once the window is on screen and its bars have been laid out.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QList<std::pair<int, int>> presses;
    QObject::connect(&sb, &FlatScrollBars::ScrollClick, &sb,
                     [&](int& bar, int& button) { presses.append({bar, button}); });
    auto* vertical = window.findChild<QScrollBar*>("VScroll");
    auto* horizontal = window.findChild<QScrollBar*>("HScroll");
    ASSERT_TRUE(vertical && horizontal);
    QTest::mouseClick(vertical, Qt::LeftButton, {}, vertical->rect().center());
    QTest::mouseClick(horizontal, Qt::RightButton, {}, horizontal->rect().center());
    QTest::mouseClick(&window, Qt::LeftButton, {}, QPoint(20, 20)); // not on a bar
    // The pairs hold the bar and then the button: 1 for left, 2 for right. The press on the window
    // itself adds no pair.
    EXPECT_EQ(presses, (QList<std::pair<int, int>>{{1, 1}, {0, 2}}));
}
