#include "platform/qt_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace qt_translations {

QTranslator* install()
{
    auto* app = QCoreApplication::instance();
    if (!app)
        return nullptr;
    auto* tr = new QTranslator(app);
    const QLocale chinese(QLocale::Chinese, QLocale::China);
    const QString dir = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    // "qt" is the catalogue that pulls in the modules' own ("qtbase", ...);
    // "qtbase" alone still covers the buttons and standard dialogs.
    if (!tr->load(chinese, QStringLiteral("qt"), QStringLiteral("_"), dir) &&
        !tr->load(chinese, QStringLiteral("qtbase"), QStringLiteral("_"), dir)) {
        delete tr;
        return nullptr;
    }
    QCoreApplication::installTranslator(tr);
    return tr;
}

}  // namespace qt_translations
