#pragma once
// The page of one transient curve as every curve print lays it out, on a
// sheet of print_book (the never shown print twin of tran_book, whose
// sheets hold the curve and its results at the print's sizes): the report
// title in (1, 5), the logo over B1:C2, one landscape page centred across,
// no header, and a footer naming the curve and the genset. The main
// window's curve prints and the record browser's make their pages so.
#include "workbook/workbook.h"

#include <QImage>
#include <QString>

namespace records {

struct CurvePage {
    QString title;      // report_title
    QString genset_no;  // the genset (the main window's Text2(18), the record's serial)
    QImage logo;        // null when there is none
};

// The footer line "&12报表类型:<sheet>           产品编号:<genset>".
QString curve_title_line(const QString& sheet_name, const QString& genset_no);

// Sheet s of print as its page; the footer names the sheet. Returns the id
// of the logo's picture (0: no logo), for a caller that prints from a book
// it keeps and removes the logo afterwards.
int stamp_curve_page(Workbook& print, int s, const CurvePage& page);

}  // namespace records
