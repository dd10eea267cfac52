/*
 * Writes a workbook as an Excel file through libxlsxwriter. export_xlsx makes sheet names that
 * Excel accepts, lets one Exporter copy the sheets in order, closes the library's workbook into a
 * temporary file and only then renames that over the target. The Exporter shares its format cache
 * and its byte buffers among the sheets, and the buffers have to outlive the close. Rows and
 * columns count from 1 in the book but from 0 in the library, and sizes are converted from twips.
 */
#include "platform/xlsx_export.h"

#include "platform/sheet_print.h"
#include "platform/workbook_sheet.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <cmath>
#include <cstdio>
#include <map>
#include <xlsxwriter.h>

namespace wb {
namespace {

std::uint8_t lxw_border(Border b)
{
    switch (b) {
    case Border::Thin: return LXW_BORDER_THIN;
    case Border::Medium: return LXW_BORDER_MEDIUM;
    case Border::Thick: return LXW_BORDER_THICK;
    case Border::Dotted: return LXW_BORDER_DOTTED;
    case Border::Double: return LXW_BORDER_DOUBLE;
    default: return LXW_BORDER_NONE;
    }
}

// Excel's column width unit: characters of the default font (7 pixels a
// character plus 5 pixels of padding at 96 dpi).
double excel_width(int twips)
{
    // At 1440 twips and 96 pixels an inch, a pixel is 15 twips. 1200 twips are 80 pixels, so (80 -
    // 5) / 7 = 10.71 characters. At 12 pixels both formulas give 1, so the widths have no jump
    // there.
    const double px = twips / 15.0;
    return px <= 12 ? px / 12.0 : (px - 5) / 7.0;
}

// units counts columns from the sheet's left edge, and its fraction lies inside a column: 2.5 is
// the middle of column 3. Columns differ in width, so the fraction is scaled by that column's own
// width.
double excel_pixels_x(const Sheet& sh, double units)
{
    const int c = int(std::floor(units)) + 1;
    return (double(sh.col_x(c)) + (units - (c - 1)) * sh.col_width(c)) / 15.0;
}

// Works as excel_pixels_x does, with rows: 0.25 is a quarter of the way down row 1.
double excel_pixels_y(const Sheet& sh, double units)
{
    const int r = int(std::floor(units)) + 1;
    return (double(sh.row_y(r)) + (units - (r - 1)) * sh.row_height(r)) / 15.0;
}

class Exporter {
public:
    explicit Exporter(lxw_workbook* wb) : wb_(wb) {}
    lxw_format* format(const CellFormat& f);
    void sheet(const Workbook& book, int s, const QString& name);
    std::vector<QByteArray> keep;  // image and text buffers alive until close

private:
    const char* c_str(const QString& s)
    {
        // Pointers handed out earlier stay good when the vector grows: moving a QByteArray leaves
        // its characters where they are on the heap.
        keep.push_back(s.toUtf8());
        return keep.back().constData();
    }
    lxw_workbook* wb_;
    std::map<int, lxw_format*> by_index_;
    std::vector<std::pair<CellFormat, lxw_format*>> formats_;
};

lxw_format* Exporter::format(const CellFormat& f)
{
    // Null stands for the library's default format. Equal formats, also from different sheets,
    // share one lxw_format, found by a linear search; the workbook owns it.
    if (f == CellFormat{}) return nullptr;
    for (const auto& [g, out] : formats_)
        if (g == f) return out;
    lxw_format* x = workbook_add_format(wb_);
    if (!f.font_family.isEmpty()) format_set_font_name(x, c_str(f.font_family));
    format_set_font_size(x, f.font_size > 0 ? f.font_size : 10);
    if (f.bold) format_set_bold(x);
    if (f.italic) format_set_italic(x);
    if (f.underline) format_set_underline(x, LXW_UNDERLINE_SINGLE);
    if ((f.color & 0xffffff) != 0) format_set_font_color(x, f.color & 0xffffff);
    if (qAlpha(f.fill)) {
        format_set_pattern(x, LXW_PATTERN_SOLID);
        format_set_bg_color(x, f.fill & 0xffffff);
    }
    if (f.halign == HAlign::Left) format_set_align(x, LXW_ALIGN_LEFT);
    if (f.halign == HAlign::Center) format_set_align(x, LXW_ALIGN_CENTER);
    if (f.halign == HAlign::Right) format_set_align(x, LXW_ALIGN_RIGHT);
    format_set_align(x, f.valign == VAlign::Top      ? LXW_ALIGN_VERTICAL_TOP
                        : f.valign == VAlign::Center ? LXW_ALIGN_VERTICAL_CENTER
                                                     : LXW_ALIGN_VERTICAL_BOTTOM);
    if (f.wrap) format_set_text_wrap(x);
    format_set_left(x, lxw_border(f.left));
    format_set_top(x, lxw_border(f.top));
    format_set_right(x, lxw_border(f.right));
    format_set_bottom(x, lxw_border(f.bottom));
    if ((f.border_color & 0xffffff) != 0) {
        for (auto set : {format_set_left_color, format_set_top_color, format_set_right_color,
                         format_set_bottom_color})
            set(x, f.border_color & 0xffffff);
    }
    if (!f.number_pattern.isEmpty()) format_set_num_format(x, c_str(excel_number_format(f.number_pattern)));
    formats_.emplace_back(f, x);
    return x;
}

void Exporter::sheet(const Workbook& book, int s, const QString& name)
{
    const Sheet& sh = *book.sheet(s);
    // The name has to be one that excel_sheet_names made, because libxlsxwriter refuses invalid or
    // repeated names by returning null.
    lxw_worksheet* ws = workbook_add_worksheet(wb_, c_str(name));
    if (!ws) return;
    if (s == book.active_sheet()) worksheet_activate(ws);
    // Columns and rows.
    for (const auto& [c, w] : sh.col_widths) {
        lxw_row_col_options hidden{};
        hidden.hidden = w == 0;
        worksheet_set_column_opt(ws, lxw_col_t(c - 1), lxw_col_t(c - 1), excel_width(w), nullptr, &hidden);
    }
    for (const auto& [r, h] : sh.row_heights) {
        lxw_row_col_options hidden{};
        hidden.hidden = h == 0;
        worksheet_set_row_opt(ws, lxw_row_t(r - 1), h / 20.0, nullptr, &hidden);
    }
    // Formats of empty cells, as far down as the sheet is used.
    const CellRange printed = print_block(book, s);
    // A column's last format run has no end of its own, so without this limit it would write a
    // blank cell in each row down to kMaxRow.
    const int last = std::max({book.last_row(s), printed.empty() ? 0 : printed.r2, 1});
    for (std::size_t ci = 0; ci < sh.col_formats.size(); ++ci) {
        const int c = int(ci + 1);
        for (const auto& [r1, id] : sh.col_formats[ci]) {
            if (id == 0 || r1 > last) continue;
            auto next = sh.col_formats[ci].upper_bound(r1);
            // With runs at rows 1 and 5 and last = 20, the first covers rows 1 to 4 and the second
            // 5 to 20.
            const int r2 = std::min(last, next == sh.col_formats[ci].end() ? kMaxRow : next->first - 1);
            lxw_format* f = format(sh.formats[id]);
            for (int r = r1; r <= r2; ++r) {
                const Cell* cell = sh.cell(r, c);
                if (!cell || cell->kind == Cell::Empty) worksheet_write_blank(ws, lxw_row_t(r - 1), lxw_col_t(c - 1), f);
            }
        }
    }
    // Must come before the cell values: worksheet_merge_range writes its empty string into the
    // first cell and blanks into the others, and a later write to the same cell replaces the
    // earlier one.
    for (const auto& m : sh.merges)
        worksheet_merge_range(ws, lxw_row_t(m.r1 - 1), lxw_col_t(m.c1 - 1), lxw_row_t(m.r2 - 1),
                              lxw_col_t(m.c2 - 1), "", format(sh.format_at(m.r1, m.c1)));
    for (std::size_t ri = 0; ri < sh.rows.size(); ++ri)
        for (std::size_t ci = 0; ci < sh.rows[ri].size(); ++ci) {
            const Cell& cell = sh.rows[ri][ci];
            lxw_format* f = format(sh.format_at(int(ri + 1), int(ci + 1)));
            if (cell.kind == Cell::Number)
                worksheet_write_number(ws, lxw_row_t(ri), lxw_col_t(ci), cell.num, f);
            else if (cell.kind == Cell::Text)
                worksheet_write_string(ws, lxw_row_t(ri), lxw_col_t(ci), c_str(cell.str), f);
        }
    for (const auto& p : sh.pictures) {
        if (p.image.isNull()) continue;
        QByteArray png;
        QBuffer buf(&png);
        buf.open(QIODevice::WriteOnly);
        QImage img = p.image;
        img.setDotsPerMeterX(3780);  // 96 dpi: Excel then sizes it in pixels
        img.setDotsPerMeterY(3780);
        img.save(&buf, "PNG");
        keep.push_back(png);
        const double x1 = excel_pixels_x(sh, std::min(p.anchor.x1, p.anchor.x2));
        const double x2 = excel_pixels_x(sh, std::max(p.anchor.x1, p.anchor.x2));
        const double y1 = excel_pixels_y(sh, std::min(p.anchor.y1, p.anchor.y2));
        const double y2 = excel_pixels_y(sh, std::max(p.anchor.y1, p.anchor.y2));
        // The whole part of the position is the 0-based index of the cell that holds the picture's
        // top left corner, and the offsets are measured from that cell's edges. With x at 2.5 and
        // column 3 being 1200 twips wide, col is 2 and x_offset is 40 pixels.
        const int col = int(std::floor(std::min(p.anchor.x1, p.anchor.x2)));
        const int row = int(std::floor(std::min(p.anchor.y1, p.anchor.y2)));
        lxw_image_options opt{};
        opt.x_offset = int(std::lround(x1 - sh.col_x(col + 1) / 15.0));
        opt.y_offset = int(std::lround(y1 - sh.row_y(row + 1) / 15.0));
        // Wanted size over image size: 200 pixels shown across 100 give 0.5. The minimum of one
        // pixel keeps a flat anchor from giving a scale of 0.
        opt.x_scale = std::max(x2 - x1, 1.0) / img.width();
        opt.y_scale = std::max(y2 - y1, 1.0) / img.height();
        opt.object_position = LXW_OBJECT_MOVE_AND_SIZE;
        opt.description = const_cast<char*>("");
        // keep.back() is the PNG only as long as nothing has called c_str since it was pushed.
        worksheet_insert_image_buffer_opt(ws, lxw_row_t(row), lxw_col_t(col),
                                          reinterpret_cast<const unsigned char*>(keep.back().constData()),
                                          std::size_t(keep.back().size()), &opt);
    }
    // Page setup. Excel reads the same "&" codes in headers and footers.
    const PageSetup& ps = sh.page;
    if (ps.landscape) worksheet_set_landscape(ws);
    else worksheet_set_portrait(ws);
    worksheet_set_paper(ws, std::uint8_t(ps.paper));
    worksheet_set_margins(ws, ps.margin_left, ps.margin_right, ps.margin_top, ps.margin_bottom);
    lxw_header_footer_options hopt{};
    hopt.margin = ps.margin_header;
    if (!ps.header.isEmpty()) worksheet_set_header_opt(ws, c_str(ps.header.left(255)), &hopt);
    hopt.margin = ps.margin_footer;
    if (!ps.footer.isEmpty()) worksheet_set_footer_opt(ws, c_str(ps.footer.left(255)), &hopt);
    worksheet_set_print_scale(ws, std::uint16_t(ps.scale));
    // Has to follow the print scale, because setting a scale turns fitting to pages off in the
    // library. The sheet becomes one page wide, and 0 means as many pages down as needed.
    if (ps.fit_to_width) worksheet_fit_to_pages(ws, 1, 0);
    if (ps.gridlines) worksheet_gridlines(ws, LXW_SHOW_ALL_GRIDLINES);
    if (ps.headings) worksheet_print_row_col_headers(ws);
    if (ps.center_h) worksheet_center_horizontally(ws);
    if (ps.center_v) worksheet_center_vertically(ws);
    if (!sh.print_area.isEmpty() && !printed.empty())
        worksheet_print_area(ws, lxw_row_t(printed.r1 - 1), lxw_col_t(printed.c1 - 1),
                             lxw_row_t(printed.r2 - 1), lxw_col_t(printed.c2 - 1));
    if (!sh.row_breaks.empty()) {
        std::vector<lxw_row_t> breaks;
        // r is the first row of the new page, while the library wants the row the break comes
        // after: 21 becomes 20. The 0 added at the end marks the end of the array.
        for (int r : sh.row_breaks) breaks.push_back(lxw_row_t(r - 1));
        breaks.push_back(0);
        worksheet_set_h_pagebreaks(ws, breaks.data());
    }
}

}  // namespace

// The characters # 0 . , % pass through and the rest becomes quoted text, so that Excel doesn't
// read a letter such as d as a date code. The pattern 0.00 kW gives 0.00" kW". A backslash makes
// the next character literal: \#0 gives "#"0.
QString excel_number_format(const QString& pattern)
{
    QString out, lit;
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
    // Holds lower-case names, since Excel treats names that differ only in case as the same: Data
    // and data become Data and data(2).
    QSet<QString> used;
    for (int s = 1; s <= book.sheet_count(); ++s) {
        QString n = book.sheet_name(s);
        for (QChar& ch : n)
            if (QStringLiteral("[]:*?/\\").contains(ch) || ch.unicode() < 0x20) ch = u'_';
        n = n.trimmed().left(31);
        if (n.startsWith(u'\'')) n[0] = u'_';
        if (n.isEmpty()) n = QStringLiteral("Sheet%1").arg(s);
        QString unique = n;
        for (int k = 2; used.contains(unique.toLower()); ++k) {
            const QString tail = QStringLiteral("(%1)").arg(k);
            // The name is cut to make room for the number: one of 31 characters keeps its first 28
            // in front of (2).
            unique = n.left(31 - tail.size()) + tail;
        }
        used.insert(unique.toLower());
        out << unique;
    }
    return out;
}

bool export_xlsx(const Workbook& book, const QString& path, QString* error)
{
    const QFileInfo info(path);
    const QString tmp = info.dir().filePath(QStringLiteral(".%1.part").arg(info.fileName()));
    lxw_workbook_options opts{};
    lxw_workbook* x = workbook_new_opt(QFile::encodeName(tmp).constData(), &opts);
    if (!x) {
        if (error) *error = QStringLiteral("%1: cannot create the file").arg(path);
        return false;
    }
    const QStringList names = excel_sheet_names(book);
    lxw_error rc;
    {
        Exporter ex(x);
        for (int s = 1; s <= book.sheet_count(); ++s) ex.sheet(book, s, names[s - 1]);
        // Closed inside this block, while ex and its buffers still exist. The close also frees the
        // workbook with its formats, so x and the pointers cached in ex are dead after it.
        rc = workbook_close(x);
    }
    // The rename is tried only after a good close, so until then a file already at path is
    // untouched. rc later tells which of the two steps failed.
    if (rc != LXW_NO_ERROR || std::rename(QFile::encodeName(tmp).constData(), QFile::encodeName(path).constData()) != 0) {
        QFile::remove(tmp);
        if (error) *error = QStringLiteral("%1: %2").arg(path, rc != LXW_NO_ERROR ? QString::fromUtf8(lxw_strerror(rc)) : QStringLiteral("cannot replace the file"));
        return false;
    }
    return true;
}

}  // namespace wb
