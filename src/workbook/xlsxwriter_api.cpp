/*
 * Loads libxlsxwriter and fills the function table once; a failure is kept too, so later calls
 * don't retry.
 */
#include "workbook/xlsxwriter_api.h"

namespace wb {

const XlsxWriterApi* xlsxwriter(QString* error)
{
    static SharedLibrary lib(GENTEST_XLSXWRITER_LIB);
    static XlsxWriterApi api;
    static const bool bound = lib.open() GENTEST_XLSXWRITER_FUNCTIONS(GENTEST_LIBRARY_BIND);
    if (!bound && error)
        *error = lib.error();
    return bound ? &api : nullptr;
}

}  // namespace wb
