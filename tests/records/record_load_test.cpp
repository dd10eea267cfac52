#include "records/record_browser_window.h"
#include "record_fixture.h"
#include "support/box_check.h"

#include <QFile>
#include <gtest/gtest.h>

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
