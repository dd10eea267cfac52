// SheetView: what the book tells of its changes, and showing them. A change
// of cells, of the row count or of the selection repaints the cells it
// touched where they show; a change of sizes, headings or pictures
// repaints the sheet, and one of the sheets themselves (or of the whole
// book) re-reads the tabs as well.
#include "workbook/sheet_paint.h"
#include "workbook/sheet_view.h"
#include "workbook/workbook_sheet.h"

#include <QWidget>
#include <algorithm>
#include <optional>
#include <tuple>

using wb::BookChange;
using wb::CellRange;

namespace {

// How far, in device pixels, a cell's drawing reaches past its edges: a
// border on an edge lies half in the cell beyond.
constexpr int kReach = 3;

CellRange common(const CellRange& a, const CellRange& b)
{
    return {std::max(a.r1, b.r1), std::max(a.c1, b.c1), std::min(a.r2, b.r2), std::min(a.c2, b.c2)};
}

}  // namespace

// The block shown and its grid, for the many cells a poll writes one by one;
// made again when anything it depends on differs.
struct SheetView::Shown {
    const wb::Sheet* sheet;
    int top, left, width, height, sizes_changed, rows, cols;
    double k;
    CellRange block;
    std::optional<wb::SheetGrid> grid;
    auto key() const { return std::tie(sheet, top, left, width, height, sizes_changed, rows, cols, k); }
};

const SheetView::Shown& SheetView::shown() const
{
    const wb::Sheet* sh = book_->sheet(sheet());
    Shown now{sh,           top_row_,      left_col_,     canvas_->width(), canvas_->height(),
              sizes_changed_, sh->row_count, sh->col_count, k(),            {},
              {}};
    if (!shown_ || shown_->key() != now.key()) {
        now.block = shown_block();
        now.grid.emplace(*sh, now.block, QPointF(heading_w(), heading_h()), k());
        shown_ = std::make_shared<Shown>(std::move(now));
    }
    return *shown_;
}

void SheetView::book_changed(const BookChange& change)
{
    using What = BookChange::What;
    if (change.what == What::Gone || change.what == What::Book) {
        // The cell being edited may be another one now, or none.
        cancel_edit();
        if (change.what == What::Gone) book_ = nullptr;
        shown_.reset();
        refresh();
        if (book_ && sheet() != shown_sheet_) {
            shown_sheet_ = sheet();
            Q_EMIT sheet_shown(shown_sheet_);
        }
        return;
    }
    if (change.sheet != sheet()) return;
    switch (change.what) {
    case What::Cells:
        cells_changed(change.cells);
        return;
    case What::Extent:
        // Rows past the row count are not drawn: a changed count shows or
        // hides some.
        sync_scrollbars();
        if (!painted_ || book_->col_count(sheet()) != painted_cols_) return canvas_->update();
        if (const int rows = book_->row_count(sheet()); rows != painted_rows_)
            update_rows(std::min(rows, painted_rows_) + 1, std::max(rows, painted_rows_));
        return;
    case What::Selection:
        selection_changed();
        return;
    default:
        ++sizes_changed_;
        sync_scrollbars();
        canvas_->update();
    }
}

void SheetView::cells_changed(const CellRange& c)
{
    if (c.empty()) return;
    // Before the first paint there is nothing to single out.
    if (!painted_) return canvas_->update();
    const Shown& v = shown();
    CellRange r = common(c, v.block);
    if (r.empty()) return;
    r = common(wb::with_merges(*book_, sheet(), r), v.block);
    // A left-aligned text runs on over the empty cells to its right, the
    // text before the change as the one after.
    const auto runs_on = [&](int row, int col) {
        return v.sheet->cell(row, col).empty() && !book_->merge_at(sheet(), row, col);
    };
    int c2 = r.c2;
    for (int row = r.r1; row <= r.r2; ++row) {
        int n = r.c2;
        while (n < v.block.c2 && runs_on(row, n + 1)) ++n;
        c2 = std::max(c2, n);
    }
    r.c2 = c2;
    repaint_area(v.grid->range_rect(r).toAlignedRect().adjusted(-kReach, -kReach, kReach, kReach));
}

void SheetView::selection_changed()
{
    if (!painted_) return canvas_->update();
    // The cells of the selection where it was and where it is (its frame
    // keeps to them), and the headings of its rows and columns, which are
    // lit.
    const CellRange sel = wb::with_merges(*book_, sheet(), book_->selection(sheet()));
    if (sel == painted_sel_) return;
    const Shown& v = shown();
    const int hw = heading_w(), hh = heading_h();
    for (const CellRange& s : {painted_sel_, sel}) {
        const CellRange part = common(s, v.block);
        if (part.empty()) continue;
        const QRect r = v.grid->range_rect(part).toAlignedRect();
        repaint_area(r);
        if (hw > 0) repaint_area(QRect(0, r.top(), hw, r.height()));
        if (hh > 0 && (sel.c1 != painted_sel_.c1 || sel.c2 != painted_sel_.c2))
            repaint_area(QRect(r.left(), 0, r.width(), hh));
    }
}

void SheetView::repaint_area(const QRect& r)
{
    asked_ += r;
    canvas_->update(r);
}
