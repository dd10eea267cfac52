// How the .vts reader reads the parts of its lines: ranges, spans, quoted
// texts and their escapes, the UTF-8 check, and a factory template as it
// is written.
#include "workbook/workbook.h"

#include <QStringDecoder>
#include <gtest/gtest.h>
#include <optional>

namespace {

QByteArray sheet_file(const QByteArray& lines)
{
    return "vts 1\nsheet \"a\"\n" + lines + "end\n";
}

}  // namespace

TEST(WorkbookVtsLines, RangesReadInEitherCaseWithOrWithoutDollars)
{
    // The range is written row first: top row, left column, bottom row, right column. So
    // "$a$1:$h$51" is {1, 1, 51, 8}. A want of nullopt marks a text that must be refused.
    struct Row { QByteArray text; std::optional<wb::CellRange> want; };
    // Letters count in base 26 from A = 1, so IV is 9 * 26 + 22 = 256, the last column, and IW is
    // one too many; 65536 is the last row. The literal ending in "1" is split in two because a hex
    // escape takes every hex digit that follows and would swallow the 1.
    const Row rows[] = {
        {"A1", wb::CellRange{1, 1, 1, 1}},
        {"b2", wb::CellRange{2, 2, 2, 2}},
        {"$A$1", wb::CellRange{1, 1, 1, 1}},
        {"$a$1:$h$51", wb::CellRange{1, 1, 51, 8}},
        {"A$3:$c4", wb::CellRange{3, 1, 4, 3}},
        {"C5:A1", wb::CellRange{1, 1, 5, 3}},  // corners in any order
        {"A1:A0", wb::CellRange{1, 1, 0, 0}},  // an end row of 0: nothing
        {"IV65536", wb::CellRange{65536, 256, 65536, 256}},
        {"\vB2\f", wb::CellRange{2, 2, 2, 2}},  // spaces other than the separators
        {"IW1", std::nullopt},
        {"A65537", std::nullopt},
        {"A0", std::nullopt},
        {"AAA1", std::nullopt},
        {"A1:", std::nullopt},
        {":A1", std::nullopt},
        {"A1:B2:C3", std::nullopt},
        {"A$$1", std::nullopt},
        {"1A", std::nullopt},
        {"A-1", std::nullopt},
        {"\xC3\xA9" "1", std::nullopt},
        {"A1\xC2\xA0", std::nullopt},
    };
    // Each text gets a new book, so a selection left by an earlier row cannot make a later one
    // pass.
    for (const Row& row : rows) {
        Workbook b;
        QString error;
        const bool ok = b.load_from_bytes(sheet_file("select " + row.text + "\n"), &error);
        EXPECT_EQ(ok, row.want.has_value()) << row.text.toStdString() << ": " << error.toStdString();
        // The selection is only compared where the line was accepted. A refused line must also be
        // refused for its range, not for some other fault in the file.
        if (row.want) EXPECT_EQ(b.selection(1), *row.want) << row.text.toStdString();
        else EXPECT_TRUE(error.contains("bad range")) << row.text.toStdString() << ": " << error.toStdString();
    }
}

TEST(WorkbookVtsLines, SpansNameColumnsByLettersAndRowsByNumbers)
{
    struct Row { QByteArray line; int first, last; };  // 0, 0: refused
    // Spans are stricter than cell ranges: no dollars, and no corners in reverse. "C5:A1" above is
    // turned round, while "H:B" and "12:2" are refused. A row number may carry a plus sign.
    const Row rows[] = {
        {"width B 100", 2, 2},
        {"width b:h 100", 2, 8},
        {"width IV 100", 256, 256},
        {"width IW 100", 0, 0},
        {"width $B 100", 0, 0},
        {"width B: 100", 0, 0},
        {"width 2 100", 0, 0},
        {"width H:B 100", 0, 0},
        {"width A:B:C 100", 0, 0},
        {"height 2:12 100", 2, 12},
        {"height +7 100", 7, 7},
        {"height 0 100", 0, 0},
        {"height 65537 100", 0, 0},
        {"height 12:2 100", 0, 0},
        {"height B 100", 0, 0},
    };
    for (const Row& row : rows) {
        Workbook b;
        QString error;
        const bool ok = b.load_from_bytes(sheet_file(row.line + "\n"), &error);
        // This has to be an ASSERT, as the rest of the round takes its branch from ok and would
        // check the wrong things after a mismatch.
        ASSERT_EQ(ok, row.first != 0) << row.line.toStdString() << ": " << error.toStdString();
        const bool width = row.line.startsWith("width");
        if (!ok) {
            EXPECT_EQ(error.toStdString(), width ? "line 3: bad width line" : "line 3: bad height line");
            continue;
        }
        // Looks at the sizes inside the span and at those around it. For "width b:h 100" columns 2
        // to 8 must be 100, while 1 and 9 keep the default. Columns 257 to 300 do not exist and
        // must give the default width too.
        for (int i = 1; i <= 300; ++i) {
            const int size = width ? b.col_width(1, i) : b.row_height(1, i);
            const int plain = width ? wb::kDefaultColWidth : wb::kDefaultRowHeight;
            EXPECT_EQ(size, i >= row.first && i <= row.last ? 100 : plain) << row.line.toStdString() << " at " << i;
        }
    }
}

TEST(WorkbookVtsLines, EscapesReadInEveryQuotedPlace)
{
    // Backslashes are doubled for C++, so "\\x41" puts the four characters \x41 in the file and it
    // is the .vts reader that makes an A of them. Each kind of line with a quoted text has an
    // escape here, except the empty pattern, the empty cell and the plain one.
    const QByteArray text = "vts 1\n"
                            "sheet \"x\\\"y\"\n"
                            "colhead B \"a\\tb\"\n"
                            "rowhead 3 \"\\x41\\\\\"\n"
                            "footer \"&&\\\\\"\n"
                            "style A1 font=\"F\\x41\" pattern=\"0.0\\\"\"\n"
                            "style B1 pattern=\"\"\n"
                            "A1 \"q\\x41\\r\\n\"\n"
                            "A2 \"\\xff\"\n"
                            "A3 \"\"\n"
                            "A4 \"plain 文字\"\n"
                            "end\n";
    Workbook b;
    QString error;
    ASSERT_TRUE(b.load_from_bytes(text, &error)) << error.toStdString();
    EXPECT_EQ(b.sheet_name(1), "x\"y");
    EXPECT_EQ(b.col_heading(1, 2), "a\tb");
    EXPECT_EQ(b.row_heading(1, 3), "A\\");
    // Only the backslash pair is an escape to the reader. The two ampersands belong to the
    // footer's own codes and stay as they are.
    EXPECT_EQ(b.page_setup(1).footer, "&&\\");
    EXPECT_EQ(b.format(1, 1, 1).font_family, "FA");
    EXPECT_EQ(b.format(1, 1, 1).number_pattern, "0.0\"");
    // An empty pattern sets nothing, so the cell's format equals a default one.
    EXPECT_EQ(b.format(1, 1, 2), wb::CellFormat{});
    EXPECT_EQ(b.text(1, 1, 1), "qA\r\n");
    // The file holds the escape as plain ASCII, so it passes the UTF-8 check; the bad byte appears
    // only when the escape is read, and becomes the replacement character instead of failing the
    // load.
    EXPECT_EQ(b.text(1, 2, 1), QString(QChar::ReplacementCharacter));  // a byte that is no UTF-8
    EXPECT_EQ(b.text(1, 3, 1), "");
    EXPECT_EQ(b.text(1, 4, 1), QStringLiteral("plain 文字"));
    EXPECT_EQ(b.last_row(1), 4);
}

// The file is UTF-8 where Qt's decoder reads it without an error; a file
// that ends inside a character (here in a comment after the end line) is
// not refused for it, as the decoder leaves such a character pending.
TEST(WorkbookVtsLines, Utf8CheckAgreesWithTheDecoder)
{
    // No verdict is listed beside the sequences. Each one is judged by Qt's decoder in the loop,
    // so a new sequence can be added without working out its result.
    const QByteArray sequences[] = {
        "\xC3\xA9", "\xE4\xB8\xAD", "\xF0\x9F\x98\x80", "\xEF\xBB\xBF", "\xEF\xBF\xBE",
        "\xC0\x80", "\xC1\xBF", "\xE0\x80\x80", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xF5\x80\x80\x80",
        "\x80", "\xBF", "\xFE", "\xFF", "\xC3", "\xE4\xB8", "\xF0\x9F\x98", "\xED\xA0", "\xC3\xA9\xE4",
    };
    for (const QByteArray& seq : sequences) {
        // Puts each sequence in three places: inside a cell text, in a comment with more text
        // after it, and at the very end of the file with no newline, where an unfinished character
        // has nothing after it to show the break.
        for (const QByteArray& file : {sheet_file("A1 \"" + seq + "\"\n"), sheet_file("# " + seq + " x\n"),
                                       sheet_file("") + "# " + seq}) {
            // Calling the decoder only gives a lazy object; turning it into a QString does the
            // decoding. Without that conversion hasError() would have nothing to report.
            QStringDecoder utf8(QStringDecoder::Utf8);
            (void)QString(utf8(file));
            Workbook b;
            QString error;
            // The bytes are printed as hex on failure, since many of them are not text.
            EXPECT_EQ(b.load_from_bytes(file, &error), !utf8.hasError()) << file.toHex().toStdString();
            if (utf8.hasError()) EXPECT_EQ(error, "the file is not valid UTF-8 text");
        }
    }
}

// The three-phase steady-state template: eleven load steps, each sheet
// the same grid.
TEST(WorkbookVtsLines, SteadyStateTemplateLoadsAsWritten)
{
    Workbook b;
    QString error;
    ASSERT_TRUE(b.load(QStringLiteral(GENTEST_SOURCE_DIR "/data/JT.VTS"), &error)) << error.toStdString();
    // The leading spaces are part of the names. The load goes up and comes down again, and the
    // space keeps " 100%" on the way down apart from "100%" on the way up.
    const char* names[] = {"0%", "25%", "50%", "75%", "100%", "110%", " 100%", " 75%", " 50%", " 25%", " 0%"};
    ASSERT_EQ(b.sheet_count(), 11);
    EXPECT_EQ(b.active_sheet(), 1);
    // The expected formats build on each other: grid has thin borders, number adds right
    // alignment, centred changes the alignment, and heading adds bold.
    wb::CellFormat grid;
    grid.left = grid.top = grid.right = grid.bottom = wb::Border::Thin;
    wb::CellFormat number = grid;
    number.halign = wb::HAlign::Right;
    auto patterned = [&](const char* p) {
        wb::CellFormat f = number;
        f.number_pattern = QString::fromLatin1(p);
        return f;
    };
    wb::CellFormat centred = number;
    centred.halign = wb::HAlign::Center;
    wb::CellFormat heading = centred;
    heading.bold = true;
    // The table mixes cells inside the formatted blocks with cells just outside them, such as row
    // 22 column 6 and row 40 column 1, whose default format shows where a block stops.
    struct Cell { int r, c; wb::CellFormat f; const char* text; };
    const Cell cells[] = {
        {1, 1, grid, "相电压(V):"}, {1, 2, patterned("######0.00"), ""}, {1, 5, patterned("######0.00"), ""},
        {2, 5, number, ""}, {4, 3, patterned("######0.000"), ""}, {8, 2, number, ""},
        {11, 4, centred, "电压频率(Hz):"}, {11, 5, patterned("######0.00"), ""},
        {14, 5, patterned("######0.0"), ""}, {22, 5, patterned("######0.0"), ""},
        {22, 1, grid, "直流功率(W):"}, {22, 6, wb::CellFormat{}, ""}, {23, 1, wb::CellFormat{}, ""},
        {30, 1, heading, "波动试验"}, {30, 2, heading, "整定试验"}, {39, 2, number, ""},
        {40, 1, wb::CellFormat{}, ""}, {65536, 5, wb::CellFormat{}, ""},
    };
    for (int s = 1; s <= 11; ++s) {
        EXPECT_EQ(b.sheet_name(s), QString::fromUtf8(names[s - 1]));
        EXPECT_EQ(b.col_width(s, 1), 2300);
        for (int c = 2; c <= 5; ++c) EXPECT_EQ(b.col_width(s, c), 1700);
        EXPECT_EQ(b.col_width(s, 6), wb::kDefaultColWidth);
        EXPECT_EQ(b.col_heading(s, 1), QStringLiteral("项目"));
        EXPECT_EQ(b.col_heading(s, 5), QStringLiteral("Σ"));
        EXPECT_EQ(b.col_heading(s, 6), "");
        // Row 39 has a format but no text, and the last row is still 30: it follows what the cells
        // hold, not how they are formatted.
        EXPECT_EQ(b.last_row(s), 30);
        EXPECT_EQ(b.last_col(s), 5);
        for (const Cell& cell : cells) {
            EXPECT_EQ(b.format(s, cell.r, cell.c), cell.f) << "sheet " << s << " " << cell.r << "," << cell.c;
            EXPECT_EQ(b.text(s, cell.r, cell.c), QString::fromUtf8(cell.text)) << "sheet " << s << " " << cell.r;
        }
    }
}
