/*
 * Computes column widths in twips and applies them to workbook sheets. fit_columns() takes the
 * visible width from cell_room(), subtracts the columns in front of the group and lets fill()
 * scale the rest. fill_with_floors() handles groups with minimum widths and hands over to fill()
 * once there is room to spare.
 */
#include "shell/book_fit.h"

#include "workbook/sheet_view.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace book_fit {

std::vector<int> fill(const std::vector<int>& group, int room, double min_scale)
{
    // An empty group or a view without room comes back unchanged, which also keeps the division
    // below from a zero total.
    const long total = std::accumulate(group.begin(), group.end(), 0L);
    if (total <= 0 || room <= 0)
        return group;
    const double scale = std::max(min_scale, double(room) / double(total));
    std::vector<int> out;
    out.reserve(group.size());
    // Rounded so that the widths add up to the scaled total exactly.
    double acc = 0;
    // Rounds the running sum, not each width. For {100, 100, 100} and room 200 the sums round to
    // 67, 133 and 200, giving widths 67, 66 and 67.
    long given = 0;
    for (int w : group) {
        acc += w * scale;
        const long upto = std::lround(acc);
        out.push_back(int(upto - given));
        given = upto;
    }
    return out;
}

std::vector<int> fill_with_floors(const std::vector<int>& group, const std::vector<int>& floors, int room)
{
    std::vector<int> target(group.size());
    long floor_total = 0, above = 0;
    for (std::size_t i = 0; i < group.size(); ++i) {
        const int f = i < floors.size() ? floors[i] : 0;
        target[i] = std::max(group[i], f);
        floor_total += f;
        above += target[i] - f;
    }
    const long total = std::accumulate(target.begin(), target.end(), 0L);
    if (room <= 0)
        return target;  // a view not shown yet
    if (room >= total)
        return fill(target, room, 1.0);
    if (room <= floor_total || above <= 0) {
        std::vector<int> out(group.size());
        for (std::size_t i = 0; i < group.size(); ++i) out[i] = i < floors.size() ? floors[i] : group[i];
        return out;
    }
    // Each column keeps its floor and its share of what is left above them.
    const double keep = double(room - floor_total) / double(above);
    std::vector<int> out(group.size());
    double acc = 0;
    long given = 0;
    for (std::size_t i = 0; i < group.size(); ++i) {
        const int f = i < floors.size() ? floors[i] : 0;
        acc += f + (target[i] - f) * keep;
        const long upto = std::lround(acc);
        out[i] = int(upto - given);
        given = upto;
    }
    return out;
}

int cell_room(const SheetView* v, const Workbook& book, int sheet)
{
    const QWidget* canvas = v ? v->findChild<QWidget*>(QStringLiteral("sheet_canvas")) : nullptr;
    if (!canvas || canvas->width() <= 0)
        return 0;
    // Pixels to twips: 800 pixels at 96 dpi are 12000, less the row heading.
    return int(canvas->width() * 1440.0 / canvas->logicalDpiX()) - book.row_heading_width(sheet);
}

void fit_columns(const SheetView* v, Workbook& book, int first_sheet, int last_sheet, int first,
                 const std::vector<int>& base, double min_scale)
{
    if (!v)
        return;
    const int last = first + int(base.size()) - 1;
    for (int s = first_sheet; s <= std::min(last_sheet, book.sheet_count()); ++s) {
        // Summed anew for each sheet, as the leading columns may differ in width. If they use up
        // the room, fill() gets zero or less and returns base.
        int before = 0;
        for (int c = 1; c < first; ++c)
            before += book.col_width(s, c);
        const std::vector<int> w = fill(base, cell_room(v, book, s) - before, min_scale);
        for (int c = first; c <= last; ++c)
            book.set_col_width(s, c, w[std::size_t(c - first)]);
    }
}

}  // namespace book_fit
