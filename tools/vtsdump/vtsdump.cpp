/*
 * Turns a loaded workbook into indented text, one line per fact, gathered in a single string that
 * the caller prints. Each sheet gives its size line first, then layout, page setup and pictures,
 * and its cells last. Optional parts add no line when empty, and nothing in the workbook is
 * changed.
 */
#include "vtsdump/vtsdump.h"

#include "workbook/workbook_sheet.h"

namespace vtsdump {
namespace {

// Escapes quotes, backslashes and newlines so that a value stays on one line. Doubling the
// backslash keeps a typed \n (printed \\n) distinct from a real line break (printed \n).
QString quoted(const QString& s)
{
    QString out = QStringLiteral("\"");
    for (QChar c : s) {
        if (c == u'"' || c == u'\\') out += u'\\';
        if (c == u'\n') out += QStringLiteral("\\n");
        else out += c;
    }
    return out + u'"';
}

QString on(bool b) { return b ? QStringLiteral("1") : QStringLiteral("0"); }

}  // namespace

QString dump(const Workbook& book)
{
    QString out;
    out += QStringLiteral("sheets %1, active %2, current object %3\n")
               .arg(book.sheet_count()).arg(book.active_sheet()).arg(book.current_object());
    // Sheet numbers start at 1 here and in the workbook calls, so the loop includes sheet_count()
    // itself.
    for (int s = 1; s <= book.sheet_count(); ++s) {
        const wb::Sheet& sh = *book.sheet(s);
        out += QStringLiteral("\nsheet %1 %2 print=%3 rows=%4 cols=%5 used=%6x%7\n")
                   .arg(s).arg(quoted(sh.name), on(sh.print_flag)).arg(sh.row_count).arg(sh.col_count)
                   .arg(book.last_row(s)).arg(book.last_col(s));
        if (!sh.col_widths.empty()) {
            out += QStringLiteral("  widths");
            for (const auto& [c, w] : sh.col_widths) out += QStringLiteral(" %1=%2").arg(wb::column_letters(c)).arg(w);
            out += u'\n';
        }
        if (!sh.row_heights.empty()) {
            out += QStringLiteral("  heights");
            for (const auto& [r, h] : sh.row_heights) out += QStringLiteral(" %1=%2").arg(r).arg(h);
            out += u'\n';
        }
        out += QStringLiteral("  headings width=%1 height=%2\n").arg(sh.row_heading_width).arg(sh.col_heading_height);
        for (const auto& [r, t] : sh.row_headings) out += QStringLiteral("  row heading %1 %2\n").arg(r).arg(quoted(t));
        for (const auto& [c, t] : sh.col_headings)
            out += QStringLiteral("  column heading %1 %2\n").arg(wb::column_letters(c), quoted(t));
        for (const auto& m : sh.merges) out += QStringLiteral("  merge %1\n").arg(wb::to_a1(m));
        const wb::PageSetup& p = sh.page;
        out += QStringLiteral("  page paper=%1 landscape=%2 scale=%3 margins=%4,%5,%6,%7\n")
                   .arg(p.paper).arg(on(p.landscape)).arg(p.scale)
                   .arg(p.margin_left).arg(p.margin_right).arg(p.margin_top).arg(p.margin_bottom);
        if (!p.header.isEmpty()) out += QStringLiteral("  header %1\n").arg(quoted(p.header));
        if (!p.footer.isEmpty()) out += QStringLiteral("  footer %1\n").arg(quoted(p.footer));
        if (!sh.print_area.isEmpty()) out += QStringLiteral("  print area %1\n").arg(sh.print_area);
        for (int r : sh.row_breaks) out += QStringLiteral("  page break at row %1\n").arg(r);
        for (const auto& pic : sh.pictures)
            out += QStringLiteral("  object %1 picture %2x%3 at (%4, %5)-(%6, %7)\n")
                       .arg(pic.id).arg(pic.image.width()).arg(pic.image.height())
                       .arg(pic.anchor.x1).arg(pic.anchor.y1).arg(pic.anchor.x2).arg(pic.anchor.y2);
        // The rows vector counts from 0 but printed references and workbook lookups count from 1,
        // hence r + 1: rows[0] with column 2 is B1. The cell's own col is used unchanged.
        for (std::size_t r = 0; r < sh.rows.size(); ++r)
            sh.rows[r].for_each([&](const wb::CellView& cell) {
                const int row = int(r + 1), col = cell.col;
                const QString ref = wb::column_letters(col) + QString::number(row);
                if (cell.kind == wb::Cell::Text) {
                    // Both values go into one arg() call, so a cell text containing %1 is not
                    // taken for a placeholder. The quotes tell the text "12" from a bare 12.
                    out += QStringLiteral("  %1 %2\n").arg(ref, quoted(cell.text()));
                } else {
                    const QString entry = book.entry(s, row, col), shown = book.text(s, row, col);
                    out += QStringLiteral("  %1 %2").arg(ref, entry);
                    // The displayed form is added only when it differs from the entry, so an entry
                    // 0.5 displayed as 50% prints both, while 7 displayed as 7 prints once.
                    if (shown != entry) out += QStringLiteral("  shown %1").arg(quoted(shown));
                    out += u'\n';
                }
            });
    }
    return out;
}

}  // namespace vtsdump
