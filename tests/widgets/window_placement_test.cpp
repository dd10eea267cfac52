// The window keeper as the user meets it: a window opens over its owner with
// its title bar on the screen, and stays in front of its owner. Also run
// under a real window manager (WindowManager.* in CTest), where Qt learns a
// window's frame only after it is shown and stacking is the manager's.
#include "support/fixtures.h"
#include "widgets/screen_capture.h"
#include "widgets/window_placement.h"

#include <QApplication>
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
    testing_support::pump(20);
    QWidget tall(&owner, Qt::Window);  // as high as the screen's free area less a little
    tall.resize(area.width() / 2, area.height() - 10);
    tall.show();
    QDialog dialog(&owner);
    dialog.resize(area.width() / 3, area.height() / 3);
    dialog.show();
    testing_support::pump(20);
    qApp->removeEventFilter(&keeper);

    EXPECT_GE(tall.frameGeometry().top(), area.top());
    EXPECT_TRUE(area.contains(tall.geometry())) << tall.geometry().y() << " " << tall.height();
    EXPECT_NEAR(tall.frameGeometry().center().x(), owner.frameGeometry().center().x(), 2);
    EXPECT_NEAR(dialog.frameGeometry().center().x(), owner.frameGeometry().center().x(), 12);
    EXPECT_NEAR(dialog.frameGeometry().center().y(), owner.frameGeometry().center().y(), 40);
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
    testing_support::pump(50);
    QWidget owned(&owner, Qt::Window);
    owned.setObjectName(QStringLiteral("owned"));
    owned.resize(area.width() / 2, area.height() / 2);
    owned.show();
    testing_support::pump(50);
    owner.raise();
    owner.activateWindow();
    testing_support::pump(200);
    qApp->removeEventFilter(&keeper);
    const QList<QWidget*> order = screen_capture::stacking_order();
    ASSERT_TRUE(order.contains(&owner) && order.contains(&owned));
    EXPECT_GT(order.indexOf(&owned), order.indexOf(&owner));
}
