#include "platform/qt_messages.h"

#include <QtGlobal>

namespace qt_messages {
namespace {

// The offscreen platform's notices, matched as a part of the message.
constexpr const char* kPlatformNotices[] = {
    // No window manager to hand size hints to.
    "This plugin does not support propagateSizeHints()",
    // No stacking order: windows brought to the front with raise().
    "This plugin does not support raise()",
    // No shaped windows (the skinned windows and balloons set masks).
    "This plugin does not support setting window masks",
    // No keyboard grab for a pop-up menu.
    "This plugin does not support grabbing the keyboard",
};

QtMessageHandler previous = nullptr;

void filter(QtMsgType type, const QMessageLogContext& ctx, const QString& msg)
{
    if (is_platform_notice(msg))
        return;
    if (previous)
        previous(type, ctx, msg);
}

}  // namespace

bool is_platform_notice(const QString& message)
{
    for (const char* notice : kPlatformNotices)
        if (message.contains(QLatin1String(notice)))
            return true;
    return false;
}

void install_filter()
{
    previous = qInstallMessageHandler(filter);
}

}  // namespace qt_messages
