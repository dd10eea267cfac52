#pragma once
// A click as the user makes it on an X display: the X server moves the
// pointer and presses and releases its left button (the XTEST extension),
// so the window manager sees the press first, as it sees a hand's (openbox
// focuses and raises the window clicked), and the program gets what the
// window manager passes on. Not a Qt event sent to a widget: that reaches
// the widget alone and the window manager never hears of it.
#include <QPoint>

class QWidget;

namespace testing_support {

// Whether clicks can be made so here (an X display with XTEST).
bool real_clicks();

// Clicks at `at` (target's own coordinates) and waits until target has had
// the release (at most limit_ms); false off X, without XTEST or when the
// click did not reach target (another window lies over that point).
bool real_click(QWidget* target, QPoint at, int limit_ms = 10000);

}  // namespace testing_support
