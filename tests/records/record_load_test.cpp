#include "records/record_browser_window.h"
#include "record_fixture.h"
#include "records/transient_rebuild.h"
#include "support/box_check.h"
#include "workbook/pdf_probe.h"
#include "workbook/sheet_print.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabBar>
#include <gtest/gtest.h>

// A damaged point count in the stored data book is taken within the 800
// points the layout holds, whatever number it holds.
TEST_F(RecordLoadTest, ADamagedPointCountLoadsWithinTheCurvesRoom)
{
    save_record("DMG-1");
    const QString file = record_file(home(), "wp", "DMG-1");  // the data book
    Workbook d;
    ASSERT_TRUE(d.load(file));
    d.set_text(kDataSheet, 1, 8, "1e300");   // application
    d.set_text(kDataSheet, 2, 8, "-1e300");  // removal
    ASSERT_TRUE(d.save(file));
    s->lifecycle.data_new();
    dialogs_.clear();
    dialogs_.push(Answer::Ok);
    ASSERT_EQ(s->loader.load_record("DMG-1"), RecordLoader::Outcome::Loaded);
    ASSERT_EQ(curves.size(), 6u);
    for (const TransientCurve& c : curves)
        EXPECT_EQ(c.points(), c.sheet <= 3 ? kMaxCurvePoints : 0) << c.sheet;
    ASSERT_FALSE(curves[0].y[0].empty());
    EXPECT_EQ(curves[0].y[0][0], 398.25);
}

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

// The record commands' message boxes as a user reads them, one row each.
TEST_F(RecordLoadTest, RecordCommandsShowTheirTexts)
{
    app().user_level = 1;
    RecordBrowserWindow w(*s, db);  // loaded on an empty table: nothing chosen
    save_record("A1");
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
