#pragma once
// A main window through its load step on a fresh home; quitting does not
// end the test program.
#include "shell/frm_main.h"
#include "support/fixtures.h"

#include <memory>

class StartedMainTest : public HomeTest {
protected:
    void SetUp() override
    {
        HomeTest::SetUp();
        w = std::make_unique<frm_main>();
        w->on_quit = [] {};
        QString error;
        ASSERT_TRUE(w->start_up(&error)) << qPrintable(error);
    }
    void TearDown() override
    {
        w.reset();
        HomeTest::TearDown();
    }
    std::unique_ptr<frm_main> w;
};
