#include "widgets/hand_cursor.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace widgets {

namespace {

// The hand's outline in pixel coordinates: the index finger raised, three
// folded fingers to its right, the thumb on the left, the wrist at the bottom.
QPainterPath hand_outline()
{
    QPainterPath p;
    p.moveTo(9.5, 5.5);
    p.quadTo(9.5, 3.5, 11.5, 3.5);  // the finger's tip: the hot spot lies on it
    p.quadTo(13.5, 3.5, 13.5, 5.5);
    p.lineTo(13.5, 12.5);
    for (const double x : {13.5, 16.5, 19.5}) {  // the knuckles of the folded fingers
        p.quadTo(x + 1.5, 10.5, x + 3, 12.5);
        p.lineTo(x + 3, 13.5);
    }
    p.quadTo(24.5, 12.5, 24.5, 15.5);
    p.lineTo(24.5, 22.5);
    p.quadTo(24.5, 25.5, 21.5, 27.5);
    p.lineTo(21.5, 29.5);
    p.lineTo(11.5, 29.5);
    p.lineTo(11.5, 27.5);
    p.quadTo(8.5, 25.5, 5.5, 20.5);  // the heel of the hand down to the thumb
    p.lineTo(3.5, 17.5);
    p.quadTo(3.5, 15.5, 5.5, 15.5);
    p.quadTo(7.0, 15.5, 9.5, 18.5);
    p.closeSubpath();
    return p;
}

}  // namespace

QImage hand_cursor_image()
{
    QImage img(kHandCursorSize, kHandCursorSize, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter g(&img);
    g.setRenderHint(QPainter::Antialiasing, false);  // a pointer is drawn pixel-exact
    g.setPen(QPen(Qt::black, 1));
    g.setBrush(Qt::white);
    g.translate(0, 1);  // the tip's outline on the hot spot's row
    g.drawPath(hand_outline());
    // The creases between the folded fingers.
    for (const double x : {16.5, 19.5, 22.5})
        g.drawLine(QPointF(x, 13.5), QPointF(x, 16.5));
    g.end();
    return img;
}

QCursor hand_cursor()
{
    return QCursor(QPixmap::fromImage(hand_cursor_image()), kHandHotSpot.x(), kHandHotSpot.y());
}

}  // namespace widgets
