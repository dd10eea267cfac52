// When the navigation bar draws: its strips as the last layout leaves them,
// its node pictures when a list first shows them.
#include "widgets/flat_scroll_bars.h"
#include "widgets/navigation_menu.h"
#include "qt_print.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QPainter>
#include <gtest/gtest.h>

namespace {

// A row's colour just below its top edge, by state: plain, hovered, selected.
const QColor state0(248, 248, 246), state1(182, 189, 210), state2(133, 146, 181);

QPixmap plain(QSize size, QColor colour)
{
    QPixmap p(size);
    p.fill(colour);
    return p;
}

// Three groups of two nodes each, g2 selected unless told, at the given size.
struct Bar {
    NavigationMenu bar;
    explicit Bar(QSize size, const char* select = "g2")
    {
        bar.resize(size);
        bar.show();
        bar.SetImageList32(QList<QPixmap>{plain({32, 32}, Qt::red)});
        for (int g = 1; g <= 3; ++g) {
            MenuButton* b = bar.SetButton(QString("g%1").arg(g), QString("组%1").arg(g), 1);
            for (int i = 1; i <= 2; ++i)
                b->AddNode(b->SetNode(QString("n%1%2").arg(g).arg(i), QString("n%1%2").arg(g).arg(i)));
            bar.AddButton(b);
        }
        if (select)
            bar.SetClickButton(select);
    }
    QWidget* part(const char* name) { return bar.findChild<QWidget*>(name); }
    QImage look(const char* name) { return part(name)->grab().toImage(); }
    void hover(const char* name, double x, double y)
    {
        QWidget* w = part(name);
        QMouseEvent e(QEvent::MouseMove, QPointF(x, y), w->mapToGlobal(QPointF(x, y)), Qt::NoButton,
                      Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(w, &e);
    }
};

} // namespace

TEST(NavigationMenuDrawing, NodePicturesAreDrawnWhenAListFirstShowsThem)
{
    const QColor colours[] = {Qt::red, Qt::green, Qt::blue, Qt::yellow};
    QList<int> asked;
    NavigationMenu bar;
    bar.resize(150, 400);
    bar.show();
    bar.SetImageList16(4, [&](int i) {
        asked << i;
        return plain({16, 16}, colours[i]);
    });
    const int icos[3][2] = {{1, 2}, {3, 0}, {2, 9}};
    for (int g = 1; g <= 3; ++g) {
        MenuButton* b = bar.SetButton(QString("g%1").arg(g), QString("g%1").arg(g));
        for (int i = 0; i < 2; ++i)
            b->AddNode(b->SetNode(QString("n%1%2").arg(g).arg(i), "node", icos[g - 1][i]));
        bar.AddButton(b);
    }
    EXPECT_TRUE(asked.isEmpty()) << "no list is shown yet";
    QWidget* list = bar.findChild<QWidget*>("PicCmd2");
    struct Step { const char* group; QList<int> asked; QColor row1, row2; };
    const Step steps[] = {
        {"g1", {0, 1}, Qt::red, Qt::green},
        {"g2", {0, 1, 2}, Qt::blue, Qt::white},
        {"g3", {0, 1, 2}, Qt::green, Qt::white}, // Ico 9 is no picture
        {"g1", {0, 1, 2}, Qt::red, Qt::green},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.group);
        bar.SetClickButton(s.group);
        EXPECT_EQ(asked, s.asked);
        const QImage shown = list->grab().toImage();
        EXPECT_EQ(shown.pixelColor(25 + 8, 26 + 8), s.row1);
        EXPECT_EQ(shown.pixelColor(25 + 8, 26 + 21 + 8), s.row2);
    }
    // The whole list, asked for, draws the one never shown; each entry once.
    const QList<QPixmap>& all = bar.ImageList16();
    EXPECT_EQ(asked, (QList<int>{0, 1, 2, 3}));
    ASSERT_EQ(all.size(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(all[i].toImage().pixelColor(8, 8), colours[i]) << i;
    bar.ImageList16();
    EXPECT_EQ(asked.size(), 4);
}

// The strips after a resize, also when the pointer reaches a row before
// the bar was painted again, look as those of a bar made at that size.
TEST(NavigationMenuDrawing, StripsAfterAResizeLookAsMadeAtThatSize)
{
    // g2 selected: the upper strip holds g1 and g2, the lower one g3; with
    // nothing selected the lower strip holds all three.
    struct Case { const char* name; QSize from, to; const char* hovered; double y; QColor g1, g3;
                  bool selected = true; };
    const Case cases[] = {
        {"nothing selected", {150, 300}, {170, 360}, nullptr, 0, state0, state0, false},
        {"nothing selected, hover", {150, 300}, {120, 330}, "PicButton", 40, state0, state0, false},
        {"wider and taller", {150, 300}, {170, 360}, nullptr, 0, state0, state0},
        {"narrower", {170, 360}, {120, 330}, nullptr, 0, state0, state0},
        {"hover on the lower strip", {150, 300}, {170, 360}, "PicButton", 10, state0, state1},
        {"hover on the upper strip", {150, 300}, {170, 360}, "PicButtonTop", 10, state1, state0},
        {"hover on the selected row", {150, 300}, {170, 360}, "PicButtonTop", 40, state0, state0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const char* select = c.selected ? "g2" : nullptr;
        Bar moved(c.from, select);
        moved.look("PicButton"); // painted at the first size
        moved.bar.resize(c.to);
        Bar made(c.to, select);
        if (c.hovered) {
            moved.hover(c.hovered, 20, c.y);
            made.hover(c.hovered, 20, c.y);
        }
        for (const char* strip : {"PicButtonTop", "PicButton", "PicTop", "PicButtom"}) {
            SCOPED_TRACE(strip);
            EXPECT_EQ(moved.part(strip)->geometry(), made.part(strip)->geometry());
            EXPECT_EQ(moved.look(strip), made.look(strip));
        }
        EXPECT_EQ(moved.bar.grab().toImage(), made.bar.grab().toImage());
        if (!c.selected) {
            EXPECT_EQ(moved.look("PicButton").pixelColor(8, 2 * 32 + 15), QColor(Qt::red)) << "g3";
            continue;
        }
        const QImage top = moved.look("PicButtonTop");
        ASSERT_EQ(top.width(), c.to.width());
        EXPECT_EQ(top.pixelColor(37, 32 + 5), state2) << "g2 drawn selected";
        EXPECT_EQ(top.pixelColor(8, 15), QColor(Qt::red)) << "g1's picture";
        EXPECT_EQ(top.pixelColor(37, 5), c.g1);
        EXPECT_EQ(moved.look("PicButton").pixelColor(37, 5), c.g3);
    }
}

// New button pictures show from the next layout on; rows laid out before
// keep the pictures they were laid out with, painted or not.
TEST(NavigationMenuDrawing, NewButtonPicturesShowFromTheNextLayout)
{
    for (bool painted : {true, false}) {
        SCOPED_TRACE(painted ? "painted before" : "not painted before");
        Bar b({150, 300});
        if (painted)
            b.look("PicButton");
        b.bar.SetImageList32(QList<QPixmap>{plain({32, 32}, Qt::blue)});
        EXPECT_EQ(b.look("PicButton").pixelColor(8, 15), QColor(Qt::red));
        EXPECT_EQ(b.look("PicButtonTop").pixelColor(8, 15), QColor(Qt::red));
        b.bar.resize(150, 320);
        EXPECT_EQ(b.look("PicButton").pixelColor(8, 15), QColor(Qt::blue));
        EXPECT_EQ(b.look("PicButtonTop").pixelColor(8, 15), QColor(Qt::blue));
    }
}

// A bar made before it shows gets the list's scroll bar when it shows,
// flat, as a bar made on the screen has it; one the list no longer needs
// by then stays away.
TEST(NavigationMenuDrawing, ListScrollBarOfABarMadeBeforeItShows)
{
    struct Case { const char* name; int height_then, height_shown; bool bar; };
    const Case cases[] = {
        {"low", 175, 175, true},
        {"low, then tall enough", 175, 400, false},
        {"tall enough, then low", 400, 175, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto make = [](NavigationMenu& bar, bool shown, int height) {
            bar.resize(150, height);
            if (shown)
                bar.show();
            for (int g = 1; g <= 3; ++g) {
                MenuButton* b = bar.SetButton(QString("g%1").arg(g), QString("g%1").arg(g));
                for (int i = 1; i <= (g == 1 ? 5 : 1); ++i)
                    b->AddNode(b->SetNode(QString("n%1%2").arg(g).arg(i), "node"));
                bar.AddButton(b);
            }
            bar.SetClickButton("g1");
        };
        NavigationMenu early;
        make(early, false, c.height_then);
        EXPECT_EQ(early.scrollBars()->Visible(1), c.height_then < 200);
        early.resize(150, c.height_shown);
        early.show();
        NavigationMenu shown;
        make(shown, true, c.height_shown);
        EXPECT_EQ(early.scrollBars()->Visible(1), c.bar);
        auto* view = early.findChild<QWidget*>("VScroll");
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->isVisible(), c.bar);
        EXPECT_EQ(view->isVisible(), shown.findChild<QWidget*>("VScroll")->isVisible());
        EXPECT_FALSE(early.findChild<QWidget*>("HScroll")->isVisible());
        const QImage look = early.grab().toImage();
        EXPECT_EQ(look, shown.grab().toImage());
        const QPoint handle = view->mapTo(&early, QPoint(8, view->height() / 2));
        if (c.bar)
            EXPECT_EQ(look.pixelColor(handle), QColor(0xc8, 0xc8, 0xc8)) << "the flat handle";
    }
}

// A list set up before the window has its size (narrow, not yet shown)
// shows its long captions whole, and a click's frame around them, once the
// bar is wide: as a bar set up at that width shows them.
TEST(NavigationMenuDrawing, CaptionsSetWhileTheBarIsNarrowShowWholeWhenItWidens)
{
    auto set_up = [](NavigationMenu& bar) {
        MenuButton* b = bar.SetButton("g1", "一个很长的组名称用来测试");
        b->AddNode(b->SetNode("n1", "显示方案一：很长很长的节点名称"));
        b->AddNode(b->SetNode("n2", "短"));
        bar.AddButton(b);
        bar.SetClickButton("g1");
    };
    NavigationMenu narrow;
    narrow.resize(40, 300);
    set_up(narrow);
    narrow.resize(420, 300);
    narrow.show();
    NavigationMenu wide;
    wide.resize(420, 300);
    wide.show();
    set_up(wide);
    QCoreApplication::processEvents();
    auto list = [](NavigationMenu& bar) { return bar.findChild<QWidget*>("PicCmd2"); };
    ASSERT_EQ(list(narrow)->size(), list(wide)->size());
    ASSERT_GT(list(wide)->width(), 300);
    EXPECT_EQ(list(narrow)->grab().toImage(), list(wide)->grab().toImage());
    for (NavigationMenu* bar : {&narrow, &wide}) {
        QWidget* l = list(*bar);
        const QPoint on_first(60, 26 + 10);
        QMouseEvent click(QEvent::MouseButtonRelease, on_first, l->mapToGlobal(QPointF(on_first)), Qt::LeftButton,
                          Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(l, &click);
    }
    EXPECT_EQ(list(narrow)->grab().toImage(), list(wide)->grab().toImage()) << "the frame a click draws";
}
