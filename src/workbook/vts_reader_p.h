#pragma once
// The .vts reader's parts, shared by its two source files.
#include "workbook/vts_common.h"
#include "workbook/workbook.h"
#include "workbook/workbook_sheet.h"

#include <charconv>
#include <map>
#include <optional>
#include <set>
#include <string_view>
#include <vector>

namespace wb {
namespace vts {

// A token's bytes are views into the line; only a string that holds
// escapes is spelled out into bytes of its own. That keeps a line's
// tokens free of allocations.
struct Token {
    std::string_view key, value;
    bool quoted = false;  // a bare "..." string (key empty)
    bool has_value = false;
    QByteArray unescaped;  // value's bytes when the string held escapes
};

inline bool is_space(char c) { return c == ' ' || c == '\t'; }
// Reads a "..." string starting at q (on the quote); q ends after it. out
// views the bytes in the line, or in store when the string held escapes.
bool read_string(const char*& q, const char* e, std::string_view& out, QByteArray& store,
                 bool* escaped = nullptr);
bool tokenize(const char* q, const char* e, std::vector<Token>& out);
bool parse_cell_ref(const char*& q, const char* e, int& r, int& c);
// A range ("A1", "$B$2:C3"), trimmed, on the bytes of a token or text.
std::optional<CellRange> parse_range(std::string_view text);

inline QByteArrayView view(std::string_view s) { return {s.data(), qsizetype(s.size())}; }
inline QString text(std::string_view s) { return QString::fromUtf8(view(s)); }

template <class T> bool to_num(std::string_view s, T& v)
{
    const char* b = s.data();
    const char* e = b + s.size();
    if (b != e && *b == '+') ++b;
    auto r = std::from_chars(b, e, v);
    return r.ec == std::errc() && r.ptr == e && b != e;
}

// The parts of a list as QByteArray::split gives them (n separators give
// n + 1 parts), up to N of them; size() counts them all.
template <std::size_t N> struct Parts {
    std::string_view part[N];
    std::size_t count = 0;
    std::size_t size() const { return count; }
    std::string_view operator[](std::size_t i) const { return part[i]; }
};
template <std::size_t N> Parts<N> split(std::string_view s, char sep)
{
    Parts<N> out;
    while (true) {
        const std::size_t at = s.find(sep);
        if (out.count < N) out.part[out.count] = s.substr(0, at);
        ++out.count;
        if (at == std::string_view::npos) return out;
        s.remove_prefix(at + 1);
    }
}

}  // namespace vts

class VtsReader {
public:
    bool run(const QByteArray& data);
    QString error;   // what is wrong, where: the reader's own words
    QString reason;  // what that means to the user ("文件已损坏")
    Workbook book;

private:
    bool fail(const QString& why, const QString& means = QStringLiteral("文件已损坏"))
    {
        error = line_ ? QStringLiteral("line %1: %2").arg(line_).arg(why) : why;
        reason = means;
        return false;
    }
    bool command(const std::vector<vts::Token>& t);
    bool sheet_command(std::string_view cmd, const std::vector<vts::Token>& t);
    bool cell_line(const char* q, const char* e);
    bool format_attrs(const std::vector<vts::Token>& t, std::size_t from, FormatPatch& p);
    bool page_attrs(const std::vector<vts::Token>& t);
    bool style(const std::vector<vts::Token>& t);
    bool finish();
    bool check_sum(const QByteArray& data);
    std::optional<CellRange> range(const vts::Token& t);
    bool span(const vts::Token& t, bool letters, int& a, int& b);
    bool integer(const vts::Token& t, int lo, int hi, int& v);
    // A font name or number pattern: the same bytes give the same string
    // (a template names a few patterns many times).
    QString shared_text(std::string_view s);

    int line_ = 0;
    Sheet* cur_ = nullptr;
    std::map<int, CellFormat> formats_;
    QByteArray scratch_;
    bool has_nextid_ = false;
    std::set<int> ids_;
    std::vector<std::pair<QByteArray, QString>> texts_;
    std::vector<std::pair<std::uint16_t, std::uint16_t>> done_;  // style's, kept for its room
};

}  // namespace wb
