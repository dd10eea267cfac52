#pragma once
// A main window through its load step on a fresh home; quitting does not
// end the test program.
#include "app/entry.h"
#include "records/install.h"
#include "shell/main_window.h"
#include "support/fixtures.h"

#include <QCoreApplication>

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
