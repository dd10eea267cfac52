#pragma once
// Row layouts and print plans of the report windows, as plain functions:
// the log row of a steady-state reading, the load-step and accuracy
// captures, page checks, print areas and footers, and where a parallel-run
// row lands on the all-stations sheet.
#include "workbook/workbook.h"

#include <QString>
#include <QTime>
#include <array>
#include <optional>
#include <vector>

namespace reports {

struct CellText {
    int col;
    QString text;
    bool operator==(const CellText&) const = default;
};
using RowTexts = std::vector<CellText>;

constexpr int first_log_row = 12;
constexpr int template_rows = 23;  // a fresh sheet's last row
constexpr int log_values = 30;     // Singles of a collection reading
constexpr int capture_values = 33; // Singles of a capture reading

// The sheet row after the last log row of sheet s (a row with its number
// or time, from first_log_row on); first_log_row when there is none.
int next_log_row(const Workbook& book, int s);
// The log row at row_no: number, time and eleven values, or, when the
// reading failed, the number and the status text in column 2 with the
// value columns 3 to 13 emptied.
RowTexts log_row(int row_no, const std::vector<float>& reply, const QString& status,
                 const QTime& now);
// The load-step row of the factory record.
RowTexts load_step_row(const std::vector<float>& reply, const QTime& now);
// The accuracy capture: time (col 1), AC input voltage (3), DC output
// current (7), DC output voltage (10).
RowTexts accuracy_row(const std::vector<float>& reply, const QTime& now);

// Rows per page of the box: a whole number of 1 or more as fmt::typed_count
// reads it (no more than the sheet's rows); nullopt when it holds none.
std::optional<int> rows_per_page(const QString& box_text);
// The collection's page is full after the reading that left row_no.
bool page_full(int row_no, int rows_per_page);
// Print area of the page that has just filled.
QString page_area(int row_no, int rows_per_page);
// The automatic page footer: each label with its box, 14 blanks between.
QString water_oil_footer(const std::array<QString, 4>& labels, const std::array<QString, 4>& texts);
// The box of a collection that has filled its sheet: row is the last row
// its readings could go to, number that row's log number.
QString sheet_full_text(int row, int number);
// The manual print's footer of the continuous-run report.
QString inspection_footer(const QString& measuring, const QString& verifying);

// How the manual print prepares a kind's sheet.
struct PrintPlan {
    int cols = 0;              // columns rescaled (0: none)
    double width_factor = 1;   // widths × factor before, ÷ after
    double height_factor = 1;  // rows 1..23 × factor before, ÷ after
    bool hide_log_row = false; // row row_no height 0, afterwards that of row_no - 1
    wb::CellRange formatted{1, 1, 0, 0};  // given the border format (empty: none)
};
PrintPlan print_plan(int kind, bool three_phase, int row_no);
// Sheet s as it goes on paper: a copy of the book with the plan's widths
// and heights and, with hide_log_row, row row_no hidden. The book shown
// never takes them, not even while the print dialog stands over it.
Workbook paper_copy(const Workbook& shown, int s, const PrintPlan& plan, int row_no);
QString print_area(int kind, int row_no);
// A width or height scaled, halves to even.
int scaled(int value, double factor);

// The all-stations sheet's row for the station at sheet position p while
// row_no = n; sheet_count counts "全部" too.
int all_row(int n, int sheet_count, int p);
// The parallel-run print of the current sheet.
struct ParallelPrint {
    QString area;
    wb::CellRange formatted;
};
ParallelPrint parallel_print(bool all_sheet, int row_no, int sheet_count);
// The last row_no whose cycle fits whole: every station's row on its own
// sheet and, with "全部" (sheet_count > 1), the cycle's last copy on it.
int parallel_last_row_no(int sheet_count);
QString parallel_footer(const QString& temp, const QString& humidity, const QString& pressure);

}  // namespace reports
