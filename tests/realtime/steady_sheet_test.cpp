/*
 * Checks how two blocks of float readings, a few averaged readings and two times in seconds become
 * sheet cells, each a row, a column and a formatted text. Most checks turn the written cells into
 * a map and look them up by position, while the order and number of writes are checked on the
 * returned list itself. The last test gathers the positions of these writes and requires that no
 * label shares one.
 */
#include "realtime/steady_sheet.h"

#include <gtest/gtest.h>
#include <map>

using namespace realtime;

namespace {

// A later write to the same cell replaces the earlier one, so duplicates and order are lost here.
std::map<std::pair<int, int>, QString> as_map(const CellWrites& w)
{
    std::map<std::pair<int, int>, QString> m;
    for (const auto& c : w)
        m[{c.row, c.col}] = c.text;
    return m;
}

// Looking up a missing cell inserts an empty text, so absence has to be tested with count.
QString cell(std::map<std::pair<int, int>, QString>& m, int r, int c) { return m[{r, c}]; }

// Each value is base plus its index, so a cell's text tells which element it came from.
std::vector<float> block(int n, float base)
{
    std::vector<float> v(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        v[static_cast<std::size_t>(i)] = base + static_cast<float>(i);
    return v;
}

}  // namespace

TEST(SteadySheet, TimeTexts)
{
    EXPECT_EQ(run_time_text(3661), "01时01分01秒");
    EXPECT_EQ(run_time_text(0), "00时00分00秒");
    // Hours run on past 24 instead of wrapping into days.
    EXPECT_EQ(run_time_text(100 * 3600 + 5), "100时00分05秒");
    // Seconds round to the nearest minute, halves to the even one: 150 s is 2.5 and gives 2, 210 s
    // is 3.5 and gives 4.
    const std::pair<int, const char*> energy[] = {
        {89, "00时01分"}, {5400, "01时30分"}, {150, "00时02分"}, {210, "00时04分"}, {0, "00时00分"}};
    for (auto [t, text] : energy)
        EXPECT_EQ(energy_time_text(t), QString::fromUtf8(text)) << t;
}

TEST(SteadySheet, BlockAPatternsAndOrder)
{
    auto a = block(33, 0.0f);
    a[8] = 2.0f;       // exactly 2 A: three decimals
    a[9] = 15.5f;      // above 2 A: two decimals
    // Just past the limit: shown as 2.00, where exactly 2 shows as 2.000.
    a[10] = 2.0001f;
    a[13] = 12345.6f;  // W -> kW
    a[26] = -0.8f;
    auto w = block_a_cells(a);
    ASSERT_EQ(w.size(), 31u);
    // The writing order: rows 1 and 2, then (1,5), (11,5), rows 3..7, DC cells.
    EXPECT_EQ(w[0], (CellText{1, 2, "0.00"}));
    EXPECT_EQ(w[5], (CellText{2, 4, "5.00"}));
    EXPECT_EQ(w[6], (CellText{1, 5, "6.00"}));
    EXPECT_EQ(w[7], (CellText{11, 5, "7.00"}));
    EXPECT_EQ(w.back(), (CellText{22, 2, "0.032"}));
    auto m = as_map(w);
    EXPECT_EQ(cell(m, 3, 2), "2.000");
    EXPECT_EQ(cell(m, 3, 3), "15.50");
    EXPECT_EQ(cell(m, 3, 4), "2.00");
    EXPECT_EQ(cell(m, 4, 2), "12.346");
    EXPECT_EQ(cell(m, 7, 2), "-0.800");
    EXPECT_EQ(cell(m, 21, 2), "30.00");
    EXPECT_EQ(cell(m, 21, 4), "31.000");
    EXPECT_FALSE(m.count({2, 5}));
    // One value short of 33 yields no cells at all, not a partial block.
    EXPECT_TRUE(block_a_cells(block(32, 0)).empty());
}

TEST(SteadySheet, BlockBAnglesAndAverages)
{
    auto b = block(23, 100.0f);
    b[18] = 120.04f;
    b[19] = 239.96f;
    auto w = block_b_cells(b);
    ASSERT_EQ(w.size(), 24u);
    auto m = as_map(w);
    EXPECT_EQ(cell(m, 9, 2), "0.100");
    // Elements 8 to 11 go to (13,2), (14,4), (14,2) and (13,4), not row by row.
    EXPECT_EQ(cell(m, 13, 2), "108.00");
    EXPECT_EQ(cell(m, 14, 4), "109.00");
    EXPECT_EQ(cell(m, 14, 2), "110.00");
    EXPECT_EQ(cell(m, 13, 4), "111.00");
    EXPECT_EQ(cell(m, 16, 2), "112.00");
    EXPECT_EQ(cell(m, 18, 4), "117.00");
    // No input is 0, so this text is not one of the readings.
    EXPECT_EQ(cell(m, 17, 2), "0");
    EXPECT_EQ(cell(m, 17, 3), "120.0");
    EXPECT_EQ(cell(m, 17, 4), "240.0");
    EXPECT_EQ(cell(m, 19, 4), "122.0");
    EXPECT_TRUE(block_b_cells(block(22, 0)).empty());

    // The mean is 3.4 / 3 = 1.13, shown with one decimal.
    EXPECT_EQ(averaged_cell(0, {1.0f, 1.1f, 1.3f}), (CellText{14, 5, "1.1"}));
    EXPECT_EQ(averaged_cell(1, {0.0f}), (CellText{17, 5, ""}));  // a failed read: nothing measured
    EXPECT_EQ(averaged_cell(3, {2, 2, 2}), (CellText{22, 5, "2.0"}));
    EXPECT_EQ(energy_time_cell(5400), (CellText{11, 2, "01时30分"}));
}

TEST(SteadySheet, NamesAndUntouchedCells)
{
    EXPECT_EQ(steady_sheet_names()[1], "25%");
    EXPECT_EQ(steady_sheet_names()[6], " 100%");
    EXPECT_EQ(steady_sheet_names()[10], " 0%");
    // No label cell is ever a value cell of the poll.
    auto values = as_map(block_a_cells(block(33, 1)));
    for (const auto& c : block_b_cells(block(23, 1)))
        values[{c.row, c.col}] = c.text;
    for (int k = 0; k < 4; ++k) {
        auto c = averaged_cell(k, {1, 2, 3});
        values[{c.row, c.col}] = c.text;
    }
    // The cell energy_time_cell writes, added by hand.
    values[{11, 2}] = "";
    for (const auto& l : steady_sheet_labels())
        EXPECT_FALSE(values.count({l.row, l.col})) << l.row << "," << l.col;
    for (int r : {8, 12, 15, 20})
        for (int c = 1; c <= 5; ++c)
            EXPECT_FALSE(values.count({r, c}));
}
