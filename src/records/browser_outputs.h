#pragma once
// What the record browser prints and exports, whatever the size of its
// window: the record's books as they were read, with the record's own
// column widths (the previews' columns follow the window on the screen
// only). The steady-state book prints as the main window's 打印稳态数据
// prints it; each transient curve sheet prints on one landscape page with
// the report title above and the curve and the genset named below, as the
// main window's curve print lays it out. A curve's picture keeps its own
// proportions on the screen, on paper and in the exported file.
#include "workbook/workbook.h"

#include <QSize>
#include <QString>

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

// The transient book of a record as it prints: each curve sheet one
// landscape page, headed by title, with the footer
// "报表类型:<sheet>           产品编号:<serial>", the sheet named as in
// print_twin (print_book, whose names the main window's pages print); the
// rows under its curve take the curve's shape, so that it spans its columns
// with the results right below it.
Workbook transient_paper(const Workbook& as_read, const QString& title, const QString& serial,
                         const Workbook& print_twin);

// The book of a tab (0 steady-state, 1 transient, 2 performance report) as
// it is exported: the record's own widths, its pictures in proportion.
Workbook exported(const Workbook& as_read, int tab);

}  // namespace records
