#include "platform/app_font.h"

#include <QApplication>
#include <QFontInfo>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

namespace {

// A caption as the program writes them: Latin, Greek, Cyrillic, Chinese
// and digits in one line.
QImage drawn(const QFont& font)
{
    QImage image(360, 40, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setFont(font);
    p.drawText(image.rect(), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("CosФ Σ相电压(V): 380.5 δu%"));
    return image;
}

class AppFont : public ::testing::Test {
protected:
    void TearDown() override { QApplication::setFont(before); }
    const QFont before = QApplication::font();
};

}  // namespace

TEST_F(AppFont, NamedByTheFamilyItResolvesToAndDrawsTheSameGlyphs)
{
    const QFontInfo resolved(before);
    app_font::name_resolved_family();
    const QFont after = QApplication::font();
    EXPECT_EQ(after.families(), QStringList{resolved.family()});
    EXPECT_EQ(after.pointSizeF(), before.pointSizeF());
    EXPECT_EQ(QFontInfo(after).family(), resolved.family());
    EXPECT_EQ(QFontInfo(after).pointSizeF(), resolved.pointSizeF());
    EXPECT_TRUE(drawn(after) == drawn(before));

    // A second call finds nothing to do.
    app_font::name_resolved_family();
    EXPECT_EQ(QApplication::font(), after);
}
