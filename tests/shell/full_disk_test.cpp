// Every save of the program on a disk that takes no more bytes, through the
// windows as the user meets them: each says which file could not be written
// and why, in Chinese, reports nothing as saved, and leaves every file of
// the home as it was, with nothing beside it.
#include "app/entry.h"
#include "platform/database.h"
#include "perfreport/performance_report_window.h"
#include "records/record_browser_window.h"
#include "records/record_files.h"
#include "records/record_session.h"
#include "reports/accuracy_report_window.h"
#include "reports/patrol_report_window.h"
#include "reports/report_kinds.h"
#include "reports/install.h"
#include "reports/report_menu.h"
#include "shell/main_window.h"
#include "shell/started_main.h"
#include "support/fixtures.h"
#include "support/full_disk.h"
#include "testcontrol/test_plan_editor.h"
#include "widgets/navigation_menu.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDirIterator>
#include <QFile>
#include <QLineEdit>
#include <QMap>
#include <QPushButton>
#include <QSqlQuery>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <cctype>
#include <functional>
#include <gtest/gtest.h>

// Declared ahead because Row's functions take the fixture by reference, while the fixture itself
// is built on Row.
class FullDiskSaves;

namespace {

// One save of the program as a table row: how to get there, how much room is left, the save itself
// and the boxes it must show. The test body is the same for all rows.
struct Row {
    const char* name;
    // With room: brings the window to where the user saves.
    std::function<void(FullDiskSaves&)> before;
    rlim_t room;  // the bytes a file may hold while the disk is full
    // The user's save, on the full disk.
    std::function<void(FullDiskSaves&)> save;
    // The boxes it shows, exactly ("%h" stands for the home folder, "%s"
    // for the settings file).
    std::vector<const char*> boxes;
    // Rows that leave this out expect the last box to have no details.
    const char* details = "";  // of the last box
};

}  // namespace

// The started program with its main window on a home of its own, plus the helpers the rows use to
// reach windows, dialogs and records.
class FullDiskSaves : public InstalledMainTest, public ::testing::WithParamInterface<Row> {
public:
    using InstalledMainTest::w;  // the rows drive it
    void SetUp() override
    {
        // A fatal failure in the base set-up only returns from that function. This stops here as
        // well, before a window that may not exist is used.
        ASSERT_NO_FATAL_FAILURE(InstalledMainTest::SetUp());
        app().user_level = 1;  // templates and layouts are the administrator's
        // Boxes shown during the start don't belong to the row.
        dialogs_.clear();
    }

    // Every file of the home and its bytes.
    QMap<QString, QByteArray> files() const
    {
        QMap<QString, QByteArray> out;
        // Subfolders and hidden files are included, so record files as well as a leftover
        // temporary or journal are seen.
        QDirIterator it(home(), QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString p = it.next();
            QFile f(p);
            // Keys are paths relative to the home, such as qx97/wpFD-2.vts. A file that can't be
            // opened counts as "?", so it still appears in the comparison.
            out.insert(QDir(home()).relativeFilePath(p), f.open(QIODevice::ReadOnly) ? f.readAll() : "?");
        }
        return out;
    }
    // The number of records with this serial, or -1 if the query fails, so that a failure can't be
    // taken for no records.
    int rows(const QString& serial)
    {
        QSqlQuery q = w->db().query("SELECT count(*) FROM fdj WHERE bianhao = ?", {serial});
        return q.exec() && q.next() ? q.value(0).toInt() : -1;
    }
    void set_serial(const QString& s) { w->findChild<QLineEdit*>("Text2_18")->setText(s); }
    // A record saved with room, the new-test question answered Cancel.
    void saved_record(const QString& serial)
    {
        set_serial(serial);
        dialogs_.push(Answer::Cancel);
        w->action("isave")->trigger();
        // Proves that the record is in the database. A failure here returns from this helper only,
        // not from the row that called it.
        ASSERT_EQ(rows(serial), 1);
        dialogs_.clear();
    }
    perfreport::PerformanceReportWindow* report()
    {
        return w->findChild<perfreport::PerformanceReportWindow*>("frm_bgxn");
    }
    // Several reports share this window class, so the kind last shown tells them apart. Null if
    // none has that kind.
    reports::PatrolReportWindow* sheet_window(int kind)
    {
        for (auto* r : w->findChildren<reports::PatrolReportWindow*>())
            if (r->last_kind == kind)
                return r;
        return nullptr;
    }
    // Presses a button of the modal dialog that comes up next, then closes it.
    template <class Dialog>
    void in_next_dialog(const std::function<void(Dialog&)>& act)
    {
        // Call it before the action that opens the dialog, since that action doesn't return until
        // the dialog closes. The timer fires inside the dialog's own event loop. It holds a copy
        // of act, because this function has returned by then. The closing reject lets the blocked
        // action go on.
        QTimer::singleShot(0, [act] {
            auto* d = qobject_cast<Dialog*>(QApplication::activeModalWidget());
            ASSERT_NE(d, nullptr);
            act(*d);
            d->reject();
        });
    }

    ScriptedDialogs& boxes() { return dialogs_; }

};

// Prepares with room, takes a picture of the home, saves on the full disk, then compares boxes and
// files with what they should be.
TEST_P(FullDiskSaves, NothingIsReportedSavedAndNothingOldIsLost)
{
    const Row& row = GetParam();
    row.before(*this);
    // Taken after the preparation, so records saved there count as old files that must survive.
    const QMap<QString, QByteArray> before = files();
    // Guards against comparing two nearly empty listings, which would prove nothing.
    ASSERT_GT(before.size(), 20);
    dialogs_.clear();
    {
        // The limit lasts for this scope only; the checks below run without it.
        FullDisk full(row.room);
        row.save(*this);
    }
    std::vector<std::string> want;
    // Fills in the real paths: with the home /tmp/h, "%h/bg.vts" becomes "/tmp/h/bg.vts".
    for (const char* b : row.boxes)
        want.push_back(
            QString::fromUtf8(b).replace("%h", home()).replace("%s", settings_->file_name()).toStdString());
    std::vector<std::string> got;
    for (const QString& m : dialogs_.messages())
        got.push_back(m.toStdString());
    // Order and number count too, so an extra box, such as one reporting success, fails the row.
    EXPECT_EQ(got, want);
    if (!dialogs_.shown().empty())
        EXPECT_EQ(dialogs_.shown().back().details.toStdString(), std::string(row.details));
    const QMap<QString, QByteArray> after = files();
    // The names show a file that was added or lost; the loop then names each old file whose bytes
    // differ.
    EXPECT_EQ(after.keys(), before.keys());
    for (auto it = before.begin(); it != before.end(); ++it)
        EXPECT_TRUE(after.value(it.key()) == it.value()) << qPrintable(it.key()) << " changed";
}

namespace {

// For rows that need no preparation. An empty std::function would throw when called.
void nothing(FullDiskSaves&) {}

const Row kRows[] = {
    {"a new record", [](FullDiskSaves& t) { t.set_serial("FD-1"); }, 0,
     [](FullDiskSaves& t) { t.w->action("isave")->trigger(); },
     {"无法写入数据库 %h/fdj97.mdb：磁盘读写出错"}},
    {"a new record whose data outgrows the disk",
     [](FullDiskSaves& t) {
         t.set_serial("FD-2");
         // Fills 4000 rows of 8 columns, 32000 numbers, from row 101 on; the first is 1 * 0.125 +
         // 1 = 1.125. With no room at all the database is the first to fail, as in the row above.
         // Here 256 KiB (262144 bytes) per file are allowed, and the record file is the one
         // expected to outgrow them.
         Workbook& data = t.w->records()->books.data_book;
         for (int r = 1; r <= 4000; ++r)
             for (int c = 1; c <= 8; ++c)
                 data.set_number(records::kDataSheet, 100 + r, c, r * 0.125 + c);
     },
     256 * 1024, [](FullDiskSaves& t) { t.w->action("isave")->trigger(); },
     {"无法写入记录文件 %h/qx97/wpFD-2.vts：文件超出系统允许的大小"}},
    {"the update of a saved record (toolbar save)",
     [](FullDiskSaves& t) {
         // The record exists already, so the toolbar's save is an update and not a new record.
         t.saved_record("FD-3");
         t.w->records()->books.data_book.set_text(records::kDataSheet, 3, 8, "50");
     },
     0, [](FullDiskSaves& t) { t.w->toolbar_button(4)->trigger(); },
     {"无法写入数据库 %h/fdj97.mdb：磁盘读写出错"}},
    {"the delete of a record in the browser",
     [](FullDiskSaves& t) {
         t.saved_record("FD-4");
         t.w->toolbar_button(6)->trigger();
         auto* b = t.w->findChild<records::RecordBrowserWindow*>("frm_rpt");
         ASSERT_NE(b, nullptr);
         QTreeWidgetItem* item = b->node("wpFD-4");
         ASSERT_NE(item, nullptr);
         // An item under a closed parent has no visible rectangle to click, so the whole chain
         // above it is opened first.
         for (QTreeWidgetItem* p = item->parent(); p; p = p->parent())
             p->setExpanded(true);
         b->SSTree1->scrollToItem(item);
         QTest::mouseClick(b->SSTree1->viewport(), Qt::LeftButton, {},
                           b->SSTree1->visualItemRect(item).center());
         testing_support::pump(20);
         // The delete works on the browser's current record, so the click must have selected it.
         ASSERT_EQ(t.w->records()->browser_key, "wpFD-4");
     },
     0,
     [](FullDiskSaves& t) {
         // The question has to be answered with Ok, or the delete would never reach the disk.
         t.boxes().push(Answer::Ok);
         t.w->findChild<records::RecordBrowserWindow*>("frm_rpt")->mnudel->trigger();
     },
     {"确定删除此记录吗？", "无法写入数据库 %h/fdj97.mdb：磁盘读写出错,删除记录失败！"}},
    {"the test plan (save.vts)", nothing, 0,
     [](FullDiskSaves& t) {
         // Set up before the trigger, which blocks while the plan editor is open.
         t.in_next_dialog<testcontrol::TestPlanEditor>(
             [](testcontrol::TestPlanEditor& e) { e.NiceButton1[0]->click(); });
         t.w->action("mnusupper")->trigger();
     },
     {"保存失败：无法写入 %h/save.vts：文件超出系统允许的大小"}},
    {"the performance report's Chinese template",
     [](FullDiskSaves& t) { t.w->action("ixn")->trigger(); }, 0,
     [](FullDiskSaves& t) {
         t.boxes().push(Answer::Ok);
         t.report()->xpcmdbutton9->click();
     },
     {"更改模板后不可恢复，确认吗？", "模板保存失败：无法写入 %h/bg.vts：文件超出系统允许的大小"}},
    {"the performance report's English template",
     [](FullDiskSaves& t) {
         t.w->action("ixn")->trigger();
         // Switches the report to English, so the same save button now writes bge.vts instead of
         // bg.vts.
         t.report()->xpcmdbutton11->click();
     },
     0,
     [](FullDiskSaves& t) {
         t.boxes().push(Answer::Ok);
         t.report()->xpcmdbutton9->click();
     },
     {"更改模板后不可恢复，确认吗？", "模板保存失败：无法写入 %h/bge.vts：文件超出系统允许的大小"}},
    {"the continuous-run report's template", [](FullDiskSaves& t) { t.w->action("ixjbg")->trigger(); },
     0,
     [](FullDiskSaves& t) {
         t.boxes().push(Answer::Ok);
         t.sheet_window(reports::kind_inspection)->findChild<QPushButton*>("xpcmdbutton9")->click();
     },
     {"更改模板后不可恢复，确认吗？", "模板保存失败：无法写入 %h/vxj.vts：文件超出系统允许的大小"}},
    {"the factory record's template", [](FullDiskSaves& t) { t.w->action("ichu")->trigger(); }, 0,
     [](FullDiskSaves& t) {
         t.boxes().push(Answer::Ok);
         t.sheet_window(reports::kind_factory)->findChild<QPushButton*>("xpcmdbutton9")->click();
     },
     {"更改模板后不可恢复，确认吗？", "模板保存失败：无法写入 %h/vcc.vts：文件超出系统允许的大小"}},
    {"the accuracy report's template",
     [](FullDiskSaves& t) { reports::report_menu(*t.w)->show_accuracy_report_window(); }, 0,
     [](FullDiskSaves& t) {
         t.boxes().push(Answer::Ok);
         t.w->findChild<reports::AccuracyReportWindow*>()->findChild<QPushButton*>("xpcmdbutton9")->click();
     },
     {"更改模板后不可恢复，确认吗？", "模板保存失败：无法写入 %h/jdcx.vts：文件超出系统允许的大小"}},
    {"a scheme's layout at a scheme switch",
     [](FullDiskSaves& t) { t.w->menu_left()->SetClickButton("CheckDnb1", "wp_01"); }, 0,
     [](FullDiskSaves& t) { t.w->menu_left()->SetClickButton("CheckDnb1", "wp_02"); },
     {"显示方案的布局未保存：\n无法写入 %h/Layout1.lay：文件超出系统允许的大小"}},
    {"the restore of the factory layouts", nothing, 0,
     [](FullDiskSaves& t) {
         // The failure already comes at the journal, and the box says the old layouts are
         // unchanged, which the file comparison confirms.
         t.boxes().push(Answer::Ok);
         t.w->action("mnurelay")->trigger();
     },
     {"确定要恢复全部显示方案的默认布局？",
      "恢复默认布局失败，原有布局未改变：\n无法写入 %h/.~files.journal：文件超出系统允许的大小"}},
    {"the settings file and the layouts at exit", nothing, 0,
     [](FullDiskSaves& t) { t.w->action("mnuexit")->trigger(); },
     {"无法写入 %s：文件超出系统允许的大小",
      "显示方案的布局未保存：\n无法写入 %h/Layout0.lay：文件超出系统允许的大小"}},
    {"the settings row at exit",
     [](FullDiskSaves& t) { t.w->findChild<QComboBox*>("Combo1")->setEditText("3"); }, 0,
     [](FullDiskSaves& t) { t.w->exit_command(); }, {"无法保存设置表 sys：磁盘读写出错"},
     "disk I/O error Unable to fetch row"},
};

}  // namespace

INSTANTIATE_TEST_SUITE_P(EverySave, FullDiskSaves, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<Row>& info) {
                             // GoogleTest takes only letters, digits and underscores in a name, so
                             // the rest is dropped: "the test plan (save.vts)" becomes
                             // "thetestplansavevts". Row names must still differ after that, as
                             // duplicate test names are refused.
                             std::string n;
                             // The cast matters because isalnum is undefined for negative values,
                             // which a plain char can hold.
                             for (const char* c = info.param.name; *c; ++c)
                                 if (std::isalnum(static_cast<unsigned char>(*c)))
                                     n += *c;
                             return n;
                         });
