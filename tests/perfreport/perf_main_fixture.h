#pragma once
// A home and the main window started up with the records and the
// performance report installed, as the program starts.
#include "perfreport/install.h"
#include "shell/started_main.h"

#include <QCoreApplication>
#include <QEvent>

class PerfReportMainTest : public StartedMainTest {
protected:
    void SetUp() override
    {
        StartedMainTest::SetUp();
        w_ = w.get();
        dialogs_.clear();
    }
    void TearDown() override
    {
        w.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        StartedMainTest::TearDown();
    }
    void install_more(MainWindow& m) override { perfreport::install(m); }
    MainWindow* w_ = nullptr;
};
