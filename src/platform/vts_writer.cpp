// Writes a Workbook as ".vts" text (format: docs/vts-format.md).
#include "platform/vts_common.h"
#include "platform/workbook.h"
#include "platform/workbook_sheet.h"

#include <QBuffer>
#include <charconv>

namespace wb {
namespace {

// Turns a workbook into line-based text held in one growing byte buffer. Workbook::to_bytes writes
// the book's head lines into an Out and passes it to write_sheet for one sheet after another,
// which hands parts on to write_sizes, write_styles and write_page. Out's writers append at the
// end and return the object, so the order of calls is the order in the file. The last line carries
// a checksum of the bytes before it, so it has to be written when the rest is complete.
class Out {
public:
    Out() { b_.reserve(1 << 20); }
    Out& raw(const char* s) { b_.append(s); return *this; }
    Out& raw(const QByteArray& s) { b_.append(s); return *this; }
    Out& ch(char c) { b_.append(c); return *this; }
    Out& num(long long v)
    {
        char buf[24];
        auto res = std::to_chars(buf, buf + sizeof buf, v);
        b_.append(buf, res.ptr - buf);
        return *this;
    }
    Out& dbl(double v)
    {
        char buf[32];
        // Without a precision argument, to_chars ignores the locale and gives the shortest text
        // that reads back as exactly the same double: 0.1 is written as 0.1, with no tail of
        // rounding digits.
        auto res = std::to_chars(buf, buf + sizeof buf, v);
        b_.append(buf, res.ptr - buf);
        return *this;
    }
    Out& str(const QString& s) { return str(QByteArrayView(s.toUtf8())); }
    Out& str(QByteArrayView u)
    {
        b_.append('"');
        for (char c : u) {
            switch (c) {
            case '"': b_.append("\\\""); break;
            case '\\': b_.append("\\\\"); break;
            case '\n': b_.append("\\n"); break;
            case '\r': b_.append("\\r"); break;
            case '\t': b_.append("\\t"); break;
            default:
                // The cast matters where char is signed: the UTF-8 byte 0xC3 would be negative,
                // count as less than 0x20 and be escaped. Byte 0x01 becomes the four characters
                // \x01.
                if (static_cast<unsigned char>(c) < 0x20) {
                    char hex[8];
                    std::snprintf(hex, sizeof hex, "\\x%02x", static_cast<unsigned char>(c));
                    b_.append(hex);
                } else {
                    b_.append(c);
                }
            }
        }
        b_.append('"');
        return *this;
    }
    Out& col(int c)
    {
        char buf[8];
        int n = 0;
        // The letters have no zero digit, hence the c - 1, and they come out last one first. For
        // 28, 27 % 26 gives B and 27 / 26 leaves 1, which gives A; read backwards that is AB. A c
        // of 0 or less writes nothing.
        for (; c > 0 && n < 8; c = (c - 1) / 26) buf[n++] = char('A' + (c - 1) % 26);
        while (n > 0) b_.append(buf[--n]);
        return *this;
    }
    Out& ref(int r, int c) { return col(c).num(r); }
    Out& range(const CellRange& r)
    {
        // An empty range (a selection of nothing) as the reader takes it.
        if (r.empty()) return raw("A1:A0");
        ref(r.r1, r.c1);
        if (r.r1 != r.r2 || r.c1 != r.c2) ch(':').ref(r.r2, r.c2);
        return *this;
    }
    Out& flag(const char* key, bool on) { return ch(' ').raw(key).ch('=').ch(on ? '1' : '0'); }
    Out& nl() { return ch('\n'); }
    QByteArray& bytes() { return b_; }

private:
    QByteArray b_;
};

// Of the alpha value only 0 is kept, as the word none; any other alpha is lost. The number is made
// without leading zeros, so it needs the padding: 0xff00ff80 gives ff80, then #00ff80.
QByteArray color_text(QRgb c)
{
    if (qAlpha(c) == 0) return "none";
    return QByteArray("#") + QByteArray::number(c & 0xffffff, 16).rightJustified(6, '0');
}

void write_format(Out& o, const CellFormat& f)
{
    // Only what differs from a default-constructed CellFormat is written, so a change to those
    // defaults changes what an omitted key stands for.
    const CellFormat plain;
    if (f.font_family != plain.font_family) o.raw(" font=").str(f.font_family);
    if (f.font_size != plain.font_size) o.raw(" size=").dbl(f.font_size);
    if (f.bold) o.raw(" bold");
    if (f.italic) o.raw(" italic");
    if (f.underline) o.raw(" underline");
    if (f.wrap) o.raw(" wrap");
    if (f.color != plain.color) o.raw(" color=").raw(color_text(f.color));
    if (f.fill != plain.fill) o.raw(" fill=").raw(color_text(f.fill));
    if (f.halign != plain.halign) o.raw(" align=").raw(vts::halign_name(f.halign));
    if (f.valign != plain.valign) o.raw(" valign=").raw(vts::valign_name(f.valign));
    const Border sides[4] = {f.left, f.top, f.right, f.bottom};
    const char* keys[4] = {" left=", " top=", " right=", " bottom="};
    // Four equal sides share one key. A format without borders also takes this branch and writes
    // nothing.
    if (f.left == f.top && f.top == f.right && f.right == f.bottom) {
        if (f.left != Border::None) o.raw(" border=").raw(vts::border_name(f.left));
    } else {
        for (int i = 0; i < 4; ++i)
            if (sides[i] != Border::None) o.raw(keys[i]).raw(vts::border_name(sides[i]));
    }
    if (f.border_color != plain.border_color) o.raw(" bordercolor=").raw(color_text(f.border_color));
    if (!f.number_pattern.isEmpty()) o.raw(" pattern=").str(f.number_pattern);
}

// Style lines: columns with the same runs are written as one rectangle.
// Formats are numbered in the order the style lines first use them, not by
// the book's own ids (which depend on the order of past edits and loads), so
// that an unchanged book is saved as the same bytes every time.
void write_styles(Out& o, const Sheet& sh)
{
    struct Line {
        CellRange range;
        std::uint16_t id;
    };
    std::vector<Line> lines;
    const int n = int(sh.col_formats.size());
    for (int c = 1; c <= n; ++c) {
        const FormatRuns& m = sh.col_formats[std::size_t(c - 1)];
        if (m.empty()) continue;
        // last is a 1-based column, so as an index it points to the column after it. If columns 2
        // to 4 have equal runs, last stops at 4 and the outer loop goes on with 5.
        int last = c;
        while (last < n && sh.col_formats[std::size_t(last)] == m) ++last;
        for (auto it = m.begin(); it != m.end(); ++it) {
            // Id 0 gets no line but still ends the run before it: with runs starting at row 1 (id
            // 3) and row 10 (id 0), the first covers rows 1 to 9. The last run reaches down to
            // kMaxRow.
            if (it->second == 0) continue;
            auto next = std::next(it);
            const int r2 = next == m.end() ? kMaxRow : next->first - 1;
            lines.push_back({{it->first, c, r2, last}, it->second});
        }
        c = last;
    }
    // Indexed by the book's format id; 0 means not numbered yet, which is why the numbers in the
    // file start at 1.
    std::vector<int> number(sh.formats.size(), 0);
    std::vector<std::uint16_t> order;
    for (const Line& l : lines) {
        if (number[l.id] != 0) continue;
        order.push_back(l.id);
        number[l.id] = int(order.size());
    }
    for (std::size_t k = 0; k < order.size(); ++k) {
        o.raw("format ").num((long long)(k + 1));
        write_format(o, sh.formats[order[k]]);
        o.nl();
    }
    for (const Line& l : lines) o.raw("style ").range(l.range).ch(' ').num(number[l.id]).nl();
}

void write_sizes(Out& o, const std::map<int, int>& sizes, const char* key, bool letters)
{
    for (auto it = sizes.begin(); it != sizes.end();) {
        auto end = it;
        // Neighbouring keys with equal sizes merge into one line, and a gap in the keys ends it.
        // Widths of 900 for columns 2, 3, 4 and 6 give "width B:D 900" and "width F 900".
        while (std::next(end) != sizes.end() && std::next(end)->first == end->first + 1
               && std::next(end)->second == it->second)
            ++end;
        o.raw(key).ch(' ');
        letters ? o.col(it->first) : o.num(it->first);
        if (end != it) {
            o.ch(':');
            letters ? o.col(end->first) : o.num(end->first);
        }
        o.ch(' ').num(it->second).nl();
        it = std::next(end);
    }
}

void write_page(Out& o, const Sheet& sh)
{
    const PageSetup& p = sh.page;
    o.raw("page paper=").num(p.paper);
    o.flag("landscape", p.landscape);
    // The six margins have no keys of their own, so their order carries the meaning: left, right,
    // top, bottom, header, footer.
    o.raw(" margins=").dbl(p.margin_left).ch(',').dbl(p.margin_right).ch(',').dbl(p.margin_top);
    o.ch(',').dbl(p.margin_bottom).ch(',').dbl(p.margin_header).ch(',').dbl(p.margin_footer);
    o.raw(" scale=").num(p.scale);
    o.flag("fit", p.fit_to_width).flag("gridlines", p.gridlines).flag("headings", p.headings);
    o.flag("center_h", p.center_h).flag("center_v", p.center_v).flag("bw", p.black_white);
    // Written only when set, so that the books of earlier versions keep
    // their bytes.
    if (p.fit_to_page) o.flag("fitpage", true);
    if (p.title_row_first > 0) o.raw(" titlerows=").num(p.title_row_first).ch(',').num(p.title_row_last);
    o.nl();
    if (!p.header.isEmpty()) o.raw("header ").str(p.header).nl();
    if (!p.footer.isEmpty()) o.raw("footer ").str(p.footer).nl();
    if (!sh.print_area.isEmpty()) o.raw("printarea ").str(sh.print_area).nl();
    for (int r : sh.row_breaks) o.raw("break ").num(r).nl();
}

void write_sheet(Out& o, const Sheet& sh)
{
    o.raw("sheet ").str(sh.name).nl();
    o.raw("print ").num(sh.print_flag ? 1 : 0).nl();
    o.raw("size ").num(sh.row_count).ch(' ').num(sh.col_count).nl();
    o.raw("headings ").num(sh.row_heading_width).ch(' ').num(sh.col_heading_height).nl();
    o.raw("select ").range(sh.selection).nl();
    if (sh.next_object_id != 1) o.raw("nextid ").num(sh.next_object_id).nl();
    write_sizes(o, sh.col_widths, "width", true);
    write_sizes(o, sh.row_heights, "height", false);
    for (const auto& [r, t] : sh.row_headings) o.raw("rowhead ").num(r).ch(' ').str(t).nl();
    for (const auto& [c, t] : sh.col_headings) o.raw("colhead ").col(c).ch(' ').str(t).nl();
    write_styles(o, sh);
    for (const auto& m : sh.merges) o.raw("merge ").range(m).nl();
    write_page(o, sh);
    for (const auto& p : sh.pictures) {
        QByteArray png;
        QBuffer buf(&png);
        buf.open(QIODevice::WriteOnly);
        p.image.save(&buf, "PNG");
        o.raw("picture ").num(p.id).ch(' ').dbl(p.anchor.x1).ch(' ').dbl(p.anchor.y1);
        o.ch(' ').dbl(p.anchor.x2).ch(' ').dbl(p.anchor.y2).ch(' ');
        // Base64 holds no spaces or line breaks, so the image fits unquoted as the last field of
        // its line.
        o.raw(png.toBase64()).nl();
    }
    for (std::size_t r = 0; r < sh.rows.size(); ++r)
        sh.rows[r].for_each([&](const CellView& cell) {
            o.ref(int(r + 1), cell.col).ch(' ');
            // The quotes tell the kinds apart: the number 12 is written as 12, the text 12 as
            // "12".
            if (cell.kind == Cell::Number) o.dbl(cell.num);
            else o.str(cell.bytes());
            o.nl();
        });
}

}  // namespace

QByteArray Workbook::to_bytes() const
{
    Out o;
    o.raw("vts ").num(vts::kVersion).nl();
    o.raw("active ").num(active_).nl();
    o.raw("current ").num(current_object_).nl();
    for (const auto& s : sheets_) write_sheet(o, *s);
    // Taken before the end line is begun, so it covers everything up to and including the line
    // break in front of that line.
    const QByteArray sum = vts::checksum(o.bytes().constData(), o.bytes().size());
    o.raw("end sum=").raw(sum).nl();
    return std::move(o.bytes());
}

}  // namespace wb
