// main() of every test program: a QApplication on the offscreen platform,
// and a Qt message handler under which any Qt warning or critical message
// fails the test that caused it. Text cursors do not blink, so two pictures
// of one window taken a moment apart are alike whatever the moment.
#include "platform/qt_messages.h"

#include <QApplication>
#include <QByteArray>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdio>

namespace {

const char* kind_name(QtMsgType type)
{
    switch (type) {
    case QtWarningMsg: return "warning";
    case QtCriticalMsg: return "critical";
    case QtFatalMsg: return "fatal";
    default: return "message";
    }
}

void fail_on_qt_warnings(QtMsgType type, const QMessageLogContext& ctx, const QString& msg)
{
    if (type == QtDebugMsg || type == QtInfoMsg) {
        std::fprintf(stderr, "%s\n", qPrintable(msg));
        return;
    }
    // The window-system plugin's notices of what a headless platform lacks
    // are the one allowed exception (the program drops them as well).
    if (qt_messages::is_platform_notice(msg))
        return;
    const QByteArray where = ctx.category && qstrcmp(ctx.category, "default") != 0
                                 ? QByteArray(" [") + ctx.category + "]"
                                 : QByteArray();
    ADD_FAILURE() << "Qt " << kind_name(type) << where.constData() << ": " << msg.toStdString();
    if (type == QtFatalMsg)
        std::abort();
}

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Test machines often run without a login session; a private runtime
    // folder keeps Qt from warning about the missing one.
    QTemporaryDir runtime_dir;
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR") && runtime_dir.isValid())
        qputenv("XDG_RUNTIME_DIR", runtime_dir.path().toLocal8Bit());
    qInstallMessageHandler(fail_on_qt_warnings);
    QApplication app(argc, argv);
    QApplication::setCursorFlashTime(0);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
