/*
 * Turns readings and row numbers into cell texts, page checks and print plans, and leaves writing
 * them to a sheet to the caller. Page checks and print plans take row_no as the next free row, so
 * the last reading sits at row_no - 1. Replies that are too short read as zero through at(). On
 * the all-stations sheet, all_row places a reading and parallel_last_row_no tells which cycle is
 * the last to fit.
 */
#include "reports/log_rows.h"

#include "platform/format.h"
#include "workbook/sheet_print.h"

#include <algorithm>
#include <cmath>

namespace reports {
namespace {

const QString v2 = QStringLiteral("######0.00");
const QString v3 = QStringLiteral("######0.000");

float at(const std::vector<float>& v, std::size_t k) { return k < v.size() ? v[k] : 0.0f; }
QString blanks(int n) { return QString(n, QLatin1Char(' ')); }

}  // namespace

RowTexts log_row(int row_no, const std::vector<float>& r, const QString& status, const QTime& now)
{
    RowTexts out{{1, QString::number(row_no - first_log_row + 1)}};
    // A failed reading returns before r is looked at, because bg_result passes the last good reply
    // here, which belongs to an earlier reading.
    if (status != QStringLiteral("成功")) {
        // Written over an older row (a continued run), the failure row
        // must not keep that row's readings beside its status.
        out.push_back({2, status});
        for (int c = 3; c <= 13; ++c)
            out.push_back({c, QString()});
        return out;
    }
    out.push_back({2, fmt::time_hms(now)});
    // Order sets the column: pair i goes to column i + 3, so index 6 in fourth place lands in
    // column 6 and index 7, last, in column 13. These are the columns the failure row empties.
    const std::array<std::pair<std::size_t, const QString*>, 11> cols{{
        {0, &v2}, {1, &v2}, {2, &v2}, {6, &v2},
        {8, &v3}, {9, &v3}, {10, &v3}, {11, &v3},
        {16, &v2}, {29, &v3}, {7, &v2},
    }};
    for (std::size_t i = 0; i < cols.size(); ++i) {
        double v = at(r, cols[i].first);
        if (cols[i].first == 16)
            v /= 1000.0;  // W to kW
        out.push_back({int(i) + 3, fmt::number(v, *cols[i].second)});
    }
    return out;
}

int next_log_row(const Workbook& book, int s)
{
    for (int r = book.last_row(s); r >= first_log_row; --r)
        if (!book.text(s, r, 1).isEmpty() || !book.text(s, r, 2).isEmpty())
            return r + 1;
    return first_log_row;
}

RowTexts load_step_row(const std::vector<float>& r, const QTime& now)
{
    return {
        {1, fmt::time_hms(now)},
        {3, fmt::number(at(r, 0), v2)},  {5, fmt::number(at(r, 1), v2)},
        {7, fmt::number(at(r, 2), v2)},  {9, fmt::number(at(r, 8), v3)},
        {11, fmt::number(at(r, 9), v3)}, {13, fmt::number(at(r, 10), v3)},
        {15, fmt::number(double(at(r, 16)) / 1000.0, v2)},
        {16, fmt::number(at(r, 7), v2)},
    };
}

RowTexts accuracy_row(const std::vector<float>& r, const QTime& now)
{
    return {
        {1, fmt::time_hms(now)},
        {3, fmt::number(at(r, 6), v2)},
        {7, fmt::number(at(r, 31), v3)},
        {10, fmt::number(at(r, 30), v2)},
    };
}

std::optional<int> rows_per_page(const QString& box_text)
{
    const fmt::TypedCount n = fmt::typed_count(box_text);
    if (!n.ok())
        return std::nullopt;
    // A page longer than the sheet never fills, as one of the sheet's length.
    return int(std::min(n.value, double(wb::kMaxRow)));
}

bool page_full(int row_no, int rpp)
{
    // row_no is already past the reading. The first page ends at row 39 and later ones take rpp
    // rows: with 30, pages fill at 40, 70 and 100. rpp must be at least 1, or the remainder
    // divides by zero.
    return row_no == 40 || (row_no > 40 && (row_no - 40) % rpp == 0);
}

QString page_area(int row_no, int rpp)
{
    if (row_no <= 40)
        return QStringLiteral("$A$1:$r$39");
    // Expects a row_no for which page_full holds: 70 with 30 rows a page gives k = 1 and rows 40
    // to 69, 100 gives rows 70 to 99.
    const int k = (row_no - 40) / rpp;
    return QStringLiteral("$A$%1:$r$%2").arg(40 + rpp * (k - 1)).arg(39 + rpp * k);
}

QString water_oil_footer(const std::array<QString, 4>& labels, const std::array<QString, 4>& texts)
{
    QStringList parts;
    for (std::size_t i = 0; i < 4; ++i)
        parts << wb::header_literal(labels[i] + texts[i]);
    return parts.join(blanks(14));
}

QString sheet_full_text(int row, int number)
{
    return QStringLiteral("报表已写满：第 %1 行（序号 %2）是表格的最后一行，循环检测已停止。"
                          "请打印或导出本报表后重新开始。")
        .arg(row)
        .arg(number);
}

QString inspection_footer(const QString& measuring, const QString& verifying)
{
    return QStringLiteral("试验人员：") + wb::header_literal(measuring) + blanks(14) +
           QStringLiteral("检验人员：") + wb::header_literal(verifying) + blanks(14) + QStringLiteral("审核人：") + blanks(23) +
           QStringLiteral("会签：");
}

PrintPlan print_plan(int kind, bool three_phase, int row_no)
{
    const double f = three_phase ? 1.0 : 1.35;
    const int last = std::max(row_no - 1, template_rows);
    PrintPlan p;
    switch (kind) {
    case 0:
        p = {18, three_phase ? 1.0 : 1.15, 1, true, {3, 1, last, 18}};
        break;
    case 1:
    case 7:
        p = {19, 0.98, 1, false, {1, 1, 0, 0}};
        break;
    case 2:
        p = {19, f, 1.6, false, {9, 1, 23, 19}};
        break;
    case 5:
        p = {21, f, 1, true, {1, 1, last, 21}};
        break;
    case 6:
        p = {21, f, 1.6, false, {1, 1, 23, 21}};
        break;
    default:
        break;
    }
    return p;
}

Workbook paper_copy(const Workbook& shown, int s, const PrintPlan& plan, int row_no)
{
    Workbook paper = shown;
    for (int c = 1; c <= plan.cols; ++c)
        paper.set_col_width(s, c, scaled(paper.col_width(s, c), plan.width_factor));
    if (plan.height_factor != 1)
        for (int r = 1; r <= template_rows; ++r)
            paper.set_row_height(s, r, scaled(paper.row_height(s, r), plan.height_factor));
    // print_area ends at row_no, the row after the last reading, so zero height keeps that row off
    // the paper.
    if (plan.hide_log_row)
        paper.set_row_height(s, row_no, 0);
    return paper;
}

QString print_area(int kind, int row_no)
{
    return kind == 2 ? QStringLiteral("$A$1:$s$23") : QStringLiteral("$A$1:$r$%1").arg(row_no);
}

int scaled(int value, double factor)
{
    return int(std::nearbyint(double(value) * factor));  // the default mode rounds halves to even
}

int all_row(int n, int sheet_count, int p)
{
    // A cycle takes sheet_count rows, one more than it has stations, which leaves a gap between
    // cycles. With three stations (sheet_count 4), row_no 12 fills rows 12 to 14 and row_no 13
    // fills 16 to 18.
    return (n - first_log_row) * sheet_count + first_log_row + (p - 1);
}

// Solves all_row for n, rounding down. A sheet of 100 rows with sheet_count 4 would give 12 + 86 /
// 4 = 33, whose last copy lands on row 98; row_no 34 would need row 102.
int parallel_last_row_no(int sheet_count)
{
    if (sheet_count <= 1)
        return wb::kMaxRow;
    // The cycle's last station sits at position sheet_count - 1.
    return first_log_row + (wb::kMaxRow - first_log_row - (sheet_count - 2)) / sheet_count;
}

ParallelPrint parallel_print(bool all_sheet, int row_no, int sheet_count)
{
    // The area stops at the last station row of the last cycle: row_no 14 with sheet_count 4 gives
    // 2 * 4 + 10 = 18, the row all_row(13, 4, 3) gives.
    if (all_sheet)
        return {QStringLiteral("$a$1:$r$%1").arg((row_no - 12) * sheet_count + 10),
                {1, 1, (sheet_count - 1) * (row_no - 11) + 12, 19}};
    if (row_no <= template_rows)
        return {QStringLiteral("$a$1:$r$23"), {1, 1, 23, 22}};
    return {QStringLiteral("$a$1:$r$%1").arg(row_no - 1), {1, 1, row_no - 1, 19}};
}

QString parallel_footer(const QString& temp, const QString& humidity, const QString& pressure)
{
    return blanks(14) + QStringLiteral("温度：") + wb::header_literal(temp) + blanks(14) +
           QStringLiteral("湿度：") + wb::header_literal(humidity) + blanks(14) +
           QStringLiteral("大气压力：") + wb::header_literal(pressure);
}

}  // namespace reports
