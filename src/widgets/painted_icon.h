#pragma once
// An icon painted when it is first shown, at the size it is shown. A picture
// of several sizes decoded up front costs start-up time for sizes nobody
// sees; this one draws the asked size only, and stays sharp at any size.
#include <QIcon>
#include <functional>

class QPainter;

namespace widgets {

// paint draws the picture into a square; the disabled and other modes are
// derived from it by the style, as for any picture.
using IconPainter = std::function<void(QPainter&, const QRectF&)>;
QIcon painted_icon(IconPainter paint);

// A picture of one size, drawn when it is first asked for and shown as any
// picture would be: for buttons that start hidden.
QIcon drawn_when_shown(std::function<QPixmap()> draw);

}  // namespace widgets
