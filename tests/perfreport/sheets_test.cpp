/*
 * Fills the four-sheet report from small source books and checks the cells it writes.
 * `fill_report` does the whole report; the tests of single sheets choose the active sheet and call
 * that sheet's fill themselves. The inputs are the steady and transient books, the parameter texts
 * behind `src_` and the ratings in `app()`, and the fixture sets them all before each test.
 * Expected figures are worked out by hand from the few cells a test fills.
 */
#include "perfreport/rates.h"
#include "perfreport/sheets.h"
#include "platform/app_state.h"
#include "support/fixtures.h"

#include <QDir>
#include <gtest/gtest.h>

using namespace perfreport;

namespace {

// `src_` points at the fixture's own books and reads `params_` at each call, so a test can change
// either and fill again.
class Sheets : public HomeTest {
protected:
    void SetUp() override
    {
        HomeTest::SetUp();
        steady_.set_sheet_count(11);
        tran_.set_sheet_count(8);
        QString error;
        // A fatal failure in the set-up keeps the test body from running, so no test fills a book
        // without its template.
        ASSERT_TRUE(report_.load(QDir(home()).filePath("bg.vts"), &error)) << qPrintable(error);
        ASSERT_EQ(report_.sheet_count(), 4);
        src_.steady = &steady_;
        src_.tran = &tran_;
        src_.title = QStringLiteral("测试厂");
        src_.param = [this](int k) { return params_[k]; };
        src_.now = QDateTime(QDate(2026, 3, 4), QTime(13, 5, 9));
        // Each parameter gets a text of its own, so a header cell filled from the wrong index
        // shows up. The four set below must read as numbers.
        for (int k = 0; k < 19; ++k) params_[k] = QStringLiteral("p%1").arg(k);
        params_[3] = "50";
        params_[11] = "50";
        params_[13] = "65";
        params_[14] = "101.3";
        app().rated_voltage = 400;
        app().rated_frequency = 50;
    }
    // Writes one load step: sheet `s` of the steady book takes the three phase voltages in row 1
    // and the frequency in row 11. Step `s` comes out on row 17 + s of report sheet 1, so step 2
    // is row 19.
    void phases(int s, const char* a, const char* b, const char* c, const char* f = "")
    {
        steady_.set_text(s, 1, 2, a);
        steady_.set_text(s, 1, 3, b);
        steady_.set_text(s, 1, 4, c);
        steady_.set_text(s, 11, 5, f);
    }
    QString cell(int s, int r, int c) const { return report_.text(s, r, c); }

    Workbook steady_, tran_, report_;
    ReportSources src_;
    QString params_[19];
};

}  // namespace

TEST_F(Sheets, EmptyBooksGiveEmptyRowsAndNoSummaries)
{
    fill_report(report_, src_);
    EXPECT_EQ(report_.active_sheet(), 1);
    for (int c = 2; c <= 18; ++c) EXPECT_EQ(cell(1, 18, c), "") << c;
    // No load step was tested: every summary figure is without data.
    const std::pair<int, int> summaries[][6] = {
        {{29, 7}, {30, 7}, {29, 16}, {30, 16}, {29, 16}, {30, 16}},
        {{31, 5}, {32, 5}, {31, 11}, {32, 11}, {31, 17}, {31, 17}},
        {{31, 5}, {20, 11}, {32, 5}, {31, 11}, {32, 11}, {31, 17}},
        {{31, 5}, {32, 5}, {31, 11}, {31, 17}, {32, 11}, {32, 17}},
    };
    // The table rows count from 0 and the sheets from 1. Some cells stand twice in a row of the
    // table, which just checks them again.
    for (int s = 1; s <= 4; ++s)
        for (const auto& [r, c] : summaries[s - 1])
            EXPECT_EQ(cell(s, r, c), kNoRate) << s << ": " << r << "," << c;
    // Labels of the template stay.
    EXPECT_EQ(cell(1, 3, 2), "产品型号");
}

TEST_F(Sheets, HeaderCells)
{
    fill_report(report_, src_);
    EXPECT_EQ(cell(1, 2, 1), "测试厂");
    // The unit is added by the fill: parameter 13 is the bare 65.
    EXPECT_EQ(cell(1, 7, 5), "65%");
    EXPECT_EQ(cell(1, 7, 17), "101.3kPa");
    EXPECT_EQ(cell(1, 36, 15), "2026-03-04");
    EXPECT_EQ(cell(1, 36, 18), "13:05:09");
    EXPECT_EQ(cell(1, 3, 15), "p8");
    for (int s = 2; s <= 4; ++s) {
        EXPECT_EQ(cell(s, 10, 3), "65%");
        EXPECT_EQ(cell(s, 10, 11), "101.3kPa");
        EXPECT_EQ(cell(s, 3, 18), "13:05:09");
        EXPECT_EQ(cell(s, 38, 11), "p16");
    }
}

TEST_F(Sheets, SheetOneRatesAndExtremes)
{
    phases(1, "230.5", "400", "400", "50.5");
    phases(2, "410", "405", "395");
    phases(3, "404", "404", "404");
    // Row 34 holds the upper value and row 35 the lower: (12 - 11) / 23 gives 4.35. Step 3 has
    // them the other way round and gives 0.
    steady_.set_text(2, 34, 1, "12.0");
    steady_.set_text(2, 35, 1, "11.0");
    steady_.set_text(3, 34, 1, "11.0");
    steady_.set_text(3, 35, 1, "12.0");
    steady_.set_text(4, 35, 1, "11.0");  // no upper value: no rate
    tran_.set_text(1, 16, 3, "δu%: 12.34");
    tran_.set_text(5, 13, 8, "1.5s");
    report_.set_active_sheet(1);
    fill_summary_sheet(report_, src_, false);
    EXPECT_EQ(cell(1, 14, 3), "Ua:230.5");
    EXPECT_EQ(cell(1, 19, 11), "0.83");
    // Step 3 is 404 on each phase, so |404 - 400| / 400 gives 1.00.
    EXPECT_EQ(cell(1, 20, 11), "1.00");
    EXPECT_EQ(cell(1, 18, 12), "1.00");
    EXPECT_EQ(cell(1, 19, 17), "4.35");
    EXPECT_EQ(cell(1, 20, 17), "0");
    EXPECT_EQ(cell(1, 21, 17), "");
    // Steps 4 to 11 were not tested: they are no minimum.
    // |(230.5 + 400 + 400) / 3 - 400| / 400 * 100 = 14.125 is the maximum.
    EXPECT_EQ(cell(1, 18, 11), "14.13");
    EXPECT_EQ(cell(1, 29, 7), "14.13/0.83");
    EXPECT_EQ(cell(1, 30, 7), "4.35");
    EXPECT_EQ(cell(1, 29, 16), "1.00");
    EXPECT_EQ(cell(1, 34, 2), "δu%: 12.34");
    EXPECT_EQ(cell(1, 34, 17), "1.5s");
}

TEST_F(Sheets, SheetsTwoAndThreeFigures)
{
    phases(1, "231", "229", "230", "50.50");
    phases(2, "225", "225", "225");
    phases(3, "215", "215", "215");
    steady_.set_text(1, 36, 1, "0.52");
    steady_.set_text(2, 36, 1, "0.61");
    steady_.set_text(1, 17, 5, "3.2");
    steady_.set_text(2, 17, 5, "4.1");
    steady_.set_text(1, 35, 2, "1.0/2.0");
    app().rated_voltage = 220;
    report_.set_active_sheet(2);
    fill_test_figures_sheet(report_, src_, false);
    // Largest and smallest of the tested steps, in that order.
    EXPECT_EQ(cell(2, 31, 5), "0.61/0.52");
    EXPECT_EQ(cell(2, 32, 11), "1.00");
    // The larger of 3.2 and 4.1, written with two decimals.
    EXPECT_EQ(cell(2, 31, 17), "4.10%");
    EXPECT_EQ(cell(2, 20, 13), "1.0/2.0");
    // The steps' mean voltages are 230, 225 and 215; sheet 3 takes half the distance from highest
    // to lowest against the rated voltage.
    report_.set_active_sheet(3);
    fill_voltage_band_sheet(report_, src_, false);
    // (230 - 215) / 2 / 220 * 100
    EXPECT_EQ(cell(3, 31, 5), "3.4");
    EXPECT_EQ(cell(3, 20, 11), "3.4");
    EXPECT_EQ(cell(3, 21, 11), "0.61");
    // The fills below write over the same cells, so each check sees the newest figures and not
    // those of the fill before.
    params_[3] = "";  // no rated frequency: no division by zero
    fill_voltage_band_sheet(report_, src_, false);
    EXPECT_EQ(cell(3, 32, 11), kNoRate);
    // A rated voltage of 0: the band is taken against the 220 that sheet
    // 1's regulation rates divide by, (230 - 215) / 2 / 220 * 100 again.
    app().rated_voltage = 0;
    fill_voltage_band_sheet(report_, src_, false);
    EXPECT_EQ(cell(3, 31, 5), "3.4");
    EXPECT_EQ(cell(3, 20, 11), "3.4");
    app().rated_voltage = 380;
    fill_voltage_band_sheet(report_, src_, false);
    // The same 7.5 V against 380 gives 1.97, rounded to 2.0.
    EXPECT_EQ(cell(3, 31, 5), "2.0");
}

TEST_F(Sheets, SheetFourRatesKeepTemplateColumns)
{
    // A mark in a column the fill must leave to the template.
    report_.set_text(4, 20, 14, "keep");
    phases(1, "410", "405", "395", "49.0");
    steady_.set_text(1, 37, 1, "50.5");
    steady_.set_text(1, 38, 1, "49.5");
    steady_.set_text(1, 22, 5, "7.25");
    params_[11] = "50.0";
    app().rated_frequency = 60;
    report_.set_active_sheet(4);
    fill_setting_sheet(report_, src_, false);
    EXPECT_EQ(cell(4, 20, 11), "0.83");
    // 49.0 is compared with 50 but divided by the rated 60, which gives 1.67; compared with 60 it
    // would be 18.33.
    EXPECT_EQ(cell(4, 20, 12), "1.67");
    // (50.5 - 49.5) / (50.5 + 49.5) gives 1.00.
    EXPECT_EQ(cell(4, 20, 18), "1.00");
    EXPECT_EQ(cell(4, 20, 14), "keep");
    // With a single step tested, it is both the largest and the smallest.
    EXPECT_EQ(cell(4, 31, 5), "0.83/0.83");
    EXPECT_EQ(cell(4, 32, 17), "7.25");
}
