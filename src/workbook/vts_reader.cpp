// Reads ".vts" workbook files. The format is line-based UTF-8 text that a
// person can write by hand (full description: docs/vts-format.md):
//
//   vts 1                        first line: magic word and version
//   sheet "性能报表"              starts a sheet; the lines below belong to it
//   width A 2500                 column widths in twips ("width B:H 1700")
//   height 1 400                 row heights in twips ("height 2:12 400")
//   style A1:H1 bold size=14 align=center border=thin
//   merge A1:H1
//   page paper=9 landscape=1
//   footer "&12报表类型:X"
//   printarea "$a$1:$h$51"
//   A1 "δu%: 12.34"              a text cell
//   B2 12.34                     a number cell
//   end                          last line; saved files add "sum=<hex>"
//
// The whole file is checked before the book changes: a bad line, a missing
// "end" (a truncated file) or a wrong checksum refuses the load.
#include "workbook/vts_reader_p.h"

#include <cmath>

#include <QStringDecoder>
#include <charconv>
#include <cstring>
#include <set>

namespace wb::vts {

namespace {

// Bytes that end a part of the line, one look-up a byte: a bare word ends
// at a space, an '=' or a quote, the plain run of a string at its quote
// or a backslash.
struct Ends {
    bool at[256] = {};
    constexpr Ends(std::string_view chars)
    {
        for (char c : chars) at[static_cast<unsigned char>(c)] = true;
    }
    bool operator()(char c) const { return at[static_cast<unsigned char>(c)]; }
};
constexpr Ends ends_key(" \t=\"");
constexpr Ends ends_plain("\"\\");

}  // namespace

bool read_string(const char*& q, const char* e, std::string_view& out, QByteArray& store, bool* escaped)
{
    ++q;
    const char* start = q;
    while (q < e && !ends_plain(*q)) ++q;
    if (escaped) *escaped = q < e && *q == '\\';
    if (q < e && *q == '"') {
        out = std::string_view(start, std::size_t(q - start));
        ++q;
        return true;
    }
    store.resize(0);  // keeps its room for the next text (clear() would free it)
    store.append(start, q - start);
    while (q < e && *q != '"') {
        if (*q != '\\') { store.append(*q++); continue; }
        if (++q >= e) return false;
        switch (*q++) {
        case '"': store.append('"'); break;
        case '\\': store.append('\\'); break;
        case 'n': store.append('\n'); break;
        case 'r': store.append('\r'); break;
        case 't': store.append('\t'); break;
        case 'x': {
            if (e - q < 2) return false;
            int v = 0;
            auto r = std::from_chars(q, q + 2, v, 16);
            if (r.ptr != q + 2) return false;
            store.append(char(v));
            q += 2;
            break;
        }
        default: return false;
        }
    }
    if (q >= e) return false;
    ++q;
    out = std::string_view(store.constData(), std::size_t(store.size()));
    return true;
}

bool tokenize(const char* q, const char* e, std::vector<Token>& out)
{
    out.clear();
    while (true) {
        while (q < e && is_space(*q)) ++q;
        if (q >= e) return true;
        // A token moved by the vector's growth keeps its unescaped bytes
        // where they were (QByteArray moves its buffer), so views stay good.
        Token& t = out.emplace_back();
        if (*q == '"') {
            if (!read_string(q, e, t.value, t.unescaped)) return false;
            t.quoted = true;
        } else {
            const char* s = q;
            while (q < e && !ends_key(*q)) ++q;
            t.key = std::string_view(s, std::size_t(q - s));
            if (q < e && *q == '=') {
                ++q;
                t.has_value = true;
                if (q < e && *q == '"') {
                    if (!read_string(q, e, t.value, t.unescaped)) return false;
                } else {
                    s = q;
                    while (q < e && !is_space(*q)) ++q;
                    t.value = std::string_view(s, std::size_t(q - s));
                }
            } else if (q < e && *q == '"') {
                return false;
            }
        }
        if (q < e && !is_space(*q)) return false;
    }
}

// "A1"-style reference in bytes [q, e); upper-case letters.
bool parse_cell_ref(const char*& q, const char* e, int& r, int& c)
{
    c = r = 0;
    const char* s = q;
    while (q < e && *q >= 'A' && *q <= 'Z') {
        c = c * 26 + (*q++ - 'A' + 1);
        if (c > kMaxCol) return false;
    }
    if (q == s) return false;
    s = q;
    while (q < e && *q >= '0' && *q <= '9') {
        r = r * 10 + (*q++ - '0');
        if (r > kMaxRow) return false;
    }
    return q > s && r >= 1;
}

namespace {

// What QString::trimmed() drops from text read as Latin-1.
bool trimmed_space(char ch)
{
    const auto c = static_cast<unsigned char>(ch);
    return c == ' ' || (c >= '\t' && c <= '\r') || c == 0x85 || c == 0xA0;
}

bool is_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// "$A$1" at pos; col/row 0 when the part is missing.
bool ref_at(std::string_view t, std::size_t& pos, int& col, int& row)
{
    col = row = 0;
    if (pos < t.size() && t[pos] == '$') ++pos;
    std::size_t start = pos;
    while (pos < t.size() && is_letter(t[pos])) {
        col = col * 26 + ((t[pos] & ~0x20) - 'A' + 1);
        if (col > kMaxCol) return false;
        ++pos;
    }
    if (pos == start) return false;
    if (pos < t.size() && t[pos] == '$') ++pos;
    start = pos;
    while (pos < t.size() && t[pos] >= '0' && t[pos] <= '9') {
        row = row * 10 + (t[pos] - '0');
        if (row > kMaxRow) return false;
        ++pos;
    }
    return pos > start;
}

}  // namespace

std::optional<CellRange> parse_range(std::string_view t)
{
    while (!t.empty() && trimmed_space(t.front())) t.remove_prefix(1);
    while (!t.empty() && trimmed_space(t.back())) t.remove_suffix(1);
    std::size_t pos = 0;
    CellRange r;
    if (!ref_at(t, pos, r.c1, r.r1)) return std::nullopt;
    r.r2 = r.r1;
    r.c2 = r.c1;
    if (pos < t.size() && t[pos] == ':') {
        ++pos;
        if (!ref_at(t, pos, r.c2, r.r2)) return std::nullopt;
    }
    if (pos != t.size() || r.c1 == 0 || r.c2 == 0) return std::nullopt;
    if (r.r1 == 0) return std::nullopt;
    if (r.r1 > r.r2) std::swap(r.r1, r.r2);
    if (r.c1 > r.c2) std::swap(r.c1, r.c2);
    if (r.r1 == 0) r = CellRange{1, 1, 0, 0};  // an end row of 0: nothing
    return r;
}

// A file that ends inside a character is not refused for that: the cut
// character is left pending, as a decoder reading the text in parts
// leaves it. Any other bad sequence is refused.
bool valid_utf8(QByteArrayView d)
{
    if (d.isValidUtf8()) return true;
    for (qsizetype k = 1; k <= 3 && k <= d.size(); ++k) {
        if ((static_cast<unsigned char>(d[d.size() - k]) & 0xC0) != 0xC0) continue;
        if (!d.first(d.size() - k).isValidUtf8()) continue;
        QStringDecoder utf8(QStringDecoder::Utf8);
        (void)QString(utf8(d.last(k)));
        if (!utf8.hasError()) return true;
    }
    return false;
}

}  // namespace wb::vts

namespace wb {
using namespace vts;

// A saved file ends in "end sum=<hex>": checked before the lines are read,
// so that any damage reads as such.
bool VtsReader::check_sum(const QByteArray& data)
{
    qsizetype e = data.size();
    while (e > 0 && (data[e - 1] == '\n' || data[e - 1] == '\r' || is_space(data[e - 1]))) --e;
    const qsizetype start = data.lastIndexOf('\n', e - 1) + 1;
    const QByteArray last = data.mid(start, e - start);
    if (last.startsWith("end sum=") && last.mid(8).trimmed() != vts::checksum(data.constData(), start))
        return fail(QStringLiteral("checksum mismatch: the file is damaged"));
    return true;
}

bool VtsReader::run(const QByteArray& data)
{
    const QString not_a_book = QStringLiteral("不是工作簿文件");
    if (!valid_utf8(data))
        return fail(QStringLiteral("the file is not valid UTF-8 text"),
                    data.startsWith("vts ") ? QStringLiteral("文件已损坏") : not_a_book);
    book.sheets_.clear();
    const char* p = data.constData();
    const char* end = p + data.size();
    if (data.startsWith("\xEF\xBB\xBF")) p += 3;  // a byte-order mark from a Windows editor
    bool seen_header = false, seen_end = false;
    std::vector<Token> tokens;
    while (p < end) {
        const char* nl = static_cast<const char*>(std::memchr(p, '\n', std::size_t(end - p)));
        const char* line_start = p;
        const char* e = nl ? nl : end;
        p = nl ? nl + 1 : end;
        ++line_;
        if (e > line_start && e[-1] == '\r') --e;
        const char* q = line_start;
        while (q < e && is_space(*q)) ++q;
        if (q == e || *q == '#') continue;
        if (seen_end) return fail(QStringLiteral("text after the end line"));
        if (!seen_header) {
            if (!tokenize(q, e, tokens) || tokens.size() != 2 || tokens[0].key != "vts")
                return fail(QStringLiteral("not a .vts workbook file"), not_a_book);
            int v = 0;
            if (!to_num(tokens[1].key, v)) return fail(QStringLiteral("not a .vts workbook file"), not_a_book);
            if (v != vts::kVersion)
                return fail(QStringLiteral("unsupported .vts version %1 (this program reads version %2)")
                                .arg(text(tokens[1].key)).arg(vts::kVersion),
                            v > vts::kVersion ? QStringLiteral("文件由较新版本的程序保存，本程序不能读取")
                                              : QStringLiteral("不支持的工作簿文件版本"));
            seen_header = true;
            if (!check_sum(data)) return false;
            continue;
        }
        if (*q >= 'A' && *q <= 'Z') {
            if (!cell_line(q, e)) return false;
            continue;
        }
        if (!tokenize(q, e, tokens) || tokens.empty() || tokens[0].quoted)
            return fail(QStringLiteral("unreadable line"));
        if (tokens[0].key == "end") {
            for (std::size_t i = 1; i < tokens.size(); ++i) {
                if (tokens[i].key != "sum" || !tokens[i].has_value)
                    return fail(QStringLiteral("unreadable end line"));
                // The value was checked before the parse.
            }
            seen_end = true;
            continue;
        }
        if (!command(tokens)) return false;
    }
    line_ = 0;
    if (!seen_header) return fail(QStringLiteral("not a .vts workbook file (empty)"), QStringLiteral("文件为空"));
    if (!seen_end) return fail(QStringLiteral("the file is truncated (no end line)"));
    return finish();
}

bool VtsReader::integer(const Token& t, int lo, int hi, int& v)
{
    const std::string_view s = t.has_value ? t.value : t.key;
    if (t.quoted || !to_num(s, v) || v < lo || v > hi)
        return fail(QStringLiteral("bad number '%1'").arg(text(s)));
    return true;
}

std::optional<CellRange> VtsReader::range(const Token& t)
{
    auto r = parse_range(t.key);
    if (!r || t.quoted || t.has_value) fail(QStringLiteral("bad range '%1'").arg(text(t.key)));
    return r;
}

// "B:H", "B", "2:12" or "7".
bool VtsReader::span(const Token& t, bool letters, int& a, int& b)
{
    const Parts<2> parts = split<2>(t.key, ':');
    if (t.quoted || t.has_value || parts.size() > 2) return fail(QStringLiteral("bad span"));
    int v[2] = {0, 0};
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const std::string_view part = parts[i];
        if (letters) {
            // A column is read as the cell of its row 1; no column takes
            // more bytes than a cell reference fits in the buffer.
            char cell[24];
            std::optional<CellRange> r;
            if (part.size() < sizeof cell - 1) {
                std::copy(part.begin(), part.end(), cell);
                cell[part.size()] = '1';
                r = parse_range(std::string_view(cell, part.size() + 1));
            }
            if (!r || part.empty() || !std::isalpha(static_cast<unsigned char>(part[0])))
                return fail(QStringLiteral("bad column '%1'").arg(text(part)));
            v[i] = r->c1;
        } else if (!to_num(part, v[i]) || v[i] < 1 || v[i] > kMaxRow) {
            return fail(QStringLiteral("bad row '%1'").arg(text(part)));
        }
    }
    a = v[0];
    b = parts.size() == 2 ? v[1] : v[0];
    if (b < a) return fail(QStringLiteral("bad span"));
    return true;
}

bool VtsReader::cell_line(const char* q, const char* e)
{
    if (!cur_) return fail(QStringLiteral("a cell before the first sheet"));
    int r = 0, c = 0;
    if (!parse_cell_ref(q, e, r, c) || q >= e || !is_space(*q))
        return fail(QStringLiteral("bad cell reference"));
    while (q < e && is_space(*q)) ++q;
    while (e > q && is_space(e[-1])) --e;
    if (q < e && *q == '"') {
        std::string_view s;
        bool escaped = false;
        if (!read_string(q, e, s, scratch_, &escaped) || q != e) return fail(QStringLiteral("bad cell text"));
        if (s.empty()) cur_->clear_cell(r, c);
        // Bytes between two quotes of the checked file are whole UTF-8;
        // escapes may spell anything. Kept as read; a damaged sequence is
        // stored as the text shows it.
        else if (!escaped || view(s).isValidUtf8()) cur_->set_text(r, c, view(s));
        else cur_->set_text(r, c, QString::fromUtf8(view(s)).toUtf8());
        return true;
    }
    double v = 0;
    if (q < e && *q == '+') ++q;
    auto res = std::from_chars(q, e, v);
    if (res.ec != std::errc() || res.ptr != e || q == e || !std::isfinite(v))
        return fail(QStringLiteral("bad cell value"));
    cur_->set_number(r, c, v);
    return true;
}

}  // namespace wb
