/*
 * Sends synthetic mouse events to the child widgets of a NavigationMenu and checks the signals
 * raised, the pixels drawn and the pointer shown. A fixture builds three groups of three nodes and
 * logs signals as text in the order they arrive. Tests act on a part found by its object name,
 * then drain the log, so a check sees just what was raised since the last drain. Events are
 * delivered synchronously, so no event loop has to run between an action and its check.
 */
#include "widgets/navigation_menu.h"
#include "qt_print.h"
#include "widgets/chart_probe.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <gtest/gtest.h>

namespace {

// The handlers capture this, so the object must stay where it was built; the widget member already
// rules out copying.
struct Menu {
    NavigationMenu bar;
    QStringList log;

    Menu()
    {
        bar.resize(150, 400);
        bar.show();
        QObject::connect(&bar, &NavigationMenu::ButtonClick, &bar,
                         [this](MenuButton* b) { log << "ButtonClick:" + b->Key; });
        QObject::connect(&bar, &NavigationMenu::ButtonMouseMove, &bar,
                         [this](MenuButton* b) { log << "ButtonMouseMove:" + b->Key; });
        QObject::connect(&bar, &NavigationMenu::CommandMouseMove, &bar,
                         [this](MenuButton*, MenuNode* n) { log << "CommandMouseMove:" + n->Key; });
        QObject::connect(&bar, &NavigationMenu::CommandClick, &bar,
                         [this](MenuButton*, MenuNode* n) { log << "CommandClick:" + n->Key; });
        // Keys carry their position: n12 is the second node of g1. SetButton and SetNode only
        // create the items, so AddButton and AddNode are needed to put them in place.
        for (int g = 1; g <= 3; ++g) {
            MenuButton* b = bar.SetButton(QString("g%1").arg(g), QString("G%1").arg(g));
            for (int i = 1; i <= 3; ++i)
                b->AddNode(b->SetNode(QString("n%1%2").arg(g).arg(i), QString("n%1%2").arg(g).arg(i)));
            bar.AddButton(b);
        }
    }
    // The name must match the object name of a child of the bar, since callers use the pointer
    // directly.
    QWidget* part(const char* name) { return bar.findChild<QWidget*>(name); }
    // Returns the collected entries and leaves the log empty in one step, so no entry is counted
    // in two checks.
    QStringList take() { return std::exchange(log, {}); }
    // grab() renders the part anew, so the current state is seen without waiting for a paint
    // event. The coordinates are those of the part, not of the bar.
    QColor pixel_of(const char* name, int x, int y)
    {
        return part(name)->grab().toImage().pixelColor(x, y);
    }
    void send(const char* name, QEvent::Type type, double x, double y, Qt::MouseButton button,
              Qt::MouseButtons held)
    {
        QWidget* w = part(name);
        QMouseEvent e(type, QPointF(x, y), w->mapToGlobal(QPointF(x, y)), button, held, Qt::NoModifier);
        QCoreApplication::sendEvent(w, &e);
    }
    void move(const char* name, double x, double y, Qt::MouseButtons held = Qt::NoButton)
    {
        send(name, QEvent::MouseMove, x, y, Qt::NoButton, held);
    }
    // A click here is a release alone, without a press before it. As Qt does for real releases,
    // the released button is left out of the held ones.
    void click(const char* name, double x, double y, Qt::MouseButton b = Qt::LeftButton)
    {
        send(name, QEvent::MouseButtonRelease, x, y, b, Qt::NoButton);
    }
    void leave(const char* name)
    {
        QEvent e(QEvent::Leave);
        QCoreApplication::sendEvent(part(name), &e);
    }
};

// Fills sampled from the strip rows: state1 under the pointer, state2 for the selected row, state3
// for the selected row once the pointer has gone to another row or left.
const QColor state0_top(255, 255, 255), state1(182, 189, 210), state2(133, 146, 181),
    state3(212, 213, 216);

} // namespace

TEST(NavigationMenuPointer, StripHoverRaisesOncePerRowInsideTheMargins)
{
    Menu m;
    m.bar.SetClickButton("g1");
    m.take();
    // The moves share one bar, so an expectation depends on the row raised before it. After y 33
    // has raised g3, y 32 raises g2 again: for hovering, the boundary line still counts as the
    // upper row.
    struct Move { double x, y; const char* expected; };
    // Lower strip: rows g2 (0..31) and g3 (32..63), height 67.
    const Move moves[] = {{20, 10, "ButtonMouseMove:g2"}, {30, 20, nullptr},
                          {20, 33, "ButtonMouseMove:g3"}, {20, 32, "ButtonMouseMove:g2"},
                          {1, 40, nullptr},  {148, 40, nullptr}, {20, 64, nullptr},
                          {20, 62, "ButtonMouseMove:g3"}};
    for (const Move& mv : moves) {
        SCOPED_TRACE(testing::Message() << mv.x << "," << mv.y);
        m.move("PicButton", mv.x, mv.y);
        EXPECT_EQ(m.take(), mv.expected ? QStringList{mv.expected} : QStringList{});
    }
    // The last row raised was g3, so this move onto g2 would raise if no button were held.
    m.move("PicButton", 20, 10, Qt::LeftButton);
    EXPECT_TRUE(m.take().isEmpty()) << "no event while a button is held";
}

TEST(NavigationMenuPointer, HoverLooksOfBothStrips)
{
    Menu m;
    // Selecting g2 puts g1 and g2 in the top strip and leaves g3 alone in the lower one.
    m.bar.SetClickButton("g2");
    m.take();
    m.move("PicButton", 20, 10);
    EXPECT_EQ(m.pixel_of("PicButton", 10, 5), state1);
    m.leave("PicButton");
    // Sampled at y 0 because a row in state 0 is shaded from top to bottom, and just its first
    // line is pure white.
    EXPECT_EQ(m.pixel_of("PicButton", 10, 0), state0_top);
    EXPECT_EQ(m.take(), QStringList{"ButtonMouseMove:g3"});

    m.move("PicButtonTop", 20, 40); // the selected row keeps state 2
    EXPECT_EQ(m.take(), QStringList{"ButtonMouseMove:g2"});
    // y 37 is 32 + 5, the same depth in the second row as y 5 in the first.
    EXPECT_EQ(m.pixel_of("PicButtonTop", 10, 37), state2);
    m.move("PicButtonTop", 20, 10);
    EXPECT_EQ(m.pixel_of("PicButtonTop", 10, 37), state3);
    EXPECT_EQ(m.pixel_of("PicButtonTop", 10, 5), state1);
    m.move("PicButtonTop", 20, 40);
    m.leave("PicButtonTop");
    EXPECT_EQ(m.pixel_of("PicButtonTop", 10, 37), state3);
    EXPECT_EQ(m.take(), (QStringList{"ButtonMouseMove:g1", "ButtonMouseMove:g2"}));

    // The other strip forgets the row: its first row always raises.
    m.move("PicButtonTop", 20, 10);
    m.move("PicButton", 20, 10);
    EXPECT_EQ(m.take(), (QStringList{"ButtonMouseMove:g1", "ButtonMouseMove:g3"}));
}

TEST(NavigationMenuPointer, StripClicks)
{
    Menu m;
    // Nothing is selected yet, so the lower strip holds all three groups and y 40 falls in the
    // second. The click moves g1 and g2 to the top strip.
    m.click("PicButton", 20, 40);
    EXPECT_EQ(m.take(), QStringList{"ButtonClick:g2"});
    // Just g3 is left down here, so a second row does not exist and nothing is raised. Hovering
    // would count the same line to the first row.
    m.click("PicButton", 20, 32); // first line of the second row: the click takes row 2
    EXPECT_EQ(m.take(), QStringList{});
    m.click("PicButton", 20, 31, Qt::RightButton);
    m.click("PicButton", 1, 10);
    m.click("PicButtonTop", 20, 1);
    m.click("PicButtonTop", 20, 40); // the selected button
    EXPECT_TRUE(m.take().isEmpty());
    m.click("PicButton", 20, 31);
    EXPECT_EQ(m.take(), QStringList{"ButtonClick:g3"});
    // With g3 selected the top strip has three rows, and y 32 again counts as the second for a
    // click: g2.
    m.click("PicButtonTop", 20, 32);
    EXPECT_EQ(m.take(), QStringList{"ButtonClick:g2"});
    EXPECT_EQ(m.bar.selectedIndex(), 2);
}

TEST(NavigationMenuPointer, NodeListHoverAndClick)
{
    Menu m;
    m.click("PicCmd2", 30, 30);
    EXPECT_TRUE(m.take().isEmpty()) << "nothing selected yet";
    m.bar.SetClickButton("g1");
    m.take();
    // Node rows are 21 pixels high and start at 26; the 5 lands inside the row. That gives 31 for
    // the first row and 52 for the second.
    const int row2 = 26 + 21 + 5, row1 = 26 + 5;
    m.move("PicCmd2", 30, row2);
    m.move("PicCmd2", 32, row2);
    EXPECT_EQ(m.take(), QStringList{"CommandMouseMove:n12"});
    m.move("PicCmd2", 110, row2); // right of the caption
    m.click("PicCmd2", 110, row2);
    m.move("PicCmd2", 20, row2);  // left of the caption column
    m.click("PicCmd2", 30, row2, Qt::RightButton);
    EXPECT_TRUE(m.take().isEmpty());
    m.click("PicCmd2", 30, row2);
    EXPECT_EQ(m.take(), QStringList{"CommandClick:n12"});
    m.click("PicCmd2", 30, row2);
    EXPECT_EQ(m.take(), QStringList{"CommandClick:n12"}) << "clicking again raises again";
    EXPECT_EQ(m.bar.clickedNode(), 2);

    // Onto the highlighted node from another row: every move raises, no underline;
    // back onto the underlined row: nothing until yet another row.
    m.move("PicCmd2", 30, row1);
    m.move("PicCmd2", 30, row2);
    m.move("PicCmd2", 31, row2);
    m.move("PicCmd2", 30, row1);
    // Four moves give three entries. The underline stayed with n11 while the pointer was on the
    // highlighted n12, so coming back to n11 is no change.
    EXPECT_EQ(m.take(), (QStringList{"CommandMouseMove:n11", "CommandMouseMove:n12",
                                     "CommandMouseMove:n12"}));
    m.move("PicCmd2", 30, 26 + 42 + 5);
    EXPECT_EQ(m.take(), QStringList{"CommandMouseMove:n13"});
    // 26 + 63 + 5 is 94, where a fourth row would be, but g1 has three nodes.
    m.move("PicCmd2", 30, 26 + 63 + 5); // below the last node
    EXPECT_TRUE(m.take().isEmpty());
}

TEST(NavigationMenuPointer, UnderlineIsAnOverlay)
{
    Menu m;
    m.bar.SetClickButton("g1");
    QImage plain = m.part("PicCmd2")->grab().toImage();
    m.move("PicCmd2", 30, 26 + 5);
    QImage hovered = m.part("PicCmd2")->grab().toImage();
    EXPECT_NE(plain, hovered);
    bool dark_blue = false;
    // Looks for a single dark blue pixel within the first caption's row, so the test does not
    // depend on where the font puts its strokes.
    for (int y = 29; y < 47 && !dark_blue; ++y)
        for (int x = 46; x < 80 && !dark_blue; ++x)
            dark_blue = hovered.pixelColor(x, y) == QColor(0, 0, 128);
    EXPECT_TRUE(dark_blue);
    m.leave("PicCmd2");
    EXPECT_EQ(m.part("PicCmd2")->grab().toImage(), plain);
    m.move("PicCmd2", 31, 26 + 5); // same caption again: the row is remembered
    EXPECT_EQ(m.part("PicCmd2")->grab().toImage(), plain);
}

TEST(NavigationMenuPointer, HandPointerOverTheStripsAndTheNodeCaptions)
{
    Menu m;
    m.bar.SetClickButton("g1");
    const QCursor hand = m.part("PicButton")->cursor();
    // Qt reports this shape for a cursor made from a pixmap, so the image checks below have
    // something to read.
    ASSERT_EQ(hand.shape(), Qt::BitmapCursor);
    EXPECT_EQ(hand.hotSpot(), QPoint(11, 4));
    const QImage img = hand.pixmap().toImage();
    chart_probe::save_shot(img.scaled(img.size() * 8), QStringLiteral("hand_cursor"));
    ASSERT_EQ(img.size(), QSize(32, 32));
    // The hot spot is the finger's tip: the outline there, nothing above it.
    EXPECT_EQ(img.pixelColor(11, 4), QColor(Qt::black));
    EXPECT_EQ(img.pixelColor(11, 3).alpha(), 0);
    EXPECT_EQ(img.pixelColor(11, 6), QColor(Qt::white));
    EXPECT_EQ(img.pixelColor(0, 0).alpha(), 0);
    EXPECT_EQ(img.pixelColor(31, 31).alpha(), 0);
    EXPECT_EQ(m.part("PicButtonTop")->cursor().pixmap().toImage(), img);

    // Over the node list: the hand on a caption, the arrow beside it.
    const int row1 = 26 + 5;
    // The pointer of the node list depends on the position, so a move has to come before the
    // cursor is read; the strips needed none.
    m.move("PicCmd2", 30, row1);
    EXPECT_EQ(m.part("PicCmd2")->cursor().shape(), Qt::BitmapCursor);
    EXPECT_EQ(m.part("PicCmd2")->cursor().hotSpot(), QPoint(11, 4));
    EXPECT_EQ(m.part("PicCmd2")->cursor().pixmap().toImage(), img);
    m.move("PicCmd2", 110, row1);
    EXPECT_EQ(m.part("PicCmd2")->cursor().shape(), Qt::ArrowCursor);
}
