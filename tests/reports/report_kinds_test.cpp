// The report-kind tables, header cells, row layouts and print plans.
#include "workbook/workbook.h"
#include "workbook/sheet_print.h"
#include "reports/log_rows.h"
#include "reports/recovery.h"
#include "reports/report_kinds.h"
#include "support/fixtures.h"
#include "support/full_disk.h"

#include <QDir>

using namespace reports;

// Checks every kind in the table under both phase settings, then the optional third argument and
// the accuracy report's own lookups, which aren't keyed like the others.
TEST(ReportKinds, TemplateNamesByKindAndPhase)
{
    // The suffix 3 or 1 on a column is the phase flag passed as true or false. An empty act3 or
    // act1 means the kind has no template to load on activation, though it still has a file name
    // to save under.
    struct Row { int kind; const char *act3, *act1, *save3, *save1, *stem; };
    const Row rows[] = {
        {0, "vxj.vts", "vxj1.vts", "vxj.vts", "vxj1.vts", "连续运行报告"},
        {1, "", "", "vxn.vts", "vxn1.vts", "出厂报告"},
        {2, "vcc.vts", "vcc1.vts", "vcc.vts", "vcc1.vts", "出厂报告"},
        {3, "", "", "vzdy1.vts", "vzdy1.vts", "出厂报告"},
        {4, "", "", "vzdy2.vts", "vzdy2.vts", "出厂报告"},
        {5, "", "", "vjl.vts", "vjl1.vts", "出厂报告"},
        {6, "", "", "vsy.vts", "vsy1.vts", "出厂报告"},
        {7, "", "", "x.vts", "x1.vts", "出厂报告"},
        {8, "", "", "jxn.vts", "jxn1.vts", "出厂报告"},
    };
    for (const Row& r : rows) {
        // Names the kind in a failure, since all rows share the same five checks.
        SCOPED_TRACE(r.kind);
        EXPECT_EQ(activation_template(r.kind, true), QString::fromUtf8(r.act3));
        EXPECT_EQ(activation_template(r.kind, false), QString::fromUtf8(r.act1));
        EXPECT_EQ(saved_template(r.kind, true), QString::fromUtf8(r.save3));
        EXPECT_EQ(saved_template(r.kind, false), QString::fromUtf8(r.save1));
        EXPECT_EQ(export_stem(r.kind), QString::fromUtf8(r.stem));
    }
    // The third argument puts an "e" before the name for kind 8, while kind 2 ignores it. A kind
    // outside the table, such as 9, gives an empty name instead of falling back to another kind's
    // file.
    EXPECT_EQ(saved_template(8, false, true), "ejxn1.vts");
    EXPECT_EQ(saved_template(2, true, true), "vcc.vts");  // no English form
    EXPECT_EQ(saved_template(9, true), "");
    EXPECT_EQ(accuracy_saved_template(0, false), "jdcx.vts");
    EXPECT_EQ(accuracy_saved_template(2, false), "vcc1.vts");
    EXPECT_EQ(accuracy_export_stem(0), "精度测试报告");
    EXPECT_EQ(accuracy_export_stem(2), "精度测试");
}

TEST(ReportKinds, HeaderCellsFromTheGeneratorFields)
{
    // The stub answers with the field number it was asked for, so a cell text such as "p16" proves
    // which generator field feeds that cell.
    const ParamText p = [](int k) { return QStringLiteral("p%1").arg(k); };
    const HeaderCells h = inspection_header(p, "厂", QDate(2026, 3, 4));
    ASSERT_EQ(h.size(), 9u);
    EXPECT_EQ(h[0].text, "厂");
    // Row and column are packed into one number, row * 100 + column: 216 is row 2, column 16. This
    // stays unambiguous while columns are below 100.
    EXPECT_EQ(h[1].row * 100 + h[1].col, 216);
    EXPECT_EQ(h[1].text, "2026-03-04");
    EXPECT_EQ(h[6].row * 100 + h[6].col, 506);
    EXPECT_EQ(h[6].text, "p1");
    const HeaderCells f = factory_header(p, "厂", QDateTime(QDate(2026, 3, 4), QTime(5, 6)));
    ASSERT_EQ(f.size(), 15u);
    EXPECT_EQ(f.back().row * 100 + f.back().col, 719);
    EXPECT_EQ(f.back().text, "p16");
    EXPECT_EQ(f[8].text, "p8");  // (7, 10) gets the generator field too
    EXPECT_EQ(f[10].row * 100 + f[10].col, 416);
    EXPECT_EQ(f[10].text, "2026-03-04 05:06:00");

    // The station must fit one byte: surrounding text is refused, a leading blank is not, and 256
    // is the first value too large.
    std::uint8_t s = 0;
    EXPECT_TRUE(station_byte(" 3", &s));
    EXPECT_EQ(s, 3);
    EXPECT_FALSE(station_byte("x", &s));
    EXPECT_FALSE(station_byte("256", &s));
}

TEST(LogRows, RowLayouts)
{
    std::vector<float> r(33);
    // Each reading is its own index plus a half, so a cell's text shows its source: "6.50" can
    // only be r[6]. r[16] is the exception, made large to show its scaling.
    for (std::size_t k = 0; k < r.size(); ++k) r[k] = float(k) + 0.5f;
    r[16] = 12345.6f;
    const QTime t(8, 9, 10);
    // The row number is the sheet row less 11, as the log starts at row 12: row 14 gives "3".
    const RowTexts ok = log_row(14, r, "成功", t);
    ASSERT_EQ(ok.size(), 13u);
    EXPECT_EQ(ok[0], (CellText{1, "3"}));
    EXPECT_EQ(ok[1], (CellText{2, "08:09:10"}));
    EXPECT_EQ(ok[2], (CellText{3, "0.50"}));
    EXPECT_EQ(ok[5], (CellText{6, "6.50"}));
    EXPECT_EQ(ok[6], (CellText{7, "8.500"}));
    // r[16] is divided by 1000 and kept to two decimals: 12345.6 becomes 12.3456, then "12.35".
    EXPECT_EQ(ok[10], (CellText{11, "12.35"}));
    EXPECT_EQ(ok[11], (CellText{12, "29.500"}));
    EXPECT_EQ(ok[12], (CellText{13, "7.50"}));
    // A failed reading still yields columns 3 to 13, as empty texts. Without them, a continued
    // start that writes over an old row would leave its earlier values beside the failure text.
    RowTexts failed{{1, "1"}, {2, "通讯失败!"}};
    for (int c = 3; c <= 13; ++c) failed.push_back({c, ""});
    EXPECT_EQ(log_row(12, {0}, "通讯失败!", t), failed);

    // The same readings land in other columns here: the scaled r[16] in column 15 and r[7] in
    // column 16, against 11 and 13 in the log row.
    const RowTexts ls = load_step_row(r, t);
    EXPECT_EQ(ls[7], (CellText{15, "12.35"}));
    EXPECT_EQ(ls[8], (CellText{16, "7.50"}));
    EXPECT_EQ(accuracy_row(r, t),
              (RowTexts{{1, "08:09:10"}, {3, "6.50"}, {7, "31.500"}, {10, "30.50"}}));
}

TEST(LogRows, PagesAndPrintAreas)
{
    // The box refuses what is not a whole number of 1 or more.
    for (const char* typo : {"", "0", "-5", "abc", "2.5", "nan", "25x"})
        EXPECT_EQ(rows_per_page(QString::fromUtf8(typo)), std::nullopt) << typo;
    EXPECT_EQ(rows_per_page("25"), 25);
    EXPECT_EQ(rows_per_page(" 25 "), 25);
    EXPECT_EQ(rows_per_page("２５"), 25);
    EXPECT_EQ(rows_per_page("1e20"), wb::kMaxRow);  // a page longer than the sheet
    // row_no is the next row to be written, so a page ends at row_no - 1. The first page is rows 1
    // to 39 whatever the page length; after it a page ends every rpp rows. With 25, row_no 65 is
    // full because 65 - 40 = 25, and its area is rows 40 to 64.
    struct Case { int row_no, rpp; bool full; const char* area; };
    const Case cases[] = {
        {39, 40, false, nullptr}, {40, 40, true, "$A$1:$r$39"}, {79, 40, false, nullptr},
        {80, 40, true, "$A$40:$r$79"}, {120, 40, true, "$A$80:$r$119"}, {65, 25, true, "$A$40:$r$64"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row_no);
        EXPECT_EQ(page_full(c.row_no, c.rpp), c.full);
        if (c.area) EXPECT_EQ(page_area(c.row_no, c.rpp), c.area);
    }
    const QString b14(14, ' ');
    EXPECT_EQ(water_oil_footer({"水温1:", "水温2:", "油压1:", "油压2:"}, {"0", "0", "0", "0"}),
              "水温1:0" + b14 + "水温2:0" + b14 + "油压1:0" + b14 + "油压2:0");
    EXPECT_EQ(inspection_footer("A", "B"), "试验人员：A" + b14 + "检验人员：B" + b14 + "审核人：" +
                                               QString(23, ' ') + "会签：");
    // Names and box texts with an "&" print as typed, not as codes.
    const std::pair<QString, QString> user_footers[] = {
        {inspection_footer("A&B", "&R李四"),
         "试验人员：A&B" + b14 + "检验人员：&R李四" + b14 + "审核人：" + QString(23, ' ') + "会签："},
        {water_oil_footer({"水温1:", "水温2:", "油压1:", "油压2:"}, {"1&2", "0", "&B", "0"}),
         "水温1:1&2" + b14 + "水温2:0" + b14 + "油压1:&B" + b14 + "油压2:0"},
        {parallel_footer("20&C", "50%", "&L"),
         b14 + "温度：20&C" + b14 + "湿度：50%" + b14 + "大气压力：&L"},
    };
    // Parsing the footer back shows what would print. An unescaped "&R" or "&L" would move text to
    // another section and "&B" would switch to bold, hence the checks for one plain centre run and
    // empty sides.
    for (const auto& [codes, printed] : user_footers) {
        const wb::HeaderText f = wb::parse_header(codes, {});
        ASSERT_EQ(f.center.size(), 1u) << codes.toStdString();
        EXPECT_EQ(f.center[0].text, printed);
        EXPECT_FALSE(f.center[0].bold);
        EXPECT_TRUE(f.left.empty() && f.right.empty());
    }
    // Kind 2 prints a fixed form, so the row passed in has no effect; kind 8's area ends at that
    // row.
    EXPECT_EQ(print_area(2, 40), "$A$1:$s$23");
    EXPECT_EQ(print_area(8, 12), "$A$1:$r$12");
    // The formatted range ends one row above the next free row, but never above row 23: 30 gives
    // 29, while 20 gives 23 rather than 19.
    EXPECT_EQ(print_plan(0, true, 30).formatted, (wb::CellRange{3, 1, 29, 18}));
    EXPECT_EQ(print_plan(0, true, 20).formatted, (wb::CellRange{3, 1, 23, 18}));
    EXPECT_DOUBLE_EQ(print_plan(0, false, 20).width_factor, 1.15);
    EXPECT_DOUBLE_EQ(print_plan(2, false, 20).width_factor, 1.35);
    EXPECT_DOUBLE_EQ(print_plan(2, true, 20).height_factor, 1.6);
    EXPECT_EQ(print_plan(3, true, 20).cols, 0);
    EXPECT_EQ(scaled(5, 0.5), 2);  // halves to even
    // 3.5 goes up to 4 while 2.5 above goes down to 2; the pair rules out both truncation and
    // rounding halves up.
    EXPECT_EQ(scaled(7, 0.5), 4);
}

TEST(LogRows, ParallelRowsAndPrint)
{
    // On the combined sheet each cycle takes as many rows as there are sheets, counted from row
    // 12: row 13 with 3 sheets starts at 12 + 1 * 3 = 15, and the second station follows at 16.
    EXPECT_EQ(all_row(12, 3, 1), 12);
    EXPECT_EQ(all_row(12, 3, 2), 13);
    EXPECT_EQ(all_row(13, 3, 1), 15);
    EXPECT_EQ(all_row(13, 3, 2), 16);
    EXPECT_EQ(parallel_print(false, 12, 3).area, "$a$1:$r$23");
    EXPECT_EQ(parallel_print(false, 30, 3).area, "$a$1:$r$29");
    // The combined sheet has no minimum of 23 rows. With 14 as the next row, the last cycle
    // written is 13, whose second station sits on row 16.
    EXPECT_EQ(parallel_print(true, 14, 3).area, "$a$1:$r$16");
    EXPECT_EQ(parallel_print(true, 14, 3).formatted, (wb::CellRange{1, 1, 18, 19}));
}

// For one to six stations, the last cycle that fits writes every row it
// has within the sheets, and the cycle after it would not.
TEST(LogRows, TheLastParallelCycleIsTheLastThatFitsWhole)
{
    for (int stations = 1; stations <= 6; ++stations) {
        // Several stations share one extra combined sheet, while a single station has just its
        // own.
        const int sheets = stations > 1 ? stations + 1 : 1;
        const int last = parallel_last_row_no(sheets);
        // A cycle fits when its row exists on a station's own sheet and the last station's row,
        // the lowest of the cycle, exists on the combined one.
        const auto fits = [&](int n) {
            return n <= wb::kMaxRow && (sheets == 1 || all_row(n, sheets, sheets - 1) <= wb::kMaxRow);
        };
        EXPECT_TRUE(fits(last)) << stations << " stations";
        EXPECT_FALSE(fits(last + 1)) << stations << " stations";
    }
    EXPECT_EQ(parallel_last_row_no(1), wb::kMaxRow);
    EXPECT_EQ(all_row(parallel_last_row_no(3), 3, 2), wb::kMaxRow);
}

class RecoveryTest : public HomeTest {};

TEST_F(RecoveryTest, SavesAfterHalfAnHourAlsoAcrossMidnight)
{
    // The clock counts seconds within the day, so it falls back to 0 at midnight.
    double now = 86400 - 600;  // 23:50
    RecoverySaver s([&] { return now; });
    s.mark();
    Workbook b;
    b.set_text(12, 1, "1");
    now += 1800;  // exactly 1800 s: not yet
    EXPECT_FALSE(s.tick(b, home()));
    EXPECT_FALSE(recovery_exists(home()));
    // 1201 - 85800 is negative; adding a day's 86400 seconds gives 1801, just over the limit.
    now = 1201;  // 00:20:01, 1801 s later
    EXPECT_TRUE(s.tick(b, home()));
    Workbook back;
    ASSERT_TRUE(back.load(recovery_path(home())));
    EXPECT_EQ(back.text(12, 1), "1");
    // The save restarted the interval, so a second tick at the same moment writes nothing.
    EXPECT_FALSE(s.tick(b, home()));
    // A collection that wrote the file removes it when it ends; one that
    // did not leaves the file of an interrupted run alone.
    RecoverySaver other([&] { return now; });
    // True is also the answer when there was nothing to remove; this saver never saved, so the
    // file stays.
    EXPECT_TRUE(other.collection_ended(home()));
    EXPECT_TRUE(recovery_exists(home()));
    EXPECT_TRUE(s.collection_ended(home()));
    EXPECT_FALSE(recovery_exists(home()));
}

TEST_F(RecoveryTest, OnAFullDiskTheEarlierRecoveryFileStaysWhole)
{
    double now = 0;
    RecoverySaver s([&] { return now; });
    s.mark();
    Workbook earlier;
    earlier.set_text(12, 1, "earlier");
    ASSERT_TRUE(earlier.save(recovery_path(home())));
    Workbook b;
    b.set_text(12, 1, "2");
    now = 1801;
    {
        // The full disk lasts only for this block, so the later save has room again.
        FullDisk full;
        EXPECT_FALSE(s.tick(b, home()));
    }
    Workbook back;
    ASSERT_TRUE(back.load(recovery_path(home())));
    EXPECT_EQ(back.text(12, 1), "earlier");
    // The side file of the failed save must be gone too, not just the earlier file intact.
    EXPECT_FALSE(QFile::exists(QDir(home()).filePath(".~tmp.vts.saving")));
    // Not written by this collection: its end leaves the earlier file.
    EXPECT_TRUE(s.collection_ended(home()));
    EXPECT_TRUE(recovery_exists(home()));
    // The next due tick, with room again, saves.
    now = 3602;
    // 3602 is 1801 s after the failed tick, so a save is due whether or not that failure restarted
    // the interval.
    EXPECT_TRUE(s.tick(b, home()));
    ASSERT_TRUE(back.load(recovery_path(home())));
    EXPECT_EQ(back.text(12, 1), "2");
}

TEST_F(RecoveryTest, FactoryTemplatesLoad)
{
    // A new Workbook for each name keeps one template's content from hiding another's failed load.
    for (const char* name : {"vxj.vts", "vxj1.vts", "vcc.vts", "vcc1.vts", "bl.vts", "jdcx.vts"}) {
        Workbook b;
        QString error;
        EXPECT_TRUE(b.load(path(name), &error)) << name << ": " << qPrintable(error);
    }
    Workbook j;
    ASSERT_TRUE(j.load(path("jdcx.vts")));
    EXPECT_EQ(j.sheet_count(), 2);
    EXPECT_EQ(j.text(1, 1, 1), "稳压精度测量报告");
    EXPECT_EQ(j.row_heading(2, 10), "召测");
    // A row without a heading of its own reads as empty text.
    EXPECT_EQ(j.row_heading(1, 9), "");
}
