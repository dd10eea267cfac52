#include "workbook/sheet_paint.h"

#include "workbook/workbook_sheet.h"

#include <QFont>
#include <QPaintDevice>
#include <QTransform>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <tuple>
#include <vector>

namespace wb {

namespace {

// Device units from twips, on a grid of 1/256 unit: a line on a whole
// pixel lies exactly there, wherever the block starts (a whole view or a
// strip of it) and wherever its widget lies in the window, instead of a
// rounding error either side of it, which puts a one-pixel line a pixel
// higher or lower.
double device(double twips, double k) { return std::round(twips * k * 256) / 256; }

}  // namespace

SheetGrid::SheetGrid(const Sheet& sheet, const CellRange& block, QPointF origin, double k)
    : sheet_(sheet), block_(block), origin_(origin), k_(k)
{
    x0_ = sheet.col_x(block.c1);
    y0_ = sheet.row_y(block.r1);
    long long at = x0_;
    for (int c = block.c1; c <= block.c2 + 1; ++c) {
        xs_.push_back(origin.x() + device(double(at - x0_), k));
        at += sheet.col_width(c);
    }
    at = y0_;
    for (int r = block.r1; r <= block.r2 + 1; ++r) {
        ys_.push_back(origin.y() + device(double(at - y0_), k));
        at += sheet.row_height(r);
    }
}

double SheetGrid::x(int c) const
{
    if (c >= block_.c1 && c <= block_.c2 + 1) return xs_[std::size_t(c - block_.c1)];
    return origin_.x() + device(double(sheet_.col_x(c) - x0_), k_);
}

double SheetGrid::y(int r) const
{
    if (r >= block_.r1 && r <= block_.r2 + 1) return ys_[std::size_t(r - block_.r1)];
    return origin_.y() + device(double(sheet_.row_y(r) - y0_), k_);
}

double SheetGrid::twips_x(double units) const
{
    const int c = int(std::floor(units)) + 1;
    return double(sheet_.col_x(c)) + (units - (c - 1)) * sheet_.col_width(c);
}

double SheetGrid::twips_y(double units) const
{
    const int r = int(std::floor(units)) + 1;
    return double(sheet_.row_y(r)) + (units - (r - 1)) * sheet_.row_height(r);
}

QRectF SheetGrid::anchor_rect(const Anchor& a) const
{
    // On the cells' own grid: a picture anchored at a row's edge starts
    // exactly where the row does (and not a hair into a page before it).
    const double x1 = origin_.x() + device(twips_x(a.x1) - double(x0_), k_);
    const double x2 = origin_.x() + device(twips_x(a.x2) - double(x0_), k_);
    const double y1 = origin_.y() + device(twips_y(a.y1) - double(y0_), k_);
    const double y2 = origin_.y() + device(twips_y(a.y2) - double(y0_), k_);
    return QRectF(QPointF(x1, y1), QPointF(x2, y2)).normalized();
}

QSizeF anchor_size_px(const Workbook& book, int s, const Anchor& a)
{
    const Sheet* sh = book.sheet(s);
    if (!sh)
        return {};
    const int cols = std::min(kMaxCol, int(std::ceil(std::max(a.x1, a.x2))) + 1);
    const int rows = std::min(kMaxRow, int(std::ceil(std::max(a.y1, a.y2))) + 1);
    const SheetGrid grid(*sh, {1, 1, rows, cols}, QPointF(0, 0), 1.0 / 15.0);
    return grid.anchor_rect(a).size();
}

CellRange with_merges(const Workbook& book, int s, CellRange r)
{
    for (const auto& m : book.merges(s))
        if (m.r1 <= r.r2 && m.r2 >= r.r1 && m.c1 <= r.c2 && m.c2 >= r.c1)
            r = {std::min(r.r1, m.r1), std::min(r.c1, m.c1), std::max(r.r2, m.r2), std::max(r.c2, m.c2)};
    return r;
}

double border_twips(Border b)
{
    switch (b) {
    case Border::None: return 0;
    case Border::Medium: return 30;
    case Border::Thick: return 45;
    default: return 15;
    }
}

QFont cell_font(const CellFormat& f, const PaintOptions& opt)
{
    QFont font;
    if (!f.font_family.isEmpty()) font.setFamily(f.font_family);
    font.setPointSizeF((f.font_size > 0 ? f.font_size : 10.0) * opt.font_zoom);
    font.setBold(f.bold);
    font.setItalic(f.italic);
    font.setUnderline(f.underline);
    return font;
}

namespace {

void draw_edge(QPainter& p, Border b, QRgb color, QPointF a, QPointF z, double k)
{
    if (b == Border::None) return;
    QPen pen{QColor::fromRgba(color)};
    pen.setWidthF(std::max(border_twips(b) * k, 0.5));
    pen.setCapStyle(Qt::SquareCap);
    if (b == Border::Dotted) pen.setStyle(Qt::DotLine);
    p.setPen(pen);
    if (b != Border::Double) {
        p.drawLine(a, z);
        return;
    }
    pen.setWidthF(std::max(10 * k, 0.5));
    p.setPen(pen);
    const QPointF d = a.y() == z.y() ? QPointF(0, 15 * k) : QPointF(15 * k, 0);
    p.drawLine(a - d, z - d);
    p.drawLine(a + d, z + d);
}

// One cell edge of a border, along a grid line.
struct Edge {
    Border b;
    QRgb ink;
    bool vertical;
    double at, from, to;  // the line's place, and where the edge starts and ends on it
};

void draw_edge(QPainter& p, const Edge& e, double k)
{
    const QPointF a = e.vertical ? QPointF(e.at, e.from) : QPointF(e.from, e.at);
    const QPointF z = e.vertical ? QPointF(e.at, e.to) : QPointF(e.to, e.at);
    draw_edge(p, e.b, e.ink, a, z, k);
}

// Each cell draws its own edges, so a line between two bordered cells is
// drawn twice and a table's row line in as many pieces as it has cells.
// Where every edge has the same opaque ink and the painter does not blend
// edges (no antialiasing), the pixels a line covers are the union of its
// pieces whatever their order: the pieces of one kind that meet or overlap
// on a line are drawn as one. Dotted edges keep their own pieces (their
// dots start at each piece); edges of several inks keep the cells' order,
// as the ink drawn last shows where lines cross.
void draw_edges(QPainter& p, std::vector<Edge>& edges, bool opaque_one_ink, double k)
{
    if (!opaque_one_ink || p.testRenderHint(QPainter::Antialiasing)) {
        for (const Edge& e : edges) draw_edge(p, e, k);
        return;
    }
    auto line_key = [](const Edge& e) { return std::tuple(e.b, e.vertical, e.at); };
    std::stable_sort(edges.begin(), edges.end(), [&](const Edge& x, const Edge& y) {
        return std::tuple(line_key(x), x.from) < std::tuple(line_key(y), y.from);
    });
    for (std::size_t i = 0; i < edges.size();) {
        Edge run = edges[i++];
        if (run.b != Border::Dotted)
            for (; i < edges.size() && line_key(edges[i]) == line_key(run) && edges[i].from <= run.to; ++i)
                run.to = std::max(run.to, edges[i].to);
        draw_edge(p, run, k);
    }
}

}  // namespace

void paint_block(QPainter& p, const Workbook& book, int s, const SheetGrid& g,
                 const PaintOptions& opt)
{
    const Sheet* sh = book.sheet(s);
    if (!sh) return;
    const CellRange& b = g.block();
    if (b.empty()) return;
    p.save();
    const QRectF area = g.range_rect(b);
    p.setClipRect(area, Qt::IntersectClip);
    if (opt.white_background) p.fillRect(area, Qt::white);

    std::vector<const CellRange*> merges;
    for (const auto& m : sh->merges)
        if (m.r1 <= b.r2 && m.r2 >= b.r1 && m.c1 <= b.c2 && m.c2 >= b.c1) merges.push_back(&m);
    auto merge_of = [&](int r, int c) -> const CellRange* {
        for (const CellRange* m : merges)
            if (m->contains(r, c)) return m;
        return nullptr;
    };

    if (opt.gridlines) {
        p.setPen(QPen(QColor(208, 208, 208), 0));
        for (int c = b.c1; c <= b.c2 + 1; ++c) p.drawLine(QPointF(g.x(c), area.top()), QPointF(g.x(c), area.bottom()));
        for (int r = b.r1; r <= b.r2 + 1; ++r) p.drawLine(QPointF(area.left(), g.y(r)), QPointF(area.right(), g.y(r)));
    }
    // Fills: plain cells over gridlines only where they are filled or merged.
    for (int c = b.c1; c <= b.c2; ++c) {
        if (sh->col_width(c) == 0) continue;
        for (int r = b.r1; r <= b.r2; ++r) {
            const CellFormat& f = sh->format_at(r, c);
            if (qAlpha(f.fill) && !opt.monochrome) p.fillRect(g.cell_rect(r, c), QColor::fromRgba(f.fill));
        }
    }
    for (const CellRange* m : merges) {
        const CellFormat& f = sh->format_at(m->r1, m->c1);
        const bool filled = qAlpha(f.fill) && !opt.monochrome;
        p.fillRect(g.range_rect(*m), filled ? QColor::fromRgba(f.fill) : QColor(Qt::white));
    }
    // Texts. Rows past the last used one hold none. A font is made and set
    // only when a cell's differs from the one before (resolving one costs
    // more than drawing a short text).
    const CellFormat* font_of = nullptr;
    auto same_font = [](const CellFormat& a, const CellFormat& z) {
        return a.font_family == z.font_family && a.font_size == z.font_size && a.bold == z.bold
               && a.italic == z.italic && a.underline == z.underline;
    };
    const int last_r = std::min(b.r2, int(sh->rows.size()));
    for (int r = b.r1; r <= last_r; ++r) {
        sh->rows[std::size_t(r - 1)].for_each(b.c1, b.c2, [&](const CellView& cell) {
            const int c = cell.col;
            const CellRange* m = merge_of(r, c);
            if (m && (m->r1 != r || m->c1 != c)) return;
            QRectF rect = m ? g.range_rect(*m) : g.cell_rect(r, c);
            if (rect.width() <= 0 || rect.height() <= 0) return;
            const CellFormat& f = sh->format_at(r, c);
            const QString t = book.text(s, r, c);
            HAlign h = f.halign;
            if (h == HAlign::General) h = cell.kind == Cell::Number ? HAlign::Right : HAlign::Left;
            int flags = f.wrap ? Qt::TextWordWrap : Qt::TextSingleLine;
            flags |= h == HAlign::Left ? Qt::AlignLeft : h == HAlign::Right ? Qt::AlignRight : Qt::AlignHCenter;
            flags |= f.valign == VAlign::Top ? Qt::AlignTop : f.valign == VAlign::Center ? Qt::AlignVCenter : Qt::AlignBottom;
            QRectF clip = rect;
            // A left-aligned text runs on over empty neighbours, as sheets show it.
            if (!m && !f.wrap && h == HAlign::Left) {
                int n = c + 1;
                while (n <= b.c2 && !merge_of(r, n) && sh->cell(r, n).empty()) ++n;
                clip.setRight(g.x(n));
            }
            if (!font_of || !same_font(*font_of, f)) {
                p.setFont(cell_font(f, opt));
                font_of = &f;
            }
            // The text keeps to its clip: where that lies outside what is
            // being painted (a row beside a repainted strip) nothing of it
            // would show, and laying it out is the dearest part of a cell.
            if (p.hasClipping() && !clip.toAlignedRect().intersects(p.clipBoundingRect().toAlignedRect()))
                return;
            p.setPen(opt.monochrome ? QColor(Qt::black) : QColor::fromRgba(f.color));
            const double pad = k_cell_padding_twips / 2 * g.k();
            QRectF text_rect = clip.adjusted(pad, 0, -pad, 0);
            if (h != HAlign::Left) text_rect = rect.adjusted(pad, 0, -pad, 0);
            p.save();
            p.setClipRect(clip, Qt::IntersectClip);
            // The cell's clip alone: Qt would clip a text wider than its
            // rectangle to that rectangle, padding included, and a text
            // that runs on would then lose the first shade of its first
            // glyph only where the painted part ends beside it (a strip
            // repainted, a view that shows no further).
            p.drawText(text_rect, flags | Qt::TextDontClip, t);
            p.restore();
        });
    }
    // Borders: each cell its own edges; inside a merge only the outer ones.
    std::vector<Edge> edges;
    bool one_ink = true;
    QRgb ink = 0;
    for (int c = b.c1; c <= b.c2; ++c) {
        if (c <= int(sh->col_formats.size()) && sh->col_formats[std::size_t(c - 1)].empty()) continue;
        if (c > int(sh->col_formats.size())) break;
        for (int r = b.r1; r <= b.r2; ++r) {
            const CellFormat& f = sh->format_at(r, c);
            if (f.left == Border::None && f.top == Border::None && f.right == Border::None
                && f.bottom == Border::None)
                continue;
            const CellRange* m = merge_of(r, c);
            const QRectF q = g.cell_rect(r, c);
            if (q.width() <= 0 || q.height() <= 0) continue;
            const QRgb cell_ink = opt.monochrome ? 0xff000000 : f.border_color;
            if (edges.empty()) ink = cell_ink;
            one_ink = one_ink && cell_ink == ink;
            auto add = [&](Border e, bool vertical, double at, double from, double to) {
                if (e != Border::None) edges.push_back({e, cell_ink, vertical, at, from, to});
            };
            if (!m || c == m->c1) add(f.left, true, q.left(), q.top(), q.bottom());
            if (!m || r == m->r1) add(f.top, false, q.top(), q.left(), q.right());
            if (!m || c == m->c2) add(f.right, true, q.right(), q.top(), q.bottom());
            if (!m || r == m->r2) add(f.bottom, false, q.bottom(), q.left(), q.right());
        }
    }
    draw_edges(p, edges, one_ink && qAlpha(ink) == 255, g.k());
    // Device pixels per pixel of 96 per inch, at which a chart's picture is
    // drawn for the cells it covers as they are now; a page's picture no
    // finer than paper needs.
    const QTransform& t = p.worldTransform();
    const qreal device = std::hypot(t.m11(), t.m12()) * (p.device() ? p.device()->devicePixelRatioF() : 1.0);
    const double per_px = g.k() * 15.0;
    for (const auto& pic : sh->pictures) {
        const QRectF r = g.anchor_rect(pic.anchor);
        if (!r.intersects(area) || r.isEmpty() || per_px <= 0)
            continue;
        // A painter takes an image's pixel ratio below 1 as 1 (the picture
        // would come out at full size, cut by its cells): in a view zoomed
        // out, a picture is laid out at the size it is shown instead.
        const double scale = per_px * device;
        const QImage& img = scale >= 1 ? pic.image.at(r.size() / per_px, std::min(scale, kFinestPicture))
                                       : pic.image.at(r.size() * device, 1.0);
        if (img.isNull())
            continue;
        // A fixed picture drawn finer than the sheet shows it stays
        // readable scaled down smoothly.
        p.save();
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(r, img);
        p.restore();
    }
    p.restore();
}

void paint_print_headings(QPainter& p, const Workbook& book, int s, const SheetGrid& g,
                          double hw, double hh, double font_zoom)
{
    const CellRange& b = g.block();
    p.save();
    QFont font;
    font.setPointSizeF(9 * font_zoom);
    p.setFont(font);
    p.setPen(QPen(QColor(128, 128, 128), 0));
    const double left = g.x(b.c1), top = g.y(b.r1);
    for (int c = b.c1; c <= b.c2; ++c) {
        const QRectF r(g.x(c), top - hh, g.x(c + 1) - g.x(c), hh);
        if (r.width() <= 0) continue;
        p.drawRect(r);
        p.drawText(r, Qt::AlignCenter, book.shown_col_heading(s, c));
    }
    for (int row = b.r1; row <= b.r2; ++row) {
        const QRectF r(left - hw, g.y(row), hw, g.y(row + 1) - g.y(row));
        if (r.height() <= 0) continue;
        p.drawRect(r);
        p.drawText(r, Qt::AlignCenter, book.shown_row_heading(s, row));
    }
    p.restore();
}

}  // namespace wb
