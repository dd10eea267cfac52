/*
 * Keeps a tree widget built one step ahead of what the user sees. Each group node stores in its
 * item data a half-open index range into days_ and the level its children will have;
 * build_children() uses that to create them. Expanding a node reaches it through opened(), lookups
 * through day_node(), so both share the same nodes. The ranges mean something only for the current
 * days_, which is why fill() replaces nodes and list together.
 */
#include "records/record_tree.h"

#include <QStyle>
#include <QTreeWidget>

namespace records {

namespace {

constexpr int kKeyRole = Qt::UserRole;
constexpr int kBeginRole = Qt::UserRole + 1;  // the days a group node stands for
constexpr int kEndRole = Qt::UserRole + 2;
constexpr int kPendingRole = Qt::UserRole + 3;  // the level of children not built yet

// The level below a group node's: a year's months, a month's days, a day's
// records.
Level below(Level l) { return l == Level::Record ? l : Level(int(l) + 1); }

}  // namespace

RecordTree::RecordTree(QTreeWidget* tree, DayReader read_day)
    : QObject(tree), tree_(tree), read_day_(std::move(read_day))
{
    // Closed and open folders for the date groups, a document for a record.
    const QStyle* st = tree->style();
    group_icon_.addPixmap(st->standardIcon(QStyle::SP_DirClosedIcon).pixmap(16), QIcon::Normal);
    // Selected is the mode for a selected item, so the open folder marks the selected group, not
    // an expanded one.
    group_icon_.addPixmap(st->standardIcon(QStyle::SP_DirOpenIcon).pixmap(16), QIcon::Selected);
    record_icon_ = st->standardIcon(QStyle::SP_FileIcon);
    connect(tree, &QTreeWidget::itemExpanded, this, &RecordTree::opened);
}

// The nodes that opening a node shows get their children, so that each
// of them opens in turn like any other node (by a double click, the keys
// or its arrow).
void RecordTree::opened(QTreeWidgetItem* item)
{
    for (int i = 0; i < item->childCount(); ++i)
        build_children(item->child(i));
}

void RecordTree::fill(std::vector<DateRow> days)
{
    // Deletes the items, so node pointers returned earlier by record_node() or first_record() must
    // not be used after this.
    tree_->clear();
    days_ = std::move(days);
    for (const Group& g : records::children(days_, 0, int(days_.size()), Level::Year, {})) {
        QTreeWidgetItem* year = add(nullptr, g.node, g.begin, g.end, true);
        // Must precede build_children(), which does nothing on a node without a pending level.
        year->setData(0, kPendingRole, int(Level::Month));
        build_children(year);
    }
}

QTreeWidgetItem* RecordTree::add(QTreeWidgetItem* parent, const TreeNode& node, int begin, int end,
                                 bool group)
{
    auto* it = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(tree_);
    it->setText(0, node.text);
    it->setData(0, kKeyRole, node.key);
    it->setIcon(0, group ? group_icon_ : record_icon_);
    if (group) {
        it->setData(0, kBeginRole, begin);
        it->setData(0, kEndRole, end);
    }
    return it;
}

void RecordTree::build_children(QTreeWidgetItem* item)
{
    const QVariant pending = item->data(0, kPendingRole);
    if (!pending.isValid())
        return;
    // Cleared first, so a node is built once; a day that yields no records is not read again
    // either.
    item->setData(0, kPendingRole, QVariant());
    const auto level = Level(pending.toInt());
    const int begin = item->data(0, kBeginRole).toInt();
    if (level == Level::Record) {
        for (const QString& serial : read_day_(days_[std::size_t(begin)])) {
            DateRow r = days_[std::size_t(begin)];
            r.bianhao = serial;
            // A one-row list lets children() make the text and key of a record as it does for
            // groups.
            const Group g = records::children({r}, 0, 1, Level::Record, key_of(item)).front();
            add(item, g.node, 0, 0, false);
        }
        return;
    }
    // A year pending Month gets month nodes pending Day; those get day nodes pending Record, whose
    // children come from read_day_.
    for (const Group& g : records::children(days_, begin, item->data(0, kEndRole).toInt(), level, key_of(item)))
        add(item, g.node, g.begin, g.end, true)->setData(0, kPendingRole, int(below(level)));
}

QTreeWidgetItem* RecordTree::child_of(QTreeWidgetItem* parent, int day)
{
    const int n = parent ? parent->childCount() : tree_->topLevelItemCount();
    for (int i = 0; i < n; ++i) {
        QTreeWidgetItem* c = parent ? parent->child(i) : tree_->topLevelItem(i);
        // The end is exclusive: a range of 3 to 5 holds days 3 and 4.
        if (c->data(0, kBeginRole).toInt() <= day && day < c->data(0, kEndRole).toInt())
            return c;
    }
    return nullptr;
}

QTreeWidgetItem* RecordTree::day_node(int day)
{
    QTreeWidgetItem* it = child_of(nullptr, day);
    // Each pass builds before it searches, since child_of() sees only existing nodes.
    for (int depth = 0; it && depth < 2; ++depth) {  // the month, then the day
        build_children(it);
        it = child_of(it, day);
    }
    if (it)
        build_children(it);
    return it;
}

QTreeWidgetItem* RecordTree::record_node(const DateRow& row)
{
    for (std::size_t day = 0; day < days_.size(); ++day) {
        const DateRow& d = days_[day];
        if (d.nian != row.nian || d.yue != row.yue || d.ri != row.ri)
            continue;
        QTreeWidgetItem* it = day_node(int(day));
        const QString key = QStringLiteral("wp") + row.bianhao;
        for (int i = 0; it && i < it->childCount(); ++i)
            if (key_of(it->child(i)) == key)
                return it->child(i);
        // Only the first entry with this date is searched.
        return nullptr;
    }
    return nullptr;
}

QTreeWidgetItem* RecordTree::first_record()
{
    // Days without records are passed over, each being read on the way if it was not yet built.
    for (std::size_t day = 0; day < days_.size(); ++day)
        if (QTreeWidgetItem* it = day_node(int(day)); it && it->childCount() > 0)
            return it->child(0);
    return nullptr;
}

QString RecordTree::key_of(const QTreeWidgetItem* item)
{
    return item ? item->data(0, kKeyRole).toString() : QString();
}

}  // namespace records
