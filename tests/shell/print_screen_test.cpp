// "打印屏幕": the printed page shows the screen as the user sees it, every
// visible window of the program at its place, not the main window alone.
#include "started_main.h"
#include "realtime/install.h"
#include "records/install.h"
#include "workbook/pdf_probe.h"
#include "shell/main_window.h"
#include "support/fixtures.h"
#include "support/settle.h"
#include "widgets/screen_capture.h"
#include "widgets/window_stacking.h"
#include "waveform/install.h"

#include <QAction>
#include <QDir>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <gtest/gtest.h>

namespace {

// The smallest rectangle of page holding every pixel that is not white.
QRect inked(const QImage& page)
{
    QRect box;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x)
            if (QColor(page.pixel(x, y)).lightness() < 245)
                box |= QRect(x, y, 1, 1);
    return box;
}

// Mean difference per channel between the part of page inside region and
// picture scaled to that region.
double difference(const QImage& page, const QRect& region, const QImage& picture)
{
    const QImage want = picture.scaled(region.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                            .convertToFormat(QImage::Format_RGB32);
    const QImage got = page.copy(region).convertToFormat(QImage::Format_RGB32);
    double sum = 0;
    for (int y = 0; y < got.height(); ++y)
        for (int x = 0; x < got.width(); ++x) {
            const QColor a(got.pixel(x, y)), b(want.pixel(x, y));
            sum += std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) +
                   std::abs(a.blue() - b.blue());
        }
    return sum / (3.0 * got.width() * got.height());
}

}  // namespace

class PrintScreen : public StartedMainTest {
protected:
    void install_more(MainWindow& main) override
    {
        realtime::install(main);  // the meter parameter window of button 1
    }
    void SetUp() override
    {
        StartedMainTest::SetUp();
        if (HasFatalFailure()) return;
        dialogs_.clear();
        app().print_pdf_dir = temp_path("pdf");
        QDir().mkpath(app().print_pdf_dir);
    }
};

TEST_F(PrintScreen, PrintsEveryVisibleWindowWhereItLies)
{
    NEED_POPPLER();
    const QRect desk = w->screen()->geometry();
    w->showNormal();
    w->setGeometry(desk.left(), desk.top(), desk.width() * 3 / 5, desk.height() * 3 / 5);
    w->findChild<QAction*>("Tb_ShortcutBar_1")->trigger();
    QWidget* params = w->meter_params_window();
    ASSERT_NE(params, nullptr);
    // The parameter window lies over the main window's right part and reaches
    // below it, on the desktop.
    params->move(desk.right() - params->width() - 8, desk.top() + desk.height() / 4);
    // A fixed wait: with the wait for the windows to settle here, the leak
    // checker's own walk over the threads crashes as the test ends, under X.
    testing_support::pump(50);
    const QRect main_rect = w->geometry(), params_rect = params->geometry();
    const QImage main_pic = w->grab().toImage(), params_pic = params->grab().toImage();

    dialogs_.push(true);
    w->findChild<QAction*>("ButtonMenu_1")->trigger();
    const QStringList pdfs = pdf_probe::files(app().print_pdf_dir);
    ASSERT_EQ(pdfs.size(), 1);
    EXPECT_EQ(pdf_probe::pages(pdfs[0]), 1);
    const QImage page = pdf_probe::page_image(pdfs[0], 1, 100);
    page.save(temp_path("page.png"));
    if (!qEnvironmentVariableIsEmpty("GENTEST_KEEP_PICTURES"))
        page.save(QDir(qEnvironmentVariable("GENTEST_KEEP_PICTURES")).filePath("print_screen.png"));

    // The picture is the whole screen: the desktop's shape, scaled.
    const QRect pic = inked(page);
    ASSERT_FALSE(pic.isEmpty());
    const double scale = double(pic.width()) / desk.width();
    EXPECT_NEAR(pic.height(), desk.height() * scale, 3);
    const auto on_page = [&](const QRect& r) {
        const QRect local = r.translated(-desk.topLeft());
        return QRect(pic.left() + int(local.left() * scale), pic.top() + int(local.top() * scale),
                     int(local.width() * scale), int(local.height() * scale));
    };

    // The parameter window lies over the main window; the main window's left
    // part, which nothing covers, shows the main window.
    const QRect main_free = QRect(main_rect.left(), main_rect.top(),
                                  params_rect.left() - main_rect.left(), main_rect.height()) & desk;
    ASSERT_TRUE(desk.contains(params_rect));
    const double params_there = difference(page, on_page(params_rect), params_pic);
    EXPECT_LT(params_there, 12.0);
    EXPECT_LT(params_there, difference(page, on_page(params_rect),
                                       main_pic.copy(params_rect.translated(-main_rect.topLeft()))));
    EXPECT_LT(difference(page, on_page(main_free),
                         main_pic.copy(main_free.translated(-main_rect.topLeft()))),
              12.0);
    // Below both windows: the desktop.
    const QPoint free_spot = on_page(QRect(desk.left() + 4, main_rect.bottom() + 10, 1, 1)).topLeft();
    if (main_rect.bottom() + 10 < desk.bottom())
        EXPECT_LT(std::abs(QColor(page.pixel(free_spot)).blue() - screen_capture::k_desktop.blue()), 12);
}

TEST(ScreenCapture, OwnedWindowsLieAboveTheirOwnerAndShapesShowOnlyTheirShape)
{
    QWidget owner;
    owner.setGeometry(0, 0, 200, 150);
    owner.setStyleSheet("background: rgb(200, 0, 0);");
    QWidget owned(&owner, Qt::Window | Qt::FramelessWindowHint);
    owned.setStyleSheet("background: rgb(0, 200, 0);");
    owned.setGeometry(100, 50, 150, 100);
    owned.show();  // shown before its owner, still above it
    owner.show();
    owned.setMask(QRegion(0, 0, 50, 100));
    ASSERT_TRUE(testing_support::settled());
    const QList<QWidget*> order = screen_capture::stacking_order();
    ASSERT_EQ(order.size(), 2);
    EXPECT_EQ(order[0], &owner);

    const QImage shot = screen_capture::capture_screen(&owner);
    const QPoint origin = owner.screen()->geometry().topLeft();
    const auto at = [&](int x, int y) { return QColor(shot.pixel(QPoint(x, y) - origin)); };
    EXPECT_EQ(at(20, 20), QColor(200, 0, 0));
    EXPECT_EQ(at(120, 80), QColor(0, 200, 0));   // inside the shape, over the owner
    EXPECT_EQ(at(180, 80), QColor(200, 0, 0));   // outside the shape: the owner shows
    EXPECT_EQ(at(180, 170), screen_capture::k_desktop);  // outside every window
}

// A window the user closed is not on the page, whichever way it was closed.
TEST_F(PrintScreen, PrintsOnlyTheWindowsTheUserSees)
{
    NEED_POPPLER();
    const QRect desk = w->screen()->geometry();
    w->showNormal();
    w->setGeometry(desk.left(), desk.top(), desk.width() * 3 / 5, desk.height() * 3 / 5);
    // 录波数据, left with its 退出; the parameter window, closed by its title bar.
    waveform::show_wave_recording_window(w.get());
    QWidget* lb = w->findChild<QWidget*>(QStringLiteral("frm_chartlb"));
    ASSERT_NE(lb, nullptr);
    lb->move(desk.left() + 40, desk.top() + 40);
    ASSERT_TRUE(testing_support::settled());
    lb->findChild<QPushButton*>(QStringLiteral("Command1"))->click();
    w->findChild<QAction*>("Tb_ShortcutBar_1")->trigger();
    QWidget* params = w->meter_params_window();
    ASSERT_NE(params, nullptr);
    params->close();
    ASSERT_TRUE(testing_support::settled());
    EXPECT_EQ(screen_capture::stacking_order(), QList<QWidget*>{w.get()});

    const QImage main_pic = w->grab().toImage();
    dialogs_.push(true);
    w->findChild<QAction*>("ButtonMenu_1")->trigger();
    const QStringList pdfs = pdf_probe::files(app().print_pdf_dir);
    ASSERT_EQ(pdfs.size(), 1);
    const QImage page = pdf_probe::page_image(pdfs[0], 1, 100);
    if (!qEnvironmentVariableIsEmpty("GENTEST_KEEP_PICTURES"))
        page.save(QDir(qEnvironmentVariable("GENTEST_KEEP_PICTURES")).filePath("print_screen_closed.png"));
    const QRect pic = inked(page);
    ASSERT_FALSE(pic.isEmpty());
    const double scale = double(pic.width()) / desk.width();
    // Where 录波数据 lay, the main window shows, as everywhere else on it.
    const QRect seen = w->geometry() & desk;
    const QRect on_page(pic.left() + int((seen.left() - desk.left()) * scale),
                        pic.top() + int((seen.top() - desk.top()) * scale), int(seen.width() * scale),
                        int(seen.height() * scale));
    EXPECT_LT(difference(page, on_page, main_pic.copy(seen.translated(-w->geometry().topLeft()))), 12.0);
}

// The page stacks the windows as the window manager does: a window that went
// behind its owner (the user clicked the owner, under a manager that does not
// keep owned windows in front) is printed behind it, not on top; a pop-up
// menu, which no manager lists, lies on top.
TEST(ScreenCapture, WindowsLieAsTheWindowManagerStacksThem)
{
    QWidget owner, owned(&owner, Qt::Window), menu(nullptr, Qt::Popup);
    const QList<QWidget*> shown{&owned, &menu, &owner};
    struct Row {
        const char* name;
        std::vector<WId> system;
        QList<QWidget*> expected;
    };
    const Row rows[] = {
        {"owned window in front", {owner.winId(), owned.winId()}, {&owner, &owned, &menu}},
        {"owner brought to the front", {owned.winId(), owner.winId()}, {&owned, &owner, &menu}},
        {"no stacking list (Wayland, offscreen)", {}, {&owner, &owned, &menu}},
    };
    for (const Row& r : rows)
        EXPECT_EQ(window_stacking::arrange(shown, r.system, &owned), r.expected) << r.name;
}
