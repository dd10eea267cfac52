#pragma once
// A home and the main window started up with the records and the
// performance report installed, as the program starts.
#include "perfreport/install.h"
#include "records/install.h"
#include "shell/main_window.h"
#include "support/fixtures.h"

#include <QCoreApplication>
#include <QEvent>
#include <memory>

class PerfReportMainTest : public HomeTest {
protected:
    void SetUp() override
    {
        HomeTest::SetUp();
        w_ = std::make_unique<MainWindow>();
        records::install(*w_);
        w_->on_quit = [] {};
        perfreport::install(*w_);
        QString error;
        ASSERT_TRUE(w_->start_up(&error)) << qPrintable(error);
        dialogs_.clear();
    }
    void TearDown() override
    {
        w_.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        HomeTest::TearDown();
    }
    std::unique_ptr<MainWindow> w_;
};
