#include "platform/database.h"
#include "records/record_browser_window.h"
#include "records/record_browser.h"
#include "records/record_files.h"
#include "records/record_session.h"
#include "support/box_check.h"
#include "support/fixtures.h"
#include "workbook/pdf_probe.h"
#include "workbook/sheet_print.h"
#include "widgets/balloon_tip.h"

#include <QFile>
#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QSqlQuery>
#include <QTreeWidget>
#include <QtTest/QTest>
#include <gtest/gtest.h>

using namespace records;

class RecordLoadTest : public HomeTest {
protected:
    void SetUp() override
    {
        HomeTest::SetUp();
        QString error;
        ASSERT_TRUE(db.open(path("fdj97.mdb"), &error)) << qPrintable(error);
        s = std::make_unique<RecordSession>(db, home());
        ASSERT_TRUE(s->start_up("测试报告", &error)) << qPrintable(error);
        LifecycleHooks& h = s->lifecycle.hooks;
        h.refresh_report = [this](QString*) -> const Workbook* { return &report; };
        h.replot_realtime = [this](const std::vector<RtRow>& p) { plotted = p; };
        h.draw_transient = [this](const TransientCurve& c) { curves.push_back(c); };
        h.after_load = [this] { ++after_load; };
        s->lifecycle.today = [] { return QDate(2026, 12, 15); };
        s->lifecycle.inew_Click();
        dialogs_.clear();
    }
    // A record with logs and sudden load results, saved and left on screen.
    void fill_params(const QString& serial)
    {
        const QStringList t = {"GF-50", serial, "400", "50", "2", "200", "柴油机", "电子",
                               "同步机", "无刷", "0.8", "50.5", "20℃", "55%", "100kPa",
                               "王五", "赵六"};
        for (int i = 0; i < t.size(); ++i)
            s->params.set_text(i, t[i]);
    }
    void save_record(const QString& serial)
    {
        fill_params(serial);
        RecordBooks& b = s->books;
        b.steady_book.set_text(1, 1, 2, "231.5");
        b.alarm_log.set_text(1, 1, 1, "10:00:00");
        b.alarm_log.set_text(1, 2, 1, "10:00:05");
        // Inspection across midnight: the rows after it sort first.
        b.rt_log.set_text(1, 1, 1, "23:59:58");
        b.rt_log.set_text(1, 1, 2, "230");
        b.rt_log.set_text(1, 2, 1, "00:00:01");
        b.rt_log.set_text(1, 2, 2, "231");
        b.rt_log.set_text(1, 3, 1, "00:00:02");
        Workbook& d = b.data_book;
        d.set_text(kDataSheet, 1, 1, "400");
        d.set_text(kDataSheet, 1, 8, "2");
        d.set_text(kDataSheet, 51, 1, "398.25");
        d.set_text(kDataSheet, 52, 1, "401");
        d.set_text(kDataSheet, 2, 7, "0.05");
        d.set_text(kDataSheet, 10, 1, "δu%: -12.50");
        d.set_text(kDataSheet, 14, 1, "350.0V");
        d.set_text(kDataSheet, 21, 1, "1.5s");
        d.set_text(kDataSheet, 11, 2, "48.20");
        d.set_text(kDataSheet, 15, 2, "2.00s");
        dialogs_.push(Answer::Cancel);
        s->lifecycle.isave_Click();
        ASSERT_FALSE(app().new_record) << qPrintable(dialogs_.messages().front());
        dialogs_.clear();
    }

    Database db;
    std::unique_ptr<RecordSession> s;
    Workbook report;
    std::vector<RtRow> plotted;
    std::vector<TransientCurve> curves;
    int after_load = 0;
};

TEST_F(RecordLoadTest, ASavedRecordComesBackWithItsLogsCurvesAndResults)
{
    const QString serial = "O'Brien-1";
    save_record(serial);
    const Workbook steady = s->books.steady_book;
    // Another record on screen, with results of its own in tran_book.
    s->lifecycle.data_new();
    s->params.set_text(1, "OTHER");
    s->books.tran_book.set_text(4, 13, 3, "old");
    s->books.alarm_count = 7;
    app().three_phase = false;
    dialogs_.clear();

    dialogs_.push(Answer::Ok);
    EXPECT_EQ(s->loader.load_record("o'brien-1"), RecordLoader::Outcome::Loaded);
    ASSERT_EQ(dialogs_.messages().size(), 1u);
    EXPECT_EQ(dialogs_.shown()[0].title, "提示");
    EXPECT_EQ(dialogs_.shown()[0].default_button, Answer::Cancel);
    EXPECT_EQ(s->params.text(1), serial);
    EXPECT_EQ(s->params.text(18), serial);
    EXPECT_EQ(s->params.text(2), "400");
    EXPECT_EQ(s->params.text(10), "0.8");
    EXPECT_EQ(s->params.text(16), "赵六");
    EXPECT_FLOAT_EQ(app().rated_voltage, 400);
    EXPECT_TRUE(app().three_phase);
    EXPECT_EQ(s->books.steady_book, steady);
    EXPECT_EQ(s->books.alarm_count, 2);
    EXPECT_EQ(s->books.tick_count, 3);
    EXPECT_EQ(s->books.rt_log.text(1, 1, 1), "00:00:01");
    ASSERT_EQ(plotted.size(), 3u);
    EXPECT_EQ(plotted[0].label, "00:00:01");
    EXPECT_EQ(plotted[0].y[0], 231);

    ASSERT_EQ(curves.size(), 6u);
    EXPECT_EQ(curves[0].points(), 2);
    EXPECT_EQ(curves[0].y[0][0], 398.25);
    EXPECT_EQ(curves[0].labels[1], "0.1");  // 0.05 with "#0.0"
    EXPECT_DOUBLE_EQ(curves[0].y_min, 260);
    EXPECT_DOUBLE_EQ(curves[0].y_max, 540);
    EXPECT_EQ(curves[2].points(), 2);
    EXPECT_DOUBLE_EQ(curves[2].y_max, 1);  // no rated value: 0 to largest + 1
    for (const Workbook* b : {&s->books.tran_book, &s->books.print_book}) {
        EXPECT_EQ(b->text(1, 13, 3), "δu%: -12.50");
        EXPECT_EQ(b->text(1, 13, 6), "350.0V");
        EXPECT_EQ(b->text(1, 16, 8), "1.5s");
        EXPECT_EQ(b->text(2, 13, 6), "48.20");
        EXPECT_EQ(b->text(2, 13, 8), "2.00s");
        EXPECT_EQ(b->text(4, 13, 3), "");  // no removal test: emptied
    }
    EXPECT_EQ(after_load, 1);
    // Loaded in the new state, a save takes the insert path and meets its row.
    dialogs_.clear();
    s->lifecycle.isave_Click();
    EXPECT_EQ(dialogs_.messages().at(0), "此发电机编号重复，请修改后重试！ ");
}

TEST_F(RecordLoadTest, RefusalsAndFailuresLeaveTheCurrentRecord)
{
    save_record("G-01");
    s->lifecycle.data_new();
    s->params.set_text(1, "CURRENT");
    s->books.steady_book.set_text(1, 1, 2, "keep");
    const Workbook steady = s->books.steady_book;
    // A row whose serial would name a file outside the record folder.
    ASSERT_TRUE(db.exec("INSERT INTO fdj (bianhao, nian, yue, ri) VALUES (?, '2026', '12', '15')",
                        {"../G-01"}));

    struct Case {
        const char* name;
        QString serial;
        std::function<void()> damage;
        RecordLoader::Outcome outcome;
        QString message;  // start of the message after the confirmation
    };
    const Case cases[] = {
        {"empty", "", {}, RecordLoader::Outcome::Refused, "发电机编号错误！"},
        {"unsafe", "../G-01", {}, RecordLoader::Outcome::Refused, "产品编号“../G-01”"},
        {"unknown", "NONE", {}, RecordLoader::Outcome::NotFound, "记录未找到！"},
        {"missing data book", "G-01", [&] { QFile::remove(record_file(home(), "wp", "G-01")); },
         RecordLoader::Outcome::Failed, "该记录的图表曲线未找到！"},
        {"damaged alarm log", "G-01",
         [&] {
             QFile f(record_file(home(), "a", "G-01"));
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
             f.write("not a workbook");
         },
         RecordLoader::Outcome::Failed, ""},
    };
    for (const Case& c : cases) {
        if (c.damage)
            c.damage();
        dialogs_.clear();
        dialogs_.push(Answer::Ok);
        EXPECT_EQ(s->loader.load_record(c.serial), c.outcome) << c.name;
        ASSERT_EQ(dialogs_.messages().size(), 2u) << c.name;
        EXPECT_TRUE(dialogs_.messages()[1].startsWith(c.message)) << c.name;
        EXPECT_EQ(s->params.text(1), "CURRENT") << c.name;
        EXPECT_EQ(s->books.steady_book, steady) << c.name;
        EXPECT_TRUE(curves.empty()) << c.name;
    }
    dialogs_.clear();
    // Enter on the confirmation keeps the record on screen.
    EXPECT_EQ(s->loader.load_record("G-01"), RecordLoader::Outcome::Cancelled);
    EXPECT_EQ(dialogs_.messages().size(), 1u);
}

TEST(RecordTree, RecordsGroupedByDateNewestFirst)
{
    // Rows in the browser's order: date descending, serial descending.
    const std::vector<DateRow> rows = {
        {"2023", "09", "05", "9"}, {"2023", "09", "05", "10"}, {"2023", "09", "01", "A17"},
        {"2022", "09", "05", "B2"}};
    const std::vector<TreeNode> want = {
        {"nian2023", "2023年", "", 1, 2},
        {"nian2023yue09", "09月", "nian2023", 3, 5},
        {"nian2023yue09ri05", "05日", "nian2023yue09", 6, 8},
        {"wp9", "9", "nian2023yue09ri05", 13, 14},
        {"wp10", "10", "nian2023yue09ri05", 13, 14},
        {"nian2023yue09ri01", "01日", "nian2023yue09", 6, 8},
        {"wpA17", "A17", "nian2023yue09ri01", 13, 14},
        {"nian2022", "2022年", "", 1, 2},
        {"nian2022yue09", "09月", "nian2022", 3, 5},
        {"nian2022yue09ri05", "05日", "nian2022yue09", 6, 8},
        {"wpB2", "B2", "nian2022yue09ri05", 13, 14},
    };
    EXPECT_EQ(build_tree(rows), want);
    EXPECT_TRUE(build_tree({}).empty());
}

TEST_F(RecordLoadTest, BrowserShowsTheNewestAndDeletesOnlyForAdministrators)
{
    save_record("A1");
    s->lifecycle.data_new();
    save_record("B2");
    ASSERT_TRUE(db.exec("UPDATE fdj SET nian = '2025' WHERE bianhao = ?", {"A1"}));

    app().user_level = 0;
    {
        RecordBrowserWindow w(*s, db);
        EXPECT_EQ(w.windowTitle(), "数据查询");
        EXPECT_EQ(w.Text1->text(), "B2");  // the newest record on preview
        EXPECT_EQ(w.selected_key(), "wpB2");
        EXPECT_EQ(w.books[0].text(1, 1, 2), "231.5");
        EXPECT_EQ(w.SSTree1->topLevelItemCount(), 2);
        EXPECT_FALSE(w.mnudel->isEnabled());
        EXPECT_FALSE(w.mnusave->isVisible());
        w.TabStrip1->setCurrentIndex(2);
        EXPECT_EQ(w.mnuprn->text(), "打印 (全部性能报告)");
        EXPECT_EQ(w.SmartButton1[1]->text(), "导出性能报告");

        // Not yet clicked: no record for the commands.
        dialogs_.clear();
        w.mnuxx_Click();
        EXPECT_EQ(dialogs_.messages(), std::vector<QString>{"没有选择记录！"});
        // A click on A1's node makes it the record of the commands.
        QTreeWidgetItem* a1 = w.node("wpA1");
        ASSERT_NE(a1, nullptr);
        for (QTreeWidgetItem* p = a1->parent(); p; p = p->parent())
            p->setExpanded(true);
        w.SSTree1->scrollToItem(a1);
        w.SSTree1_MouseButton(Qt::LeftButton, w.SSTree1->visualItemRect(a1).center());
        EXPECT_EQ(s->browser_key, "wpA1");
        EXPECT_EQ(w.Text1->text(), "A1");

        // An operator is refused at the command, whatever the menu shows.
        dialogs_.clear();
        w.mnudel_Click();
        EXPECT_EQ(dialogs_.messages().size(), 1u);
        EXPECT_TRUE(QFile::exists(record_file(home(), "wp", "A1")));
        EXPECT_NE(w.node("wpA1"), nullptr);

        app().user_level = 1;
        dialogs_.clear();
        w.mnudel_Click();  // Enter on the question keeps the record
        EXPECT_EQ(dialogs_.messages(), std::vector<QString>{"确定删除此记录吗？"});
        EXPECT_EQ(dialogs_.shown().front().default_button, Answer::Cancel);
        EXPECT_TRUE(QFile::exists(record_file(home(), "wp", "A1")));
        EXPECT_NE(w.node("wpA1"), nullptr);

        dialogs_.clear();
        dialogs_.push(Answer::Ok);
        w.mnudel_Click();
        EXPECT_EQ(dialogs_.messages(),
                  (std::vector<QString>{"确定删除此记录吗？", "删除记录成功！"}));
        EXPECT_EQ(w.node("wpA1"), nullptr);
    }
    QSqlQuery q = db.query("SELECT count(*) FROM fdj WHERE bianhao = ?", {"A1"});
    ASSERT_TRUE(q.exec() && q.next());
    EXPECT_EQ(q.value(0).toInt(), 0);
    for (const char* p : kDeleteOrder) {
        EXPECT_FALSE(QFile::exists(record_file(home(), p, "A1"))) << p;
        EXPECT_TRUE(QFile::exists(record_file(home(), p, "B2"))) << p;
    }
}

TEST_F(RecordLoadTest, BrowserSortsSerialsWithoutCaseTipsOnDetailAndExportsXlsx)
{
    save_record("a2");
    s->lifecycle.data_new();
    save_record("B1");
    RecordBrowserWindow w(*s, db);
    // The same day: "B1" sorts above "a2", as the table compares serials.
    EXPECT_EQ(w.Text1->text(), "B1");
    QTreeWidgetItem* day = w.node("wpB1")->parent();
    ASSERT_EQ(day->childCount(), 2);
    EXPECT_EQ(day->child(1)->text(0), "a2");

    // Resting on "详细" brings up its balloon tip; leaving takes it away.
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    w.NiceToolTip1->DelayTime = 2;
    QTest::mouseMove(w.SmartButton1[0], w.SmartButton1[0]->rect().center());
    QTest::mouseMove(w.SmartButton1[0], w.SmartButton1[0]->rect().center() + QPoint(1, 0));
    EXPECT_TRUE(QTest::qWaitFor([&] { return w.NiceToolTip1->tip_window() != nullptr; }, 3000));
    ASSERT_NE(w.NiceToolTip1->tip_window(), nullptr);
    EXPECT_TRUE(w.NiceToolTip1->tip_window()->isVisible());
    EXPECT_EQ(w.NiceToolTip1->content().title, "提示：");
    EXPECT_EQ(w.NiceToolTip1->content().text, "将此记录的数据恢复到主界面，重现试验时的状态！");
    QTest::mouseMove(w.Text1, w.Text1->rect().center());
    EXPECT_TRUE(QTest::qWaitFor([&] { return w.NiceToolTip1->tip_window() == nullptr; }, 3000));
    QTest::mouseMove(w.SmartButton1[4], w.SmartButton1[4]->rect().center());
    testing_support::pump(200);
    EXPECT_EQ(w.NiceToolTip1->tip_window(), nullptr) << "the other buttons have no tip";

    // The export's box proposes the tab and the serial; a name typed without
    // a suffix is written as ".xlsx".
    dialogs_.clear();
    dialogs_.push(temp_path("steady"));
    w.SmartButton1[1]->click();
    ASSERT_FALSE(dialogs_.shown().empty());
    EXPECT_TRUE(dialogs_.shown().front().text.endsWith("稳态数据.xlsx"));
    EXPECT_TRUE(QFile::exists(temp_path("steady.xlsx")));
    EXPECT_EQ(dialogs_.messages().back(), "导出数据成功!");
}

// The record commands' message boxes as a user reads them, one row each.
TEST_F(RecordLoadTest, RecordCommandsShowTheirTexts)
{
    save_record("A1");
    app().user_level = 1;
    RecordBrowserWindow w(*s, db);
    struct Row {
        const char* name;
        std::function<void()> act;       // the command, with the answers it needs
        std::vector<ExpectedBox> boxes;  // every box it shows, in order
    };
    const Row rows[] = {
        {"parameters missing",
         [&] {
             s->params.set_text(2, "");
             s->lifecycle.CurtButton1_Click(1);
             s->params.set_text(2, "400");
         },
         {{"请填写主要参数！"}}},
        {"serial taken",
         [&] {
             s->lifecycle.data_new();
             fill_params("A1");
             s->lifecycle.isave_Click();
         },
         {{"此发电机编号重复，请修改后重试！ "}}},
        {"saved, no new test",
         [&] {
             s->lifecycle.data_new();
             fill_params("B2");
             dialogs_.push(Answer::Ok);
             dialogs_.push(Answer::Cancel);
             s->lifecycle.isave_Click();
         },
         {{"保存成功!开始新的测试吗？\r\n注意：选确定则清除所有数据！", Buttons::OkCancel},
          {"确定开始新的测试吗？", Buttons::OkCancel}}},
        {"load, no serial", [&] { dialogs_.push(Answer::Ok); s->loader.load_record(""); },
         {{"主界面中当前试验数据未保存，继续吗？", Buttons::OkCancel, "提示"}, {"发电机编号错误！"}}},
        {"load, unknown", [&] { dialogs_.push(Answer::Ok); s->loader.load_record("NONE"); },
         {{"主界面中当前试验数据未保存，继续吗？", Buttons::OkCancel, "提示"}, {"记录未找到！"}}},
        {"load, curves missing",
         [&] {
             QFile::remove(record_file(home(), "wp", "B2"));
             dialogs_.push(Answer::Ok);
             s->loader.load_record("B2");
         },
         {{"主界面中当前试验数据未保存，继续吗？", Buttons::OkCancel, "提示"}, {"该记录的图表曲线未找到！"}}},
        {"browser, nothing chosen", [&] { w.SmartButton1_Click(0); }, {{"没有选择记录！"}}},
        {"browser, delete nothing chosen", [&] { w.mnudel_Click(); }, {{"没有选择记录！"}}},
    };
    for (const Row& r : rows) {
        dialogs_.clear();
        r.act();
        ASSERT_EQ(dialogs_.shown().size(), r.boxes.size()) << r.name;
        for (std::size_t i = 0; i < r.boxes.size(); ++i)
            expect_box(dialogs_.shown()[i], r.boxes[i], r.name);
    }
}

namespace {
// Whether page p of a PDF lies across (wider than high), through pdfinfo.
bool page_across(const QString& pdf, int p)
{
    const QString n = QString::number(p);
    const QString info = pdf_probe::run("pdfinfo", {"-f", n, "-l", n, pdf}).value_or(QString());
    const auto m = QRegularExpression("Page\\s+" + n + " size:\\s+([\\d.]+) x ([\\d.]+)").match(info);
    return m.hasMatch() && m.captured(1).toDouble() > m.captured(2).toDouble();
}
}  // namespace

// The transient tab as the user prints it: 打印 prints the chosen curve
// sheets with the print dialog, each whole on one landscape page with its
// picture and results, then the chosen harmonics page without a dialog;
// 打印 (全部瞬态数据) prints every sheet, each curve sheet on one page.
TEST_F(RecordLoadTest, BrowserPrintsTheTransientTabOneCurveAPage)
{
    NEED_POPPLER();
    Workbook& tb = s->books.tran_book;
    QImage curve(400, 200, QImage::Format_RGB32);
    curve.fill(Qt::darkBlue);
    const struct {
        int sheet;
        const char* result;
    } curves[] = {{1, "δu%: -12.50"}, {4, "δu%: 9.75"}};
    for (const auto& c : curves) {
        tb.add_picture(c.sheet, curve, wb::Anchor{1, 0, 8, 12});
        tb.set_text(c.sheet, 13, 3, QString::fromUtf8(c.result));
        tb.set_print_flag(c.sheet, true);
    }
    tb.set_text(7, 2, 2, "000: 1.00");
    tb.set_print_flag(7, true);
    save_record("A1");
    app().print_pdf_dir = temp_path("pdf");
    QDir().mkpath(app().print_pdf_dir);
    RecordBrowserWindow w(*s, db);
    w.TabStrip1->setCurrentIndex(1);
    EXPECT_EQ(w.mnuprn->text(), "打印 (全部瞬态数据)");

    dialogs_.clear();
    dialogs_.push(true);
    w.SmartButton1[2]->click();
    ASSERT_EQ(dialogs_.shown().size(), 1u);  // one print dialog, for the curves
    EXPECT_EQ(dialogs_.shown()[0].kind, ScriptedDialogs::Kind::Print);
    QStringList pdfs = pdf_probe::files(app().print_pdf_dir);
    ASSERT_EQ(pdfs.size(), 2);
    ASSERT_EQ(pdf_probe::pages(pdfs[0]), 2);
    for (int p = 1; p <= 2; ++p) {
        EXPECT_TRUE(page_across(pdfs[0], p)) << p;
        EXPECT_EQ(pdf_probe::images(pdfs[0], p), 1) << p;
        const QString text = pdf_probe::text(pdfs[0], p);
        EXPECT_TRUE(text.contains(QString::fromUtf8(curves[p - 1].result))) << p;
        EXPECT_TRUE(text.contains("恢复时间")) << p;
    }
    EXPECT_EQ(pdf_probe::pages(pdfs[1]), 1);  // the harmonics page, upright
    EXPECT_FALSE(page_across(pdfs[1], 1));
    EXPECT_TRUE(pdf_probe::text(pdfs[1]).contains("000: 1.00"));
    EXPECT_EQ(w.books[1].page_setup(1), tb.page_setup(1));  // the shown book keeps its setup

    // Print all: every sheet that holds something, each curve sheet whole.
    dialogs_.clear();
    dialogs_.push(true);
    w.mnuprn->trigger();
    pdfs = pdf_probe::files(app().print_pdf_dir);
    ASSERT_EQ(pdfs.size(), 3);
    int holding = 0;
    for (int sheet = 1; sheet <= w.books[1].sheet_count(); ++sheet)
        holding += !wb::print_block(w.books[1], sheet).empty();
    EXPECT_EQ(pdf_probe::pages(pdfs[2]), holding);
    EXPECT_EQ(pdf_probe::images(pdfs[2]), 2);
}
