#pragma once
// Printing the curve sheets of the record through print_book (the never
// shown twin of tran_book): every sheet flagged in tran_book, with the
// print dialog, each stamped with the report title, its two result cells
// and the logo, and with a footer naming that sheet's curve and the genset.
#include "workbook/workbook.h"

#include <QImage>
#include <QString>

namespace perfreport {

struct CurvePrintInputs {
    QString title;       // report_title
    QString genset_no;   // Text2(18), the top bar's genset number
    QImage logo;         // null when no logo was loaded
};

// The footer line "&12报表类型:<sheet>           产品编号:<genset>".
QString curve_title_line(const QString& sheet_name, const QString& genset_no);

// Prints the flagged sheets of tran (as flagged in print); returns the
// pages printed (0 also when nothing was flagged or the dialog was
// cancelled). The logos are placed only for the print and removed again.
int print_curve_sheets(Workbook& tran, Workbook& print, const CurvePrintInputs& in);

// The toolbar's print of picked curves: flags the tran sheets of mask's
// bits (bit i = sheet i + 1), the first one active, prints, clears the
// flags. A mask of 0 prints nothing.
int print_masked(Workbook& tran, Workbook& print, int mask, const CurvePrintInputs& in);

}  // namespace perfreport
