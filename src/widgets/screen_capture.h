#pragma once
// The screen as the user sees the program on it: every visible window of the
// program drawn where it lies, over a plain desktop, for "打印屏幕". The
// picture is composed from the windows themselves rather than read back from
// the display server, which not every session (Wayland, headless) allows.
#include <QColor>
#include <QImage>
#include <QList>

class QWidget;

namespace screen_capture {

// The colour of the desktop where no window of the program lies.
inline const QColor k_desktop{58, 110, 165};

// The program's visible top-level windows, bottom first, stacked as the
// window manager stacks them (window_stacking.h): a window the user brought
// behind another, or behind its owner, is drawn there, not on top.
QList<QWidget*> stacking_order();

// The screen that shows reference (or the primary screen), as large as that
// screen, with the windows of stacking_order() drawn at their places; a
// shaped window (a mask) shows only its shape, and a window frame that the
// window system draws is drawn as a plain title band.
QImage capture_screen(const QWidget* reference);

}  // namespace screen_capture
