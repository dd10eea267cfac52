#pragma once
// What the program sets up around its windows, for the tests of where its
// windows and boxes stand: the window keeper placing every window, Qt's own
// texts in Chinese, and real message boxes owned by the main window.
#include "app/qt_dialogs.h"
#include "platform/app_state.h"
#include "platform/qt_translations.h"
#include "widgets/window_placement.h"

#include <QApplication>
#include <QTranslator>

class AsTheProgramRuns {
public:
    void start(QWidget* main)
    {
        qApp->installEventFilter(&keeper_);
        translator_ = qt_translations::install();
        app().dialogs = &qt_;
        qt_.set_parent(main);
    }
    // The boxes go back to the test's own.
    void stop(Dialogs* test_dialogs)
    {
        app().dialogs = test_dialogs;
        qApp->removeEventFilter(&keeper_);
        if (translator_) {
            QCoreApplication::removeTranslator(translator_);
            delete translator_;
            translator_ = nullptr;
        }
    }

private:
    placement::Keeper keeper_;
    QtDialogs qt_;
    QTranslator* translator_ = nullptr;
};
