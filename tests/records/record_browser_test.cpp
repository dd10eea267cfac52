// The order and the keys of the record tree's nodes.
#include "records/record_browser.h"

#include <gtest/gtest.h>

using namespace records;

TEST(RecordTree, RecordsGroupedByDateNewestFirst)
{
    // Rows in the browser's order: date descending, serial descending.
    const std::vector<DateRow> rows = {
        {"2023", "09", "05", "9"}, {"2023", "09", "05", "10"}, {"2023", "09", "01", "A17"},
        {"2022", "09", "05", "B2"}};
    const std::vector<TreeNode> want = {
        {"nian2023", "2023年", "", 1, 2},
        {"nian2023yue09", "09月", "nian2023", 3, 5},
        {"nian2023yue09ri05", "05日", "nian2023yue09", 6, 8},
        {"wp9", "9", "nian2023yue09ri05", 13, 14},
        {"wp10", "10", "nian2023yue09ri05", 13, 14},
        {"nian2023yue09ri01", "01日", "nian2023yue09", 6, 8},
        {"wpA17", "A17", "nian2023yue09ri01", 13, 14},
        {"nian2022", "2022年", "", 1, 2},
        {"nian2022yue09", "09月", "nian2022", 3, 5},
        {"nian2022yue09ri05", "05日", "nian2022yue09", 6, 8},
        {"wpB2", "B2", "nian2022yue09ri05", 13, 14},
    };
    EXPECT_EQ(build_tree(rows), want);
    EXPECT_TRUE(build_tree({}).empty());
    // The same nodes level by level, each with the rows it stands for.
    const std::vector<Group> years = children(rows, 0, 4, Level::Year, {});
    ASSERT_EQ(years.size(), 2u);
    EXPECT_EQ(years[0].node, want[0]);
    EXPECT_EQ(std::pair(years[0].begin, years[0].end), std::pair(0, 3));
    EXPECT_EQ(std::pair(years[1].begin, years[1].end), std::pair(3, 4));
    const std::vector<Group> days = children(rows, 0, 3, Level::Day, "nian2023yue09");
    ASSERT_EQ(days.size(), 2u);
    EXPECT_EQ(days[1].node, want[5]);
    EXPECT_EQ(std::pair(days[0].begin, days[0].end), std::pair(0, 2));
}
