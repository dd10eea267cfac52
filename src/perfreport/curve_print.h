#pragma once
// Printing the curve sheets of the record through print_book (the never
// shown twin of tran_book): every sheet flagged in tran_book, with the
// print dialog, each stamped with the report title, its two result cells
// and the logo, and with a footer naming that sheet's curve and the genset.
#include "records/curve_page.h"
#include "workbook/workbook.h"

namespace perfreport {

// The report title, Text2(18) (the top bar's genset number) and the logo
// loaded at start-up (null when none was).
using CurvePrintInputs = records::CurvePage;
// The footer line "&12报表类型:<sheet>           产品编号:<genset>".
using records::curve_title_line;

// Prints the flagged sheets of tran (as flagged in print); returns the
// pages printed (0 also when nothing was flagged or the dialog was
// cancelled). The logos are placed only for the print and removed again.
int print_curve_sheets(Workbook& tran, Workbook& print, const CurvePrintInputs& in);

// The toolbar's print of picked curves: flags the tran sheets of mask's
// bits (bit i = sheet i + 1), the first one active, prints, clears the
// flags. A mask of 0 prints nothing.
int print_masked(Workbook& tran, Workbook& print, int mask, const CurvePrintInputs& in);

}  // namespace perfreport
