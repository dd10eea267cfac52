#pragma once
// The printers of print jobs. Qt's print support lives in the print module
// (printing_module.h), opened with the first print: a printer comes from
// new_printer, and the printer's own settings are reached through these
// functions rather than QPrinter's, which the program does not link.
#include <QString>

#include <memory>

class QPrinter;
class QWidget;

namespace printing {

// A printer at high resolution to the system's default printer; nullptr,
// with *error saying why (a Chinese sentence), when the print module
// cannot be opened.
std::unique_ptr<QPrinter> new_printer(QString* error = nullptr);

// The functions below need the module open, as it is for every printer
// new_printer made; without it they do nothing (false, 0).
void print_to_pdf(QPrinter& printer, const QString& file);
// The file printer prints into; empty for a printer of the system.
QString output_file(const QPrinter& printer);
void set_full_page(QPrinter& printer, bool on);
int resolution(const QPrinter& printer);
// Whether printer goes anywhere: a file, or a printer of the system.
bool has_destination(const QPrinter& printer);
// The print dialog on printer; true when the user chose to print.
bool choose(QPrinter& printer, QWidget* owner);

}  // namespace printing
