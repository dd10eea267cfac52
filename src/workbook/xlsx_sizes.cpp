#include "workbook/xlsx_sizes.h"

#include <xlsxwriter.h>

#include <algorithm>
#include <cmath>

namespace wb {
namespace {

// The sizes libxlsxwriter gives columns and rows in pixels: a set column
// width rounds to whole pixels, a row without a height of its own is 15
// points.
constexpr int kDefaultColPixels = LXW_DEF_COL_WIDTH_PIXELS;
constexpr int kDefaultRowPixels = LXW_DEF_ROW_HEIGHT_PIXELS;

int col_pixels(const Sheet& sh, int c)
{
    const auto it = sh.col_widths.find(c);
    if (it == sh.col_widths.end()) return kDefaultColPixels;
    if (it->second == 0) return 0;
    const double w = excel_width(it->second);
    return w < 1.0 ? int(w * 12 + 0.5) : int(w * 7 + 0.5) + 5;
}

int row_pixels(const Sheet& sh, int r)
{
    const auto it = sh.row_heights.find(r);
    if (it == sh.row_heights.end()) return kDefaultRowPixels;
    return it->second == 0 ? 0 : int(it->second / 20.0 / 0.75);
}

// libxlsxwriter's reading of the pictures' resolution as dpi.
constexpr double kLibraryDpi = kXlsxDotsPerMeter * 0.0254;

// A corner of an anchor: its cell (0-based) and the pixels into it.
struct Corner {
    int cell;
    double offset;
};

template <class Size>
Corner corner(double units, Size size)
{
    const int cell = int(std::floor(units));
    return {cell, (units - cell) * size(cell + 1)};
}

}  // namespace

double excel_width(int twips)
{
    const double px = twips / 15.0;
    return px <= 12 ? px / 12.0 : (px - 5) / 7.0;
}

double xlsx_picture_scale(double pixels, int n)
{
    // libxlsxwriter counts cells while a whole cell's size is left, so a
    // hair more keeps an exact fit from ending in the previous cell.
    return (std::max(pixels, 1.0) + 1e-6) * (kLibraryDpi / 96.0) / n;
}

PicturePlace xlsx_picture_place(const Sheet& sh, const Picture& p, bool constant_memory)
{
    auto cols = [&sh](int c) { return col_pixels(sh, c); };
    auto rows = [&sh](int r) { return row_pixels(sh, r); };
    const Corner left = corner(std::min(p.anchor.x1, p.anchor.x2), cols);
    const Corner right = corner(std::max(p.anchor.x1, p.anchor.x2), cols);
    const Corner top = corner(std::min(p.anchor.y1, p.anchor.y2), rows);
    const Corner bottom = corner(std::max(p.anchor.y1, p.anchor.y2), rows);
    PicturePlace pl{left.cell, top.cell, int(std::lround(left.offset)), int(std::lround(top.offset)), 0, 0, false};
    pl.width = right.offset - pl.x_offset;
    for (int c = left.cell; c < right.cell; ++c) pl.width += cols(c + 1);
    pl.height = bottom.offset - pl.y_offset;
    for (int r = top.cell; r < bottom.cell; ++r) pl.height += constant_memory ? kDefaultRowPixels : rows(r + 1);
    pl.exact_without_rows = pl.y_offset < kDefaultRowPixels && bottom.offset < kDefaultRowPixels;
    return pl;
}

bool pictures_fit_constant_memory(const Workbook& book)
{
    for (int s = 1; s <= book.sheet_count(); ++s)
        for (const Picture& p : book.sheet(s)->pictures)
            if (!p.image.isNull() && !xlsx_picture_place(*book.sheet(s), p, true).exact_without_rows)
                return false;
    return true;
}

}  // namespace wb
