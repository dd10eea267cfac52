// The logo as the home folder holds it: a Windows metafile drawn as its
// shapes and text say, and the program's own picture formats before it.
#include "platform/logo.h"
#include "support/wmf_writer.h"
#include "widgets/chart_probe.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

void put(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

}  // namespace

TEST(Logo, AMetafileIsDrawnAtItsOwnSizeWithItsShapesAndText)
{
    const QImage img = platform::read_wmf(sample_metafile());
    chart_probe::save_shot(img, QStringLiteral("logo_wmf"));
    // Two inches by one at 96 dots per inch, twice as fine (a pixel more on
    // each side for the outlines).
    EXPECT_NEAR(img.width(), 384, 2);
    EXPECT_NEAR(img.height(), 192, 2);
    struct Spot { int x, y; QColor colour; const char* what; };
    const Spot spots[] = {
        {10, 10, QColor(255, 0, 0), "the square's corner"},
        {180, 180, QColor(255, 0, 0), "the square's other corner"},
        {96, 150, QColor(0, 0, 255), "the triangle's middle"},
        {300, 20, QColor(0, 128, 0), "the disc's top"},
        {300, 170, QColor(0, 128, 0), "the disc's bottom"},
    };
    for (const Spot& s : spots)
        EXPECT_TRUE(chart_probe::near(img.pixelColor(s.x, s.y), s.colour, 30))
            << s.what << ": " << img.pixelColor(s.x, s.y).name().toStdString();
    // Between the square and the disc, at the top: nothing drawn.
    EXPECT_EQ(img.pixelColor(205, 2).alpha(), 0);
    // The text: white on the disc, across its middle band.
    EXPECT_GT(chart_probe::count_colour(img, Qt::white, 40, QRect(220, 60, 150, 60)), 200);
    EXPECT_EQ(chart_probe::count_colour(img, Qt::white, 40, QRect(220, 140, 150, 30)), 0);

    EXPECT_TRUE(platform::read_wmf(QByteArray("not a metafile at all")).isNull());
    EXPECT_TRUE(platform::read_wmf(sample_metafile().left(40)).isNull()) << "cut short";
}

TEST(Logo, TheProgramsOwnFormatsComeFirstAndAnyPictureMayBeNamedLogoWmf)
{
    QTemporaryDir home;
    EXPECT_TRUE(platform::read_logo(home.path()).isNull());

    put(QDir(home.path()).filePath("logo.wmf"), sample_metafile());
    EXPECT_NEAR(platform::read_logo(home.path()).width(), 384, 2);

    // A PNG under the old name is read as a PNG.
    QImage png(20, 10, QImage::Format_RGB32);
    png.fill(Qt::yellow);
    ASSERT_TRUE(png.save(QDir(home.path()).filePath("logo.wmf"), "PNG"));
    EXPECT_EQ(platform::read_logo(home.path()).size(), QSize(20, 10));

    // logo.svg before logo.wmf, drawn at its own size.
    put(QDir(home.path()).filePath("logo.svg"),
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"40\" height=\"16\">"
        "<rect x=\"0\" y=\"0\" width=\"40\" height=\"16\" fill=\"#00ff00\"/></svg>");
    const QImage svg = platform::read_logo(home.path());
    EXPECT_EQ(svg.size(), QSize(40, 16));
    EXPECT_EQ(svg.pixelColor(20, 8), QColor(0, 255, 0));

    // logo.png before logo.svg.
    png = QImage(30, 12, QImage::Format_RGB32);
    png.fill(Qt::cyan);
    ASSERT_TRUE(png.save(QDir(home.path()).filePath("logo.png")));
    EXPECT_EQ(platform::read_logo(home.path()).pixelColor(1, 1), QColor(Qt::cyan));

    // A damaged logo.png gives way to the next name, and a damaged
    // logo.svg to the one after it.
    put(QDir(home.path()).filePath("logo.png"), "damaged");
    EXPECT_EQ(platform::read_logo(home.path()).size(), QSize(40, 16));
    put(QDir(home.path()).filePath("logo.svg"), "<svg damaged");
    EXPECT_EQ(platform::read_logo(home.path()).size(), QSize(20, 10));
}
