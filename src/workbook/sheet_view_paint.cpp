// SheetView: painting, and repainting only what changed. A log that grows
// by a row a second scrolls by a row and shows a new one: the rows that stay
// are moved as they are on the screen and only the new strip is drawn. A
// poll that writes a few dozen cells of a sheet has those cells drawn, each
// strip of the repaint with the cells that reach it alone.
#include "workbook/sheet_paint.h"
#include "workbook/sheet_view.h"
#include "workbook/workbook_sheet.h"

#include <QPainter>
#include <QRegion>
#include <cmath>

using wb::CellRange;

namespace {

// How far, in device pixels, a cell's drawing reaches past its edges: a
// border drawn on an edge lies half in the cell beyond.
constexpr double kBorderReach = 3;

}  // namespace

CellRange SheetView::shown_block() const
{
    const wb::Sheet* sh = book_->sheet(sheet());
    int r2 = top_row_, c2 = left_col_;
    for (double y = heading_h(); r2 <= sh->row_count && y < canvas_->height(); ++r2) y += sh->row_height(r2) * k();
    for (double x = heading_w(); c2 <= sh->col_count && x < canvas_->width(); ++c2) x += sh->col_width(c2) * k();
    return {top_row_, left_col_, r2 - 1, c2 - 1};
}

void SheetView::paint_canvas(QPainter& p, const QRegion& exposed)
{
    const QRect all(QPoint(0, 0), canvas_->size());
    p.fillRect(all, QColor(236, 236, 236));
    asked_ = {};
    if (!book_) return;
    painted_ = true;
    const wb::Sheet* sh = book_->sheet(sheet());
    painted_rows_ = sh->row_count;
    painted_cols_ = sh->col_count;
    const int hw = heading_w(), hh = heading_h();
    const CellRange block = shown_block();
    const wb::SheetGrid g(*sh, block, QPointF(hw, hh), k());
    const CellRange sel = wb::with_merges(*book_, sheet(), book_->selection(sheet()));
    painted_sel_ = sel;
    wb::PaintOptions opt;
    opt.gridlines = gridlines_;
    opt.font_zoom = zoom_;
    QFont heading_font = p.font();
    heading_font.setPointSizeF(9 * zoom_);
    const QColor face(228, 228, 228), edge(170, 170, 170), on(200, 215, 235);
    // Each exposed strip gets the rows that reach it, on the grid of the
    // whole block, so that a strip looks as the whole would there.
    auto rows_of = [&](const QRect& strip) {
        CellRange part = block;
        if (block.empty()) return part;
        while (part.r1 < part.r2 && g.y(part.r1 + 1) < strip.top() - kBorderReach) ++part.r1;
        while (part.r2 > part.r1 && g.y(part.r2) > strip.bottom() + 1 + kBorderReach) --part.r2;
        const CellRange m = wb::with_merges(*book_, sheet(), part);
        part.r1 = std::max(m.r1, block.r1);
        part.r2 = std::min(m.r2, block.r2);
        return part;
    };
    // And the columns that reach it: those under it, and to the left the
    // cells whose text may run on over empty ones into it.
    auto cells_of = [&](const QRect& strip) {
        CellRange part = rows_of(strip);
        if (part.empty()) return part;
        while (part.c1 < part.c2 && g.x(part.c1 + 1) < strip.left() - kBorderReach) ++part.c1;
        while (part.c2 > part.c1 && g.x(part.c2) > strip.right() + 1 + kBorderReach) --part.c2;
        const auto empty = [&](int r, int c) { return sh->cell(r, c).empty() && !book_->merge_at(sheet(), r, c); };
        int c1 = part.c1;
        for (int r = part.r1; r <= part.r2; ++r) {
            int c = part.c1;
            while (c > block.c1 && empty(r, c)) --c;
            c1 = std::min(c1, c);
        }
        part.c1 = c1;
        const CellRange m = wb::with_merges(*book_, sheet(), part);
        return CellRange{std::max(m.r1, block.r1), std::max(m.c1, block.c1), std::min(m.r2, block.r2),
                         std::min(m.c2, block.c2)};
    };
    for (const QRect& strip : exposed) {
        const CellRange part = cells_of(strip);
        p.save();
        p.setClipRect(strip, Qt::IntersectClip);
        wb::paint_block(p, *book_, sheet(), wb::SheetGrid(*sh, part, QPointF(g.x(part.c1), g.y(part.r1)), k()),
                        opt);
        p.restore();
    }
    const CellRange vis{std::max(sel.r1, block.r1), std::max(sel.c1, block.c1),
                        std::min(sel.r2, block.r2), std::min(sel.c2, block.c2)};
    if (!vis.empty()) {
        p.save();
        p.setClipRect(QRectF(hw, hh, all.width() - hw, all.height() - hh));
        const QRectF rect = g.range_rect(sel);
        if (sel.r1 != sel.r2 || sel.c1 != sel.c2) p.fillRect(rect, QColor(0, 120, 215, 40));
        p.setPen(QPen(QColor(0, 120, 215), 2));
        p.drawRect(rect.adjusted(1, 1, -1, -1));
        p.restore();
    }
    // Headings with their stored texts, over the selection's edge.
    p.setFont(heading_font);
    for (const QRect& strip : exposed) {
        p.save();
        p.setClipRect(strip, Qt::IntersectClip);
        // A strip from the headings' lower edge down meets only their
        // outlines: the fill stops above the edge and the text keeps to it.
        const bool heading_inside = strip.top() < hh;
        if (hh > 0 && strip.top() <= hh)
            for (int c = block.c1; c <= block.c2; ++c) {
                const QRectF r(g.x(c), 0, g.x(c + 1) - g.x(c), hh);
                if (r.width() <= 0) continue;
                if (heading_inside) p.fillRect(r, c >= sel.c1 && c <= sel.c2 ? on : face);
                p.setPen(edge);
                p.drawRect(r);
                if (!heading_inside) continue;
                p.setPen(Qt::black);
                p.drawText(r, Qt::AlignCenter, book_->shown_col_heading(sheet(), c));
            }
        const CellRange part = rows_of(strip);
        if (hw > 0 && strip.left() < hw)
            for (int r = part.r1; r <= part.r2; ++r) {
                const QRectF q(0, g.y(r), hw, g.y(r + 1) - g.y(r));
                if (q.height() <= 0) continue;
                p.fillRect(q, r >= sel.r1 && r <= sel.r2 ? on : face);
                p.setPen(edge);
                p.drawRect(q);
                // The number keeps to its heading: none of it in a strip
                // that only touches the heading.
                if (!q.toAlignedRect().intersects(strip)) continue;
                p.setPen(Qt::black);
                p.drawText(q, Qt::AlignCenter, book_->shown_row_heading(sheet(), r));
            }
        p.restore();
    }
    if (hw > 0 && hh > 0) p.fillRect(QRect(0, 0, hw, hh), face);
}

void SheetView::scroll_canvas(int from, int to)
{
    // Rows of whole pixels move as they are; the rows that come into view
    // are painted.
    const int hh = heading_h();
    const QRect cells(0, hh, canvas_->width(), canvas_->height() - hh);
    // A merge across the top edge is drawn only while its first row shows:
    // the rows that stay are drawn afresh then.
    bool merge_on_edge = false;
    if (book_)
        for (const CellRange& m : book_->merges(sheet()))
            merge_on_edge = merge_on_edge || (m.r1 < from && m.r2 >= from) || (m.r1 < to && m.r2 >= to);
    if (book_ && painted_ && !editing() && !merge_on_edge && cells.height() > 0 && canvas_->isVisible()) {
        const wb::Sheet* sh = book_->sheet(sheet());
        const double dy = double(sh->row_y(std::max(from, to)) - sh->row_y(std::min(from, to))) * k();
        const double whole = std::round(dy);
        if (std::abs(dy - whole) < 1e-6 && whole < cells.height()) {
            const int by = int(to > from ? -whole : whole);
            canvas_->scroll(0, by, cells);
            // What changes asked to repaint before the scroll lies
            // elsewhere now.
            if (!asked_.isEmpty()) {
                asked_ = asked_.translated(0, by) & cells;
                canvas_->update(asked_);
            }
            // The headings' lower edge lies on the first row's top, and a
            // border of the row that left reaches into the first row. The
            // row above the edge is the headings' own, which did not move.
            canvas_->update(QRect(0, hh, canvas_->width(), 2));
            return;
        }
    }
    canvas_->update();
}

void SheetView::update_rows(int r1, int r2, bool borders)
{
    if (r2 < top_row_ || r1 > r2) return;
    const wb::Sheet* sh = book_->sheet(sheet());
    const CellRange m = wb::with_merges(*book_, sheet(), {r1, left_col_, r2, sh->col_count});
    double y = heading_h(), top = -1;
    for (int r = top_row_; r <= m.r2 && y < canvas_->height(); ++r) {
        if (r == std::max(m.r1, top_row_)) top = y;
        y += sh->row_height(r) * k();
    }
    if (top < 0) return;
    // A selection's frame and fill keep to its rows; a row's borders reach
    // into the rows beside it.
    const double reach = borders ? kBorderReach : 0;
    const int y1 = int(std::floor(top - reach)), y2 = int(std::ceil(y + reach));
    canvas_->update(QRect(0, y1, canvas_->width(), y2 - y1 + (borders ? 1 : 0)));
}
