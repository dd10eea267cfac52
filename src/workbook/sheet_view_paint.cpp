// SheetView: painting, and repainting only what changed. A log that grows
// by a row a second scrolls by a row and shows a new one: the rows that stay
// are moved as they are on the screen and only the new strip is drawn.
#include "workbook/sheet_paint.h"
#include "workbook/sheet_view.h"
#include "workbook/workbook_sheet.h"

#include <QPainter>
#include <QRegion>
#include <cmath>

using wb::CellRange;

namespace {

// How far, in device pixels, a row's drawing reaches past its edges: a
// border drawn on an edge lies half in the row beyond.
constexpr double kBorderReach = 3;

}  // namespace

void SheetView::paint_canvas(QPainter& p, const QRegion& exposed)
{
    const QRect all(QPoint(0, 0), canvas_->size());
    p.fillRect(all, QColor(236, 236, 236));
    if (!book_) return;
    painted_ = true;
    const wb::Sheet* sh = book_->sheet(sheet());
    painted_rows_ = sh->row_count;
    const int hw = heading_w(), hh = heading_h();
    // The visible block.
    int r2 = top_row_, c2 = left_col_;
    for (double y = hh; r2 <= sh->row_count && y < all.height(); ++r2) y += sh->row_height(r2) * k();
    for (double x = hw; c2 <= sh->col_count && x < all.width(); ++c2) x += sh->col_width(c2) * k();
    const CellRange block{top_row_, left_col_, r2 - 1, c2 - 1};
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
    for (const QRect& strip : exposed) {
        const CellRange part = rows_of(strip);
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
            canvas_->scroll(0, int(to > from ? -whole : whole), cells);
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

void SheetView::refresh_rows(int r1, int r2)
{
    const int top = top_row_;
    sync_scrollbars();
    if (!book_ || !painted_ || top != top_row_) {
        canvas_->update();
        return;
    }
    update_rows(r1, r2);
    // Rows past the row count are not drawn: a changed count shows or hides some.
    if (const int rows = book_->row_count(sheet()); rows != painted_rows_)
        update_rows(std::min(rows, painted_rows_) + 1, std::max(rows, painted_rows_));
    const CellRange sel = wb::with_merges(*book_, sheet(), book_->selection(sheet()));
    if (!(sel == painted_sel_)) {
        update_rows(painted_sel_.r1, painted_sel_.r2, false);
        update_rows(sel.r1, sel.r2, false);
        if (sel.c1 != painted_sel_.c1 || sel.c2 != painted_sel_.c2)
            canvas_->update(QRect(0, 0, canvas_->width(), heading_h()));
    }
}
