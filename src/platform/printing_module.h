#pragma once
// The functions of the print module (printing_module.cpp, built as
// gentest-printing.so beside the program): everything of Qt's print
// support the program calls by name. The program opens the module with
// its first print (platform/printing.h), so that a start does not load
// Qt's print support and the libraries behind it.
#include <QString>

class QPrinter;
class QWidget;

extern "C" {
QPrinter* gentest_printer_new();
void gentest_printer_to_pdf(QPrinter* printer, const QString* file);
void gentest_printer_output_file(const QPrinter* printer, QString* file);
void gentest_printer_set_full_page(QPrinter* printer, bool on);
int gentest_printer_resolution(const QPrinter* printer);
bool gentest_printer_has_destination(const QPrinter* printer);
bool gentest_printer_dialog(QPrinter* printer, QWidget* owner);
}

#define GENTEST_PRINTING_FUNCTIONS(X)                                                          \
    X(gentest_printer_new) X(gentest_printer_to_pdf) X(gentest_printer_output_file)           \
    X(gentest_printer_set_full_page)                                                         \
    X(gentest_printer_resolution) X(gentest_printer_has_destination) X(gentest_printer_dialog)
