#include "platform/printing.h"

#include "platform/printing_module.h"
#include "platform/shared_library.h"

#include <QCoreApplication>
#include <QDir>
#include <QPrinter>

namespace printing {
namespace {

struct Api {
    GENTEST_PRINTING_FUNCTIONS(GENTEST_LIBRARY_POINTER)
};

// The module lies beside the program in a build tree, under
// lib/gentest in an install (cmake --install).
QByteArray module_path()
{
    const QDir bin(QCoreApplication::applicationDirPath());
    const QString beside = bin.filePath(QStringLiteral(GENTEST_PRINTING_MODULE));
    const QString installed = bin.filePath(QStringLiteral("../lib/gentest/" GENTEST_PRINTING_MODULE));
    return QFile::encodeName(!QFile::exists(beside) && QFile::exists(installed) ? QDir::cleanPath(installed) : beside);
}

const Api* api(QString* error = nullptr)
{
    static const QByteArray path = module_path();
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
