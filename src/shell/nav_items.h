#pragma once
// The groups and items of the navigation bar.
#include <QString>
#include <vector>

namespace nav {

struct Item {
    QString key;      // "wp_NN"
    QString caption;  // standard caption
    int ico;
    int scheme_name;  // index into scheme_names for the caption, -1 none
};
struct Group {
    QString key;
    QString caption;
    int ico;
    std::vector<Item> items;
};

const std::vector<Group>& groups();
// The last two characters of the key as a number (0 when they are none).
int item_number(const QString& key);
// The tooltip of a group button; empty for an unknown key.
QString help_text(const QString& group_key);

}  // namespace nav
