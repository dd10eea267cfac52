/*
 * Turns the raw values of one steady-state poll into texts with fixed row and column places, and
 * lays out the empty book those texts go into. A block of floats comes in, each value is picked by
 * its index, scaled or rounded, and paired with its cell. The labels, the patterns and the cell
 * writers each spell out the same rows and columns, so moving a cell means changing all of them
 * together.
 */
#include "realtime/steady_sheet.h"

#include "platform/format.h"

#include <cmath>

namespace realtime {
namespace {

const QString k2 = QStringLiteral("######0.00");
const QString k3 = QStringLiteral("######0.000");
const QString k1 = QStringLiteral("######0.0");

// Pads to two digits but does not cut longer numbers: 5 gives "05", 123 gives "123".
QString two(std::int64_t v) { return fmt::number(static_cast<double>(v), QStringLiteral("00")); }

// A current reads with three decimals up to 2 A and two above, decided on
// the value as read.
QString current_text(float v) { return fmt::number(v, v > 2.0f ? k2 : k3); }

// Watts to kilowatts, and likewise for the other units of thousands: 1500 gives "1.500".
QString kilo(float v) { return fmt::number(static_cast<double>(v / 1000.0f), k3); }

}  // namespace

// Index 5 is the peak of the run; past it, index k repeats step 10 - k with the leading blank, so
// 6 pairs with 4.
const std::array<QString, 11>& steady_sheet_names()
{
    static const std::array<QString, 11> names{
        QStringLiteral("0%"),   QStringLiteral("25%"),  QStringLiteral("50%"),
        QStringLiteral("75%"),  QStringLiteral("100%"), QStringLiteral("110%"),
        QStringLiteral(" 100%"), QStringLiteral(" 75%"), QStringLiteral(" 50%"),
        QStringLiteral(" 25%"), QStringLiteral(" 0%")};
    return names;
}

// A caption stands directly left of its value, except the four in column 5 at rows 13, 16, 18 and
// 21, whose values stand one row below. Rows 8, 12, 15 and 20 hold nothing and separate the
// groups.
const CellWrites& steady_sheet_labels()
{
    static const CellWrites labels{
        {1, 1, QStringLiteral("相电压(V):")},      {2, 1, QStringLiteral("线电压(V):")},
        {3, 1, QStringLiteral("电流(A):")},        {4, 1, QStringLiteral("有功功率(kW):")},
        {5, 1, QStringLiteral("无功功率(kVar):")}, {6, 1, QStringLiteral("视在功率(kVA):")},
        {7, 1, QStringLiteral("功率因数:")},       {9, 1, QStringLiteral("有功电能(kWh):")},
        {10, 1, QStringLiteral("无功电能(kVar):")}, {11, 1, QStringLiteral("电能累计时间(秒):")},
        {11, 4, QStringLiteral("电压频率(Hz):")},  {13, 1, QStringLiteral("不平衡度(%):")},
        {13, 3, QStringLiteral("电压正序:")},      {13, 5, QStringLiteral("电压调制")},
        {14, 1, QStringLiteral("电压负序:")},      {14, 3, QStringLiteral("电压零序:")},
        {16, 1, QStringLiteral("电压分量:")},      {16, 5, QStringLiteral("电压总谐波畸变率")},
        {17, 1, QStringLiteral("电压角度:")},      {18, 1, QStringLiteral("电流分量:")},
        {18, 5, QStringLiteral("电压偏离系数")},   {19, 1, QStringLiteral("电流角度:")},
        {21, 1, QStringLiteral("直流电压(V):")},   {21, 3, QStringLiteral("直流电流(A):")},
        {21, 5, QStringLiteral("电压波峰系数")},   {22, 1, QStringLiteral("直流功率(W):")},
    };
    return labels;
}

// Caption cells and unused cells give an empty pattern, for example (13, 5), which is a caption,
// and (2, 5), which no read fills.
QString steady_cell_pattern(int row, int col)
{
    if (col < 2 || col > 5)
        return {};
    switch (row) {
    case 1: return k2;
    case 2: return col <= 4 ? k2 : QString();
    case 3: return k2;  // by value; two decimals is the common case
    case 4: case 5: case 6: case 7: case 9: case 10: return k3;
    case 11: return col == 5 ? k2 : QString();
    case 13: return col == 2 || col == 4 ? k2 : QString();
    case 14: return col == 5 ? k1 : (col == 2 || col == 4 ? k2 : QString());
    case 16: case 18: return col <= 4 ? k2 : QString();
    // Cell (17, 2) is the fixed "0" written by block_b_cells, so it alone among these angle cells
    // has no pattern.
    case 17: case 19: return col == 2 && row == 17 ? QString() : (col <= 5 ? k1 : QString());
    case 21: return col == 2 ? k2 : (col == 4 ? k3 : QString());
    case 22: return col == 2 ? k3 : (col == 5 ? k1 : QString());
    default: return {};
    }
}

QString run_time_text(std::int32_t t)
{
    const std::int64_t s = t;
    return two(s / 3600) + QStringLiteral("时") + two((s % 3600) / 60) + QStringLiteral("分")
           + two((s % 3600) % 60) + QStringLiteral("秒");
}

// Rounding to whole minutes comes before the split into hours, so the minute field cannot show 60:
// 3599 s is 60 minutes and reads "01时00分". In the default rounding mode a tie goes to the even
// minute, so 90 s and 150 s both give 2 minutes.
QString energy_time_text(std::int32_t t)
{
    const auto m = static_cast<std::int64_t>(std::nearbyint(static_cast<double>(t) / 60.0));
    return two(m / 60) + QStringLiteral("时") + two(m % 60) + QStringLiteral("分");
}

// The indexes are offsets into the block as the meter lays it out, and they are not contiguous:
// a[12] and a[17] are read but have no cell. The length check keeps the fixed indexes, up to
// a[32], inside the vector.
CellWrites block_a_cells(const std::vector<float>& a)
{
    CellWrites w;
    if (a.size() < kBlockAValues)
        return w;
    w.reserve(32);
    for (int i = 0; i < 3; ++i)
        w.push_back({1, 2 + i, fmt::number(a[i], k2)});
    for (int i = 0; i < 3; ++i)
        w.push_back({2, 2 + i, fmt::number(a[3 + i], k2)});
    // The value after the three line voltages belongs in the last column of the phase voltage row,
    // not in row 2.
    w.push_back({1, 5, fmt::number(a[6], k2)});
    w.push_back({11, 5, fmt::number(a[7], k2)});
    for (int i = 0; i < 4; ++i)
        w.push_back({3, 2 + i, current_text(a[8 + i])});
    for (int i = 0; i < 4; ++i)
        w.push_back({4, 2 + i, kilo(a[13 + i])});
    for (int i = 0; i < 4; ++i)
        w.push_back({5, 2 + i, kilo(a[18 + i])});
    for (int i = 0; i < 4; ++i)
        w.push_back({6, 2 + i, kilo(a[22 + i])});
    for (int i = 0; i < 4; ++i)
        w.push_back({7, 2 + i, fmt::number(a[26 + i], k3)});
    w.push_back({21, 2, fmt::number(a[30], k2)});
    w.push_back({21, 4, fmt::number(a[31], k3)});
    w.push_back({22, 2, kilo(a[32])});
    return w;
}

CellText energy_time_cell(std::int32_t seconds) { return {11, 2, energy_time_text(seconds)}; }

// The highest index used is b[22], so kBlockBValues must not fall below 23 or the length check no
// longer protects these accesses.
CellWrites block_b_cells(const std::vector<float>& b)
{
    CellWrites w;
    if (b.size() < kBlockBValues)
        return w;
    w.reserve(24);
    for (int i = 0; i < 4; ++i)
        w.push_back({9, 2 + i, kilo(b[i])});
    for (int i = 0; i < 4; ++i)
        w.push_back({10, 2 + i, kilo(b[4 + i])});
    w.push_back({13, 2, fmt::number(b[8], k2)});
    // The block's order is not the sheet's: b[9] is the zero sequence, b[10] the negative and
    // b[11] the positive, as the captions beside their cells show.
    w.push_back({14, 4, fmt::number(b[9], k2)});
    w.push_back({14, 2, fmt::number(b[10], k2)});
    w.push_back({13, 4, fmt::number(b[11], k2)});
    for (int i = 0; i < 3; ++i)
        w.push_back({16, 2 + i, fmt::number(b[12 + i], k2)});
    for (int i = 0; i < 3; ++i)
        w.push_back({18, 2 + i, fmt::number(b[15 + i], k2)});
    // The block carries only two voltage angles, b[18] and b[19]; the first phase is the reference
    // they are measured from, so its angle is a constant.
    w.push_back({17, 2, QStringLiteral("0")});
    w.push_back({17, 3, fmt::number(b[18], k1)});
    w.push_back({17, 4, fmt::number(b[19], k1)});
    for (int i = 0; i < 3; ++i)
        w.push_back({19, 2 + i, fmt::number(b[20 + i], k1)});
    return w;
}

// The row is the one under the matching caption in column 5. Masking with 3 keeps the index inside
// the table for any argument. Only the first three values count, and they are summed in double: 1,
// 2 and 4.5 give 2.5.
CellText averaged_cell(int which, const std::vector<float>& v)
{
    static constexpr int rows[4] = {14, 17, 19, 22};
    if (v.size() < 3)
        return {rows[which & 3], 5, {}};
    const double mean = (static_cast<double>(v[0]) + v[1] + v[2]) / 3.0;
    return {rows[which & 3], 5, fmt::number(mean, k1)};
}

// Runs the real cell writers on dummy input and keeps only the places, so this answer follows any
// change made to them.
CellWrites cells_of_read(int k)
{
    CellWrites w;
    switch (k) {
    // The parentheses make a vector of that many zeros, just long enough to pass the writer's
    // length check. Braces would make a one-element vector and yield no cells.
    case 1: w = block_a_cells(std::vector<float>(kBlockAValues)); break;
    case 2: w = {energy_time_cell(0)}; break;
    case 3: w = block_b_cells(std::vector<float>(kBlockBValues)); break;
    case 4: case 5: case 6: case 7: w = {averaged_cell(k - 4, {})}; break;
    default: break;
    }
    // Removes the formatted zeros and also the fixed "0" of (17, 2).
    for (CellText& c : w)
        c.text.clear();
    return w;
}

}  // namespace realtime

#include "workbook/workbook.h"

namespace realtime {

// Replaces whatever the book held. Sheets count from 1 and the names from 0, so sheet 7 takes
// names[6], the first of the falling half.
void build_steady_book(wb::Workbook& book)
{
    book.clear();
    book.set_sheet_count(11);
    for (int s = 1; s <= 11; ++s) {
        book.set_sheet_name(s, steady_sheet_names()[static_cast<std::size_t>(s - 1)]);
        book.set_col_width(s, 1, 2300);
        for (int c = 2; c <= 5; ++c)
            book.set_col_width(s, c, 1500);
        for (const CellText& l : steady_sheet_labels())
            book.set_text(s, l.row, l.col, l.text);
        // The range covers rows 1 to 22 of columns 2 to 5, so the captions inside those columns
        // are right-aligned along with the values.
        wb::FormatPatch right;
        right.halign = wb::HAlign::Right;
        book.apply_format(s, {1, 2, 22, 5}, right);
    }
    book.set_active_sheet(1);
}

}  // namespace realtime
