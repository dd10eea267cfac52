/*
 * Prepares a copy of the steady book for printing, giving each sheet its own header and
 * fit-to-width setup.
 */
#include "shell/steady_print.h"

#include "workbook/sheet_print.h"

namespace steady_print {

QString page_header(const QString& sheet_name)
{
    return QStringLiteral("&12稳态数据    负载:") + wb::header_literal(sheet_name.trimmed());
}

Workbook print_book(const Workbook& steady)
{
    // Setups are changed on this copy, so the caller's book keeps its own.
    Workbook copy = steady;
    for (int s = 1; s <= copy.sheet_count(); ++s) {
        wb::PageSetup ps = copy.page_setup(s);
        ps.fit_to_width = true;
        ps.fit_to_page = false;
        ps.headings = true;
        ps.header = page_header(copy.sheet_name(s));
        copy.set_page_setup(s, ps);
    }
    return copy;
}

}  // namespace steady_print
