/*
 * Forwards printer calls to functions bound from a separately loaded module. The first call
 * through api() loads it, and later calls share the same table. Without the module, callers get a
 * null printer, an empty name, 0 or false, and the setters do nothing.
 */
#include "platform/printing.h"

#include "platform/printing_module.h"
#include "platform/shared_library.h"

#include <QPrinter>

namespace printing {
namespace {

struct Api {
    GENTEST_PRINTING_FUNCTIONS(GENTEST_LIBRARY_POINTER)
};

const Api* api(QString* error = nullptr)
{
    // These statics depend on their order: lib is given a pointer into path, and bound fills the
    // table through lib. The outcome is kept, so a failed load is not tried again, but each later
    // call that passes error still gets the reason.
    static const QByteArray path = program_module(GENTEST_PRINTING_MODULE);
    static SharedLibrary lib(path.constData());
    static Api api;
    static const bool bound = lib.open() GENTEST_PRINTING_FUNCTIONS(GENTEST_LIBRARY_BIND);
    if (!bound && error)
        *error = lib.error();
    return bound ? &api : nullptr;
}

}  // namespace

std::unique_ptr<QPrinter> new_printer(QString* error)
{
    const Api* a = api(error);
    return std::unique_ptr<QPrinter>(a ? a->gentest_printer_new() : nullptr);
}

void print_to_pdf(QPrinter& printer, const QString& file)
{
    if (const Api* a = api()) a->gentest_printer_to_pdf(&printer, &file);
}

QString output_file(const QPrinter& printer)
{
    QString file;
    if (const Api* a = api()) a->gentest_printer_output_file(&printer, &file);
    return file;
}

void set_full_page(QPrinter& printer, bool on)
{
    if (const Api* a = api()) a->gentest_printer_set_full_page(&printer, on);
}

int resolution(const QPrinter& printer)
{
    const Api* a = api();
    return a ? a->gentest_printer_resolution(&printer) : 0;
}

bool has_destination(const QPrinter& printer)
{
    const Api* a = api();
    return a && a->gentest_printer_has_destination(&printer);
}

bool choose(QPrinter& printer, QWidget* owner)
{
    const Api* a = api();
    return a && a->gentest_printer_dialog(&printer, owner);
}

}  // namespace printing
