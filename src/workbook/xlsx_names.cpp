// Names and number formats as Excel takes them (xlsx_export.h).
#include "workbook/xlsx_export.h"

#include <QSet>

namespace wb {

// Puts number patterns and sheet names into the form Excel takes; the functions share no state.
// Here decimals of -1 gives "0", 0 gives "0." and 2 gives "0.00".
QString TextNumber::pattern() const
{
    if (decimals < 0) return QStringLiteral("0");
    return QStringLiteral("0.") + QString(decimals, u'0');
}

QString excel_number_format(const QString& pattern)
{
    QString out, lit;
    // Literal characters gather in lit and go out as one quoted run: 0.0\V% gives 0.0"V"%.
    auto flush = [&] {
        if (!lit.isEmpty()) out += u'"' + lit + u'"';
        lit.clear();
    };
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern[i];
        if (c == u'"') {
            while (++i < pattern.size() && pattern[i] != u'"') lit += pattern[i];
        } else if (c == u'\\' && i + 1 < pattern.size()) {
            lit += pattern[++i];
        } else if (QStringLiteral("#0.,%").contains(c)) {
            flush();
            out += c;
        } else {
            lit += c;
        }
    }
    flush();
    return out;
}

QStringList excel_sheet_names(const Workbook& book)
{
    QStringList out;
    QSet<QString> used;
    for (int s = 1; s <= book.sheet_count(); ++s) {
        QString n = book.sheet_name(s);
        for (QChar& ch : n)
            if (QStringLiteral("[]:*?/\\").contains(ch) || ch.unicode() < 0x20) ch = u'_';
        n = n.trimmed().left(31);
        if (n.startsWith(u'\'')) n[0] = u'_';
        // Comes before the uniqueness check, so this fallback can get a suffix too.
        if (n.isEmpty()) n = QStringLiteral("Sheet%1").arg(s);
        QString unique = n;
        // Lower-case keys make Data and DATA clash; a repeated 31-character name keeps its first
        // 28 characters before "(2)".
        for (int k = 2; used.contains(unique.toLower()); ++k) {
            const QString tail = QStringLiteral("(%1)").arg(k);
            unique = n.left(31 - tail.size()) + tail;
        }
        used.insert(unique.toLower());
        out << unique;
    }
    return out;
}

}  // namespace wb
