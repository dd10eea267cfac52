/*
 * Checks that a Qt warning or critical message becomes a non-fatal test failure carrying its text,
 * while notices of what the platform plugin does not support pass.
 */
#include "platform/qt_messages.h"

#include <QtGlobal>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

TEST(QtMessages, AQtWarningFailsTheTestAndNamesTheMessage)
{
    EXPECT_NONFATAL_FAILURE(qWarning("QObject::connect: No such signal x()"),
                            "Qt warning: QObject::connect: No such signal x()");
    EXPECT_NONFATAL_FAILURE(qCritical("disk full"), "Qt critical: disk full");
}

TEST(QtMessages, OnlyThePlatformsNoticesOfMissingFeaturesAreLetThrough)
{
    // Sent outside EXPECT_NONFATAL_FAILURE, so a notice that was not let through would fail this
    // very test.
    qWarning("This plugin does not support propagateSizeHints()");  // no failure
    EXPECT_TRUE(qt_messages::is_platform_notice("This plugin does not support raise()"));
    EXPECT_FALSE(qt_messages::is_platform_notice("QPainter::begin: Paint device returned engine == 0"));
    EXPECT_FALSE(qt_messages::is_platform_notice("unique connections require a pointer to member function"));
}
