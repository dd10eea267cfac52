#pragma once
// Column widths that make a group of a pane book's columns fill the width
// its view shows (the main window's panes, the record browser's previews).
// The pane layout gives the widths in the design's units; our sheet views
// draw their row headings and scroll bars wider than the design counted, so
// the group is scaled (in proportion) to the room left beside the columns
// that keep their widths.
#include <vector>

class SheetView;
namespace wb {
class Workbook;
}

namespace book_fit {

// `group`: the group's widths (twips); `room`: the twips the view shows for
// the group. Each width is scaled by room / sum(group), but never below
// min_scale times itself (a narrow view then scrolls instead).
std::vector<int> fill(const std::vector<int>& group, int room, double min_scale);

// The same group where each column has a floor of its own (what its widest
// text needs): with room for every column at its width (or its floor, if
// larger) the group fills the room in proportion to those; with less, the
// columns give up what they have above their floors, in proportion, down to
// them; with less still, the floors (a view that narrow scrolls).
std::vector<int> fill_with_floors(const std::vector<int>& group, const std::vector<int>& floors, int room);

// The twips of cells view v shows beside its row headings on sheet `sheet`
// of book (0 while v is not laid out yet).
int cell_room(const SheetView* v, const wb::Workbook& book, int sheet);

// Columns first.. of sheets first_sheet..last_sheet of book (their widths
// `base`, one a column) fill what v shows beside the columns before them,
// as fill() scales them; while v is not laid out they take `base`.
void fit_columns(const SheetView* v, wb::Workbook& book, int first_sheet, int last_sheet, int first,
                 const std::vector<int>& base, double min_scale);

}  // namespace book_fit
