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

bool is_space(char c) { return c == ' ' || c == '\t'; }

// Reads a "..." string starting at q (on the quote); q ends after it.
bool read_string(const char*& q, const char* e, QByteArray& out)
{
    out.resize(0);  // keeps its room for the next text (clear() would free it)
    ++q;
    const char* start = q;
    while (q < e && *q != '"' && *q != '\\') ++q;
    out.append(start, q - start);
    while (q < e && *q != '"') {
        if (*q != '\\') { out.append(*q++); continue; }
        if (++q >= e) return false;
        switch (*q++) {
        case '"': out.append('"'); break;
        case '\\': out.append('\\'); break;
        case 'n': out.append('\n'); break;
        case 'r': out.append('\r'); break;
        case 't': out.append('\t'); break;
        case 'x': {
            if (e - q < 2) return false;
            int v = 0;
            auto r = std::from_chars(q, q + 2, v, 16);
            if (r.ptr != q + 2) return false;
            out.append(char(v));
            q += 2;
            break;
        }
        default: return false;
        }
    }
    if (q >= e) return false;
    ++q;
    return true;
}

bool tokenize(const char* q, const char* e, std::vector<Token>& out)
{
    out.clear();
    while (true) {
        while (q < e && is_space(*q)) ++q;
        if (q >= e) return true;
        Token t;
        if (*q == '"') {
            if (!read_string(q, e, t.value)) return false;
            t.quoted = true;
        } else {
            const char* s = q;
            while (q < e && !is_space(*q) && *q != '=' && *q != '"') ++q;
            t.key = QByteArray(s, q - s);
            if (q < e && *q == '=') {
                ++q;
                t.has_value = true;
                if (q < e && *q == '"') {
                    if (!read_string(q, e, t.value)) return false;
                } else {
                    s = q;
                    while (q < e && !is_space(*q)) ++q;
                    t.value = QByteArray(s, q - s);
                }
            } else if (q < e && *q == '"') {
                return false;
            }
        }
        if (q < e && !is_space(*q)) return false;
        out.push_back(std::move(t));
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
    {
        QStringDecoder utf8(QStringDecoder::Utf8);
        (void)QString(utf8(data));
        if (utf8.hasError()) return fail(QStringLiteral("the file is not valid UTF-8 text"));
    }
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
                return fail(QStringLiteral("not a .vts workbook file"));
            int v = 0;
            if (!to_num(tokens[1].key, v)) return fail(QStringLiteral("not a .vts workbook file"));
            if (v != vts::kVersion)
                return fail(QStringLiteral("unsupported .vts version %1 (this program reads version %2)")
                                .arg(tokens[1].key.constData()).arg(vts::kVersion));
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
    if (!seen_header) return fail(QStringLiteral("not a .vts workbook file (empty)"));
    if (!seen_end) return fail(QStringLiteral("the file is truncated (no end line)"));
    return finish();
}

bool VtsReader::integer(const Token& t, int lo, int hi, int& v)
{
    const QByteArray& s = t.has_value ? t.value : t.key;
    if (t.quoted || !to_num(s, v) || v < lo || v > hi)
        return fail(QStringLiteral("bad number '%1'").arg(QString::fromUtf8(s)));
    return true;
}

std::optional<CellRange> VtsReader::range(const Token& t)
{
    auto r = parse_a1(QString::fromLatin1(t.key));
    if (!r || t.quoted || t.has_value) fail(QStringLiteral("bad range '%1'").arg(QString::fromUtf8(t.key)));
    return r;
}

// "B:H", "B", "2:12" or "7".
bool VtsReader::span(const Token& t, bool letters, int& a, int& b)
{
    const QList<QByteArray> parts = t.key.split(':');
    if (t.quoted || t.has_value || parts.size() > 2) return fail(QStringLiteral("bad span"));
    int v[2] = {0, 0};
    for (qsizetype i = 0; i < parts.size(); ++i) {
        if (letters) {
            auto r = parse_a1(QString::fromLatin1(parts[i]) + u'1');
            if (!r || parts[i].isEmpty() || !std::isalpha(static_cast<unsigned char>(parts[i][0])))
                return fail(QStringLiteral("bad column '%1'").arg(QString::fromUtf8(parts[i])));
            v[i] = r->c1;
        } else if (!to_num(parts[i], v[i]) || v[i] < 1 || v[i] > kMaxRow) {
            return fail(QStringLiteral("bad row '%1'").arg(QString::fromUtf8(parts[i])));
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
        if (!read_string(q, e, scratch_) || q != e) return fail(QStringLiteral("bad cell text"));
        if (scratch_.isEmpty()) cur_->clear_cell(r, c);
        // Kept as read; a damaged sequence is stored as the text shows it.
        else if (QByteArrayView(scratch_).isValidUtf8()) cur_->set_text(r, c, scratch_);
        else cur_->set_text(r, c, QString::fromUtf8(scratch_).toUtf8());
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
