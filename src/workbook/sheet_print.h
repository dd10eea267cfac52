#pragma once
// Printing workbook sheets through QPainter on a QPrinter: each sheet's
// print area with its formats and pictures, split into pages by its page
// setup (paper, orientation, margins, scale, row breaks), with its header
// and footer. The book is only read: nothing of it changes by printing.
#include "workbook/workbook.h"

#include <QString>
#include <memory>
#include <vector>

class Dialogs;
class QPainter;
class QPrinter;

namespace wb {

enum class PrintWhich {
    Active,   // the active sheet
    Flagged,  // every sheet whose print flag is set
    All,      // the whole book
};

// Sheets printed for `which`, in book order.
std::vector<int> sheets_to_print(const Workbook& book, PrintWhich which);

// Prints without asking (through a PrintJob: a PDF file appears only
// whole). Returns the number of pages printed (0: nothing to print, e.g. a
// print area ending at row 0, which is no error), or -1 when the printer
// could not start or the pages could not be written: then *error holds the
// Chinese sentence, or, without error, a box has said it. The printer's
// paper, orientation and margins follow each sheet's setup.
int print_sheets(const Workbook& book, QPrinter& printer, PrintWhich which,
                 QString* error = nullptr);

// Shows the print dialog through d.print_setup first; 0 without printing
// when the user cancelled, else as print_sheets.
int print_sheets_with_dialog(Dialogs& d, const Workbook& book, QPrinter& printer,
                             PrintWhich which, QString* error = nullptr);

// Prints straight to printer, as a print without a dialog does; where it
// goes nowhere (no printer installed), asks through the print dialog first,
// which offers printing to a PDF file. 0 when the user cancelled, else as
// print_sheets.
int print_sheets_direct(Dialogs& d, const Workbook& book, QPrinter& printer, PrintWhich which,
                        QString* error = nullptr);

// The printer every print job uses: the default printer, or, when pdf_dir
// is given (AppState::print_pdf_dir: tests, headless runs), a PDF file
// "print-<n>.pdf" in that folder with the next free n.
std::unique_ptr<QPrinter> make_printer(const QString& pdf_dir);

// The printed block of sheet s: its print area, or the used cells when it
// has none; an empty range when nothing prints.
CellRange print_block(const Workbook& book, int s);

// Header and footer "&" codes, parsed: three sections (left, centre,
// right) of runs of text with their size in points and boldness.
struct HeaderRun {
    QString text;
    double points = 10;
    bool bold = false;
};
struct HeaderText {
    std::vector<HeaderRun> left, center, right;
};
struct HeaderFields {
    int page = 1, pages = 1;
    QString sheet, file;
};
HeaderText parse_header(const QString& codes, const HeaderFields& fields);

// User text (a report title, a serial number, a name) as a header or footer
// prints it: every "&" doubled, so that none starts a code.
QString header_literal(const QString& text);

}  // namespace wb
