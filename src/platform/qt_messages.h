#pragma once
// Qt's own messages as the program passes them on. A window-system plugin
// without a window manager (the offscreen platform) says at every window
// that it cannot raise it, hand on its size hints or shape it; those notices
// say nothing about the program and are dropped. Everything else reaches
// stderr as Qt prints it.
#include <QString>

namespace qt_messages {

// A notice of the window-system plugin about a feature it lacks.
bool is_platform_notice(const QString& message);

// Installs the filter for the whole program; call before the QApplication.
void install_filter();

}  // namespace qt_messages
