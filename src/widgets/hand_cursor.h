#pragma once
// The navigation bar's pointer: a 32 x 32 hand, its index finger pointing
// up, the hot spot at the finger's tip (11, 4). Drawn here rather than
// taken from the window system, whose pointing hand differs from desktop
// to desktop and has its hot spot elsewhere.
#include <QCursor>
#include <QImage>

namespace widgets {

constexpr int kHandCursorSize = 32;
inline constexpr QPoint kHandHotSpot{11, 4};

// The picture: a black outline round a white hand, transparent around it.
QImage hand_cursor_image();
QCursor hand_cursor();

}  // namespace widgets
