#pragma once
// What the record browser prints and exports, whatever the size of its
// window: the record's books as they were read, with the record's own
// column widths (the previews' columns follow the window on the screen
// only). The steady-state book prints as the main window's 打印稳态数据
// prints it; each transient curve sheet prints as the page the main
// window's curve print makes of it: on white, at the print's sizes, with
// the report title above and the curve and the genset named below. The
// record's picture of a curve keeps its own proportions on the screen and
// in the exported file.
#include "records/curve_page.h"
#include "workbook/workbook.h"

#include <QSize>
#include <QString>
#include <functional>

namespace records {

// The largest box of the shape of `image` inside the cells that `at` spans
// on sheet s of book: at their top, centred across them.
wb::Anchor in_proportion(const Workbook& book, int s, const wb::Anchor& at, QSize image);

// Every picture of book, placed in its own proportions inside the cells it
// is anchored over in `anchored` (the same book as it was read: the anchors
// a fit of the columns has not moved yet).
void keep_picture_proportions(Workbook& book, const Workbook& anchored);

// The steady-state book of a record as it prints: a page per load step,
// headed with it, with the column headings.
Workbook steady_paper(const Workbook& as_read);

// Picture proportions on sheet s alone.
void keep_picture_proportions(Workbook& book, int s, const Workbook& anchored);

// What a record's transient curve pages are made from.
struct TransientPaper {
    CurvePage page;  // the report title, the record's serial, the logo
    const Workbook* print_twin = nullptr;  // print_book: the pages' layout and names
    // Draws the record's curve of sheet s for paper onto sheet s of the book
    // given (where chart_fmt draws print_book's); unset when the record's
    // curves cannot be drawn.
    std::function<void(Workbook& book, int s)> draw_curve;
};

// The transient book of a record as it prints: each curve sheet the page
// the main window prints of it (curve_page.h), print_book's sheet with the
// record's results and its curve drawn for paper. Without draw_curve a
// curve sheet prints the record's own sheet and picture on one landscape
// page, headed by the title, with the same footer, the rows under its
// curve taking the curve's shape so that it spans its columns with the
// results right below it. The sheets' print flags are the record's.
Workbook transient_paper(const Workbook& as_read, const TransientPaper& in);

// The book of a tab (0 steady-state, 1 transient, 2 performance report) as
// it is exported: the record's own widths, its pictures in proportion.
Workbook exported(const Workbook& as_read, int tab);

}  // namespace records
