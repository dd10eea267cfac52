#include "perfreport/frm_bgxn.h"
#include "perfreport/install.h"
#include "records/record_files.h"
#include "records/record_session.h"
#include "shell/frm_main.h"
#include "support/fixtures.h"

#include <QAction>
#include <QLineEdit>
#include <gtest/gtest.h>

class PerfInstall : public HomeTest {};

TEST_F(PerfInstall, RecordSaveStoresTheFilledReport)
{
    frm_main w;
    w.on_quit = [] {};
    perfreport::install(w);
    QString error;
    ASSERT_TRUE(w.start_up(&error)) << qPrintable(error);
    w.records()->books.steady_book.set_text(1, 1, 2, "231");
    w.findChild<QLineEdit*>("Text2_18")->setText("GX-7");
    dialogs_.clear();
    dialogs_.push(Answer::Cancel);  // no new test after the save
    w.action("isave")->trigger();
    Workbook saved;
    ASSERT_TRUE(saved.load(records::record_file(home(), "bg", "GX-7"), &error)) << qPrintable(error);
    EXPECT_EQ(saved.sheet_count(), 4);
    EXPECT_EQ(saved.text(1, 18, 3), "231");
    EXPECT_EQ(saved.text(1, 4, 3), "GX-7");

    perfreport::frm_bgxn* r = perfreport::report_window(w);
    EXPECT_FALSE(r->isVisible());  // filled hidden
    w.action("ixn")->trigger();
    EXPECT_TRUE(r->isVisible());
    r->close();
}
