#pragma once
// The logic of the record browser RecordBrowserWindow: the year / month / day tree of
// table fdj, the preview of one record in three books, the search and the
// delete. The window (RecordBrowserWindow) only shows what this computes.
#include "workbook/workbook.h"

#include <QString>
#include <array>
#include <vector>

class Database;

namespace records {

// One node of the record tree. A record node's key is "wp" and its serial.
struct TreeNode {
    QString key;
    QString text;
    QString parent;  // empty for a year (root) node
    int picture = 0, selected_picture = 0;  // 1-based, as the tree's image list
    bool operator==(const TreeNode&) const = default;
};

struct DateRow {
    QString nian, yue, ri, bianhao;
};

bool is_record_key(const QString& key);
QString serial_of(const QString& key);  // the key from its third character on

// What the children of a node are: the years under the root, the months
// of a year, the days of a month, the records of a day.
enum class Level { Year, Month, Day, Record };

// A node with the rows it stands for: rows [begin, end) of the browser's
// rows (a record node stands for its own row alone).
struct Group {
    TreeNode node;
    int begin = 0, end = 0;
};

// The children at `level` of the node `parent_key` that stands for rows
// [begin, end), in the order they are added: a new one wherever the year,
// month or day differs from the row before. The window builds a node's
// children only when the node is first opened, so a tree of years of
// records costs only what is shown.
std::vector<Group> children(const std::vector<DateRow>& rows, int begin, int end, Level level,
                            const QString& parent_key);

// Every node for rows in the browser's order (newest first), in the order
// they are added, as a fill of the whole tree in one pass would add them.
std::vector<TreeNode> build_tree(const std::vector<DateRow>& rows);

class RecordBrowser {
public:
    RecordBrowser(Database& db, QString home);

    // The days that have records, newest first (bianhao empty), as the
    // table holds them now: the reads below see only the records there were
    // then, so the tree shows the table as it was when the browser loaded.
    // false with the reason.
    bool read_days(std::vector<DateRow>* days, QString* error);

    // The serial numbers of one day's records, the greater first.
    bool read_day(const DateRow& day, std::vector<QString>* serials, QString* error);

    // The date of the record whose serial number is exactly this (letter
    // case and blanks count), the newest when several are; false when none.
    bool find(const QString& serial, DateRow* date);

    // Reads the d, s and bg files of serial into the three preview books
    // and prepares them; `sheets` is how many sheets of the transient book
    // get their row heights and column widths. The books change only when
    // all three files were read: a file that cannot be read (false with the
    // reason) leaves every book as it was, so the books never show parts of
    // two records. *not_a_file tells a folder, link or pipe under one of
    // the names (the reason names it) from a file missing or damaged.
    bool preview_load(const QString& serial, int sheets, std::array<Workbook, 3>& books,
                      QString* error, bool* not_a_file = nullptr);

    // Reads the wp file of serial (its data book, with the curves of its
    // transient sheets); false with the reason.
    bool read_data(const QString& serial, Workbook* data, QString* error) const;

    enum class Deleted { Cancelled, Refused, Failed, Done };
    // The delete with its confirmation and messages. Only an administrator
    // may delete (user_level checked here, whatever the menu showed). A
    // record whose files cannot be read is deleted too; its question then
    // names its serial and the fault (why its preview failed).
    Deleted delete_record(const QString& serial, const QString& fault = {});

private:
    Database& db_;
    QString home_;
    qint64 last_row_ = 0;  // the newest row when the days were read
};

}  // namespace records
