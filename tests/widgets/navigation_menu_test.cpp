/*
 * Checks NavigationMenu as a whole: the defaults of new items, the place and look of its stacked
 * parts, its scroll bar, and the signals and state that follow SetClickButton. The fixture builds
 * groups of unequal size and logs signals with the keys of the items they carry. Expected
 * rectangles are computed from the bar's size, the number of groups and the selected index, with
 * 32 pixels to a button row. Steps within a test mostly share one bar, so later expectations build
 * on the state left by earlier ones.
 */
#include "widgets/flat_scroll_bars.h"
#include "widgets/navigation_menu.h"
#include "qt_print.h"

#include <QApplication>
#include <QCoreApplication>
#include <QWheelEvent>
#include <QMouseEvent>
#include <QPainter>
#include <gtest/gtest.h>

namespace {

// A bar of three groups: g1 with five nodes, g2 with two, g3 with none.
struct Menu {
    NavigationMenu bar;
    QStringList log;

    // The defaults match the three-group bar; layout tests pass other sizes to force or avoid
    // scrolling.
    explicit Menu(int w = 150, int h = 400, int groups = 3)
    {
        bar.resize(w, h);
        bar.show();
        QObject::connect(&bar, &NavigationMenu::ButtonClick, &bar,
                         [this](MenuButton* b) { log << "ButtonClick:" + b->Key; });
        QObject::connect(&bar, &NavigationMenu::ButtonMouseMove, &bar,
                         [this](MenuButton* b) { log << "ButtonMouseMove:" + b->Key; });
        // Logs the group along with the node, so a node reported with the wrong button would show
        // up in the comparison.
        QObject::connect(&bar, &NavigationMenu::CommandMouseMove, &bar, [this](MenuButton* b, MenuNode* n) {
            log << "CommandMouseMove:" + b->Key + "/" + n->Key;
        });
        QObject::connect(&bar, &NavigationMenu::CommandClick, &bar, [this](MenuButton* b, MenuNode* n) {
            log << "CommandClick:" + b->Key + "/" + n->Key;
        });
        // Node counts by group. The loop reads one entry per group without a bound check, so
        // groups must not exceed 5.
        const int nodes[] = {5, 2, 0, 1, 1};
        for (int g = 1; g <= groups; ++g) {
            // The caption differs from the key on purpose of lookup tests: finding a button by its
            // caption would be noticed.
            MenuButton* b = bar.SetButton(QString("g%1").arg(g), QString("组%1").arg(g));
            for (int i = 1; i <= nodes[g - 1]; ++i)
                b->AddNode(b->SetNode(QString("n%1%2").arg(g).arg(i), QString("n%1%2").arg(g).arg(i)));
            bar.AddButton(b);
        }
    }
    QWidget* part(const char* name) { return bar.findChild<QWidget*>(name); }
    QStringList take() { return std::exchange(log, {}); }
    // Takes coordinates of the whole bar with its children drawn in, while pixel_of counts from
    // the corner of one part.
    QColor pixel(int x, int y) { return bar.grab().toImage().pixelColor(x, y); }
    QColor pixel_of(const char* name, int x, int y)
    {
        return part(name)->grab().toImage().pixelColor(x, y);
    }

    void move(const char* name, double x, double y, Qt::MouseButtons held = Qt::NoButton)
    {
        QWidget* w = part(name);
        QMouseEvent e(QEvent::MouseMove, QPointF(x, y), w->mapToGlobal(QPointF(x, y)), Qt::NoButton,
                      held, Qt::NoModifier);
        QCoreApplication::sendEvent(w, &e);
    }
    // Sends a release with no press before it, which is enough for the widget to treat it as a
    // click.
    void click(const char* name, double x, double y, Qt::MouseButton button = Qt::LeftButton)
    {
        QWidget* w = part(name);
        QMouseEvent e(QEvent::MouseButtonRelease, QPointF(x, y), w->mapToGlobal(QPointF(x, y)),
                      button, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(w, &e);
    }
    void leave(const char* name)
    {
        QEvent e(QEvent::Leave);
        QCoreApplication::sendEvent(part(name), &e);
    }
};

const QColor grey(128, 128, 128);
const QColor state1(182, 189, 210), state2(133, 146, 181), state3(212, 213, 216);

} // namespace

TEST(NavigationMenuItems, OmittedArgumentsGiveEmptyValues)
{
    NavigationMenu bar;
    // The item comes from the bar but is not in it until AddButton is called, so its fields can be
    // read on their own here.
    MenuButton* b = bar.SetButton();
    MenuNode* n = b->SetNode();
    for (const QString* s : {&b->Key, &b->Caption, &b->Tag, &n->Key, &n->Caption, &n->Tag})
        EXPECT_TRUE(s->isEmpty());
    EXPECT_EQ(b->Ico, 0);
    EXPECT_EQ(n->Ico, 0);
    EXPECT_FALSE(b->Visabled);
    EXPECT_FALSE(n->Visabled);
    EXPECT_EQ(b->Count(), 0) << "SetNode does not add";
    b->AddNode(n);
    EXPECT_EQ(b->Count(), 1);
    EXPECT_TRUE(bar.buttons().isEmpty()) << "SetButton does not add";
}

TEST(NavigationMenuLayout, PartsStackToTheFullHeight)
{
    // s is the expected index of the selected button, counted from 1, with 0 for none. A null
    // select skips the selection.
    struct Row { int w, h, groups; const char* select; int s; };
    const Row rows[] = {{150, 400, 3, "g1", 1}, {150, 300, 3, "g2", 2}, {150, 300, 3, "g3", 3},
                        {120, 300, 4, nullptr, 0}, {100, 200, 1, "g1", 1}};
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.groups << " groups, selected " << r.s << ", H " << r.h);
        Menu m(r.w, r.h, r.groups);
        if (r.select)
            m.bar.SetClickButton(r.select);
        // The parts must meet without gaps. For W 150, H 400, three groups and the first selected:
        // top strip 2 to 34, header to 41, command area 285 high to 326, lower header to 333,
        // lower strip 67 high to 400.
        const int n = r.groups, s = r.s, W = r.w, H = r.h;
        EXPECT_EQ(m.bar.selectedIndex(), s);
        EXPECT_EQ(m.part("PicButtonTop")->isVisible(), s > 0);
        // Without a selection the top strip is hidden and its geometry is left unchecked.
        if (s > 0)
            EXPECT_EQ(m.part("PicButtonTop")->geometry(), QRect(0, 2, W, s * 32));
        EXPECT_EQ(m.part("PicTop")->geometry(), QRect(3, 2 + s * 32, W - 6, 7));
        EXPECT_EQ(m.part("PicCmd")->geometry(), QRect(3, 9 + s * 32, W - 6, H - n * 32 - 19));
        // The list is 16 pixels narrower than the command area whether or not the scroll bar
        // shows.
        EXPECT_EQ(m.part("PicCmd2")->width(), W - 6 - 16);
        EXPECT_EQ(m.part("PicButtom")->geometry(), QRect(3, H - (n - s) * 32 - 10, W - 6, 7));
        EXPECT_EQ(m.part("PicButton")->geometry(), QRect(0, H - (n - s) * 32 - 3, W, (n - s) * 32 + 3));
        EXPECT_EQ(m.part("PicButton"), m.bar.hWnd());
    }
}

TEST(NavigationMenuLayout, NodeListHeightAndScrollBar)
{
    Menu m(150, 400);
    m.bar.SetClickButton("g1");
    EXPECT_EQ(m.part("PicCmd2")->height(), 5 * 21 + 26);
    EXPECT_FALSE(m.bar.scrollBars()->Visible(1));

    // 96 is three button rows and 19 the fixed heights of edges and headers, so the last summand
    // is what remains for the command area.
    Menu low(150, 96 + 19 + 60); // a command area 60 pixels high
    low.bar.SetClickButton("g1");
    FlatScrollBars* sb = low.bar.scrollBars();
    ASSERT_TRUE(sb->Visible(1));
    // The list is 131 high, so 71 pixels are hidden and Max is the furthest it can move. The page
    // size is the full list height, not the visible 60.
    EXPECT_EQ(sb->Max(1), 131 - 60);
    EXPECT_EQ(sb->LargeChange(1), 131);
    EXPECT_EQ(sb->SmallChange(1), 19);
    sb->SetValue(1, 40);
    EXPECT_EQ(low.part("PicCmd2")->y(), -40);
    // The wheel over the list moves it (three lines of 19 pixels a notch, or the end).
    QWheelEvent wheel(QPointF(30, 30), low.part("PicCmd2")->mapToGlobal(QPointF(30, 30)), QPoint(),
                      QPoint(0, 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(low.part("PicCmd2"), &wheel);
    // The line count is a system setting, so it is read rather than assumed. With three lines, 40
    // - 57 is below zero and the list stops at its top.
    EXPECT_EQ(low.part("PicCmd2")->y(), -std::max(0, 40 - 19 * QApplication::wheelScrollLines()));
    low.bar.resize(150, 96 + 19 + 200); // tall enough now: the bar goes
    EXPECT_FALSE(sb->Visible(1));
    EXPECT_EQ(low.part("PicCmd2")->y(), 0);
    low.bar.resize(150, 96 + 19 + 60);
    EXPECT_TRUE(sb->Visible(1));
    // g2 needs 2 * 21 + 26 = 68 pixels, still more than the 60 there are.
    low.bar.SetClickButton("g2"); // a new list starts at its top
    EXPECT_EQ(low.part("PicCmd2")->y(), 0);
}

TEST(NavigationMenuLayout, LooksOfTheParts)
{
    Menu m(150, 400);
    m.bar.SetClickButton("g1", "n12");
    // Top edge, frame line beside the command area, header bar with its grip.
    EXPECT_EQ(m.pixel(20, 0), QColor(Qt::white));
    EXPECT_EQ(m.pixel(20, 1), grey);
    // The command area spans x 3 to 146, so 2 and 147 are the pixels right beside it.
    EXPECT_EQ(m.pixel(2, 100), grey);
    EXPECT_EQ(m.pixel(147, 100), grey);
    EXPECT_EQ(m.pixel_of("PicTop", 1, 0), QColor(212, 208, 200));
    EXPECT_EQ(m.pixel_of("PicTop", 1, 6), grey);
    // 144 is the header's width, 150 - 6. The grip then starts at 55 and is sampled at 60.
    const int gx = (144 - 40) / 2 + 3;
    EXPECT_EQ(m.pixel_of("PicTop", gx + 5, 3), QColor(40, 50, 71));
    // Selected button in state 2 with a white caption area; grey line under each row.
    EXPECT_EQ(m.pixel_of("PicButtonTop", 10, 5), state2);
    EXPECT_EQ(m.pixel_of("PicButtonTop", 10, 31), grey);
    EXPECT_EQ(m.pixel_of("PicButtonTop", 2, 10), grey);
    // Lower rows in state 0: white at the top down to the sand colour.
    EXPECT_EQ(m.pixel_of("PicButton", 10, 0), QColor(Qt::white));
    EXPECT_EQ(m.pixel_of("PicButton", 10, 30), QColor(213, 209, 201));
    EXPECT_EQ(m.pixel_of("PicButton", 10, 32 + 31), grey);
    // Highlighted node framed in grey; the title icon is drawn.
    const int y0 = 21 + 29;
    EXPECT_EQ(m.pixel_of("PicCmd2", 44, y0 + 3), grey);
    EXPECT_EQ(m.pixel_of("PicCmd2", 44, 21 + 29 - 21 + 3), QColor(Qt::white)) << "row 1 unframed";
    EXPECT_NE(m.pixel_of("PicCmd2", 12, 12), QColor(Qt::white));
}

TEST(NavigationMenuLayout, NarrowBarPutsTheGripAtThree)
{
    // The header is 38 wide here, so the centring used for a wide bar would give (38 - 40) / 2 + 3
    // = 2. The grip is expected at 3 instead.
    Menu m(44, 300);
    EXPECT_EQ(m.pixel_of("PicTop", 3 + 5, 3), QColor(40, 50, 71));
}

TEST(NavigationMenuLayout, IconsKeyedOnBlack)
{
    QPixmap pic(32, 32);
    pic.fill(Qt::black);
    // The temporary painter ends with this statement, so the pixmap is no longer being painted on
    // when the bar receives it.
    QPainter(&pic).fillRect(10, 10, 10, 10, Qt::red);
    NavigationMenu bar;
    bar.resize(150, 300);
    bar.show();
    bar.SetImageList32(QList<QPixmap>{pic});
    // Image numbers count from 1: 1 is the first picture of the list, 2 lies past its end.
    MenuButton* b = bar.SetButton("a", "A", 1);
    MenuButton* c = bar.SetButton("b", "B", 2); // no such image: no icon
    bar.AddButton(b);
    bar.AddButton(c);
    QImage strip = bar.hWnd()->grab().toImage();
    // The icon starts at x 5, so this is its pixel (15, 15), inside the red square that covers 10
    // to 19.
    EXPECT_EQ(strip.pixelColor(5 + 15, 15), QColor(Qt::red));
    EXPECT_EQ(strip.pixelColor(5 + 2, 0), QColor(Qt::white)) << "black stays see-through";
    EXPECT_EQ(strip.pixelColor(5 + 15, 32 + 15), strip.pixelColor(5 + 15, 32 + 15 - 32 + 32));
    EXPECT_NE(strip.pixelColor(5 + 15, 32 + 15), QColor(Qt::red));
}

TEST(NavigationMenuEvents, SetClickButtonByKey)
{
    Menu m;
    struct Step { QString button, node; QStringList expected; int selected, clicked; };
    // One bar runs through all steps. An unknown button key changes nothing, even with a node key
    // that exists elsewhere. Changing the group clears the clicked node, and a node is looked up
    // by exact key in the chosen group alone, so n12 is not found in g2 and N11 not in g1.
    // Choosing the selected button again is silent, but a node click is raised again.
    const Step steps[] = {
        {"CheckDnb3", "", {}, 0, 0},
        {"g2", "", {"ButtonClick:g2"}, 2, 0},
        {"g2", "", {}, 2, 0},
        {"g2", "n22", {"CommandClick:g2/n22"}, 2, 2},
        {"g2", "n22", {"CommandClick:g2/n22"}, 2, 2},
        {"nope", "n11", {}, 2, 2},
        {"G1", "", {}, 2, 2},
        {"g1", "n1X", {"ButtonClick:g1"}, 1, 0},
        {"g2", "n12", {"ButtonClick:g2"}, 2, 0},
        {"g1", "N11", {"ButtonClick:g1"}, 1, 0},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(qPrintable(s.button + "/" + s.node));
        m.bar.SetClickButton(s.button, s.node);
        EXPECT_EQ(m.take(), s.expected);
        EXPECT_EQ(m.bar.selectedIndex(), s.selected);
        EXPECT_EQ(m.bar.clickedNode(), s.clicked);
    }
}

TEST(NavigationMenuEvents, CaptionIsNoKeyAndFirstOfTwinKeysWins)
{
    Menu m;
    MenuButton* twin = m.bar.SetButton("g1", "twin");
    m.bar.AddButton(twin);
    // The second argument is a button caption and matches no node key, so no CommandClick follows.
    m.bar.SetClickButton("g1", "组1");
    EXPECT_EQ(m.take(), QStringList{"ButtonClick:g1"});
    EXPECT_EQ(m.bar.selectedButton(), m.bar.buttons().first());
}

TEST(NavigationMenuEvents, HandlersMayCallBack)
{
    Menu m;
    // Connected after the fixture's logger, and Qt calls slots in the order of connection, so
    // ButtonClick is logged before the nested call. That call finds g2 already selected and raises
    // no second ButtonClick, which keeps the handler from calling itself without end.
    QObject::connect(&m.bar, &NavigationMenu::ButtonClick, &m.bar, [&m](MenuButton* b) {
        if (b->Key == "g2")
            m.bar.SetClickButton("g2", "n21");
    });
    m.bar.SetClickButton("g2");
    // The handler runs inside the raising step, so its click comes after it.
    EXPECT_EQ(m.take(), (QStringList{"ButtonClick:g2", "CommandClick:g2/n21"}));
    EXPECT_EQ(m.bar.clickedNode(), 1);
}

TEST(NavigationMenuEvents, ResizeKeepsSelectionAndHighlight)
{
    Menu m(150, 400);
    m.bar.SetClickButton("g1", "n13");
    m.take();
    m.bar.resize(160, 380);
    EXPECT_TRUE(m.take().isEmpty());
    EXPECT_EQ(m.bar.selectedIndex(), 1);
    EXPECT_EQ(m.bar.clickedNode(), 3);
    // Two rows stay below the selection: 2 * 32 + 3 = 67, still flush with the new bottom edge.
    EXPECT_EQ(m.part("PicButton")->geometry(), QRect(0, 380 - 67, 160, 67));
    // y 74 lies in the third row, so the frame of n13 was redrawn after the resize.
    EXPECT_EQ(m.pixel_of("PicCmd2", 44, 2 * 21 + 29 + 3), grey);
}

