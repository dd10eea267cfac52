// The window keeper as the user meets it: a window opens over its owner with
// its title bar on the screen, and stays in front of its owner. Also run
// under a real window manager (WindowManager.* in CTest), where Qt learns a
// window's frame only after it is shown and stacking is the manager's.
#include "support/fixtures.h"
#include "support/placed.h"
#include "support/settle.h"
#include "widgets/screen_capture.h"
#include "widgets/window_placement.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <gtest/gtest.h>

// A window shown for the first time, before the window system has told Qt
// its frame: its title bar lies on the screen, the window centred on its
// owner as far as the screen allows; a dialog opens centred on its owner,
// not at the screen's top left.
TEST(WindowKeeper, WindowsOpenOverTheirOwnerWithTheTitleBarOnTheScreen)
{
    placement::Keeper keeper;
    qApp->installEventFilter(&keeper);
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    QWidget owner;
    owner.setGeometry(area.adjusted(40, 40, -40, -40));
    owner.show();
    ASSERT_TRUE(testing_support::placed(&owner));
    QWidget tall(&owner, Qt::Window);  // as high as the screen's free area less a little
    tall.resize(area.width() / 2, area.height() - 10);
    tall.show();
    QDialog dialog(&owner);
    dialog.resize(area.width() / 3, area.height() / 3);
    dialog.show();
    ASSERT_TRUE(testing_support::placed(&tall));
    ASSERT_TRUE(testing_support::placed(&dialog));
    qApp->removeEventFilter(&keeper);

    using testing_support::frame_on_screen;
    const QRect owner_frame = frame_on_screen(&owner);
    EXPECT_GE(frame_on_screen(&tall).top(), area.top());
    EXPECT_TRUE(area.contains(tall.geometry())) << tall.geometry().y() << " " << tall.height();
    EXPECT_NEAR(frame_on_screen(&tall).center().x(), owner_frame.center().x(), 2);
    EXPECT_NEAR(frame_on_screen(&dialog).center().x(), owner_frame.center().x(), 12);
    EXPECT_NEAR(frame_on_screen(&dialog).center().y(), owner_frame.center().y(), 40);
}

// A window of the program's own stays in front of the window that owns it
// when the user clicks into the owner, as a dialog does (under a window
// manager it is told so; without one, owned windows are taken to lie above).
TEST(WindowKeeper, OwnedWindowsStayInFrontOfTheirOwner)
{
    placement::Keeper keeper;
    qApp->installEventFilter(&keeper);
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    QWidget owner;
    owner.setObjectName(QStringLiteral("owner"));
    owner.setGeometry(area.adjusted(40, 40, -40, -40));
    owner.show();
    ASSERT_TRUE(testing_support::placed(&owner));
    QWidget owned(&owner, Qt::Window);
    owned.setObjectName(QStringLiteral("owned"));
    owned.resize(area.width() / 2, area.height() / 2);
    owned.show();
    ASSERT_TRUE(testing_support::placed(&owned));
    owner.raise();
    owner.activateWindow();
    // The click into the owner is done once the window system has made it
    // the active window.
    for (QDeadlineTimer dl(30000); QApplication::activeWindow() != &owner && !dl.hasExpired();)
        testing_support::pump(10);
    ASSERT_EQ(QApplication::activeWindow(), &owner);
    ASSERT_TRUE(testing_support::settled());
    qApp->removeEventFilter(&keeper);
    const QList<QWidget*> order = screen_capture::stacking_order();
    ASSERT_TRUE(order.contains(&owner) && order.contains(&owned));
    EXPECT_GT(order.indexOf(&owned), order.indexOf(&owner));
}
