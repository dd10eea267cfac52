/*
 * Splits the process-wide set-up around the construction of the QApplication; name_application
 * also stands alone, so that a command-line run with only a QCoreApplication gets the same names.
 */
#include "app/application_setup.h"

#include "app/inline_paint_pool.h"
#include "platform/app_font.h"
#include "platform/dialogs.h"
#include "platform/font_hinting.h"
#include "platform/qt_messages.h"
#include "platform/qt_translations.h"
#include "shell/icons.h"
#include "widgets/app_style.h"
#include "widgets/window_placement.h"

#include <QApplication>

namespace application_setup {

void name_application()
{
    QCoreApplication::setApplicationName(application_title());
    QCoreApplication::setOrganizationName(QStringLiteral("gentest"));
}

void before_application()
{
    qt_messages::install_filter();
    inline_paint_pool::enable();  // painting stays on this thread
    font_hinting::install();
}

void after_application(QApplication& qapp, placement::Keeper& keeper)
{
    app_font::name_resolved_family();
    name_application();
    qt_translations::install();  // without the catalogue Qt's own texts stay English
    QApplication::setWindowIcon(icons::program_icon());
    // Desktops match the windows to the installed gentest.desktop entry by this name.
    QGuiApplication::setDesktopFileName(QStringLiteral("gentest"));
    // Installed on the application object, the filter sees the events of windows made later too.
    qapp.installEventFilter(&keeper);
    widgets::install_app_style();  // before the first widget
}

}  // namespace application_setup
