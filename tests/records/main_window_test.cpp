#include "records/database.h"
#include "records/frm_rpt.h"
#include "records/record_files.h"
#include "records/record_session.h"
#include "shell/frm_main.h"
#include "support/fixtures.h"

#include <QAction>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <gtest/gtest.h>

using namespace records;

// The record commands driven through the main window's own controls.
class MainWindowRecords : public HomeTest {
protected:
    QLineEdit* box(frm_main& w, int i)
    {
        return w.findChild<QLineEdit*>(QString("Text2_%1").arg(i));
    }
};

TEST_F(MainWindowRecords, StartUpBeginsANewRecordAndTheSaveStoresIt)
{
    frm_main w;
    w.on_quit = [] {};
    QString error;
    ASSERT_TRUE(w.start_up(&error)) << qPrintable(error);
    ASSERT_NE(w.records(), nullptr);
    RecordSession& r = *w.records();
    EXPECT_TRUE(app().new_record);
    EXPECT_EQ(r.books.steady_book.sheet_count(), 11);
    EXPECT_EQ(r.books.print_book.text(1, 1, 5), app().report_title);
    QAction* isave = w.action("isave");
    ASSERT_NE(isave, nullptr);
    EXPECT_TRUE(isave->isEnabled());
    EXPECT_FALSE(w.action("iedit")->isVisible());

    box(w, 18)->setText("GX-5");
    EXPECT_EQ(box(w, 1)->text(), "GX-5");
    box(w, 0)->setText("TYPE'1");
    dialogs_.clear();
    dialogs_.push(Answer::Cancel);
    isave->trigger();
    ASSERT_FALSE(dialogs_.messages().empty());
    EXPECT_EQ(dialogs_.messages().front().left(5), "保存成功!");

    Database db;
    ASSERT_TRUE(db.open(path("fdj97.mdb"), nullptr));
    QSqlQuery q = db.query("SELECT xinghao, ed_v FROM fdj WHERE bianhao = ?", {"gx-5"});
    ASSERT_TRUE(q.exec() && q.next());
    EXPECT_EQ(q.value(0).toString(), "TYPE'1");
    EXPECT_EQ(q.value(1).toDouble(), 380);
    for (const char* p : kSaveOrder)
        EXPECT_TRUE(QFile::exists(record_file(home(), p, "GX-5"))) << p;
    EXPECT_FALSE(isave->isEnabled());
    EXPECT_TRUE(box(w, 18)->isReadOnly());
    w.action("inew")->trigger();
    EXPECT_TRUE(isave->isEnabled());
    EXPECT_EQ(box(w, 1)->text(), "0");
    EXPECT_FALSE(box(w, 18)->isReadOnly());
}

TEST_F(MainWindowRecords, AMissingDesignBookStopsTheStartUpWithItsName)
{
    ASSERT_TRUE(QFile::remove(path("design/print_book.vts")));
    frm_main w;
    w.on_quit = [] {};
    QString error;
    EXPECT_FALSE(w.start_up(&error));
    EXPECT_TRUE(error.contains("print_book.vts")) << qPrintable(error);
}

TEST_F(MainWindowRecords, QueryOpensTheBrowserAndItsDetailsLoadTheRecordIntoTheWindow)
{
    frm_main w;
    w.on_quit = [] {};
    QString error;
    ASSERT_TRUE(w.start_up(&error)) << qPrintable(error);
    RecordSession& r = *w.records();
    box(w, 18)->setText("GX-7");
    box(w, 0)->setText("MODEL-7");
    dialogs_.clear();
    dialogs_.push(Answer::Ok);  // start a new test after the save
    dialogs_.push(Answer::Ok);
    w.action("isave")->trigger();
    ASSERT_EQ(box(w, 1)->text(), "0");

    w.action("iserch")->trigger();
    ASSERT_NE(r.browser, nullptr);
    auto* rpt = qobject_cast<frm_rpt*>(r.browser.data());
    ASSERT_NE(rpt, nullptr);
    EXPECT_TRUE(rpt->isVisible());
    EXPECT_EQ(rpt->Text1->text(), "GX-7");
    w.action("iserch")->trigger();  // shown again, not rebuilt
    EXPECT_EQ(r.browser.data(), rpt);

    r.browser_key = "wpGX-7";  // as a click on its node leaves it
    dialogs_.clear();
    dialogs_.push(Answer::Ok);
    rpt->SmartButton1_Click(0);
    EXPECT_EQ(dialogs_.messages(), std::vector<QString>{"主界面中当前试验数据未保存，继续吗？"});
    EXPECT_EQ(box(w, 0)->text(), "MODEL-7");
    EXPECT_EQ(box(w, 18)->text(), "GX-7");
    EXPECT_FALSE(rpt->isVisible());  // the load hides the browser
    rpt->SmartButton1_Click(3);       // "返  回" unloads it
    testing_support::pump(50);
    EXPECT_EQ(r.browser, nullptr);
}
