#include "workbook/xlsx_export.h"

#include "platform/pending_file.h"
#include "workbook/sheet_print.h"
#include "workbook/workbook_sheet.h"
#include "workbook/xlsx_sizes.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <xlsxwriter.h>

namespace wb {
namespace {

// Up to 15 digits a double holds a decimal's digits exactly, and so one
// division by an exact power of ten rounds as reading the decimal does.
constexpr double kTens[16] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};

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
    Exporter(lxw_workbook* wb, bool constant_memory) : wb_(wb), constant_memory_(constant_memory) {}
    lxw_format* format(const CellFormat& f);
    void sheet(const Workbook& book, int s, const QString& name);
    std::vector<QByteArray> keep;  // image and text buffers alive until close

private:
    const char* c_str(const QString& s)
    {
        keep.push_back(s.toUtf8());
        return keep.back().constData();
    }
    // The sheet's format id as a libxlsxwriter format, made on first use.
    lxw_format* format_by_id(std::uint16_t id)
    {
        if (!sheet_format_known_[id]) {
            sheet_formats_[id] = format(current_->formats[id]);
            sheet_format_known_[id] = true;
        }
        return sheet_formats_[id];
    }
    lxw_format* format_of(const Sheet& sh, int r, int c) { return format_by_id(sh.format_id(r, c)); }
    // Format id `id` showing a number with `decimals` (TextNumber).
    lxw_format* number_format(std::uint16_t id, int decimals);
    void cells(lxw_worksheet* ws, const Sheet& sh, int last_formatted);
    // One row's values, and with `blanks` the formats of its empty cells
    // in the columns that have formats (ids[c - 1] at this row).
    void row_cells(lxw_worksheet* ws, lxw_row_t row, const SheetRow* cells, const std::vector<int>& formatted,
                   const std::vector<std::uint16_t>& ids, bool blanks, bool values);
    void value(lxw_worksheet* ws, lxw_row_t row, const CellView& cell, std::uint16_t id);
    void pictures(lxw_worksheet* ws, const Sheet& sh);
    lxw_workbook* wb_;
    const bool constant_memory_;
    const Sheet* current_ = nullptr;  // the sheet being written
    std::vector<std::pair<CellFormat, lxw_format*>> formats_;
    std::vector<lxw_format*> sheet_formats_;  // by the sheet's format id
    std::vector<bool> sheet_format_known_;
    // By format id and decimals + 1 (a text number has at most 15 digits).
    static constexpr int kDecimalSlots = 17;
    std::vector<lxw_format*> number_formats_;
    std::string text_;  // one cell's text, NUL-terminated (libxlsxwriter copies it)
};

lxw_format* Exporter::format(const CellFormat& f)
{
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

lxw_format* Exporter::number_format(std::uint16_t id, int decimals)
{
    lxw_format*& out = number_formats_[std::size_t(id) * kDecimalSlots + std::size_t(decimals + 1)];
    if (!out) {
        // Never null: the format has a number pattern.
        CellFormat f = current_->formats[id];
        f.number_pattern = TextNumber{0, decimals}.pattern();
        out = format(f);
    }
    return out;
}

void Exporter::value(lxw_worksheet* ws, lxw_row_t row, const CellView& cell, std::uint16_t id)
{
    const lxw_col_t col = lxw_col_t(cell.col - 1);
    if (cell.kind == Cell::Number) {
        worksheet_write_number(ws, row, col, cell.num, format_by_id(id));
        return;
    }
    // A text the row keeps as a plain decimal is that number (but a
    // negative zero, which would lose its sign).
    std::uint32_t digits;
    int decimals;
    bool negative;
    if (cell.packed_decimal(&digits, &decimals, &negative) && (digits || !negative)) {
        const double v = double(digits) / kTens[decimals];
        worksheet_write_number(ws, row, col, negative ? -v : v, number_format(id, decimals ? decimals : -1));
        return;
    }
    const QByteArrayView utf8 = cell.bytes();
    if (const auto n = number_in_text(utf8)) {
        worksheet_write_number(ws, row, col, n->value, number_format(id, n->decimals));
    } else {
        text_.assign(utf8.data(), std::size_t(utf8.size()));
        worksheet_write_string(ws, row, col, text_.c_str(), format_by_id(id));
    }
}

void Exporter::row_cells(lxw_worksheet* ws, lxw_row_t row, const SheetRow* cells, const std::vector<int>& formatted,
                         const std::vector<std::uint16_t>& ids, bool blanks, bool values)
{
    // One walk along the row's cells and the formatted columns together: a
    // cell that holds a value gets its format with the value, a blank
    // first would be written and replaced.
    std::size_t k = 0;
    const auto blanks_before = [&](int c) {
        for (; k < formatted.size() && formatted[k] < c; ++k)
            if (const std::uint16_t id = ids[std::size_t(formatted[k] - 1)])
                worksheet_write_blank(ws, row, lxw_col_t(formatted[k] - 1), format_by_id(id));
        if (k < formatted.size() && formatted[k] == c) ++k;
    };
    if (cells)
        cells->for_each([&](const CellView& cell) {
            if (blanks) blanks_before(cell.col);
            if (values) value(ws, row, cell, cell.col <= int(ids.size()) ? ids[std::size_t(cell.col - 1)] : 0);
        });
    if (blanks) blanks_before(kMaxCol + 1);
}

// Every row in order, as constant_memory mode needs: the row's height, the
// formats of its empty cells (down to last_formatted), the blank cells of
// the merges over it, the merges that end on it, then its values.
void Exporter::cells(lxw_worksheet* ws, const Sheet& sh, int last_formatted)
{
    current_ = &sh;
    sheet_formats_.assign(sh.formats.size(), nullptr);
    sheet_format_known_.assign(sh.formats.size(), false);
    number_formats_.assign(sh.formats.size() * kDecimalSlots, nullptr);
    // Each formatted column's runs, followed down the rows: ids[c - 1] is
    // column c's format id at the row being written.
    struct Runs {
        int c;
        FormatRuns::const_iterator next, end;
    };
    std::vector<Runs> runs;
    std::vector<int> formatted;
    for (std::size_t ci = 0; ci < sh.col_formats.size(); ++ci)
        if (!sh.col_formats[ci].empty()) {
            runs.push_back({int(ci + 1), sh.col_formats[ci].begin(), sh.col_formats[ci].end()});
            formatted.push_back(int(ci + 1));
        }
    std::vector<std::uint16_t> ids(sh.col_formats.size(), 0);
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
            worksheet_merge_range(ws, lxw_row_t(m.r1 - 1), lxw_col_t(m.c1 - 1), lxw_row_t(m.r2 - 1),
                                  lxw_col_t(m.c2 - 1), "", format_of(sh, m.r1, m.c1));

    for (int r = 1; r <= last; ++r) {
        const lxw_row_t row = lxw_row_t(r - 1);
        if (heights != sh.row_heights.end() && heights->first == r) {
            lxw_row_col_options hidden{};
            hidden.hidden = heights->second == 0;
            worksheet_set_row_opt(ws, row, heights->second / 20.0, nullptr, &hidden);
            ++heights;
        }
        for (Runs& col : runs)
            while (col.next != col.end && col.next->first <= r) ids[std::size_t(col.c - 1)] = (col.next++)->second;
        const SheetRow* values = sh.row(r);
        const bool blanks = r <= last_formatted;
        while (next_merge < merges.size() && merges[next_merge].r1 == r) open.push_back(&merges[next_merge++]);
        if (open.empty()) {
            row_cells(ws, row, values, formatted, ids, blanks, true);
            continue;
        }
        row_cells(ws, row, values, formatted, ids, blanks, false);
        for (std::size_t i = 0; i < open.size();) {
            const CellRange& m = *open[i];
            lxw_format* f = format_of(sh, m.r1, m.c1);
            for (int c = m.c1; c <= m.c2; ++c) worksheet_write_blank(ws, row, lxw_col_t(c - 1), f);
            if (m.r2 != r) {
                ++i;
                continue;
            }
            // On its last row, with that row current: the writes it makes
            // to the rows above are refused, its blanks here are the ones
            // just written.
            if (constant_memory_)
                worksheet_merge_range(ws, lxw_row_t(m.r1 - 1), lxw_col_t(m.c1 - 1), row, lxw_col_t(m.c2 - 1), "", f);
            open.erase(open.begin() + std::ptrdiff_t(i));
        }
        row_cells(ws, row, values, formatted, ids, false, true);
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
        worksheet_insert_image_buffer_opt(ws, lxw_row_t(pl.row), lxw_col_t(pl.col),
                                          reinterpret_cast<const unsigned char*>(keep.back().constData()),
                                          std::size_t(keep.back().size()), &opt);
    }
}

void Exporter::sheet(const Workbook& book, int s, const QString& name)
{
    const Sheet& sh = *book.sheet(s);
    lxw_worksheet* ws = workbook_add_worksheet(wb_, c_str(name));
    if (!ws) return;
    if (s == book.active_sheet()) worksheet_activate(ws);
    for (const auto& [c, w] : sh.col_widths) {
        lxw_row_col_options hidden{};
        hidden.hidden = w == 0;
        worksheet_set_column_opt(ws, lxw_col_t(c - 1), lxw_col_t(c - 1), excel_width(w), nullptr, &hidden);
    }
    // Formats of empty cells, as far down as the sheet is used.
    const CellRange printed = print_block(book, s);
    cells(ws, sh, std::max({book.last_row(s), printed.empty() ? 0 : printed.r2, 1}));
    pictures(ws, sh);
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
    if (ps.fit_to_page) worksheet_fit_to_pages(ws, 1, 1);
    else if (ps.fit_to_width) worksheet_fit_to_pages(ws, 1, 0);
    if (ps.title_row_first > 0)
        worksheet_repeat_rows(ws, lxw_row_t(ps.title_row_first - 1), lxw_row_t(ps.title_row_last - 1));
    if (ps.gridlines) worksheet_gridlines(ws, LXW_SHOW_ALL_GRIDLINES);
    if (ps.headings) worksheet_print_row_col_headers(ws);
    if (ps.center_h) worksheet_center_horizontally(ws);
    if (ps.center_v) worksheet_center_vertically(ws);
    if (!sh.print_area.isEmpty() && !printed.empty())
        worksheet_print_area(ws, lxw_row_t(printed.r1 - 1), lxw_col_t(printed.c1 - 1),
                             lxw_row_t(printed.r2 - 1), lxw_col_t(printed.c2 - 1));
    if (!sh.row_breaks.empty()) {
        std::vector<lxw_row_t> breaks;
        for (int r : sh.row_breaks) breaks.push_back(lxw_row_t(r - 1));
        breaks.push_back(0);
        worksheet_set_h_pagebreaks(ws, breaks.data());
    }
}

}  // namespace

std::optional<TextNumber> number_in_text(QByteArrayView t)
{
    const char* p = t.data();
    const qsizetype n = t.size();
    const auto digit = [&](qsizetype i) { return i < n && p[i] >= '0' && p[i] <= '9'; };
    qsizetype i = n > 0 && p[0] == '-' ? 1 : 0;
    const qsizetype whole_from = i;
    std::uint64_t digits = 0;  // wraps on a long text, which is refused below
    for (; digit(i); ++i) digits = digits * 10 + std::uint64_t(p[i] - '0');
    const qsizetype whole = i - whole_from;
    if (whole == 0 || (whole > 1 && p[whole_from] == '0')) return std::nullopt;
    TextNumber out;
    if (i < n && p[i] == '.') {
        const qsizetype from = ++i;
        for (; digit(i); ++i) digits = digits * 10 + std::uint64_t(p[i] - '0');
        out.decimals = int(i - from);
    }
    const int decimals = std::max(out.decimals, 0);
    if (i != n || whole + decimals > 15) return std::nullopt;
    // A negative zero would lose its sign as a number.
    if (digits == 0 && whole_from == 1) return std::nullopt;
    const double v = double(digits) / kTens[decimals];
    out.value = whole_from ? -v : v;
    return out;
}

bool export_xlsx(const Workbook& book, const QString& path, ExportError* error)
{
    const auto failed = [&](const QString& reason, const QString& details) {
        if (error)
            *error = {export_failure(path, reason), details};
        return false;
    };
    const auto system_text = [](int err) { return QString::fromLocal8Bit(std::strerror(err)); };
    // The earlier versions' temporary beside the file, which an export cut
    // short left behind.
    const QFileInfo info(path);
    QFile::remove(info.dir().filePath(QStringLiteral(".%1.part").arg(info.fileName())));
    durable::PendingFile file(path);
    int err = 0;
    if (!file.open(&err))
        return failed(export_reason(err), system_text(err));
    lxw_workbook_options opts{};
    // Rows go out as they are written, unless a picture needs the heights
    // of rows written before it to be placed exactly.
    const bool constant_memory = pictures_fit_constant_memory(book);
    opts.constant_memory = constant_memory ? LXW_TRUE : LXW_FALSE;
    lxw_workbook* x = workbook_new_opt(QFile::encodeName(file.writer_path()).constData(), &opts);
    if (!x)
        return failed(export_reason(file.refusal()), QStringLiteral("libxlsxwriter: cannot create the workbook"));
    const QStringList names = excel_sheet_names(book);
    lxw_error rc;
    {
        Exporter ex(x, constant_memory);
        for (int s = 1; s <= book.sheet_count(); ++s) ex.sheet(book, s, names[s - 1]);
        rc = workbook_close(x);
    }
    // A whole zip ends with its end record (no comment follows it): a file
    // cut short is told by its bytes, whatever the library returned.
    if (rc != LXW_NO_ERROR || !file.tail(22).startsWith("PK\x05\x06"))
        return failed(export_reason(file.refusal()),
                      rc != LXW_NO_ERROR ? QString::fromUtf8(lxw_strerror(rc))
                                         : QStringLiteral("the xlsx file was written incomplete"));
    if (!file.commit(&err))
        return failed(export_reason(err), system_text(err));
    return true;
}

}  // namespace wb
