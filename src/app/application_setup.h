#pragma once
// The application as the program runs it: what comes before the
// QApplication (Qt's messages passed on, painting on this thread, Chinese
// text unhinted) and what comes after it, before the first widget (the font
// by its family, the names, Qt's texts in Chinese, the icon, the style and
// the keeper that places every window). The program's start and the
// benchmarks that time the window as the user has it share these steps.
class QApplication;

namespace placement {
class Keeper;
}

namespace application_setup {

// The names the settings and the window system know the program by.
void name_application();

// Call before the QApplication is made.
void before_application();

// Call once the QApplication exists, before the first widget. The keeper
// becomes the application's event filter: it has to outlive every window.
void after_application(QApplication& qapp, placement::Keeper& keeper);

}  // namespace application_setup
