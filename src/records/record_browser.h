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

// The nodes for rows in the browser's order (newest first), in the order
// they are added: a group node only where the year, month or day differs
// from the row before.
std::vector<TreeNode> build_tree(const std::vector<DateRow>& rows);

class RecordBrowser {
public:
    RecordBrowser(Database& db, QString home);

    // The rows of fdj newest first; false with the reason.
    bool read_rows(std::vector<DateRow>* rows, QString* error);

    // Reads the d, s and bg files of serial into the three preview books
    // and prepares them; `sheets` is how many sheets of the transient book
    // get their row heights and column widths. Stops at the first file that
    // cannot be read (false with the reason): the books before it show the
    // record, the others keep what they showed.
    bool preview_load(const QString& serial, int sheets, std::array<Workbook, 3>& books,
                      QString* error);

    enum class Deleted { Cancelled, Refused, Failed, Done };
    // The delete with its confirmation and messages. Only an administrator
    // may delete (user_level checked here, whatever the menu showed).
    Deleted delete_record(const QString& serial);

private:
    Database& db_;
    QString home_;
};

}  // namespace records
