/*
 * Starts the main form in-process on a fixture home and checks what start_up makes of fdj97.mdb:
 * its title reaches caption and status panel, or the start is refused with a reason.
 */
#include "records/database.h"
#include "shell/frm_main.h"
#include "support/fixtures.h"

#include <QFile>
#include <QLabel>
#include <gtest/gtest.h>

class FrmMainStart : public HomeTest {};

TEST_F(FrmMainStart, CaptionAndStatusShowTheTitle)
{
    {
        Database db;
        ASSERT_TRUE(db.open(path("fdj97.mdb"), nullptr));
        ASSERT_TRUE(db.exec("UPDATE sys SET title = ?", {"T"}));
    }
    frm_main w;
    QString error;
    ASSERT_TRUE(w.start_up(&error)) << qPrintable(error);
    EXPECT_EQ(w.windowTitle(), "发电机测试[T]");
    EXPECT_EQ(w.status_panel(1)->text(), "T");
}

TEST_F(FrmMainStart, NotADatabaseStopsStartUpWithTheReason)
{
    QFile f(path("fdj97.mdb"));
    // Truncate drops the whole old database, so none of its header survives.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write("not a database at all, just text that fills the first page of the file");
    f.close();
    frm_main w;
    QString error;
    EXPECT_FALSE(w.start_up(&error));
    EXPECT_FALSE(error.isEmpty());
}
