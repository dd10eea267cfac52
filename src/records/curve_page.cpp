/*
 * Dresses a curve sheet for printing with title, optional logo, landscape setup and a footer built
 * from the sheet's name.
 */
#include "records/curve_page.h"

#include "workbook/sheet_print.h"

namespace records {

QString curve_title_line(const QString& sheet_name, const QString& genset_no)
{
    // "&12" is a print code and stays raw; only the inserted names go through header_literal.
    return QStringLiteral("&12报表类型:") + wb::header_literal(sheet_name) +
           QStringLiteral("           产品编号:") + wb::header_literal(genset_no);
}

int stamp_curve_page(Workbook& print, int s, const CurvePage& page)
{
    print.set_text(s, 1, 5, page.title);
    const int logo = page.logo.isNull() ? 0 : print.add_picture(s, page.logo, wb::Anchor{1, 0, 3, 2});
    wb::PageSetup ps = print.page_setup(s);
    ps.landscape = true;
    ps.center_h = true;
    ps.footer = curve_title_line(print.sheet_name(s), page.genset_no);
    ps.header.clear();
    print.set_page_setup(s, ps);
    return logo;
}

}  // namespace records
