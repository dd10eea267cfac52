/*
 * Collects five display-scheme names through a cell reader, so a loaded file and an open book go
 * through the same fallback to standard names.
 */
#include "shell/scheme_names.h"

#include "workbook/workbook.h"

namespace scheme_names {

QStringList from_cells(const std::function<QString(int col)>& cell)
{
    static const char* const k_standard[5] = {"显示方案一", "显示方案二", "显示方案三",
                                              "显示方案四", "显示方案五"};
    QStringList out;
    for (int k = 1; k <= 5; ++k) {
        const QString t = cell(k);
        out << (t.isEmpty() ? QString::fromUtf8(k_standard[k - 1]) : t);
    }
    return out;
}

QStringList from_book(const wb::Workbook& book)
{
    const int sheet = book.active_sheet();
    return from_cells([&](int col) { return book.text(sheet, 2001, col); });
}

bool from_file(const QString& path, QStringList* names, QString* error, QString* details)
{
    wb::Workbook book;
    // On failure *names keeps its old content; the book is a local that lives just for this call.
    if (!book.load(path, error, details))
        return false;
    *names = from_book(book);
    return true;
}

}  // namespace scheme_names
