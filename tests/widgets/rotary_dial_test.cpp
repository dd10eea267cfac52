/*
 * Drives a dial with values set by the program and with mouse events sent straight to it, so no
 * window need be shown. Setting a value wraps at the ends, while dragging stops there. Each
 * left-button move is judged against the position of the one before, so the order of the drag
 * calls decides the expected values.
 */
#include "widgets/rotary_dial.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <gtest/gtest.h>

namespace {

void drag(RotaryDial& d, double x, double y, Qt::MouseButtons held = Qt::LeftButton)
{
    QMouseEvent e(QEvent::MouseMove, QPointF(x, y), d.mapToGlobal(QPointF(x, y)), Qt::NoButton,
                  held, Qt::NoModifier);
    QCoreApplication::sendEvent(&d, &e);
}

void release(RotaryDial& d, Qt::MouseButton b)
{
    QMouseEvent e(QEvent::MouseButtonRelease, QPointF(5, 5), d.mapToGlobal(QPointF(5, 5)), b,
                  Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&d, &e);
}

} // namespace

TEST(RotaryDial, ValueWrapsAndPicksItsCell)
{
    RotaryDial d;
    struct Row { int in, value, cell; };
    // The expected cells are the value times 0.6, rounded to the nearest: 2 gives 1.2 and cell 1,
    // 3 gives 1.8 and cell 2.
    for (const Row& r : {Row{101, 0, 0}, Row{-1, 100, 60}, Row{100, 100, 60}, Row{50, 50, 30},
                         Row{1, 1, 1}, Row{2, 2, 1}, Row{3, 3, 2}, Row{98, 98, 59},
                         Row{99, 99, 59}}) {
        d.SetValue(r.in);
        EXPECT_EQ(d.Value(), r.value) << r.in;
        EXPECT_EQ(d.cell(), r.cell) << r.in;
    }
}

TEST(RotaryDial, DragTurnsAboutTheCentre)
{
    RotaryDial d;
    d.resize(40, 40);
    QList<int> steps, releases;
    QObject::connect(&d, &RotaryDial::DialMove, &d, [&](int& v) { steps << v; });
    QObject::connect(&d, &RotaryDial::DialChange, &d, [&](int& v) { releases << v; });
    drag(d, 10, 10); // from (0, 0), upper-left: right adds, down subtracts
    EXPECT_EQ(d.Value(), 0);
    EXPECT_EQ(steps, QList<int>{0}) << "raised even when the two cancel";
    drag(d, 12, 10); // rightwards along the top: clockwise
    drag(d, 14, 10);
    EXPECT_EQ(d.Value(), 2);
    drag(d, 14, 10, Qt::RightButton);
    drag(d, 30, 10, Qt::NoButton);
    EXPECT_EQ(steps.size(), 3);
    drag(d, 16, 10); // the previous position was kept: one step on
    EXPECT_EQ(d.Value(), 3);
    // Fourteen leftward moves from x = 16, starting at value 3: wrapping as SetValue does would
    // end near 100 instead.
    for (int x = 14; x > 0; --x) // anticlockwise past 0 stops at 0
        drag(d, x, 10);
    EXPECT_EQ(d.Value(), 0);
    // A release of the right button raises DialChange too, though its drags are ignored.
    release(d, Qt::RightButton);
    EXPECT_EQ(releases, QList<int>{0});

    QObject::connect(&d, &RotaryDial::DialChange, &d, [](int& v) { v = 77; });
    release(d, Qt::LeftButton);
    EXPECT_EQ(d.Value(), 77) << "a handler's assignment is the dial's value";
}
