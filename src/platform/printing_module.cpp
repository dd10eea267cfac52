// The print module: built on its own (gentest-printing.so), not into the
// program; see printing_module.h.
#include "platform/printing_module.h"

#include <QPrintDialog>
#include <QPrinter>

extern "C" {

// The caller owns the printer and must delete it.
__attribute__((visibility("default"))) QPrinter* gentest_printer_new()
{
    return new QPrinter(QPrinter::HighResolution);
}

__attribute__((visibility("default"))) void gentest_printer_to_pdf(QPrinter* printer, const QString* file)
{
    // Set outright so that any file name gives a PDF: QPrinter by itself infers the format only
    // from a .pdf suffix.
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(*file);
}

__attribute__((visibility("default"))) void gentest_printer_output_file(const QPrinter* printer, QString* file)
{
    *file = printer->outputFileName();
}

__attribute__((visibility("default"))) void gentest_printer_set_full_page(QPrinter* printer, bool on)
{
    printer->setFullPage(on);
}

__attribute__((visibility("default"))) int gentest_printer_resolution(const QPrinter* printer)
{
    return printer->resolution();
}

__attribute__((visibility("default"))) bool gentest_printer_has_destination(const QPrinter* printer)
{
    // A file name decides first, whatever the format. Without one, a PDF printer goes nowhere, and
    // a native one needs a printer's name.
    if (!printer->outputFileName().isEmpty()) return true;
    return printer->outputFormat() == QPrinter::NativeFormat && !printer->printerName().isEmpty();
}

__attribute__((visibility("default"))) bool gentest_printer_dialog(QPrinter* printer, QWidget* owner)
{
    // exec() blocks until the user closes the dialog, which puts the accepted choices into printer
    // itself; cancelling gives false.
    QPrintDialog dlg(printer, owner);
    return dlg.exec() == QDialog::Accepted;
}

}  // extern "C"
