/*
 * Loads the workbooks that ship with the program and compares their sheet names, fixed texts,
 * empty cells and number formats with the tables below and with the constants and layout functions
 * of the records and realtime code. Most checks walk sheets, rows and columns counted from 1, so a
 * table indexed from 0 is read at one less. The tests share a loader and constant tables but no
 * changing state, so their order is free. The last one also saves a template into a temporary
 * folder and reloads it through RecordBooks, step after step, on one object.
 */
#include "workbook/workbook.h"
#include "realtime/steady_sheet.h"
#include "records/record_books.h"
#include "support/fixtures.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <array>
#include <gtest/gtest.h>

using namespace records;

namespace {

// It returns a value, so it cannot use ASSERT, which needs a void function. A failed load is
// recorded as a test failure and the caller goes on with whatever the book then holds, so callers
// that depend on the sheet count assert it themselves.
Workbook factory_book(const QString& rel)
{
    Workbook b;
    QString error;
    // The streamed text is evaluated after the load and on failure alone, so it shows the error
    // that the load filled in.
    EXPECT_TRUE(b.load(QDir(testing_support::factory_dir()).filePath(rel), &error))
        << qPrintable(rel) << ": " << qPrintable(error);
    return b;
}

// The label cells of a steady-state sheet, and the cells the poll writes.
const std::vector<std::tuple<int, int, const char*>> k_labels = {
    {1, 1, "相电压(V):"}, {2, 1, "线电压(V):"}, {3, 1, "电流(A):"}, {4, 1, "有功功率(kW):"},
    {5, 1, "无功功率(kVar):"}, {6, 1, "视在功率(kVA):"}, {7, 1, "功率因数:"},
    {9, 1, "有功电能(kWh):"}, {10, 1, "无功电能(kVar):"}, {11, 1, "电能累计时间(秒):"},
    {11, 4, "电压频率(Hz):"}, {13, 1, "不平衡度(%):"}, {13, 3, "电压正序:"}, {13, 5, "电压调制"},
    {14, 1, "电压负序:"}, {14, 3, "电压零序:"}, {16, 1, "电压分量:"}, {16, 5, "电压总谐波畸变率"},
    {17, 1, "电压角度:"}, {18, 1, "电流分量:"}, {18, 5, "电压偏离系数"}, {19, 1, "电流角度:"},
    {21, 1, "直流电压(V):"}, {21, 3, "直流电流(A):"}, {21, 5, "电压波峰系数"},
    {22, 1, "直流功率(W):"}};
// Row and column pairs. None of them may also stand in k_labels, since the same cell would then
// have to be both empty and labelled.
const std::vector<std::pair<int, int>> k_written = {
    {1, 2}, {1, 5}, {2, 4}, {3, 5}, {7, 2}, {9, 5}, {10, 2}, {11, 2}, {11, 5}, {13, 2},
    {13, 4}, {14, 2}, {14, 4}, {14, 5}, {16, 4}, {17, 2}, {17, 5}, {19, 4}, {21, 2},
    {21, 4}, {22, 2}, {22, 5}};

}  // namespace

TEST(Templates, SteadyStateBooksHaveElevenLabelledSheets)
{
    for (const char* name : {kSteadyTemplate3, kSteadyTemplate1}) {
        const Workbook b = factory_book(QString::fromLatin1(name));
        // ASSERT leaves the whole test, so no sheet number past the end is read below. A wrong
        // count in the first book also skips the second.
        ASSERT_EQ(b.sheet_count(), 11) << name;
        for (int s = 1; s <= 11; ++s) {
            // Sheet 11 is compared with entry 10 of the name array.
            EXPECT_EQ(b.sheet_name(s), QString::fromUtf8(kStepSheetNames[std::size_t(s - 1)]));
            for (const auto& [r, c, text] : k_labels)
                EXPECT_EQ(b.text(s, r, c), QString::fromUtf8(text)) << name << s << r << c;
            for (const auto& [r, c] : k_written)
                EXPECT_EQ(b.text(s, r, c), "") << name << s << r << c;
            // The two texts joined are empty only when both cells are, so one comparison covers
            // columns 1 and 2 of each row.
            for (int r = 31; r <= 39; ++r)
                EXPECT_EQ(b.text(s, r, 1) + b.text(s, r, 2), "");
        }
    }
}

// Each transient sheet says which curve it shows: its title down column 1,
// one character a row (rows 4-9 in the transient book, 5-10 in its print
// twin). The voltage and frequency sheets label their result rows from row
// 13 in columns 2, 5 and 7; columns 3, 6 and 8 beside them are the values a
// fetch writes, empty in the design books.
namespace {

// Entry k of rows belongs to sheet row 13 + k. Rows 13 to 16 without an entry must have empty
// label cells, so an empty list demands a sheet without any of these labels.
struct TransientSheet {
    const char* title;
    std::vector<std::array<const char*, 3>> rows;  // labels of columns 2, 5, 7 from row 13
};
// Entry s - 1 describes sheet s. Texts are compared exactly, including the leading space in one
// label and the full-width colons.
const TransientSheet k_transient_sheets[8] = {
    {"突加电压曲线",
     {{"A相瞬时电压偏差", "A相最小电压(V):", "恢复时间(秒)："},
      {"B相瞬时电压偏差", "B相最小电压(V):", "恢复时间(秒)："},
      {"C相瞬时电压偏差", "C相最小电压(V):", "恢复时间(秒)："},
      {"瞬时电压偏差", " 最小电压(V):", "恢复时间(秒)："}}},
    {"突加频率曲线", {{"瞬态频率偏差", "最小频率：", "恢复时间(秒)："}}},
    {"突加电流曲线", {}},
    {"突卸电压曲线",
     {{"A相瞬时电压偏差", "A相最大电压(V):", "恢复时间(秒)："},
      {"B相瞬时电压偏差", "B相最大电压(V):", "恢复时间(秒)："},
      {"C相瞬时电压偏差", "C相最大电压(V):", "恢复时间(秒)："},
      {"瞬时电压偏差", "最大电压(V):", "恢复时间(秒)："}}},
    {"突卸频率曲线", {{"瞬态频率偏差", "最大频率：", "恢复时间(秒)："}}},
    {"突卸电流曲线", {}},
    {"电压谐波曲线", {}},
    {"电流谐波曲线", {}},
};

}  // namespace

TEST(Templates, TransientAndPrintBooks)
{
    const Workbook tran = factory_book("design/tran_book.vts");
    const Workbook print = factory_book("design/print_book.vts");
    ASSERT_EQ(tran.sheet_count(), 8);
    // The print book has more sheets than the eight curves, and further ones are accepted, while
    // the transient book must have exactly eight.
    ASSERT_GE(print.sheet_count(), kPrintSheets);
    for (int s = 1; s <= 8; ++s) {
        EXPECT_EQ(tran.sheet_name(s), QString::fromUtf8(kTranSheetNames[std::size_t(s - 1)]));
        EXPECT_EQ(print.sheet_name(s), QString::fromUtf8(kPrintSheetNames[std::size_t(s - 1)]));
        const TransientSheet& want = k_transient_sheets[s - 1];
        const QString title = QString::fromUtf8(want.title);
        for (const auto& [book, first_row] : {std::pair{&tran, 4}, std::pair{&print, 5}}) {
            const char* which = book == &tran ? "tran_book" : "print_book";
            // Column 1 holds the title and nothing else.
            for (int r = 1; r <= 24; ++r) {
                // For the print book, row 4 gives -1 and must be empty, and row 5 gives 0, the
                // first character. A six-character title ends at row 10, where i is 5; row 11
                // gives 6 and must be empty again. The range test comes first, so title is never
                // indexed outside its length.
                const int i = r - first_row;
                EXPECT_EQ(book->text(s, r, 1), i >= 0 && i < title.size() ? QString(title[i]) : QString())
                    << which << " sheet " << s << " row " << r;
            }
            for (int r = 13; r <= 16; ++r) {
                // A frequency sheet has one entry: row 13 gives k = 0 and is labelled, rows 14 to
                // 16 give 1 to 3 and must be empty.
                const std::size_t k = std::size_t(r - 13);
                for (int i = 0; i < 3; ++i) {
                    const int label_col = std::array{2, 5, 7}[std::size_t(i)];
                    EXPECT_EQ(book->text(s, r, label_col),
                              k < want.rows.size() ? QString::fromUtf8(want.rows[k][std::size_t(i)]) : QString())
                        << which << " sheet " << s << " row " << r << " column " << label_col;
                    EXPECT_EQ(book->text(s, r, label_col + 1), "")
                        << which << " sheet " << s << " row " << r << " column " << label_col + 1;
                }
            }
        }
    }
    EXPECT_EQ(print.sheet_name(kChartSheet), "实时曲线");
    EXPECT_EQ(print.text(kChartSheet, 31, 10), "F(Hz)");
    EXPECT_EQ(print.text(kChartSheet, 32, 1), "");
    EXPECT_EQ(print.sheet_name(kAlarmPrintSheet), "报警记录");
    EXPECT_EQ(print.text(kAlarmPrintSheet, 1, 1), "报警时间");
}

TEST(Templates, LogsStartEmptyAndThePlanHasItsOwnSheet)
{
    for (const char* rel : {"design/alarm_log.vts", "design/rt_log.vts"}) {
        const Workbook b = factory_book(QString::fromLatin1(rel));
        EXPECT_EQ(b.sheet_count(), 1);
        EXPECT_EQ(b.last_row(1), 0) << rel;  // row 1 takes the first entry
    }
    const Workbook data = factory_book(kDataTemplate);
    EXPECT_EQ(data.last_row(kDataSheet), 0);
    // The text call in the loop below names no sheet, so the test stops here if the data sheet is
    // the active one.
    ASSERT_NE(data.active_sheet(), kDataSheet);
    EXPECT_EQ(RecordBooks::scheme_names(data),
              QStringList({"显示方案一", "显示方案二", "显示方案三", "显示方案四", "显示方案五"}));
    for (int r = kPlanFirstRow; r <= kPlanLastRow; ++r)
        EXPECT_EQ(data.text(r, 6), "0");
}

TEST(Templates, SteadyStateBooksMatchThePollsCellPlaces)
{
    // Every cell a poll writes, taken from the poll's own layout.
    realtime::CellWrites written = realtime::block_a_cells(std::vector<float>(33, 1.0f));
    // The checks below use just the row and column of each write, so the numbers passed in are
    // filler.
    const realtime::CellWrites b = realtime::block_b_cells(std::vector<float>(23, 1.0f));
    written.insert(written.end(), b.begin(), b.end());
    written.push_back(realtime::energy_time_cell(0));
    for (int k = 0; k < 4; ++k)
        written.push_back(realtime::averaged_cell(k, {}));
    for (const char* name : {kSteadyTemplate3, kSteadyTemplate1}) {
        const Workbook book = factory_book(QString::fromLatin1(name));
        for (int s = 1; s <= 11; ++s) {
            EXPECT_EQ(book.sheet_name(s), realtime::steady_sheet_names()[std::size_t(s - 1)]);
            for (const realtime::CellText& l : realtime::steady_sheet_labels())
                EXPECT_EQ(book.text(s, l.row, l.col), l.text) << name;
            // A cell must be empty and already carry the number pattern that the realtime code
            // expects at that place.
            for (const realtime::CellText& w : written) {
                EXPECT_EQ(book.text(s, w.row, w.col), "") << name << " " << w.row << "," << w.col;
                EXPECT_EQ(book.format(s, w.row, w.col).number_pattern,
                          realtime::steady_cell_pattern(w.row, w.col))
                    << name << " " << w.row << "," << w.col;
            }
        }
    }
}

// A new record's data book is "save.vts" as the file holds it at that
// moment: not what the previous record wrote into its book, and a changed
// or damaged file is read as such.
TEST(Templates, EachNewDataBookIsTheTemplateAsTheFileHoldsItNow)
{
    QTemporaryDir home;
    const QString path = QDir(home.path()).filePath(QLatin1String(kDataTemplate));
    const Workbook factory = factory_book(kDataTemplate);
    ASSERT_TRUE(factory.save(path));
    Workbook changed = factory;
    changed.set_text(kDataSheet, 3, 2, QStringLiteral("新模板"));
    // One object serves all steps, so anything left from an earlier step would show in the next
    // comparison.
    RecordBooks books;
    QString error;
    // A null file leaves the file on disk as the previous step left it. A null want means the book
    // must equal its own state before the load.
    struct Step { const char* what; const Workbook* file; bool damaged; const Workbook* want; };
    const Step steps[] = {
        {"first", &factory, false, &factory},
        {"again", nullptr, false, &factory},
        {"changed file", &changed, false, &changed},
        {"damaged file", nullptr, true, nullptr},  // the book stays as it was
        {"factory file again", &factory, false, &factory},
    };
    for (const Step& step : steps) {
        if (step.file) ASSERT_TRUE(step.file->save(path)) << step.what;
        if (step.damaged) {
            // WriteOnly empties the existing file first. The QFile closes at the end of this
            // block, so the short content is on disk before the load.
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("vts 1\nsheet \"a\"\n");
        }
        // From the second step on, this copy includes the text and column width written at the end
        // of the previous step. The damaged step thus shows that a failed load keeps even those.
        const Workbook before = books.data_book;
        QString details;
        EXPECT_EQ(books.load_data_template(home.path(), &error, &details), !step.damaged) << step.what;
        if (step.damaged) {
            EXPECT_EQ(error, QStringLiteral("无法读取 %1：文件已损坏").arg(path)) << error.toStdString();
            EXPECT_EQ(details.toStdString(), "the file is truncated (no end line)");
        }
        EXPECT_TRUE(books.data_book == (step.want ? *step.want : before)) << step.what;
        // What the record then writes stays in its own book.
        books.data_book.set_text(kDataSheet, 1, 1, QStringLiteral("记录"));
        // These edits make the book differ from the template, so the "again" step passes only if
        // the load really replaces the book.
        books.data_book.set_col_width(kDataSheet, 1, 3000);
    }
}
