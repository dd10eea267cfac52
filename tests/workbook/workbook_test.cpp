/*
 * Tests the workbook in memory: cells, number display, sheets, formats, copying, sizes, merges,
 * pictures, sorting and equality. Most tests make a few changes and read them back through the
 * public calls; the format and size tests also look into wb::Sheet, to see how the data is kept.
 * The last test sets thousands of random edits against a plain map. Calls without a sheet number
 * act on the active sheet, and sheets, rows and columns count from 1.
 */
#include "workbook/workbook.h"
#include "workbook/workbook_sheet.h"
#include "workbook_sample.h"

#include <QTemporaryDir>
#include <QTime>
#include <gtest/gtest.h>
#include <map>

using wb::CellRange;

TEST(WorkbookModel, CellsReadBackWhatWasPut)
{
    Workbook b;
    EXPECT_EQ(b.sheet_count(), 1);
    EXPECT_EQ(b.text(1, 1), "");
    b.set_text(1, 3, 2, QStringLiteral("性能报表"));
    b.set_number(1, 4, 1, 12.5);
    EXPECT_EQ(b.text(3, 2), QStringLiteral("性能报表"));
    EXPECT_EQ(b.text(1, 4, 1), "12.5");
    EXPECT_EQ(b.number(4, 1), 12.5);
    // A text cell has no number, so the optional comes back empty.
    EXPECT_FALSE(b.number(3, 2));
    EXPECT_EQ(b.entry(1, 3, 2), QStringLiteral("性能报表"));
    // set_entry takes what a user types and picks the kind of cell itself: " 7.25 " is a number in
    // spite of its spaces, while "7.25V" stays a text.
    b.set_entry(1, 5, 1, QStringLiteral(" 7.25 "));
    b.set_entry(1, 6, 1, QStringLiteral("7.25V"));
    EXPECT_EQ(b.number(5, 1), 7.25);
    EXPECT_EQ(b.text(6, 1), "7.25V");
    // Out of range and missing sheets are harmless and read as empty.
    b.set_text(9, 1, 1, "x");
    b.set_text(1, 0, 1, "x");
    b.set_text(1, wb::kMaxRow + 1, 1, "x");
    EXPECT_EQ(b.text(9, 1, 1), "");
    // Row 6 comes from "7.25V" and column 2 from the text in row 3. The three writes outside the
    // book have left no trace.
    EXPECT_EQ(b.last_row(1), 6);
    EXPECT_EQ(b.last_col(1), 2);
    // Putting an empty text removes the cell, just as clear_cell does. With rows 5 and 6 gone, the
    // number in row 4 is the last cell.
    b.set_text(1, 6, 1, "");
    b.clear_cell(1, 5, 1);
    EXPECT_EQ(b.last_row(1), 4);
    b.clear_range(1, {1, 1, 10, 10});
    // 0 stands for a sheet without cells.
    EXPECT_EQ(b.last_row(1), 0);
    EXPECT_EQ(b.last_col(1), 0);
}

TEST(WorkbookModel, NumbersShowThroughTheirPattern)
{
    Workbook b;
    b.set_number(1, 1, 1, 2.675);
    b.set_number(1, 1, 2, 0.1 + 0.2);
    // The shown text drops the rounding noise of 0.1 + 0.2, while entry(), checked further down,
    // keeps the digits needed to get the same double back.
    EXPECT_EQ(b.text(1, 2), "0.3");
    b.set_number(1, 1, 3, 0.00001);
    EXPECT_EQ(b.text(1, 3), "1E-05");
    b.set_number(1, 1, 3, -1234567.5);
    EXPECT_EQ(b.text(1, 3), "-1234567.5");
    EXPECT_EQ(b.entry(1, 1, 2), "0.30000000000000004");
    wb::FormatPatch p;
    p.number_pattern = QStringLiteral("######0.00");
    b.apply_format(1, {1, 1, 1, 1}, p);
    // The double nearest to 2.675 lies a little below it, so rounding its exact value would show
    // 2.67. The expected 2.68 needs the rounding to work on the decimal digits.
    EXPECT_EQ(b.text(1, 1), "2.68");
    EXPECT_EQ(b.number(1, 1), 2.675);
}

TEST(WorkbookModel, SheetsAndActiveSheet)
{
    Workbook b;
    b.set_sheet_count(3);
    EXPECT_EQ(b.sheet_name(3), "Sheet3");
    b.set_text(2, 1, 1, "two");
    // Two empty sheets go in at place 2, so 3 sheets become 5 and the old sheet 2, with its text,
    // is now sheet 4.
    b.insert_sheets(2, 2);
    EXPECT_EQ(b.sheet_count(), 5);
    EXPECT_EQ(b.text(4, 1, 1), "two");
    EXPECT_EQ(b.text(2, 1, 1), "");
    b.set_sheet_name(4, QStringLiteral("突加U"));
    EXPECT_EQ(b.find_sheet(QStringLiteral("突加U")), 4);
    EXPECT_FALSE(b.print_flag(4));
    b.set_active_sheet(4);
    EXPECT_EQ(b.active_sheet(), 4);
    // Sheet 4 read false above; being the active sheet is enough to make it read true, without a
    // call to set_print_flag.
    EXPECT_TRUE(b.print_flag(4));
    EXPECT_EQ(b.text(1, 1), "two");
    b.set_text(2, 2, "active");
    EXPECT_EQ(b.text(4, 2, 2), "active");
    b.set_active_sheet(99);  // no such sheet: nothing changes
    EXPECT_EQ(b.active_sheet(), 4);
    b.set_sheet_count(2);
    // Active sheet 4 is among those cut off, and the last one left takes its place.
    EXPECT_EQ(b.active_sheet(), 2);
}

TEST(WorkbookModel, BigFormatRangesStayRanges)
{
    Workbook b;
    wb::FormatPatch border;
    border.borders(wb::Border::Thin);
    b.apply_format(1, {12, 1, wb::kMaxRow, 18}, border);
    wb::FormatPatch bold;
    bold.bold = true;
    b.apply_format(1, {20, 2, 30, 3}, bold);
    // Reads the stored form directly, as the public calls cannot show whether a format is kept as
    // ranges or cell by cell.
    const wb::Sheet* sh = b.sheet(1);
    ASSERT_EQ(sh->col_formats.size(), 18u);
    EXPECT_EQ(sh->col_formats[0].size(), 1u);
    // Column 2 has the bold rows 20 to 30 inside the bordered ones, which splits one range into
    // three: 12 to 19, 20 to 30, and 31 to the last row. Column 1 has no bold and keeps its single
    // range.
    EXPECT_EQ(sh->col_formats[1].size(), 3u);
    EXPECT_EQ(b.format(1, 11, 1).left, wb::Border::None);
    EXPECT_EQ(b.format(1, 65536, 18).left, wb::Border::Thin);
    EXPECT_TRUE(b.format(1, 25, 3).bold);
    EXPECT_EQ(b.format(1, 25, 3).bottom, wb::Border::Thin);
    EXPECT_FALSE(b.format(1, 31, 3).bold);
    b.clear_range(1, {1, 1, wb::kMaxRow, 18}, wb::ClearWhat::All);
    EXPECT_EQ(b.format(1, 25, 3), wb::CellFormat{});
    // Clearing takes the ranges away altogether and leaves none behind with a default format.
    EXPECT_TRUE(b.sheet(1)->col_formats[0].empty());
    // Only the outer edges of the block get the line: row 2 its top and column 4 its right, while
    // the cell in the middle has none.
    b.set_outline(1, {2, 2, 4, 4}, wb::Border::Thick);
    EXPECT_EQ(b.format(1, 2, 3).top, wb::Border::Thick);
    EXPECT_EQ(b.format(1, 3, 3).top, wb::Border::None);
    EXPECT_EQ(b.format(1, 3, 4).right, wb::Border::Thick);
}

TEST(WorkbookModel, CopyRangeBetweenBooks)
{
    Workbook src = workbook_sample::report_book();
    Workbook dst;
    dst.set_text(1, 1, 1, "old");
    // Source row 1 lands on row 11, so every row moves down by 10: the text of row 2 is found in
    // row 12, and the merge over row 1 now covers row 11.
    dst.copy_range(src, 1, {1, 1, 4, 8}, 1, 11, 1);
    EXPECT_EQ(dst.text(1, 1), "old");
    EXPECT_EQ(dst.text(12, 1), QStringLiteral("δu%: 12.34"));
    EXPECT_TRUE(dst.format(1, 11, 1).bold);
    EXPECT_EQ(dst.merge_at(1, 11, 5), (CellRange{11, 1, 11, 8}));
    // Paste formats only: row 12's layout onto row 30, values untouched.
    dst.set_text(1, 30, 2, "keep");
    dst.copy_range(src, 1, {12, 1, 12, 18}, 1, 30, 1, wb::CopyWhat::Formats);
    EXPECT_EQ(dst.text(30, 2), "keep");
    EXPECT_EQ(dst.format(1, 30, 18).left, wb::Border::Thin);
    // Values only, overlapping within one book.
    Workbook self;
    for (int r = 1; r <= 5; ++r) self.set_number(1, r, 1, r);
    // Rows 1 to 5 go to rows 3 to 7, over part of themselves. A copy that read rows it had already
    // overwritten would put 1 in row 7 instead of 5.
    self.copy_range(self, 1, {1, 1, 5, 1}, 1, 3, 1, wb::CopyWhat::Values);
    EXPECT_EQ(self.number(3, 1), 1);
    EXPECT_EQ(self.number(7, 1), 5);
    EXPECT_EQ(self.number(2, 1), 2);
}

TEST(WorkbookModel, SizesHeadingsAndMerges)
{
    Workbook b;
    EXPECT_EQ(b.col_width(1, 1), wb::kDefaultColWidth);
    b.set_col_width(1, 2, 2500);
    b.set_col_width(1, 19, 0);
    b.set_row_height(1, 3, 400);
    EXPECT_EQ(b.col_width(1, 2), 2500);
    EXPECT_EQ(b.col_width(1, 19), 0);
    EXPECT_EQ(b.row_height(3), 400);
    // The position of a column is the sum of the widths before it: columns 1 and 2 here, and rows
    // 1 to 3 for the row below.
    EXPECT_EQ(b.sheet(1)->col_x(3), wb::kDefaultColWidth + 2500);
    EXPECT_EQ(b.sheet(1)->row_y(4), 2 * wb::kDefaultRowHeight + 400);
    b.set_row_heading(1, 10, QStringLiteral("召测"));
    EXPECT_EQ(b.shown_row_heading(1, 10), QStringLiteral("召测"));
    // A row without a heading of its own shows its number.
    EXPECT_EQ(b.shown_row_heading(1, 11), "11");
    // Column 28 is 26 + 2, so its letters are A and B.
    EXPECT_EQ(b.shown_col_heading(1, 28), "AB");
    b.merge(1, {1, 1, 2, 3});
    b.merge(1, {2, 3, 4, 4});  // overlaps: replaces the first
    EXPECT_EQ(b.merges(1).size(), 1u);
    // The whole first merge has gone, not just the cell the two shared.
    EXPECT_FALSE(b.merge_at(1, 1, 1));
    EXPECT_TRUE(b.merge_at(1, 4, 4));
}

TEST(WorkbookModel, PicturesHaveIdsAndACurrentObject)
{
    Workbook b;
    b.set_sheet_count(2);
    const int a = b.add_picture(1, workbook_sample::picture(Qt::red), {1, 0, 8, 12});
    const int c = b.add_picture(1, workbook_sample::picture(Qt::green), {0, 13, 4, 20});
    EXPECT_NE(a, c);
    // A picture just added becomes the current object.
    EXPECT_EQ(b.current_object(), c);
    EXPECT_TRUE(b.select_object(a));
    EXPECT_EQ(b.current_object(), a);
    b.delete_selection();
    EXPECT_EQ(b.current_object(), 0);
    EXPECT_EQ(b.pictures(1).size(), 1u);
    EXPECT_FALSE(b.select_object(a));
    Workbook other;
    // range_anchor gives the edges of the range counted from 0, so the single cell in row 3,
    // column 3 runs from 2 to 3 both ways. The copy gets id 1, the first of its new sheet, and
    // does not bring its old id along.
    const int copied = other.copy_picture(b, 1, c, 1, wb::range_anchor({3, 3, 3, 3}));
    ASSERT_EQ(copied, 1);
    EXPECT_EQ(other.picture(1, copied)->anchor, (wb::Anchor{2, 2, 3, 3}));
    EXPECT_EQ(other.picture(1, copied)->image, b.picture(1, c)->image);
    EXPECT_EQ(other.copy_picture(b, 1, a, 1), 0);  // deleted
    // Ids count per sheet and are not reused on it.
    EXPECT_EQ(b.add_picture(2, {}, {}), 1);
    // Sheet 1 has given out 1 and 2. Although 1 is free again, the next id is 3.
    EXPECT_EQ(b.add_picture(1, {}, {}), 3);
    EXPECT_EQ(b.first_object(1), c);
    EXPECT_EQ(b.first_object(2), 1);
    EXPECT_TRUE(b.delete_object(2, 1));
    EXPECT_EQ(b.first_object(2), 0);
    EXPECT_EQ(b.add_picture(2, {}, {}), 2);
    // The current object belongs to the active sheet.
    b.set_active_sheet(2);
    // Object c is still on sheet 1, but sheet 2 is active now and has nothing selected.
    EXPECT_EQ(b.current_object(), 0);
    EXPECT_FALSE(b.select_object(3));  // an id of sheet 1
    EXPECT_TRUE(b.select_object(2));
}

TEST(WorkbookModel, A1Ranges)
{
    // As in a file's range lines, dollars, case and the order of corners do not matter. Outer
    // spaces are dropped here even when full-width, but a no-break space inside the range is
    // refused, and so is a full-width letter.
    struct Case { const char* text; std::optional<CellRange> want; };
    const Case cases[] = {
        {"$a$1:$h$51", CellRange{1, 1, 51, 8}},
        {"A1:L36", CellRange{1, 1, 36, 12}},
        {"$A$1:$L$31", CellRange{1, 1, 31, 12}},
        {"b3", CellRange{3, 2, 3, 2}},
        {"H51:A1", CellRange{1, 1, 51, 8}},
        {"IV65536", CellRange{65536, 256, 65536, 256}},
        {"", std::nullopt},
        {"A0", std::nullopt},
        {"1A", std::nullopt},
        {"A1:", std::nullopt},
        {"IW1", std::nullopt},
        {"A65537", std::nullopt},
        {"\u3000 B2:C3\t", CellRange{2, 2, 3, 3}},  // typed with a full-width space
        {"\uff21" "1", std::nullopt},                  // a full-width A
        {"A1\u00a0:B2", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(wb::parse_a1(c.text), c.want) << c.text;
    // An end row of 0 gives an empty range, which is a valid result, not a failed parse.
    auto none = wb::parse_a1("$a$1:$p$0");
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->empty());
    EXPECT_EQ(wb::to_a1({1, 1, 51, 8}), "A1:H51");
}

TEST(WorkbookModel, SortRowsByKeyColumn)
{
    Workbook b;
    const double keys[] = {3, 1, 2};
    for (int i = 0; i < 3; ++i) {
        // The text beside each key is made from it ("3x", "1x", "2x"), so it shows whether whole
        // rows move along with their keys.
        b.set_number(1, i + 2, 1, keys[i]);
        b.set_text(1, i + 2, 2, QString::number(keys[i]) + "x");
    }
    b.set_text(1, 5, 1, "text");
    // The range takes in row 5, whose key is a text, and row 6, which is empty. Numbers come first
    // in rising order, then the text, then the empty row.
    b.sort_rows(1, {2, 1, 6, 2}, 1);
    EXPECT_EQ(b.text(2, 2), "1x");
    EXPECT_EQ(b.text(4, 2), "3x");
    EXPECT_EQ(b.text(5, 1), "text");
    EXPECT_EQ(b.text(6, 1), "");
}

TEST(WorkbookModel, CopiesAreDeepAndCompareEqual)
{
    const Workbook a = workbook_sample::report_book();
    Workbook b = a;
    EXPECT_TRUE(a == b);
    b.set_text(2, 1, 1, "changed");
    EXPECT_FALSE(a == b);
    // The change was made in the copy, and the book it was copied from must not see it.
    EXPECT_EQ(a.text(2, 1, 1), "");
    b.clear();
    EXPECT_EQ(b.sheet_count(), 1);
    EXPECT_TRUE(b == Workbook());
}

TEST(WorkbookModel, ReplaceSheetTakesOneSheetWholeAndLeavesTheRest)
{
    const Workbook a = workbook_sample::report_book();
    Workbook b = a;
    b.set_text(1, 3, 3, "kept");
    b.set_text(2, 3, 3, "gone");
    b.add_picture(2, workbook_sample::picture(Qt::green), {0, 0, 1, 1});
    b.set_active_sheet(2);
    ASSERT_TRUE(b.select_object(1));
    b.replace_sheet(2, a, 2);
    // Compares the sheets themselves, so a leftover of the old sheet would show even if no call
    // here asked for it.
    EXPECT_TRUE(*b.sheet(2) == *a.sheet(2));  // cells, pictures and all
    EXPECT_EQ(b.text(1, 3, 3), "kept");
    EXPECT_EQ(b.current_object(), 0);  // the selected picture went with its sheet
    // Source and target are the same book. Sheet 2 equals the sample's sheet 2 by now, so sheet 1
    // must as well.
    b.replace_sheet(1, b, 2);  // from the book itself
    EXPECT_TRUE(*b.sheet(1) == *a.sheet(2));
    // A missing target sheet and a missing source sheet are both ignored.
    b.replace_sheet(3, a, 1);  // no such sheet: nothing changes
    b.replace_sheet(1, a, 3);
    EXPECT_EQ(b.sheet_count(), 2);
    EXPECT_TRUE(*b.sheet(1) == *a.sheet(2));
}

// Cells put in any order, overwritten, cleared one by one and by ranges, with
// texts short and long, read back as a plain map of them says; so do the
// last row and column, copies and equality.
TEST(WorkbookModel, MeasurementTextsReadBackAsWritten)
{
    // Decimals and times of day, as the logs hold them, and texts that only
    // look like them: each reads back as written, in the book, in a copy and
    // through its file.
    const char* const texts[] = {
        "0", "-0", "7", "230.01", "10.090", "0.926", "-0.50", "-0.00", "2300.13", "6900.16", "127", "128",
        "32767.5", "8388607", "8388608", "99999999", "9999999.9", "-8388.607", "12:00:01", "00:00:00",
        "99:59:59", "23:60:00", "23:00:60", "1:00:00", "12:00:0a", "12-00-01", "007", "00.5", "0.", ".5",
        "1e5", "+1", "--1", "1.2345", "123456789", "0.0000", "1.", "-", " 1", "1 ", "５", "230.01V"};
    Workbook b;
    int r = 0;
    for (const char* t : texts) b.set_text(1, ++r, 3, QString::fromUtf8(t));
    // Gives row 1 a neighbour on each side of column 3, for the rewriting at the end of the test.
    b.set_text(1, 1, 1, QStringLiteral("before"));
    b.set_text(1, 1, 9, QStringLiteral("12:34:56"));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("texts.vts"));
    ASSERT_TRUE(b.save(path));
    Workbook loaded;
    ASSERT_TRUE(loaded.load(path));
    const Workbook copy = b;
    // The casts give all three pointers one type, which the list in braces needs, as b is not
    // const and copy is.
    for (const Workbook* w : {static_cast<const Workbook*>(&b), &copy, static_cast<const Workbook*>(&loaded)}) {
        r = 0;
        for (const char* t : texts) EXPECT_EQ(w->text(1, ++r, 3), QString::fromUtf8(t)) << t;
        EXPECT_EQ(w->text(1, 1, 1), QStringLiteral("before"));
        EXPECT_EQ(w->text(1, 1, 9), QStringLiteral("12:34:56"));
    }
    EXPECT_TRUE(copy == b);
    EXPECT_TRUE(loaded == b);
    // Rewriting a cell with a longer or shorter form keeps its neighbours.
    b.set_text(1, 1, 3, QStringLiteral("a longer text than before"));
    // The cell goes from one character to a long text and then to a short one, so its row has to
    // grow and shrink around the two neighbours.
    b.set_text(1, 1, 3, QStringLiteral("-12.5"));
    EXPECT_EQ(b.text(1, 1, 3), QStringLiteral("-12.5"));
    EXPECT_EQ(b.text(1, 1, 1), QStringLiteral("before"));
    EXPECT_EQ(b.text(1, 1, 9), QStringLiteral("12:34:56"));
}

// A few rows edited over and over, and a long sheet whose rows are
// written and then changed again, grown, cleared and copied.
TEST(WorkbookModel, ManyEditsReadBackLikeAPlainMap)
{
    // With 12 rows the edits keep hitting the same cells; with 600 they spread over a long sheet.
    for (const int rows : {12, 600}) {
        SCOPED_TRACE(rows);
        Workbook b;
        // The map is the model: each edit is made in both, and a cell missing from the map must
        // read as empty in the book.
        std::map<std::pair<int, int>, QString> want;  // shown text by (row, col)
        std::uint32_t seed = 12345;
        // A small generator with a fixed seed, so a failing step comes back on every run. The sum
        // wraps at 32 bits, which unsigned numbers allow. The lowest 8 bits are dropped because in
        // this kind of generator they repeat after a short cycle. The result is from 0 to n - 1.
        auto next = [&seed](int n) {
            seed = seed * 1664525u + 1013904223u;
            return int((seed >> 8) % std::uint32_t(n));
        };
        for (int step = 0; step < 4000; ++step) {
            const int r = 1 + next(rows), c = 1 + next(20), op = next(10);
            // Of ten draws, four put a text, three a number, two clear a cell and one clears a
            // range.
            if (op < 4) {
                // Plain texts, and decimals and times of day, which rows keep packed.
                const int kind = next(3);
                // The first kind is 1 to 299 equal letters and a Chinese character. The second
                // pads its decimals on the left, so 7 with width 3 gives ".007", and longer digits
                // are not cut. The third is a time of day with two digits in each part.
                const QString t = kind == 0   ? QString(1 + next(3) * next(150), QChar(u'a' + next(26))) + QStringLiteral("测")
                                  : kind == 1 ? QString::number(next(2000000) - 1000000) + QStringLiteral(".") +
                                                    QString::number(next(1000)).rightJustified(next(3) + 1, u'0')
                                              : QTime(0, 0).addSecs(next(86400)).toString(QStringLiteral("hh:mm:ss"));
                b.set_text(1, r, c, t);
                want[{r, c}] = t;
            } else if (op < 7) {
                // Eighths are held exactly by a double: a draw of 41 gives 5.125 - 5000 =
                // -4994.875. No rounding can come between the book and the model.
                const double v = next(100000) / 8.0 - 5000;
                b.set_number(1, r, c, v);
                // Follows how the book shows a number without a pattern: up to 15 digits, with a
                // capital E.
                want[{r, c}] = QString::number(v, 'g', 15).toUpper();
            } else if (op < 9) {
                b.clear_cell(1, r, c);
                want.erase({r, c});
            } else {
                // Up to 3 rows by 6 columns. The range may reach past the rows and columns in use,
                // to column 25 for instance, and must still clear the part that is there.
                const CellRange cut{r, c, r + next(3), c + next(6)};
                b.clear_range(1, cut);
                for (auto it = want.begin(); it != want.end();) {
                    const auto [wr, wc] = it->first;
                    // Erasing makes the iterator invalid, so the loop goes on from the one that
                    // erase returns.
                    it = wr >= cut.r1 && wr <= cut.r2 && wc >= cut.c1 && wc <= cut.c2 ? want.erase(it) : std::next(it);
                }
            }
            // Comparing every cell after every edit would be slow, with 602 * 22 = 13244 cells in
            // the long sheet, so it is done at each 97th step, starting with step 0.
            if (step % 97 != 0) continue;
            // Both stay 0 if the map is empty, as the book's calls do.
            int last_r = 0, last_c = 0;
            for (const auto& [rc, t] : want) {
                last_r = std::max(last_r, rc.first);
                last_c = std::max(last_c, rc.second);
            }
            ASSERT_EQ(b.last_row(1), last_r) << step;
            ASSERT_EQ(b.last_col(1), last_c) << step;
            // Goes two rows and two columns past the area that is written, to see that nothing has
            // landed outside it.
            for (int rr = 1; rr <= rows + 2; ++rr)
                for (int cc = 1; cc <= 22; ++cc) {
                    const auto it = want.find({rr, cc});
                    ASSERT_EQ(b.text(1, rr, cc), it == want.end() ? QString() : it->second) << step << " " << rr << "," << cc;
                }
            const Workbook copy = b;
            ASSERT_TRUE(copy == b) << step;
        }
        Workbook other = b;
        // Column 21 is never written in the loop, so this cell is empty in both books. A zero
        // there must count as different from no cell.
        other.set_number(1, 13, 21, 0.0);
        EXPECT_FALSE(other == b);
        b.set_number(1, 13, 21, -0.0);
        EXPECT_TRUE(other == b);  // numbers compare by value
    }
}
