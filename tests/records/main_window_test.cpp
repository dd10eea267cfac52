#include "platform/database.h"
#include "records/install.h"
#include "records/record_browser_window.h"
#include "records/record_files.h"
#include "records/record_session.h"
#include "shell/main_window.h"
#include "support/typing.h"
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
    QLineEdit* box(MainWindow& w, int i)
    {
        return w.findChild<QLineEdit*>(QString("Text2_%1").arg(i));
    }
};

TEST_F(MainWindowRecords, StartUpBeginsANewRecordAndTheSaveStoresIt)
{
    MainWindow w;
    records::install(w);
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
    MainWindow w;
    records::install(w);
    w.on_quit = [] {};
    QString error;
    EXPECT_FALSE(w.start_up(&error));
    EXPECT_TRUE(error.contains("print_book.vts")) << qPrintable(error);
}

TEST_F(MainWindowRecords, QueryOpensTheBrowserAndItsDetailsLoadTheRecordIntoTheWindow)
{
    MainWindow w;
    records::install(w);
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

    // The menu's "查询" and the toolbar's show the browser maximised.
    w.action("iserch")->trigger();
    ASSERT_NE(r.browser, nullptr);
    auto* rpt = qobject_cast<RecordBrowserWindow*>(r.browser.data());
    ASSERT_NE(rpt, nullptr);
    EXPECT_TRUE(rpt->isVisible());
    EXPECT_TRUE(rpt->isMaximized());
    EXPECT_EQ(rpt->Text1->text(), "GX-7");
    w.toolbar_button(6)->trigger();  // shown again, not rebuilt
    EXPECT_EQ(r.browser.data(), rpt);
    EXPECT_TRUE(rpt->isMaximized());

    // The newest record is highlighted, and "详细" opens it.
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

#include "realtime/install.h"
#include "realtime/rt_chart.h"

#include <QCoreApplication>
#include <QKeyEvent>

namespace {
void type(QWidget* w, const QString& text)
{
    for (QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, c.unicode(), Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(w, &press);
        QKeyEvent release(QEvent::KeyRelease, c.unicode(), Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(w, &release);
    }
}
}  // namespace

TEST_F(MainWindowRecords, ALoadedRecordKeepsItsLogLengthAndItsLongTexts)
{
    MainWindow w;
    records::install(w);
    w.on_quit = [] {};
    realtime::install(w);
    QString error;
    ASSERT_TRUE(w.start_up(&error)) << qPrintable(error);
    RecordSession& r = *w.records();
    // Texts longer than the boxes take when typed, as a stored record may hold.
    const QString serial = "SN-2024-0001-ABCDEFG";     // 20 characters, the box types 15
    const QString temperature = "25.5℃（室内，通风良好，无阳光直射）";  // 20, the box types 12
    ASSERT_EQ(serial.size(), 20);
    ASSERT_EQ(temperature.size(), 20);
    r.params.set_text(1, serial);
    r.params.set_text(12, temperature);
    EXPECT_EQ(box(w, 12)->text(), temperature);
    EXPECT_EQ(box(w, 18)->text(), serial);
    // A log of two ticks beside the harmonics data in column 15.
    Workbook& rt = r.books.rt_log;
    for (int row = 1; row <= 2; ++row) {
        rt.set_text(1, row, 1, QString("10:00:0%1").arg(row));
        for (int c = 2; c <= 10; ++c)
            rt.set_text(1, row, c, "1.5");
    }
    rt.set_text(1, 68, 15, "3.2");
    rt.set_text(1, 5999, 15, "0.4");
    dialogs_.clear();
    dialogs_.push(Answer::Cancel);
    w.action("isave")->trigger();
    Database db;
    ASSERT_TRUE(db.open(path("fdj97.mdb"), nullptr));
    QSqlQuery q = db.query("SELECT bianhao, gwendu FROM fdj WHERE bianhao = ?", {serial});
    ASSERT_TRUE(q.exec() && q.next());
    EXPECT_EQ(q.value(0).toString(), serial);
    EXPECT_EQ(q.value(1).toString(), temperature);

    w.action("inew")->trigger();
    w.action("iserch")->trigger();
    ASSERT_NE(r.browser, nullptr);
    dialogs_.clear();
    dialogs_.push(Answer::Ok);
    r.browser->findChild<QPushButton*>("SmartButton1_0")->click();
    EXPECT_EQ(box(w, 1)->text(), serial);
    EXPECT_EQ(box(w, 18)->text(), serial);
    EXPECT_EQ(box(w, 12)->text(), temperature);
    EXPECT_EQ(r.params.text(12), temperature);
    EXPECT_EQ(r.books.tick_count, 2);
    EXPECT_EQ(r.books.rt_log.row_count(1), 2);
    EXPECT_EQ(r.books.rt_log.text(1, 5999, 15), "0.4");  // the harmonics stay
    auto* chart = w.findChild<realtime::RtChart*>("Pego1");
    ASSERT_NE(chart, nullptr);
    EXPECT_EQ(chart->model().count(), 2);
    EXPECT_EQ(chart->points_in_view(), 2);

    // What the user types is still held to the box's length.
    box(w, 13)->clear();
    type(box(w, 13), "12345678901234567890");
    EXPECT_EQ(box(w, 13)->text(), "123456789012");
}

TEST_F(MainWindowRecords, AReSavedLoadedRecordKeepsItsHarmonicsInItsFile)
{
    MainWindow w;
    records::install(w);
    w.on_quit = [] {};
    QString error;
    ASSERT_TRUE(w.start_up(&error)) << qPrintable(error);
    RecordSession& r = *w.records();
    r.params.set_text(1, "H-1");
    // One inspection tick and the harmonics window's cells in column 15.
    Workbook& rt = r.books.rt_log;
    rt.set_text(1, 1, 1, "10:00:01");
    rt.set_text(1, 68, 15, "3.2");
    rt.set_text(1, 5999, 15, "0.4");
    dialogs_.push(Answer::Cancel);  // no new test: the record stays, saved
    w.action("isave")->trigger();

    // Loaded back from the browser, changed and saved again with the
    // toolbar's save (an update of its row).
    w.action("iserch")->trigger();
    ASSERT_NE(r.browser, nullptr);
    r.browser_key = "wpH-1";
    dialogs_.clear();
    dialogs_.push(Answer::Ok);
    r.browser->findChild<QPushButton*>("SmartButton1_0")->click();
    ASSERT_EQ(r.books.rt_log.text(1, 5999, 15), "0.4");
    r.books.data_book.set_text(kDataSheet, 3, 8, "50");
    dialogs_.clear();
    dialogs_.push(Answer::Cancel);
    w.toolbar_button(4)->trigger();
    ASSERT_EQ(dialogs_.messages().size(), 1u);
    EXPECT_EQ(dialogs_.messages()[0], "保存成功!开始新的测试吗？\r\n注意：选确定则清除所有数据！");

    Workbook qx;
    ASSERT_TRUE(qx.load(record_file(home(), "qx", "H-1"), &error)) << qPrintable(error);
    EXPECT_EQ(qx.text(1, 1, 1), "10:00:01");
    EXPECT_EQ(qx.text(1, 68, 15), "3.2");
    EXPECT_EQ(qx.text(1, 5999, 15), "0.4");
    Workbook wp;
    ASSERT_TRUE(wp.load(record_file(home(), "wp", "H-1"), &error)) << qPrintable(error);
    EXPECT_EQ(wp.text(kDataSheet, 3, 8), "50");
}

#include <QTest>
#include <QTreeWidget>

TEST_F(MainWindowRecords, ASaveAfterTheRecordWasDeletedInTheBrowserWritesNoOrphanFiles)
{
    MainWindow w;
    records::install(w);
    w.on_quit = [] {};
    QString error;
    ASSERT_TRUE(w.start_up(&error)) << qPrintable(error);
    app().user_level = 1;
    RecordSession& r = *w.records();
    box(w, 18)->setText("DEL-1");
    dialogs_.push(Answer::Cancel);  // no new test: the saved record stays on screen
    w.action("isave")->trigger();

    // 查询, a click on its node, 删除.
    w.action("iserch")->trigger();
    auto* rpt = qobject_cast<RecordBrowserWindow*>(r.browser.data());
    ASSERT_NE(rpt, nullptr);
    QTreeWidgetItem* item = rpt->node("wpDEL-1");
    ASSERT_NE(item, nullptr);
    for (QTreeWidgetItem* p = item->parent(); p; p = p->parent())
        p->setExpanded(true);
    rpt->SSTree1->scrollToItem(item);
    QTest::mouseClick(rpt->SSTree1->viewport(), Qt::LeftButton, {}, rpt->SSTree1->visualItemRect(item).center());
    testing_support::pump(20);
    ASSERT_EQ(r.browser_key, "wpDEL-1");
    dialogs_.clear();
    dialogs_.push(Answer::Ok);
    rpt->mnudel->trigger();
    ASSERT_EQ(dialogs_.messages(), (std::vector<QString>{"确定删除此记录吗？", "删除记录成功！"}));
    rpt->SmartButton1_Click(3);

    // Back in the main window the record is changed and saved again.
    r.books.data_book.set_text(kDataSheet, 3, 8, "50");
    const char* gone = "编号为“DEL-1”的记录已不在数据库中（可能已被删除），未保存。\r\n"
                       "要将当前数据作为新记录保存吗？";
    dialogs_.clear();
    dialogs_.push(Answer::Cancel);
    w.toolbar_button(4)->trigger();
    EXPECT_EQ(dialogs_.messages(), std::vector<QString>{gone});
    EXPECT_EQ(QDir(record_folder(home())).entryList(QDir::Files | QDir::Hidden), QStringList{".keep"});

    dialogs_.clear();
    dialogs_.push(Answer::Ok);
    dialogs_.push(Answer::Cancel);
    w.toolbar_button(4)->trigger();
    EXPECT_EQ(dialogs_.messages(),
              (std::vector<QString>{gone, "保存成功!开始新的测试吗？\r\n注意：选确定则清除所有数据！"}));
    QSqlQuery q = w.db().query("SELECT count(*) FROM fdj WHERE bianhao = ?", {"DEL-1"});
    ASSERT_TRUE(q.exec() && q.next());
    EXPECT_EQ(q.value(0).toInt(), 1);
    for (const char* p : kSaveOrder)
        EXPECT_TRUE(QFile::exists(record_file(home(), p, "DEL-1"))) << p;
}

// Each row: a text typed into a number box of "发电机参数" that is no
// number the boxes take: no number at all, a comma, or a number a float
// cannot carry as itself. Every way of reading the box reads it alike:
// left in the box by a switch to another window, "确定" and "保存" refuse
// it naming the box and the text, and nothing is stored; leaving the box
// says why it was not taken, and the box then shows what holds.
TEST_F(MainWindowRecords, EveryNumberBoxReadsATextOneWayWhereverItIsRead)
{
    MainWindow w;
    records::install(w);
    w.on_quit = [] {};
    QString error;
    ASSERT_TRUE(w.start_up(&error)) << qPrintable(error);
    box(w, 18)->setText("BIG-1");
    auto* ok = w.findChild<QPushButton*>("CurtButton1_1");
    ASSERT_NE(ok, nullptr);
    const QString big = "超出数值范围（绝对值不能大于3.402823E+38）";
    const QString small = "超出数值范围（不为 0 时绝对值不能小于1.175494E-38）";
    const QString no_number = "不是有效的数字";
    const QString comma = "不是有效的数字（小数点请用“.”，数字中不能有逗号）";
    struct Row {
        int box;
        const char* typed;
        const char* caption;
        QString why;
        const char* holds;  // what the box shows once left
    };
    const Row rows[] = {
        {2, "1e39", "额定电压", big, "380"},    {3, "1e400", "额定频率", big, "50"},
        {4, "-1e39", "电压倍率", big, "1"},     {5, "4e38", "电流倍率", big, "1"},
        {10, "1e39", "功率因数", big, "1"},     {11, "1e39", "满载频率", big, "50"},
        {2, "1e-50", "额定电压", small, "380"}, {4, "-1e-40", "电压倍率", small, "1"},
        {2, "1,5", "额定电压", comma, "380"},   {5, "１，５", "电流倍率", comma, "1"},
        {2, "380V", "额定电压", no_number, "380"}, {10, "0.9x", "功率因数", no_number, "1"},
        {3, "１２３x", "额定频率", no_number, "50"},
    };
    const auto leave = [](QLineEdit* b, Qt::FocusReason why) {
        QFocusEvent e(QEvent::FocusOut, why);
        QCoreApplication::sendEvent(b, &e);
    };
    for (const Row& r : rows) {
        QLineEdit* b = box(w, r.box);
        const QString typed = QString::fromUtf8(r.typed);
        const QString named = QString::fromUtf8(r.caption) + "“" + typed + "”" + r.why;
        testing_support::type_into(b, typed);
        // Switching to another window is no leaving of the box: nothing is
        // said, and the box keeps what is typed.
        dialogs_.clear();
        leave(b, Qt::ActiveWindowFocusReason);
        EXPECT_TRUE(dialogs_.messages().empty()) << r.typed;
        EXPECT_EQ(b->text(), typed) << r.typed;

        dialogs_.clear();
        ok->click();
        EXPECT_EQ(dialogs_.messages(), std::vector<QString>{named + "，请修改后重试！"}) << r.typed;
        EXPECT_EQ(app().rated_voltage, 380.0f) << r.typed;
        EXPECT_EQ(app().rated_frequency, 50.0f) << r.typed;

        dialogs_.clear();
        w.action("isave")->trigger();
        EXPECT_EQ(dialogs_.messages(), std::vector<QString>{named + "，无法保存！"}) << r.typed;
        EXPECT_TRUE(app().new_record) << r.typed;

        // The user leaves the box: told why, the box shows what holds.
        dialogs_.clear();
        leave(b, Qt::TabFocusReason);
        const QString holds = QString::fromUtf8(r.holds);
        EXPECT_EQ(dialogs_.messages(), std::vector<QString>{named + "，" + r.caption + "仍为 " + holds + "。"})
            << r.typed;
        EXPECT_EQ(b->text(), holds) << r.typed;
        EXPECT_EQ(app().rated_voltage, 380.0f) << r.typed;
        EXPECT_EQ(app().rated_frequency, 50.0f) << r.typed;
    }
    QSqlQuery q = w.db().query("SELECT count(*) FROM fdj");
    ASSERT_TRUE(q.exec() && q.next());
    EXPECT_EQ(q.value(0).toInt(), 0);
    EXPECT_EQ(QDir(record_folder(home())).entryList(QDir::Files | QDir::Hidden), QStringList{".keep"});

    // Full-width digits are the digits they are, wherever they are read:
    // left in the box, "确定" takes them; leaving the box shows them in
    // ASCII; the save stores the number.
    dialogs_.clear();
    testing_support::type_into(box(w, 2), QStringLiteral("４１５"));
    leave(box(w, 2), Qt::ActiveWindowFocusReason);
    ok->click();
    EXPECT_TRUE(dialogs_.messages().empty());
    EXPECT_EQ(app().rated_voltage, 415.0f);
    testing_support::type_into(box(w, 4), QStringLiteral("　２．５"));
    leave(box(w, 4), Qt::TabFocusReason);
    EXPECT_TRUE(dialogs_.messages().empty());
    EXPECT_EQ(box(w, 4)->text(), " 2.5");
    w.action("isave")->trigger();
    QSqlQuery row = w.db().query("SELECT ed_v, pt FROM fdj WHERE bianhao = ?", {"BIG-1"});
    ASSERT_TRUE(row.exec() && row.next());
    EXPECT_EQ(row.value(0).toDouble(), 415.0);
    EXPECT_EQ(row.value(1).toDouble(), 2.5);
}
