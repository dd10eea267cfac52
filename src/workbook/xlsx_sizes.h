#pragma once
// Sizes and picture places of the .xlsx export, as libxlsxwriter counts
// them: Excel places a picture by the cells its corners are in and the
// pixels into them, so the export hands the library the size that lands the
// corners there. Used by xlsx_export.cpp only.
#include "workbook/workbook_sheet.h"

namespace wb {

// Excel's column width unit: characters of the default font (7 pixels a
// character plus 5 pixels of padding at 96 dpi).
double excel_width(int twips);

// The pictures' resolution (about 96 dpi), written into their PNGs.
constexpr int kXlsxDotsPerMeter = 3780;
// The scale that makes n pixels of picture span `pixels` of the sheet.
double xlsx_picture_scale(double pixels, int n);

struct PicturePlace {
    int col, row;            // the top left corner's cell (0-based)
    int x_offset, y_offset;  // pixels into it
    double width, height;    // in pixels as libxlsxwriter counts them
    bool exact_without_rows; // placed exactly also when every row counts as default
};
// constant_memory: libxlsxwriter keeps no rows once written and counts every
// row at the default height.
PicturePlace xlsx_picture_place(const Sheet& sh, const Picture& p, bool constant_memory);

// Whether every picture of the book lands on its cells in constant_memory
// mode: its corners lie less than a default row into their rows.
bool pictures_fit_constant_memory(const Workbook& book);

}  // namespace wb
