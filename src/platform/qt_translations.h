#pragma once
// Qt's own texts (standard buttons, the file, print and input dialogs) in
// Chinese, like every text of the program, whatever the desktop's language.
class QTranslator;

namespace qt_translations {

// Loads Qt's Chinese catalogue into the running application (the
// translator is the application's child). Returns the translator, or
// nullptr when the catalogue is not installed: Qt's texts stay English.
QTranslator* install();

}  // namespace qt_translations
