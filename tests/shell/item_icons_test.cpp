#include "shell/icons.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <gtest/gtest.h>

namespace {

// The numbered disc drawn the plain way: the digit's outline taken alone.
QImage disc_one_by_one(int index)
{
    const QColor colours[icons::item_icon_count] = {QColor(40, 110, 190), QColor(200, 120, 30),
                                                    QColor(60, 160, 80), QColor(160, 60, 160),
                                                    QColor(200, 50, 50), QColor(60, 140, 160)};
    QPixmap p(16, 16);
    p.fill(Qt::transparent);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    g.setPen(QPen(colours[index].darker(150), 1));
    g.setBrush(colours[index]);
    g.drawEllipse(QRectF(1.5, 1.5, 13, 13));
    QPainterPath digit;
    digit.addText(0, 0, QGuiApplication::font(), QString::number(index + 1));
    const QRectF box = digit.boundingRect();
    const double k = 8.0 / box.height();
    g.translate(8 - box.center().x() * k, 8 - box.center().y() * k);
    g.scale(k, k);
    g.setPen(QPen(Qt::white, 0.9 / k));
    g.setBrush(Qt::white);
    g.drawPath(digit);
    g.end();
    return p.toImage();
}

} // namespace

// The digits come out of one run of text; each disc is the one its digit
// taken alone gives, to the pixel.
TEST(ItemIcons, DigitsFromOneRunLookAsEachTakenAlone)
{
    const icons::ItemIcons discs;
    for (int i = 0; i < icons::item_icon_count; ++i) {
        SCOPED_TRACE(i + 1);
        const QImage disc = discs(i).toImage();
        ASSERT_EQ(disc.size(), QSize(16, 16));
        EXPECT_EQ(disc, disc_one_by_one(i));
        int light = 0; // the white digit over the coloured disc
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                light += disc.pixelColor(x, y).lightness() > 200;
        EXPECT_GE(light, 4);
        EXPECT_EQ(disc.pixelColor(0, 0).alpha(), 0);
    }
    EXPECT_EQ(discs(icons::item_icon_count).toImage().pixelColor(8, 8).alpha(), 0) << "no such disc";
}
