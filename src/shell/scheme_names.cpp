#include "shell/scheme_names.h"

#include <QFile>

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

bool from_file(const QString& path, QStringList* names, QString* error)
{
    // Until the workbook model joins, the standard names stand in.
    Q_UNUSED(path);
    Q_UNUSED(error);
    *names = from_cells([](int) { return QString(); });
    return true;
}

}  // namespace scheme_names
