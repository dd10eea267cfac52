#include "workbook/xlsx_export.h"

#include "workbook/sheet_print.h"
#include "workbook/workbook_sheet.h"
#include "workbook/xlsx_sizes.h"
#include "workbook/xlsxwriter_api.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>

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

class Exporter {
public:
    Exporter(const XlsxWriterApi& api, lxw_workbook* wb, bool constant_memory)
        : lxw(api), wb_(wb), constant_memory_(constant_memory)
    {
    }
    lxw_format* format(const CellFormat& f);
    void sheet(const Workbook& book, int s, const QString& name);
    std::vector<QByteArray> keep;  // image and text buffers alive until close

private:
    const char* c_str(const QString& s)
    {
        keep.push_back(s.toUtf8());
        return keep.back().constData();
    }
    lxw_format* format_of(const Sheet& sh, int r, int c);
    // The cell's format showing a number with `decimals` (TextNumber).
    lxw_format* number_format_of(const Sheet& sh, int r, int c, int decimals);
    void cells(lxw_worksheet* ws, const Sheet& sh, int last_formatted);
    void pictures(lxw_worksheet* ws, const Sheet& sh);
    const XlsxWriterApi& lxw;
    lxw_workbook* wb_;
    const bool constant_memory_;
    std::vector<std::pair<CellFormat, lxw_format*>> formats_;
    std::vector<lxw_format*> sheet_formats_;  // by the sheet's format id
    std::vector<bool> sheet_format_known_;
    std::map<std::pair<std::uint16_t, int>, lxw_format*> number_formats_;  // of the sheet
    std::string text_;  // one cell's text, NUL-terminated (libxlsxwriter copies it)
};

lxw_format* Exporter::format(const CellFormat& f)
{
    if (f == CellFormat{}) return nullptr;
    for (const auto& [g, out] : formats_)
        if (g == f) return out;
    lxw_format* x = lxw.workbook_add_format(wb_);
    if (!f.font_family.isEmpty()) lxw.format_set_font_name(x, c_str(f.font_family));
    lxw.format_set_font_size(x, f.font_size > 0 ? f.font_size : 10);
    if (f.bold) lxw.format_set_bold(x);
    if (f.italic) lxw.format_set_italic(x);
    if (f.underline) lxw.format_set_underline(x, LXW_UNDERLINE_SINGLE);
    if ((f.color & 0xffffff) != 0) lxw.format_set_font_color(x, f.color & 0xffffff);
    if (qAlpha(f.fill)) {
        lxw.format_set_pattern(x, LXW_PATTERN_SOLID);
        lxw.format_set_bg_color(x, f.fill & 0xffffff);
    }
    if (f.halign == HAlign::Left) lxw.format_set_align(x, LXW_ALIGN_LEFT);
    if (f.halign == HAlign::Center) lxw.format_set_align(x, LXW_ALIGN_CENTER);
    if (f.halign == HAlign::Right) lxw.format_set_align(x, LXW_ALIGN_RIGHT);
    lxw.format_set_align(x, f.valign == VAlign::Top      ? LXW_ALIGN_VERTICAL_TOP
                        : f.valign == VAlign::Center ? LXW_ALIGN_VERTICAL_CENTER
                                                     : LXW_ALIGN_VERTICAL_BOTTOM);
    if (f.wrap) lxw.format_set_text_wrap(x);
    lxw.format_set_left(x, lxw_border(f.left));
    lxw.format_set_top(x, lxw_border(f.top));
    lxw.format_set_right(x, lxw_border(f.right));
    lxw.format_set_bottom(x, lxw_border(f.bottom));
    if ((f.border_color & 0xffffff) != 0) {
        for (auto set : {lxw.format_set_left_color, lxw.format_set_top_color, lxw.format_set_right_color,
                         lxw.format_set_bottom_color})
            set(x, f.border_color & 0xffffff);
    }
    if (!f.number_pattern.isEmpty()) lxw.format_set_num_format(x, c_str(excel_number_format(f.number_pattern)));
    formats_.emplace_back(f, x);
    return x;
}

lxw_format* Exporter::number_format_of(const Sheet& sh, int r, int c, int decimals)
{
    const std::uint16_t id = sh.format_id(r, c);
    const auto key = std::make_pair(id, decimals);
    const auto it = number_formats_.find(key);
    if (it != number_formats_.end()) return it->second;
    CellFormat f = sh.formats[id];
    f.number_pattern = TextNumber{0, decimals}.pattern();
    return number_formats_[key] = format(f);
}

lxw_format* Exporter::format_of(const Sheet& sh, int r, int c)
{
    const std::uint16_t id = sh.format_id(r, c);
    if (!sheet_format_known_[id]) {
        sheet_formats_[id] = format(sh.formats[id]);
        sheet_format_known_[id] = true;
    }
    return sheet_formats_[id];
}

// Every row in order, as constant_memory mode needs: the row's height, the
// formats of its empty cells (down to last_formatted), the blank cells of
// the merges over it, the merges that end on it, then its values.
void Exporter::cells(lxw_worksheet* ws, const Sheet& sh, int last_formatted)
{
    sheet_formats_.assign(sh.formats.size(), nullptr);
    number_formats_.clear();
    sheet_format_known_.assign(sh.formats.size(), false);
    struct Column {
        int c;
        FormatRuns::const_iterator next, end;
        std::uint16_t id = 0;
    };
    std::vector<Column> formatted;
    for (std::size_t ci = 0; ci < sh.col_formats.size(); ++ci)
        if (!sh.col_formats[ci].empty())
            formatted.push_back({int(ci + 1), sh.col_formats[ci].begin(), sh.col_formats[ci].end()});
    std::vector<CellRange> merges = sh.merges;
    std::sort(merges.begin(), merges.end(), [](const CellRange& a, const CellRange& b) { return a.r1 < b.r1; });
    std::vector<const CellRange*> open;
    std::size_t next_merge = 0;
    int last = std::max(int(sh.rows.size()), formatted.empty() ? 0 : last_formatted);
    for (const auto& m : merges) last = std::max(last, m.r2);
    if (!sh.row_heights.empty()) last = std::max(last, sh.row_heights.rbegin()->first);
    auto heights = sh.row_heights.begin();
    if (!constant_memory_)
        // Written first: a merge writes its own first cell.
        for (const auto& m : merges)
            lxw.worksheet_merge_range(ws, lxw_row_t(m.r1 - 1), lxw_col_t(m.c1 - 1), lxw_row_t(m.r2 - 1),
                                  lxw_col_t(m.c2 - 1), "", format_of(sh, m.r1, m.c1));

    for (int r = 1; r <= last; ++r) {
        const lxw_row_t row = lxw_row_t(r - 1);
        if (heights != sh.row_heights.end() && heights->first == r) {
            lxw_row_col_options hidden{};
            hidden.hidden = heights->second == 0;
            lxw.worksheet_set_row_opt(ws, row, heights->second / 20.0, nullptr, &hidden);
            ++heights;
        }
        if (r <= last_formatted)
            for (Column& col : formatted) {
                while (col.next != col.end && col.next->first <= r) col.id = (col.next++)->second;
                // A cell that holds a value gets its format with the value
                // below; a blank first would be written and replaced.
                if (col.id && (r > int(sh.rows.size()) || sh.rows[std::size_t(r - 1)].at(col.c).empty()))
                    lxw.worksheet_write_blank(ws, row, lxw_col_t(col.c - 1), format_of(sh, r, col.c));
            }
        while (next_merge < merges.size() && merges[next_merge].r1 == r) open.push_back(&merges[next_merge++]);
        for (std::size_t i = 0; i < open.size();) {
            const CellRange& m = *open[i];
            lxw_format* f = format_of(sh, m.r1, m.c1);
            for (int c = m.c1; c <= m.c2; ++c) lxw.worksheet_write_blank(ws, row, lxw_col_t(c - 1), f);
            if (m.r2 != r) {
                ++i;
                continue;
            }
            // On its last row, with that row current: the writes it makes
            // to the rows above are refused, its blanks here are the ones
            // just written.
            if (constant_memory_)
                lxw.worksheet_merge_range(ws, lxw_row_t(m.r1 - 1), lxw_col_t(m.c1 - 1), row, lxw_col_t(m.c2 - 1), "", f);
            open.erase(open.begin() + std::ptrdiff_t(i));
        }
        if (r > int(sh.rows.size())) continue;
        sh.rows[std::size_t(r - 1)].for_each([&](const CellView& cell) {
            lxw_format* f = format_of(sh, r, cell.col);
            const lxw_col_t col = lxw_col_t(cell.col - 1);
            if (cell.kind == Cell::Number) {
                lxw.worksheet_write_number(ws, row, col, cell.num, f);
            } else if (const auto n = number_in_text(cell.bytes())) {
                lxw.worksheet_write_number(ws, row, col, n->value, number_format_of(sh, r, cell.col, n->decimals));
            } else {
                const QByteArrayView utf8 = cell.bytes();
                text_.assign(utf8.data(), std::size_t(utf8.size()));
                lxw.worksheet_write_string(ws, row, col, text_.c_str(), f);
            }
        });
    }
}

void Exporter::pictures(lxw_worksheet* ws, const Sheet& sh)
{
    for (const auto& p : sh.pictures) {
        if (p.image.isNull()) continue;
        QByteArray png;
        QBuffer buf(&png);
        buf.open(QIODevice::WriteOnly);
        QImage img = p.image;
        img.setDotsPerMeterX(kXlsxDotsPerMeter);  // about 96 dpi: Excel then sizes it in pixels
        img.setDotsPerMeterY(kXlsxDotsPerMeter);
        img.save(&buf, "PNG");
        keep.push_back(png);
        const PicturePlace pl = xlsx_picture_place(sh, p, constant_memory_);
        lxw_image_options opt{};
        opt.x_offset = pl.x_offset;
        opt.y_offset = pl.y_offset;
        opt.x_scale = xlsx_picture_scale(pl.width, img.width());
        opt.y_scale = xlsx_picture_scale(pl.height, img.height());
        opt.object_position = LXW_OBJECT_MOVE_AND_SIZE;
        opt.description = const_cast<char*>("");
        lxw.worksheet_insert_image_buffer_opt(ws, lxw_row_t(pl.row), lxw_col_t(pl.col),
                                          reinterpret_cast<const unsigned char*>(keep.back().constData()),
                                          std::size_t(keep.back().size()), &opt);
    }
}

void Exporter::sheet(const Workbook& book, int s, const QString& name)
{
    const Sheet& sh = *book.sheet(s);
    lxw_worksheet* ws = lxw.workbook_add_worksheet(wb_, c_str(name));
    if (!ws) return;
    if (s == book.active_sheet()) lxw.worksheet_activate(ws);
    for (const auto& [c, w] : sh.col_widths) {
        lxw_row_col_options hidden{};
        hidden.hidden = w == 0;
        lxw.worksheet_set_column_opt(ws, lxw_col_t(c - 1), lxw_col_t(c - 1), excel_width(w), nullptr, &hidden);
    }
    // Formats of empty cells, as far down as the sheet is used.
    const CellRange printed = print_block(book, s);
    cells(ws, sh, std::max({book.last_row(s), printed.empty() ? 0 : printed.r2, 1}));
    pictures(ws, sh);
    // Page setup. Excel reads the same "&" codes in headers and footers.
    const PageSetup& ps = sh.page;
    if (ps.landscape) lxw.worksheet_set_landscape(ws);
    else lxw.worksheet_set_portrait(ws);
    lxw.worksheet_set_paper(ws, std::uint8_t(ps.paper));
    lxw.worksheet_set_margins(ws, ps.margin_left, ps.margin_right, ps.margin_top, ps.margin_bottom);
    lxw_header_footer_options hopt{};
    hopt.margin = ps.margin_header;
    if (!ps.header.isEmpty()) lxw.worksheet_set_header_opt(ws, c_str(ps.header.left(255)), &hopt);
    hopt.margin = ps.margin_footer;
    if (!ps.footer.isEmpty()) lxw.worksheet_set_footer_opt(ws, c_str(ps.footer.left(255)), &hopt);
    lxw.worksheet_set_print_scale(ws, std::uint16_t(ps.scale));
    if (ps.fit_to_page) lxw.worksheet_fit_to_pages(ws, 1, 1);
    else if (ps.fit_to_width) lxw.worksheet_fit_to_pages(ws, 1, 0);
    if (ps.title_row_first > 0)
        lxw.worksheet_repeat_rows(ws, lxw_row_t(ps.title_row_first - 1), lxw_row_t(ps.title_row_last - 1));
    if (ps.gridlines) lxw.worksheet_gridlines(ws, LXW_SHOW_ALL_GRIDLINES);
    if (ps.headings) lxw.worksheet_print_row_col_headers(ws);
    if (ps.center_h) lxw.worksheet_center_horizontally(ws);
    if (ps.center_v) lxw.worksheet_center_vertically(ws);
    if (!sh.print_area.isEmpty() && !printed.empty())
        lxw.worksheet_print_area(ws, lxw_row_t(printed.r1 - 1), lxw_col_t(printed.c1 - 1),
                             lxw_row_t(printed.r2 - 1), lxw_col_t(printed.c2 - 1));
    if (!sh.row_breaks.empty()) {
        std::vector<lxw_row_t> breaks;
        for (int r : sh.row_breaks) breaks.push_back(lxw_row_t(r - 1));
        breaks.push_back(0);
        lxw.worksheet_set_h_pagebreaks(ws, breaks.data());
    }
}

}  // namespace

std::optional<TextNumber> number_in_text(QByteArrayView t)
{
    const auto digit = [&](qsizetype i) { return i < t.size() && t[i] >= '0' && t[i] <= '9'; };
    qsizetype i = t.startsWith('-') ? 1 : 0;
    const qsizetype whole_from = i;
    while (digit(i)) ++i;
    const qsizetype whole = i - whole_from;
    if (whole == 0 || (whole > 1 && t[whole_from] == '0')) return std::nullopt;
    TextNumber out;
    if (i < t.size() && t[i] == '.') {
        const qsizetype from = ++i;
        while (digit(i)) ++i;
        out.decimals = int(i - from);
    }
    // Up to 15 digits a double holds every such text exactly.
    if (i != t.size() || whole + std::max(out.decimals, 0) > 15) return std::nullopt;
    const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), out.value);
    if (ec != std::errc() || end != t.data() + t.size()) return std::nullopt;
    // A negative zero would lose its sign as a number.
    if (out.value == 0 && whole_from == 1) return std::nullopt;
    return out;
}

QString TextNumber::pattern() const
{
    if (decimals < 0) return QStringLiteral("0");
    return QStringLiteral("0.") + QString(decimals, u'0');
}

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
            unique = n.left(31 - tail.size()) + tail;
        }
        used.insert(unique.toLower());
        out << unique;
    }
    return out;
}

QString xlsx_export_unavailable()
{
    QString why;
    return xlsxwriter(&why) ? QString() : why;
}

bool export_xlsx(const Workbook& book, const QString& path, QString* error)
{
    QString why;
    const XlsxWriterApi* api = xlsxwriter(&why);
    if (!api) {
        if (error) *error = QStringLiteral("%1: %2").arg(path, why);
        return false;
    }
    const XlsxWriterApi& lxw = *api;
    const QFileInfo info(path);
    const QString tmp = info.dir().filePath(QStringLiteral(".%1.part").arg(info.fileName()));
    lxw_workbook_options opts{};
    // Rows go out as they are written, unless a picture needs the heights
    // of rows written before it to be placed exactly.
    const bool constant_memory = pictures_fit_constant_memory(book);
    opts.constant_memory = constant_memory ? LXW_TRUE : LXW_FALSE;
    lxw_workbook* x = lxw.workbook_new_opt(QFile::encodeName(tmp).constData(), &opts);
    if (!x) {
        if (error) *error = QStringLiteral("%1: cannot create the file").arg(path);
        return false;
    }
    const QStringList names = excel_sheet_names(book);
    lxw_error rc;
    {
        Exporter ex(lxw, x, constant_memory);
        for (int s = 1; s <= book.sheet_count(); ++s) ex.sheet(book, s, names[s - 1]);
        rc = lxw.workbook_close(x);
    }
    if (rc != LXW_NO_ERROR || std::rename(QFile::encodeName(tmp).constData(), QFile::encodeName(path).constData()) != 0) {
        QFile::remove(tmp);
        if (error) *error = QStringLiteral("%1: %2").arg(path, rc != LXW_NO_ERROR ? QString::fromUtf8(lxw.lxw_strerror(rc)) : QStringLiteral("cannot replace the file"));
        return false;
    }
    return true;
}

}  // namespace wb
