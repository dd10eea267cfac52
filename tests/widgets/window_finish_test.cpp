// The drawn finish of two windows: the busy dialog's cut corners and the
// bevel rings around the meter parameter window's buttons.
#include "platform/app_state.h"
#include "realtime/meter_params_window.h"
#include "support/fixtures.h"
#include "jobs/busy_dialog.h"
#include "support/settle.h"
#include "widgets/bevel_frames.h"
#include "widgets/paint_helpers.h"
#include "widgets/screen_capture.h"

#include <QApplication>
#include <QDir>
#include <QFrame>
#include <QScreen>
#include <QPushButton>
#include <QtTest/QTest>
#include <gtest/gtest.h>

namespace {

void keep_picture(const QImage& img, const char* name)
{
    if (!qEnvironmentVariableIsEmpty("GENTEST_KEEP_PICTURES"))
        img.save(QDir(qEnvironmentVariable("GENTEST_KEEP_PICTURES")).filePath(QLatin1String(name)));
}

int level(const QImage& img, QPoint p) { return QColor(img.pixel(p)).red(); }

}  // namespace

TEST(WindowFinish, BusyDialogIsBorderlessWithTwoCutCorners)
{
    app().reset();
    QWidget owner;
    app().press_parent = &owner;
    BusyDialog& d = press();
    d.show();
    ASSERT_TRUE(testing_support::settled());
    EXPECT_TRUE(d.windowFlags() & Qt::FramelessWindowHint);
    ASSERT_EQ(d.size(), QSize(666, 73));
    EXPECT_EQ(d.mask(), QRegion(form_corner_polygon(666, 73), Qt::OddEvenFill));
    for (const auto& [p, inside] : std::vector<std::pair<QPoint, bool>>{
             {{0, 0}, true}, {{665, 72}, true}, {{659, 0}, true}, {{664, 5}, true},
             {{665, 0}, false}, {{0, 72}, false}, {{6, 72}, true}, {{0, 66}, true}})
        EXPECT_EQ(d.mask().contains(p), inside) << p.x() << "," << p.y();

    // On the screen the cut corners show what lies behind the dialog.
    const QImage shot = screen_capture::capture_screen(&d);
    const QPoint at = d.mapToGlobal(QPoint(0, 0)) - d.screen()->geometry().topLeft();
    keep_picture(shot.copy(QRect(at, d.size()).adjusted(-10, -10, 10, 10)), "busy_dialog.png");
    EXPECT_EQ(QColor(shot.pixel(at + QPoint(665, 0))), screen_capture::k_desktop);
    EXPECT_EQ(QColor(shot.pixel(at + QPoint(0, 72))), screen_capture::k_desktop);
    EXPECT_NE(QColor(shot.pixel(at + QPoint(0, 0))), screen_capture::k_desktop);
    EXPECT_NE(QColor(shot.pixel(at + QPoint(665, 72))), screen_capture::k_desktop);
    d.unload();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    app().press_parent = nullptr;
}

TEST(WindowFinish, MeterParameterButtonsCarryBevelRingsOnceActive)
{
    app().reset();
    realtime::MeterParamsWindow w;
    w.show();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    ASSERT_TRUE(testing_support::settled());
    // The group boxes lay a faint tint over the surface: levels within 4.
    const QImage img = w.grab().toImage();
    keep_picture(img, "meter_params.png");

    // Activation: width 6, style 2 (sunken outer ring 7 pixels out, raised
    // inner ring 1 pixel out) around "召测参数", the first "设置" and "退出".
    for (int n : {1, 2, 3}) {
        QPushButton* b = w.button(n);
        const QRect r(b->parentWidget()->mapTo(&w, b->pos()), b->size());
        const int mid = r.top() + r.height() / 2;
        SCOPED_TRACE(n);
        EXPECT_NEAR(level(img, {r.left() - 7, mid}), 128, 4);
        EXPECT_NEAR(level(img, {r.left() + r.width() + 7, mid}), 240, 4);
        EXPECT_NEAR(level(img, {r.left() - 1, mid}), 240, 4);
        EXPECT_NEAR(level(img, {r.left() + r.width() + 1, mid}), 128, 4);
        EXPECT_NEAR(level(img, {r.left() + r.width() / 2, r.top() - 7}), 128, 4);
        EXPECT_NEAR(level(img, {r.left() + r.width() / 2, r.top() + r.height() + 7}), 240, 4);
    }
    // The load's sunken ring around "召测参数" (width 2, style 3) stays.
    QPushButton* read = w.button(1);
    const QRect r(read->parentWidget()->mapTo(&w, read->pos()), read->size());
    EXPECT_NEAR(level(img, {r.left() - 3, r.top() + r.height() / 2}), 128, 4);
    EXPECT_NEAR(level(img, {r.left() + r.width() + 3, r.top() + r.height() / 2}), 240, 4);
    // The other buttons are not framed.
    QPushButton* other = w.button(6);
    const QRect o(other->parentWidget()->mapTo(&w, other->pos()), other->size());
    EXPECT_NE(level(img, {o.left() - 7, o.top() + o.height() / 2}), 128);
}

TEST(BevelFrames, KeptRingsComeBackOnEveryPaintAndOnceEach)
{
    QWidget surface;
    surface.resize(80, 60);
    QFrame ctl(&surface);
    ctl.setFrameShape(QFrame::Box);
    ctl.setGeometry(20, 20, 30, 15);
    keep_3d_frame(&ctl, 1, 0);
    keep_3d_frame(&ctl, 1, 0);
    EXPECT_EQ(ctl.frameShape(), QFrame::NoFrame);  // the rings stand for its own frame
    for (int i = 0; i < 2; ++i) {
        const QImage img = surface.grab().toImage();
        EXPECT_EQ(level(img, {18, 25}), 240);  // outer ring, left
        EXPECT_EQ(level(img, {52, 25}), 128);  // outer ring, right
        EXPECT_EQ(level(img, {19, 25}), 240);  // inner ring, left
        EXPECT_EQ(level(img, {51, 25}), 128);  // inner ring, right
    }
    EXPECT_EQ(surface.findChildren<BevelFrames*>().size(), 1);
}
