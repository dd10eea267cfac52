#pragma once
// A main window through its load step on a fresh home; quitting does not
// end the test program.
#include "app/entry.h"
#include "records/install.h"
#include "shell/main_window.h"
#include "support/fixtures.h"
#include "support/settle.h"

#include <QAction>
#include <QCoreApplication>
#include <QLineEdit>

#include <memory>

class StartedMainTest : public HomeTest {
protected:
    void SetUp() override
    {
        HomeTest::SetUp();
        w = std::make_unique<MainWindow>();
        records::install(*w);
        install_more(*w);
        w->on_quit = [] {};
        QString error;
        ASSERT_TRUE(w->start_up(&error)) << qPrintable(error);
    }
    void TearDown() override
    {
        w.reset();
        HomeTest::TearDown();
    }
    // Subsystems a test needs beyond the records, installed before start-up.
    virtual void install_more(MainWindow&) {}
    std::unique_ptr<MainWindow> w;
};

// The main window with every subsystem installed, as the program starts it,
// through its load step on a fresh home.
class InstalledMainTest : public HomeTest {
protected:
    void SetUp() override
    {
        HomeTest::SetUp();
        w = std::make_unique<MainWindow>();
        w->on_quit = [] {};
        install_subsystems(*w);
        QString error;
        ASSERT_TRUE(w->start_up(&error)) << qPrintable(error);
    }
    void TearDown() override
    {
        w.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        HomeTest::TearDown();
    }
    std::unique_ptr<MainWindow> w;
};

// Saves the record under serial as the user does (保存, no print after it)
// and waits until the windows have settled.
inline void save_record_as(MainWindow& w, ScriptedDialogs& dialogs, const QString& serial)
{
    w.findChild<QLineEdit*>(QStringLiteral("Text2_18"))->setText(serial);
    dialogs.clear();
    dialogs.push(Answer::Cancel);  // no print after the save
    w.action(QStringLiteral("isave"))->trigger();
    ASSERT_FALSE(dialogs.messages().empty());
    ASSERT_EQ(dialogs.messages().front().left(5), QStringLiteral("保存成功!"));
    ASSERT_TRUE(testing_support::settled());
}
