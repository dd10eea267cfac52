#pragma once
// The record tree of the browser (SSTree1), built as far as it is opened:
// the years and their months at once; opening a node builds the children of
// the nodes it shows (a day's records read from the table only then). Years
// of records cost only what the user opens, and every node of one kind
// shares one picture.
#include "records/record_browser.h"

#include <QIcon>
#include <QObject>
#include <functional>
#include <vector>

class QTreeWidget;
class QTreeWidgetItem;

namespace records {

class RecordTree : public QObject {
public:
    // Reads the serial numbers of one day's records, in the tree's order.
    using DayReader = std::function<std::vector<QString>(const DateRow& day)>;

    RecordTree(QTreeWidget* tree, DayReader read_day);

    // Replaces every node by the year nodes of these days (newest first).
    void fill(std::vector<DateRow> days);

    // The node of the record whose date and serial number `row` holds, its
    // year, month and day nodes built if they were not; null when the tree
    // has no such record.
    QTreeWidgetItem* record_node(const DateRow& row);

    // The first record node in the order the nodes are added (the newest
    // record); null when there is none.
    QTreeWidgetItem* first_record();

    static QString key_of(const QTreeWidgetItem* item);

private:
    void opened(QTreeWidgetItem* item);
    void build_children(QTreeWidgetItem* item);
    QTreeWidgetItem* add(QTreeWidgetItem* parent, const TreeNode& node, int begin, int end, bool group);
    QTreeWidgetItem* child_of(QTreeWidgetItem* parent, int day);
    // The node of day `day` of days_, with its records, built as needed.
    QTreeWidgetItem* day_node(int day);

    QTreeWidget* tree_;
    DayReader read_day_;
    std::vector<DateRow> days_;
    QIcon group_icon_, record_icon_;
};

}  // namespace records
