#pragma once
// Draws a block of a sheet (fills, gridlines, texts, borders, merged cells,
// pictures) with a QPainter: shared by the on-screen view and the printer.
#include "workbook/workbook.h"

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <vector>

class QFont;
class QPainter;

namespace wb {

struct Sheet;

// Maps a sheet's twips to device coordinates: the top left corner of cell
// (block.r1, block.c1) lands on origin, k device units per twip.
class SheetGrid {
public:
    SheetGrid(const Sheet& sheet, const CellRange& block, QPointF origin, double k);
    double x(int c) const;  // left edge of column c
    double y(int r) const;  // top edge of row r
    QRectF cell_rect(int r, int c) const { return {x(c), y(r), x(c + 1) - x(c), y(r + 1) - y(r)}; }
    QRectF range_rect(const CellRange& r) const { return {x(r.c1), y(r.r1), x(r.c2 + 1) - x(r.c1), y(r.r2 + 1) - y(r.r1)}; }
    // A picture's anchor, in device coordinates.
    QRectF anchor_rect(const Anchor& a) const;
    const CellRange& block() const { return block_; }
    double k() const { return k_; }

private:
    double twips_x(double col_units) const;  // fractional column position to twips
    double twips_y(double row_units) const;
    const Sheet& sheet_;
    CellRange block_;
    QPointF origin_;
    double k_;
    long long x0_, y0_;
    std::vector<double> xs_, ys_;  // edges inside the block
};

struct PaintOptions {
    bool gridlines = true;
    double font_zoom = 1.0;  // multiplies the cells' point sizes
    bool white_background = true;
    bool monochrome = false;  // no fills, black text
};

// The font a cell of format f is drawn with.
QFont cell_font(const CellFormat& f, const PaintOptions& opt);
// The room a text of the cell takes beyond its own width: the padding
// either side, in twips.
constexpr int k_cell_padding_twips = 2 * 30;

// Draws the cells of grid.block() of sheet s and the pictures over it.
void paint_block(QPainter& p, const Workbook& book, int s, const SheetGrid& grid,
                 const PaintOptions& opt);

// Row and column headings of grid.block() as printed: boxes of hw device
// units left of the block and hh above it, with the stored heading texts.
void paint_print_headings(QPainter& p, const Workbook& book, int s, const SheetGrid& grid,
                          double hw, double hh, double font_zoom);

// The size of a picture anchored at a on sheet s as the sheet shows it at
// 100 %, in pixels of 96 per inch (15 twips each): the size to draw a
// picture at so that its texts read like the sheet's own.
QSizeF anchor_size_px(const Workbook& book, int s, const Anchor& a);

// The most device pixels per pixel of 96 per inch a picture is drawn with
// for a page: paper shows no finer, and the image stays a few megabytes.
inline constexpr double kFinestPicture = 3.0;

// r grown until no merged range lies partly inside it.
CellRange with_merges(const Workbook& book, int s, CellRange r);

// Twips of a border line of this style (0 for none).
double border_twips(Border b);

}  // namespace wb
