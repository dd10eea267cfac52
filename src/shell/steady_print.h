#pragma once
// The steady-state book as it prints: each load step one page wide, shrunk
// to fit the paper whatever widths the pane gives its columns on screen,
// its column headings on top of every page and the load step named in the
// page's header. The shown book keeps its own setups: the print is a copy.
#include "workbook/workbook.h"

#include <QString>

namespace steady_print {

// The header that names a load step's page ("0%", " 100%" as the sheets
// are named).
QString page_header(const QString& sheet_name);

Workbook print_book(const Workbook& steady);

}  // namespace steady_print
