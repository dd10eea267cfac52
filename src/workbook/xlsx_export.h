#pragma once
// Excel export of a whole workbook as .xlsx (libxlsxwriter): every sheet
// with its name, values (numbers as numbers with their number pattern, texts
// as texts, never a formula), column widths and row heights (0 hides),
// merged ranges, fonts, alignment, fills, borders, pictures, page setup,
// print area and row breaks. Heading texts have no place in the format and
// are left out. Formats of empty cells are written down to the last used
// row (or the print area's last row), not to the end of the sheet.
#include "workbook/workbook.h"

#include <QString>

namespace wb {

// Writes path (replacing it only when the whole file is written); false
// with *error set when it cannot.
bool export_xlsx(const Workbook& book, const QString& path, QString* error = nullptr);

// Sheet names as Excel takes them: at most 31 characters, none of
// []:*?/\, not empty, unique in the book (case-insensitive).
QStringList excel_sheet_names(const Workbook& book);

// A number pattern of fmt::number as an Excel number format ("##0.0V" to
// "##0.0\"V\"").
QString excel_number_format(const QString& pattern);

}  // namespace wb
