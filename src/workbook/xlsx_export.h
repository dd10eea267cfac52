#pragma once
// Excel export of a whole workbook as .xlsx (libxlsxwriter): every sheet
// with its name, values (numbers as numbers with their number pattern, a
// text that is a plain decimal number as that number, other texts as texts,
// never a formula), column widths and row heights (0 hides),
// merged ranges, fonts, alignment, fills, borders, pictures, page setup,
// print area and row breaks. Heading texts have no place in the format and
// are left out. Formats of empty cells are written down to the last used
// row (or the print area's last row), not to the end of the sheet.
#include "workbook/export_file.h"
#include "workbook/workbook.h"

#include <QByteArrayView>
#include <QString>
#include <optional>

namespace wb {

// Writes path whole or not at all (export_file.h): the file appears, in
// place of the old one, once it is complete and synced. False with *error
// (the Chinese sentence, and libxlsxwriter's own text as its details) when
// it cannot.
bool export_xlsx(const Workbook& book, const QString& path, ExportError* error = nullptr);

// Sheet names as Excel takes them: at most 31 characters, none of
// []:*?/\, not empty, unique in the book (case-insensitive).
QStringList excel_sheet_names(const Workbook& book);

// A text that goes out as a number: a plain decimal as the program's number
// patterns write it (an optional minus, digits without a leading zero, an
// optional point and decimals: "230.07", "-1.20", "50", "380."), with the
// pattern that shows the number the same way ("0.00", "0", "0."). Other
// texts ("0012", "380V", "003: 3.00", "-0.00", more than 15 digits) stay
// texts: nullopt.
struct TextNumber {
    double value = 0;
    int decimals = -1;  // -1: no point; 0: a point and no decimals
    QString pattern() const;
};
std::optional<TextNumber> number_in_text(QByteArrayView utf8);

// A number pattern of fmt::number as an Excel number format ("##0.0V" to
// "##0.0\"V\"").
QString excel_number_format(const QString& pattern);

}  // namespace wb
