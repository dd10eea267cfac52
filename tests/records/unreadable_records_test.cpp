// Records that cannot be read, through the main window and its record
// browser as the user meets them: a record whose files are missing or
// damaged can still be deleted, so its serial is free again; something that
// is not a regular file under a record file's name is refused wherever it
// is met, and leaves nothing behind that a start-up would show again.
#include "platform/database.h"
#include "platform/durable_file.h"
#include "platform/file_set.h"
#include "records/install.h"
#include "browser_fixture.h"
#include "records/record_browser_window.h"
#include "records/record_files.h"
#include "records/record_session.h"
#include "shell/main_window.h"
#include "support/fixtures.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSqlQuery>
#include <QTreeWidget>
#include <QtTest/QTest>
#include <functional>
#include <map>
#include <gtest/gtest.h>
#include <memory>
#include <sys/stat.h>

using namespace records;

namespace {

void press(RecordBrowserWindow& w, const QString& key, Qt::MouseButton b) { press_node(w, key, b); }

bool listed(RecordBrowserWindow& w, const QString& key)
{
    for (QTreeWidgetItemIterator it(w.SSTree1); *it; ++it)
        if (key_of(*it) == key)
            return true;
    return false;
}

}  // namespace

class RecordsThatCannotBeRead : public HomeTest {
protected:
    void SetUp() override
    {
        HomeTest::SetUp();
        start();
        app().user_level = 1;
    }
    void start()
    {
        w = std::make_unique<MainWindow>();
        records::install(*w);
        w->on_quit = [] {};
        QString error;
        ASSERT_TRUE(w->start_up(&error)) << qPrintable(error);
    }
    QLineEdit* box(int i) { return w->findChild<QLineEdit*>(QString("Text2_%1").arg(i)); }
    // A new record under this serial through 新建 and 保存; the boxes shown.
    std::vector<QString> save_new(const QString& serial)
    {
        w->action("inew")->trigger();
        box(18)->setText(serial);
        dialogs_.clear();
        dialogs_.push(Answer::Cancel);  // no new test: the record stays on screen
        w->action("isave")->trigger();
        return dialogs_.messages();
    }
    int rows(const QString& serial)
    {
        QSqlQuery q = w->db().query("SELECT count(*) FROM fdj WHERE bianhao = ?", {serial});
        return q.exec() && q.next() ? q.value(0).toInt() : -1;
    }
    RecordBrowserWindow* browser()
    {
        w->action("iserch")->trigger();
        auto* b = qobject_cast<RecordBrowserWindow*>(w->records()->browser.data());
        EXPECT_NE(b, nullptr);
        if (b)
            EXPECT_TRUE(QTest::qWaitForWindowExposed(b));
        return b;
    }
    QString file(const char* prefix, const QString& serial) { return record_file(home(), prefix, serial); }
    bool journal_left() { return durable::kind_of(QDir(record_folder(home())).filePath(fileset::journal_name())) != durable::Kind::None; }

    std::unique_ptr<MainWindow> w;
};

const std::vector<QString> saved_box = {"保存成功!开始新的测试吗？\r\n注意：选确定则清除所有数据！"};

// Each row: a record whose files cannot be read. Its node's right button
// opens a menu whose only command is 删除; its question names the record
// and what is wrong; No leaves everything, Yes removes the record alone,
// and then a new record under its serial saves.
TEST_F(RecordsThatCannotBeRead, AreDeletedFromTheirNodesMenuAndTheirSerialSavesAgain)
{
    struct Row {
        const char* serial;
        const char* prefix;
        bool truncated;  // else missing
    };
    const Row damaged[] = {{"S-GONE", "s", false}, {"BG-GONE", "bg", false}, {"D-CUT", "d", true}};
    for (const Row& r : damaged)
        ASSERT_EQ(save_new(r.serial), saved_box) << r.serial;
    ASSERT_EQ(save_new("GOOD"), saved_box);
    std::map<std::string, QString> fault;
    for (const Row& r : damaged) {
        const QString p = file(r.prefix, r.serial);
        if (r.truncated)
            ASSERT_TRUE(QFile::resize(p, QFileInfo(p).size() / 2));
        else
            ASSERT_TRUE(QFile::remove(p));
        Workbook probe;
        ASSERT_FALSE(probe.load(p, &fault[r.serial])) << r.serial;
    }
    const QString on_screen = box(18)->text();

    RecordBrowserWindow* b = browser();
    ASSERT_NE(b, nullptr);
    press(*b, "wpGOOD", Qt::LeftButton);
    ASSERT_EQ(w->records()->browser_key, "wpGOOD");
    const std::array<Workbook, 3> shown = b->books;
    auto unchanged = [&](const std::string& what) {
        EXPECT_EQ(w->records()->browser_key, "wpGOOD") << what;
        EXPECT_EQ(b->Text1->text(), "GOOD") << what;
        for (std::size_t i = 0; i < 3; ++i)
            EXPECT_TRUE(b->books[i] == shown[i]) << what << " book " << i;
        EXPECT_EQ(box(18)->text(), on_screen) << what;
    };

    for (const Row& r : damaged) {
        const QString key = QString("wp") + r.serial;
        const QString question = QString("编号为“%1”的记录无法打开：\n%2\n确定删除此记录吗？").arg(r.serial, fault[r.serial]);
        EXPECT_TRUE(fault[r.serial].contains(QFileInfo(file(r.prefix, r.serial)).fileName()))
            << qPrintable(fault[r.serial]);
        for (Answer answer : {Answer::Cancel, Answer::Ok}) {
            const std::string what = std::string(r.serial) + (answer == Answer::Ok ? " yes" : " no");
            dialogs_.clear();
            press(*b, key, Qt::RightButton);
            EXPECT_EQ(dialogs_.messages(), std::vector<QString>{"未找到数据记录!"}) << what;
            ASSERT_TRUE(b->mnu->isVisible()) << what;
            EXPECT_EQ(highlighted(*b), QStringList{key}) << what;
            unchanged(what);
            // What needs its data is greyed, and pressing it does nothing.
            EXPECT_TRUE(b->mnudel->isEnabled()) << what;
            for (QAction* a : {b->mnuxx, b->mnuexport, b->mnuprn}) {
                EXPECT_FALSE(a->isEnabled()) << what << " " << qPrintable(a->text());
                dialogs_.clear();
                a->trigger();
                EXPECT_TRUE(dialogs_.shown().empty()) << what << " " << qPrintable(a->text());
            }
            dialogs_.clear();
            dialogs_.push(answer);
            b->mnudel->trigger();
            b->mnu->hide();
            const bool gone = answer == Answer::Ok;
            std::vector<QString> boxes{question};
            if (gone)
                boxes.push_back("删除记录成功！");
            EXPECT_EQ(dialogs_.messages(), boxes) << what;
            EXPECT_EQ(dialogs_.shown().front().default_button, Answer::Cancel) << what;
            EXPECT_EQ(rows(r.serial), gone ? 0 : 1) << what;
            EXPECT_EQ(listed(*b, key), !gone) << what;
            for (const char* p : kDeleteOrder) {
                if (QString(p) != r.prefix || r.truncated)
                    EXPECT_EQ(QFile::exists(file(p, r.serial)), !gone) << what << " " << p;
                EXPECT_TRUE(QFile::exists(file(p, "GOOD"))) << what << " " << p;
            }
            // The record shown stays shown, chosen and lit.
            EXPECT_EQ(highlighted(*b), QStringList{"wpGOOD"}) << what;
            unchanged(what);
            EXPECT_EQ(rows("GOOD"), 1) << what;
        }
    }
    // The buttons still act on the record shown.
    dialogs_.clear();
    dialogs_.push(QString());  // the export's save dialog cancelled
    b->SmartButton1[1]->click();
    ASSERT_FALSE(dialogs_.shown().empty());
    EXPECT_TRUE(dialogs_.shown().front().text.endsWith("/稳态数据GOOD.xlsx"));
    b->SmartButton1[3]->click();

    // Their serials are free again.
    for (const Row& r : damaged) {
        EXPECT_EQ(save_new(r.serial), saved_box) << r.serial;
        EXPECT_EQ(rows(r.serial), 1) << r.serial;
        for (const char* p : kSaveOrder)
            EXPECT_TRUE(QFile::exists(file(p, r.serial))) << r.serial << " " << p;
    }
}

namespace {

struct Odd {
    const char* what;
    const char* named;
    std::function<bool(const QString& path, const QString& elsewhere)> make;
};

std::vector<Odd> odd_things()
{
    return {
        {"folder", "文件夹", [](const QString& p, const QString&) { return QDir().mkdir(p); }},
        {"link", "符号链接", [](const QString& p, const QString& elsewhere) { return QFile::link(elsewhere, p); }},
        {"pipe", "命名管道",
         [](const QString& p, const QString&) { return ::mkfifo(QFile::encodeName(p).constData(), 0600) == 0; }},
    };
}

}  // namespace

class NotARecordFile : public RecordsThatCannotBeRead, public ::testing::WithParamInterface<Odd> {};

// Something that is not a regular file under a record file's name: 删除,
// 详细, the preview and 保存 each refuse naming it, nothing is moved or
// half-done, no journal is left, and a restart shows no box.
TEST_P(NotARecordFile, IsRefusedWhereverItIsMetAndNamed)
{
    const Odd& odd = GetParam();
    const QString elsewhere = temp_path("the user's file");
    {
        QFile f(elsewhere);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.write("the user's") > 0);
    }
    ASSERT_EQ(save_new("BAD"), saved_box);
    ASSERT_EQ(save_new("ALSO-BAD"), saved_box);
    auto replace_by_odd = [&](const QString& p) {
        QFile::remove(p);
        ASSERT_TRUE(odd.make(p, elsewhere)) << qPrintable(p);
    };
    const QString qx = file("qx", "BAD"), d = file("d", "ALSO-BAD"), fresh = file("wp", "NEW");
    replace_by_odd(qx);
    replace_by_odd(d);
    replace_by_odd(fresh);
    auto is_odd = [&](const QString& p) { return durable::kind_of(p) != durable::Kind::Regular; };
    const QString named = QString(" 是一个%1，不是普通文件").arg(odd.named);
    const QStringList folder_before = QDir(record_folder(home())).entryList(QDir::AllEntries | QDir::Hidden | QDir::System);

    RecordBrowserWindow* b = browser();
    ASSERT_NE(b, nullptr);
    // 删除: refused, naming it; the record stays whole.
    press(*b, "wpBAD", Qt::RightButton);
    ASSERT_EQ(w->records()->browser_key, "wpBAD");
    ASSERT_TRUE(b->mnu->isVisible());
    dialogs_.clear();
    dialogs_.push(Answer::Ok);
    b->mnudel->trigger();
    b->mnu->hide();
    EXPECT_EQ(dialogs_.messages(),
              (std::vector<QString>{"确定删除此记录吗？", qx + named + "，请将它移走后重试,删除记录失败！"}));
    EXPECT_EQ(rows("BAD"), 1);
    EXPECT_TRUE(listed(*b, "wpBAD"));
    for (const char* p : kDeleteOrder)
        EXPECT_TRUE(QString(p) == "qx" ? is_odd(qx) : QFileInfo(file(p, "BAD")).isFile()) << p;

    // 详细: its load is refused naming it, the record on screen stays.
    const QString on_screen = box(18)->text();
    dialogs_.clear();
    dialogs_.push(Answer::Ok);
    b->SmartButton1[0]->click();
    EXPECT_EQ(dialogs_.messages(), (std::vector<QString>{"主界面中当前试验数据未保存，继续吗？", qx + named}));
    EXPECT_EQ(box(18)->text(), on_screen);

    // The preview: nothing of it shown, and the box names it.
    const std::array<Workbook, 3> shown = b->books;
    dialogs_.clear();
    press(*b, "wpALSO-BAD", Qt::LeftButton);
    EXPECT_EQ(dialogs_.messages(), std::vector<QString>{"未找到数据记录!\n" + d + named});
    EXPECT_EQ(w->records()->browser_key, "wpBAD");
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_TRUE(b->books[i] == shown[i]) << i;
    // Its menu's 删除 is refused the same way.
    press(*b, "wpALSO-BAD", Qt::RightButton);
    ASSERT_TRUE(b->mnu->isVisible());
    dialogs_.clear();
    dialogs_.push(Answer::Ok);
    b->mnudel->trigger();
    b->mnu->hide();
    ASSERT_EQ(dialogs_.messages().size(), 2u);
    EXPECT_EQ(dialogs_.messages()[1], d + named + "，请将它移走后重试,删除记录失败！");
    EXPECT_EQ(rows("ALSO-BAD"), 1);
    b->SmartButton1[3]->click();

    // 保存 of a new record under a name taken by it: refused, nothing written.
    EXPECT_EQ(save_new("NEW"), std::vector<QString>{"无法保存记录：" + fresh + named + "，请将它移走后重试。"});
    EXPECT_EQ(rows("NEW"), 0);
    EXPECT_TRUE(app().new_record);

    EXPECT_FALSE(journal_left());
    EXPECT_EQ(QDir(record_folder(home())).entryList(QDir::AllEntries | QDir::Hidden | QDir::System), folder_before);
    for (const QString& p : {qx, d, fresh})
        EXPECT_TRUE(is_odd(p)) << qPrintable(p);
    {
        QFile f(elsewhere);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), "the user's");
    }

    // A restart says nothing.
    w.reset();
    dialogs_.clear();
    start();
    EXPECT_TRUE(dialogs_.messages().empty()) << qPrintable(dialogs_.messages().front());
}

INSTANTIATE_TEST_SUITE_P(Kinds, NotARecordFile, ::testing::ValuesIn(odd_things()),
                         [](const ::testing::TestParamInfo<Odd>& i) { return std::string(i.param.what); });

// A save of an earlier version that moved a folder aside as if it were the
// record's old file, and then could not remove it. Its journal is settled
// wherever it is met first: at the next start, or by a save or a delete
// before any start. The folder is kept under a name of its own and named
// once, in a box that says the save was dealt with, what met the journal
// goes on, and the deletes and saves of the folder go on after it. Each
// row: what meets the journal, and the boxes it shows.
TEST_F(RecordsThatCannotBeRead, AJournalLeftOverAFolderIsSettledWhereItIsMetAndToldOnce)
{
    const QDir qx97(record_folder(home()));
    // The note on the folder, once it is kept under its new name.
    const auto kept_note = [&qx97] {
        const QStringList kept = qx97.entryList({"qxBAD.vts.kept-*"}, QDir::Dirs);
        return kept.size() == 1 ? qx97.filePath(".~qxBAD.vts.old") + " 是一个文件夹，不是普通文件，未作处理，已改名为 "
                                      + qx97.filePath(kept[0]) + " 保留；此后的保存照常进行。"
                                : QString("%1 folders kept").arg(kept.size());
    };
    struct Row {
        const char* what;
        std::function<std::vector<QString>()> meet;  // the boxes shown
        std::function<std::vector<QString>()> boxes;  // those expected, once it was met
    };
    const Row meetings[] = {
        {"the next start",
         [&] {
             w.reset();
             dialogs_.clear();
             start();
             app().user_level = 1;
             return dialogs_.messages();
         },
         [&] { return std::vector<QString>{"上次程序中断时未完成的保存已处理完毕：\n" + kept_note()}; }},
        {"a save, the program not restarted",
         [&] {
             w->action("inew")->trigger();
             box(18)->setText("NEW");
             dialogs_.clear();
             dialogs_.push(Answer::Ok);      // what was kept aside
             dialogs_.push(Answer::Cancel);  // no new test: the record stays on screen
             w->action("isave")->trigger();
             return dialogs_.messages();
         },
         [&] { return std::vector<QString>{"上次中断的保存已处理完毕：\n" + kept_note(), saved_box[0]}; }},
        {"a delete, the program not restarted",
         [&] {
             RecordBrowserWindow* b = browser();
             if (!b) return std::vector<QString>{};
             press(*b, "wpOTHER", Qt::RightButton);
             dialogs_.clear();
             dialogs_.push(Answer::Ok);
             b->mnudel->trigger();
             b->mnu->hide();
             b->SmartButton1[3]->click();
             return dialogs_.messages();
         },
         [&] {
             return std::vector<QString>{"确定删除此记录吗？", "上次中断的保存已处理完毕：\n" + kept_note(), "删除记录成功！"};
         }},
    };
    for (const Row& r : meetings) {
        SCOPED_TRACE(r.what);
        ASSERT_EQ(save_new("BAD"), saved_box);
        ASSERT_EQ(save_new("OTHER"), saved_box);
        QSqlQuery token = w->db().query("SELECT token FROM commit_marks");
        ASSERT_TRUE(token.exec() && token.next());
        const QString t = token.value(0).toString();
        token.finish();
        ASSERT_TRUE(qx97.mkdir(".~qxBAD.vts.old"));
        {
            QFile inside(qx97.filePath(".~qxBAD.vts.old/notes"));
            ASSERT_TRUE(inside.open(QIODevice::WriteOnly) && inside.write("kept") > 0);
        }
        QString files;
        for (const char* p : kSaveOrder)
            files += QString(R"(%1{"name":"%2BAD.vts","action":"replace","had_old":%3})")
                         .arg(files.isEmpty() ? "" : ",", p, QString(p) == "qx" ? "true" : "false");
        {
            QFile j(qx97.filePath(fileset::journal_name()));
            ASSERT_TRUE(j.open(QIODevice::WriteOnly));
            j.write(QString(R"({"format":1,"token":"%1","commit":"caller","state":"prepared","files":[%2]})")
                        .arg(t, files)
                        .toUtf8());
        }

        const std::vector<QString> shown = r.meet();
        EXPECT_EQ(shown, r.boxes());
        const QStringList kept = qx97.entryList({"qxBAD.vts.kept-*"}, QDir::Dirs);
        ASSERT_EQ(kept.size(), 1);
        QFile inside(qx97.filePath(kept[0] + "/notes"));
        ASSERT_TRUE(inside.open(QIODevice::ReadOnly));
        EXPECT_EQ(inside.readAll(), "kept");
        inside.close();
        EXPECT_FALSE(journal_left());

        // Told once: the next start says nothing, and the record goes.
        w.reset();
        dialogs_.clear();
        start();
        app().user_level = 1;
        EXPECT_TRUE(dialogs_.messages().empty()) << qPrintable(dialogs_.messages().front());
        for (const char* serial : {"BAD", "OTHER", "NEW"}) {
            if (rows(serial) == 0) continue;
            RecordBrowserWindow* b = browser();
            ASSERT_NE(b, nullptr);
            press(*b, QString("wp") + serial, Qt::RightButton);
            dialogs_.clear();
            dialogs_.push(Answer::Ok);
            b->mnudel->trigger();
            b->mnu->hide();
            EXPECT_EQ(dialogs_.messages(), (std::vector<QString>{"确定删除此记录吗？", "删除记录成功！"})) << serial;
            EXPECT_EQ(rows(serial), 0) << serial;
            b->SmartButton1[3]->click();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        EXPECT_EQ(save_new("BAD"), saved_box);
        // Back to no record at all, the kept folder taken away by its owner.
        ASSERT_TRUE(QDir(qx97.filePath(kept[0])).removeRecursively());
        RecordBrowserWindow* b = browser();
        ASSERT_NE(b, nullptr);
        press(*b, "wpBAD", Qt::RightButton);
        dialogs_.push(Answer::Ok);
        b->mnudel->trigger();
        b->mnu->hide();
        b->SmartButton1[3]->click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_EQ(rows("BAD"), 0);
    }
}
