// A picture drawn when it is first asked for: drawn once, only when shown,
// and shown exactly as the same picture given up front.
#include "widgets/painted_icon.h"

#include <QApplication>
#include <QPainter>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// The knob sits on the left and the corners are transparent, so a mirrored picture or lost alpha
// would show in the comparisons.
QPixmap switch_picture()
{
    QPixmap p(32, 24);
    p.fill(Qt::transparent);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    g.setBrush(QColor(40, 120, 200));
    g.drawRoundedRect(QRectF(1, 4, 30, 16), 8, 8);
    g.setBrush(Qt::white);
    g.drawEllipse(QRectF(3, 6, 12, 12));
    return p;
}

// Brings both sides to one pixel format, so that images differ only when their pixels do.
QImage image(const QPixmap& p) { return p.toImage().convertToFormat(QImage::Format_ARGB32); }

}  // namespace

TEST(DrawnWhenShown, AHiddenButtonNeverDrawsItsPictureAndAShownOneDrawsItOnce)
{
    int drawn = 0;
    QToolButton button;
    // The lambda holds drawn by reference, so the counter is declared before the button and
    // outlives it.
    button.setIcon(widgets::drawn_when_shown([&] {
        ++drawn;
        return switch_picture();
    }));
    button.setIconSize(QSize(32, 24));
    button.setAutoRaise(true);
    EXPECT_FALSE(button.icon().isNull());
    (void)button.sizeHint();
    EXPECT_EQ(drawn, 0) << "not drawn while hidden";

    QToolButton reference;
    reference.setIcon(QIcon(switch_picture()));
    reference.setIconSize(QSize(32, 24));
    reference.setAutoRaise(true);
    reference.resize(button.sizeHint());
    button.resize(button.sizeHint());
    // grab() paints the button although it was never shown, and this is the first time the picture
    // is needed.
    EXPECT_EQ(image(button.grab()), image(reference.grab()));
    button.setEnabled(false);
    reference.setEnabled(false);
    EXPECT_EQ(image(button.grab()), image(reference.grab()));
    // The disabled look is made from the picture already drawn, so the count stays at 1 after two
    // grabs.
    EXPECT_EQ(drawn, 1);
}

TEST(DrawnWhenShown, EveryModeAndSizeMatchesThePictureGivenUpFront)
{
    const QIcon drawn = widgets::drawn_when_shown(switch_picture);
    const QIcon given(switch_picture());
    // The picture's own size, half and double. QIcon does not enlarge a pixmap, so at 64 by 48
    // both icons must stay at 32 by 24.
    for (const QSize size : {QSize(32, 24), QSize(16, 12), QSize(64, 48)})
        for (const QIcon::Mode mode : {QIcon::Normal, QIcon::Disabled, QIcon::Active, QIcon::Selected}) {
            EXPECT_EQ(drawn.actualSize(size, mode), given.actualSize(size, mode)) << mode;
            EXPECT_EQ(image(drawn.pixmap(size, mode)), image(given.pixmap(size, mode)))
                << size.width() << " mode " << mode;
            EXPECT_EQ(image(drawn.pixmap(size, 2.0, mode)), image(given.pixmap(size, 2.0, mode)))
                << size.width() << " mode " << mode << " at twice the density";
        }
    const QIcon copy = drawn;  // a copy shares the drawn picture
    EXPECT_EQ(image(copy.pixmap(QSize(32, 24))), image(given.pixmap(QSize(32, 24))));
}
