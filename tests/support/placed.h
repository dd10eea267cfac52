#pragma once
// A wait for the window manager to have put a window where it goes, and
// where that is, for the tests that measure where windows lie. Under a
// window manager a window is placed some time after its show (framed,
// mapped, moved as asked), and a busy machine may take a while: a wait of a
// fixed time may measure it before, and a tolerance wide enough to cover
// that would hide a misplaced window.
#include <QRect>
#include <gtest/gtest.h>

class QWidget;

namespace testing_support {

// Whether w stands where the window system has put it: under a window
// manager (X11), w is mapped inside the manager's frame and where Qt takes
// w to lie, client area and size, is where the X server has it. Without a
// window manager, whether w is shown.
bool placed_now(const QWidget* w);

// Runs the event loop until placed_now(w) holds once the windows have
// nothing left to do (settled()). Fails after limit_ms, saying what was
// still missing.
::testing::AssertionResult placed(const QWidget* w, int limit_ms = 30000);

// w's frame as the user sees it: under a window manager the manager's frame
// window as the X server has it (Qt's frameGeometry() comes from margins Qt
// may have read while the manager was still building the frame), else
// frameGeometry().
QRect frame_on_screen(const QWidget* w);

}  // namespace testing_support
