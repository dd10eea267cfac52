/*
 * Asks QFontInfo which family the application font resolves to and, unless that is empty or
 * already its sole family, sets it application-wide.
 */
#include "platform/app_font.h"

#include <QApplication>
#include <QFont>
#include <QFontInfo>

namespace app_font {

void name_resolved_family()
{
    QFont font = QApplication::font();
    const QString resolved = QFontInfo(font).family();
    if (resolved.isEmpty() || font.families() == QStringList{resolved})
        return;
    font.setFamilies({resolved});
    QApplication::setFont(font);
}

}  // namespace app_font
