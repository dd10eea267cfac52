/*
 * Reads and edits INI text in memory by QSettings' rules, leaving the lines it need not change as
 * they were. lines_of cuts the text into header and other lines, held as offsets into it. value
 * walks them to find one key and passes its raw bytes through unescaped and then text_of.
 * with_values walks the same lines, turns each change into an edit at an offset, and writes texts
 * with escaped, whose marks those two readers undo. Offsets fit only the text they were taken
 * from.
 */
#include "platform/ini_text.h"

#include <QStringDecoder>
#include <map>
#include <vector>

namespace ini {

namespace {

// One line of the file as QSettings splits it: a line break inside quotes or
// after a backslash continues the line, a ';' outside quotes starts a
// comment that runs to the line's end.
struct Line {
    qsizetype begin = 0;
    qsizetype end = 0;         // before the line break, the comment included
    qsizetype equals = -1;     // the '=' of a key line
    qsizetype value_end = 0;   // where the comment starts, else end
    bool header = false;       // "[group]"
};

bool is_break(char c) { return c == '\n' || c == '\r'; }

// Blank lines, comment lines and a leading UTF-8 byte order mark yield no Line, and a line without
// '=' keeps equals at -1 for the callers to test. A quote left open carries the line on to the end
// of the text.
std::vector<Line> lines_of(const QByteArray& t)
{
    std::vector<Line> out;
    const qsizetype n = t.size();
    qsizetype i = t.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    while (i < n) {
        if (t[i] == ' ' || t[i] == '\t' || is_break(t[i])) {
            ++i;
            continue;
        }
        if (t[i] == ';') {  // a comment line
            while (i < n && !is_break(t[i]))
                ++i;
            continue;
        }
        Line l;
        l.begin = i;
        l.header = t[i] == '[';
        l.value_end = -1;
        bool quoted = false;
        while (i < n) {
            const char c = t[i];
            if (is_break(c) && !quoted)
                break;
            if (c == '\\') {
                // The escaped character; an escaped line break may be two.
                if (++i < n) {
                    const char e = t[i++];
                    // Only a differing second byte is taken along: CR LF after a backslash is one
                    // break, while of LF LF the second still ends the line.
                    if (i < n && is_break(e) && is_break(t[i]) && t[i] != e)
                        ++i;
                }
                continue;
            }
            if (c == '"')
                quoted = !quoted;
            else if (c == '=' && l.equals < 0)
                l.equals = i;
            else if (c == ';' && !quoted) {
                l.value_end = i;
                while (i < n && !is_break(t[i]))
                    ++i;
                break;
            }
            ++i;
        }
        l.end = std::min(i, n);
        if (l.value_end < 0)
            l.value_end = l.end;
        out.push_back(l);
    }
    return out;
}

QByteArray header_name(const QByteArray& t, const Line& l)
{
    // Without a ']' on the line, the name runs to the line's end.
    const qsizetype close = t.indexOf(']', l.begin);
    const qsizetype stop = close >= 0 && close < l.end ? close : l.end;
    return t.mid(l.begin + 1, stop - l.begin - 1).trimmed();
}

// The key's bytes as they stand in the text, with no escape undone. Call it only when equals is 0
// or more.
QByteArray key_of(const QByteArray& t, const Line& l)
{
    return t.mid(l.begin, l.equals - l.begin).trimmed();
}

int hex_digit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// QSettings' reading of a value: spaces around it go unless quoted, a
// backslash escapes, and an unquoted comma makes it a list, which is not a
// text (nullopt).
std::optional<QString> unescaped(const QByteArray& s)
{
    static const char codes[][2] = {{'a', '\a'}, {'b', '\b'}, {'f', '\f'}, {'n', '\n'},
                                    {'r', '\r'}, {'t', '\t'}, {'v', '\v'}, {'"', '"'},
                                    {'?', '?'},  {'\'', '\''}, {'\\', '\\'}};
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString out;
    bool list = false, in_quotes = false, quoted = false;
    qsizetype keep = 0;  // what the trailing spaces may not be chopped into
    const qsizetype n = s.size();
    qsizetype i = 0;
    const auto skip_spaces = [&] {
        while (i < n && (s[i] == ' ' || s[i] == '\t'))
            ++i;
        keep = out.size();
    };
    const auto chop_spaces = [&] {
        qsizetype e = out.size();
        while (e > keep && (out[e - 1] == u' ' || out[e - 1] == u'\t'))
            --e;
        out.truncate(e);
    };
    skip_spaces();
    while (i < n) {
        const char c = s[i];
        if (c == '\\') {
            if (++i >= n)
                return list ? std::nullopt : std::optional<QString>(out);
            const char e = s[i++];
            bool named = false;
            for (const auto& code : codes)
                if (e == code[0]) {
                    out += QLatin1Char(code[1]);
                    named = true;
                    break;
                }
            if (!named && e == 'x') {
                // Every hex digit that follows belongs to the escape, and v keeps the low 16 bits:
                // \x41 gives 4 * 16 + 1 = 65, an 'A'. That is why escaped must not let a bare
                // digit follow such an escape.
                char16_t v = 0;
                bool any = false;
                for (; i < n && hex_digit(s[i]) >= 0; ++i, any = true)
                    v = char16_t(v * 16 + hex_digit(s[i]));
                if (any)
                    out += QChar(v);
            } else if (!named && e >= '0' && e <= '7') {
                char16_t v = char16_t(e - '0');
                for (; i < n && s[i] >= '0' && s[i] <= '7'; ++i)
                    v = char16_t(v * 8 + (s[i] - '0'));
                out += QChar(v);
            } else if (!named && is_break(e)) {
                if (i < n && is_break(s[i]) && s[i] != e)
                    ++i;
            }  // any other escaped character is dropped
            // What an escape gave survives the final chop: for a\t with spaces behind it, keep
            // becomes 2, so the spaces go and the tab stays.
            keep = out.size();
        } else if (c == '"') {
            ++i;
            quoted = true;
            in_quotes = !in_quotes;
            if (!in_quotes)
                skip_spaces();
        } else if (c == ',' && !in_quotes) {
            list = true;
            out.clear();
            quoted = false;
            ++i;
            skip_spaces();
        } else {
            // The run starts past s[i] because a comma inside quotes also lands here; with j
            // starting at i nothing would be consumed and the loop would not end. Stopping at
            // these three bytes cannot cut a character, since they do not occur within a
            // multi-byte UTF-8 sequence.
            qsizetype j = i + 1;
            while (j < n && s[j] != '\\' && s[j] != '"' && s[j] != ',')
                ++j;
            out += utf8(QByteArrayView(s).sliced(i, j - i));
            i = j;
        }
    }
    if (list)
        return std::nullopt;
    if (!quoted)
        chop_spaces();
    return out;
}

// QSettings' reading of a text's own marks: "@@" is a text that starts with
// '@', "@ByteArray(...)" and "@String(...)" hold a text, "@Invalid()" is
// no value and the other "@Kind(...)" values are not texts.
std::optional<QString> text_of(const QString& s)
{
    if (!s.startsWith(u'@'))
        return s;
    if (s.endsWith(u')')) {
        // Each character stands for one byte here: U+00E4, U+00B8 and U+00AD become E4 B8 AD,
        // which read as UTF-8 is “中”.
        if (s.startsWith(QLatin1String("@ByteArray(")))
            return QString::fromUtf8(s.sliced(11).chopped(1).toLatin1());
        if (s.startsWith(QLatin1String("@String(")))
            return s.sliced(8).chopped(1);
        for (const char* kind : {"@Invalid(", "@Variant(", "@DateTime(", "@Rect(", "@Size(", "@Point("})
            if (s.startsWith(QLatin1String(kind)))
                return std::nullopt;
    }
    return s.startsWith(QLatin1String("@@")) ? s.sliced(1) : s;
}

// Cuts at the first slash, so "a/b/c" is key "b/c" in group "a". Without a slash both halves are
// the whole name.
std::pair<QByteArray, QByteArray> split(const QString& name)
{
    const qsizetype slash = name.indexOf(u'/');
    return {name.left(slash).toUtf8(), name.mid(slash + 1).toUtf8()};
}

}  // namespace

// nullopt means that no line has the key. The last matching line wins, even over an earlier good
// text when it holds a list itself, and a group may appear in several places. Lines before the
// first header belong to the empty group.
std::optional<QString> value(const QByteArray& text, const QString& name)
{
    const auto [group, key] = split(name);
    QByteArray section;
    std::optional<QString> found;
    bool seen = false;
    for (const Line& l : lines_of(text)) {
        if (l.header) {
            section = header_name(text, l);
            continue;
        }
        if (l.equals < 0 || section != group || key_of(text, l) != key)
            continue;
        seen = true;
        const std::optional<QString> v = unescaped(text.mid(l.equals + 1, l.value_end - l.equals - 1));
        found = v ? text_of(*v) : std::nullopt;
    }
    // A key that holds no text reads as an empty text, as QSettings gives it.
    if (seen && !found)
        return QString();
    return found;
}

QByteArray escaped(const QString& value)
{
    // A leading '@' is doubled so that text_of does not take the text for one of its marks: "@a"
    // is written "@@a" and read back as "@a".
    const QString s = value.startsWith(u'@') ? u'@' + value : value;
    QByteArray out;
    bool quote = false;
    bool escape_hex_digit = false;  // after a numeric escape, which a digit would lengthen
    for (qsizetype i = 0; i < s.size(); ++i) {
        const char16_t ch = s[i].unicode();
        if (ch == ';' || ch == ',' || ch == '=')
            quote = true;
        // Character 1 followed by 'f' becomes \x1\x66; written plainly, \x1f would read as the
        // single character 31. The flag stays set across the continue, because the \x66 just
        // written could be lengthened by the next digit in the same way.
        if (escape_hex_digit && ch < 0x80 && hex_digit(char(ch)) >= 0) {
            out += "\\x" + QByteArray::number(ch, 16);
            continue;
        }
        escape_hex_digit = false;
        switch (ch) {
        case 0: out += "\\0"; escape_hex_digit = true; break;
        case '\a': out += "\\a"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        case '\v': out += "\\v"; break;
        case '"':
        case '\\':
            out += '\\';
            out += char(ch);
            break;
        default:
            if (ch <= 0x1f || ch == 0x7f) {
                out += "\\x" + QByteArray::number(ch, 16);
                escape_hex_digit = true;
            } else if (ch < 0x80) {
                out += char(ch);
            } else {
                // A character beyond the BMP is its two halves at once.
                const bool pair = QChar::isHighSurrogate(ch) && i + 1 < s.size() && s[i + 1].isLowSurrogate();
                const qsizetype len = pair ? 2 : 1;
                out += s.mid(i, len).toUtf8();
                i += len - 1;
            }
        }
    }
    // Outside quotes a ';' would start a comment, a ',' would make a list and outer spaces would
    // be chopped. Outer tabs need no quotes, being written as \t by now.
    if (quote || out.startsWith(' ') || out.endsWith(' '))
        return '"' + out + '"';
    return out;
}

// Rewrites the lines of keys that exist, adds missing keys at the end of their group, and appends
// groups the text does not have. Positions are all taken from the unchanged text first; the edits
// come last.
QByteArray with_values(const QByteArray& text, const QMap<QString, QString>& values)
{
    struct Edit {
        qsizetype at, removed;
        QByteArray inserted;
    };
    std::vector<Edit> edits;
    QMap<QString, QString> left = values;
    std::map<QByteArray, qsizetype> group_end;  // after the last line of each group
    QByteArray section;
    for (const Line& l : lines_of(text)) {
        if (l.header)
            section = header_name(text, l);
        // Header lines count too, so a group without keys still has a place for new ones. For a
        // group that appears twice, the later place stands.
        group_end[section] = l.end;
        if (l.header || l.equals < 0)
            continue;
        const QByteArray key = key_of(text, l);
        const QString name = QString::fromUtf8(section + '/' + key);
        const auto it = values.find(name);
        if (it == values.end())
            continue;
        // The whole line goes, a comment behind the value included. Each line with this key is
        // rewritten, so the last one, which value reads, always has the new text.
        edits.push_back({l.begin, l.end - l.begin, key + '=' + escaped(*it)});
        left.remove(name);
    }
    std::map<QByteArray, QByteArray> added;  // group -> its new lines
    for (auto it = left.cbegin(); it != left.cend(); ++it) {
        const auto [group, key] = split(it.key());
        // The break comes first because the insertion point is the end of a line, before its own
        // break: adding a/y = 2 to "[a]\nx=1\n" inserts "\ny=2" at offset 7 and gives
        // "[a]\nx=1\ny=2\n".
        added[group] += '\n' + key + '=' + escaped(it.value());
    }
    QByteArray appended;
    for (const auto& [group, new_lines] : added) {
        if (const auto at = group_end.find(group); at != group_end.end() && !group.isEmpty())
            edits.push_back({at->second, 0, new_lines});
        else
            appended += "\n[" + group + ']' + new_lines + '\n';
    }
    // Edits run from the highest offset down, so a change in length does not shift the places
    // still to be edited.
    std::stable_sort(edits.begin(), edits.end(), [](const Edit& a, const Edit& b) { return a.at > b.at; });
    QByteArray out = text;
    for (const Edit& e : edits)
        out.replace(e.at, e.removed, e.inserted);
    if (!appended.isEmpty()) {
        // A blank text is replaced by the new groups alone, less the break that would otherwise
        // leave an empty line above the first header.
        if (out.trimmed().isEmpty())
            return appended.mid(1);
        if (!out.endsWith('\n'))
            out += '\n';
        out += appended;
    }
    return out;
}

}  // namespace ini
