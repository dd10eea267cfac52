#include "records/install.h"
#include "shell/login_dialog.h"
#include "shell/main_window.h"
#include "shell/icons.h"
#include "support/fixtures.h"
#include "support/settle.h"
#include "widgets/navigation_menu.h"

#include <QDir>
#include <QDockWidget>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <gtest/gtest.h>

class Look : public HomeTest {};

// The started window as the user sees it; the picture is left in the build
// folder (shell_screenshot.png) for a look.
TEST_F(Look, StartedWindowShowsNavigationPanesAndCaptions)
{
    MainWindow w;
    records::install(w);
    QString error;
    ASSERT_TRUE(w.start_up(&error)) << qPrintable(error);
    app().main_loaded = true;
    w.resize(1280, 800);
    w.show();
    ASSERT_TRUE(testing_support::settled());
    const QPixmap shot = w.grab();
    shot.save(QDir(testing_support::bin_dir()).filePath("../shell_screenshot.png"));
    EXPECT_EQ(shot.size(), w.size());
    ASSERT_NE(w.menu_left(), nullptr);
    EXPECT_TRUE(w.menu_left()->isVisible());
    EXPECT_EQ(w.menu_left()->buttons().size(), 3);
    for (int id = 1; id <= 6; ++id)
        EXPECT_FALSE(w.pane(id)->isHidden()) << id;
}

// The desk's two titles: white, bold, the program's name larger than the
// bench's, each drawn over the desk picture.
TEST_F(Look, DeskTitlesAreWhiteAndBoldTheNameLargest)
{
    MainWindow w;
    records::install(w);
    QString error;
    ASSERT_TRUE(w.start_up(&error)) << qPrintable(error);
    const struct {
        const char* name;
        int points;
    } rows[] = {{"Label5_0", 20}, {"Label5_1", 14}};
    int heights[2] = {};
    for (int i = 0; i < 2; ++i) {
        auto* title = w.findChild<QLabel*>(rows[i].name);
        ASSERT_NE(title, nullptr) << rows[i].name;
        EXPECT_EQ(title->font().pointSize(), rows[i].points) << rows[i].name;
        EXPECT_TRUE(title->font().bold()) << rows[i].name;
        title->adjustSize();
        QImage over(title->size(), QImage::Format_RGB32);
        over.fill(QColor(28, 58, 102));  // the desk's top colour
        QPainter p(&over);
        title->render(&p, QPoint(), QRegion(), QWidget::DrawChildren);
        p.end();
        // White text: its pixels white or blends of white and the desk,
        // none darker than the desk.
        int white = 0, darker = 0;
        for (int y = 0; y < over.height(); ++y)
            for (int x = 0; x < over.width(); ++x) {
                const QColor c = over.pixelColor(x, y);
                white += c == Qt::white;
                darker += c.red() < 28 || c.green() < 58 || c.blue() < 102;
            }
        EXPECT_GT(white, 30) << rows[i].name;
        EXPECT_EQ(darker, 0) << rows[i].name;
        heights[i] = title->height();
    }
    EXPECT_GT(heights[0], heights[1]);
}

TEST_F(Look, LoginWindowFace)
{
    MainWindow w;
    records::install(w);
    QString error;
    ASSERT_TRUE(w.start_up(&error)) << qPrintable(error);
    LoginDialog dlg(w);
    dlg.show();
    ASSERT_TRUE(testing_support::settled());
    const QPixmap shot = dlg.grab();
    shot.save(QDir(testing_support::bin_dir()).filePath("../login_screenshot.png"));
    EXPECT_EQ(shot.size(), QSize(492, 223));
    EXPECT_FALSE(dlg.mask().contains(QPoint(0, 0)));
    EXPECT_TRUE(dlg.mask().contains(QPoint(246, 111)));
}

TEST(ProgramIcon, IsDrawnFromItsPicture)
{
    const QImage icon = icons::program_icon().pixmap(64, 64).toImage();
    ASSERT_FALSE(icon.isNull());
    EXPECT_EQ(icon.size(), QSize(64, 64));
    EXPECT_EQ(qAlpha(icon.pixel(0, 0)), 0) << "rounded corners";
    EXPECT_GT(qAlpha(icon.pixel(32, 32)), 200);
    // Each size the window system may ask is the picture as Qt's SVG icon
    // engine draws it.
    const QIcon svg(QStringLiteral(":/icons/gentest.svg"));
    for (int side : {16, 22, 24, 32, 48, 64, 128, 256})
        EXPECT_EQ(icons::program_icon().pixmap(side, side).toImage(), svg.pixmap(side, side).toImage()) << side;
}
