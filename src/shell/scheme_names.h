#pragma once
// The five display-scheme names: row 2001, columns 1 to 5 of "save.vts";
// an empty cell gives the scheme's standard name.
#include <QString>
#include <QStringList>
#include <functional>

namespace wb {
class Workbook;
}

namespace scheme_names {

QStringList from_cells(const std::function<QString(int col)>& cell);
// The names as the active sheet of a plan book shows them: what start-up
// reads, and what a rename shows at once, so that the two never differ.
QStringList from_book(const wb::Workbook& book);
// Reads them from the workbook file; false with the reason when it cannot be
// read (details: Workbook::load()'s).
bool from_file(const QString& path, QStringList* names, QString* error, QString* details = nullptr);

}  // namespace scheme_names
