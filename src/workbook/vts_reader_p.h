#pragma once
// The .vts reader's parts, shared by its two source files.
#include "workbook/vts_common.h"
#include "workbook/workbook.h"
#include "workbook/workbook_sheet.h"

#include <charconv>
#include <map>
#include <optional>
#include <set>
#include <vector>

namespace wb {
namespace vts {

struct Token {
    QByteArray key, value;
    bool quoted = false;  // a bare "..." string (key empty)
    bool has_value = false;
};

bool is_space(char c);
bool read_string(const char*& q, const char* e, QByteArray& out);
bool tokenize(const char* q, const char* e, std::vector<Token>& out);
bool parse_cell_ref(const char*& q, const char* e, int& r, int& c);

template <class T> bool to_num(const QByteArray& s, T& v)
{
    const char* b = s.constData();
    const char* e = b + s.size();
    if (b != e && *b == '+') ++b;
    auto r = std::from_chars(b, e, v);
    return r.ec == std::errc() && r.ptr == e && b != e;
}

}  // namespace vts

class VtsReader {
public:
    bool run(const QByteArray& data);
    QString error;
    Workbook book;

private:
    bool fail(const QString& why)
    {
        error = line_ ? QStringLiteral("line %1: %2").arg(line_).arg(why) : why;
        return false;
    }
    bool command(const std::vector<vts::Token>& t);
    bool sheet_command(const QByteArray& cmd, const std::vector<vts::Token>& t);
    bool cell_line(const char* q, const char* e);
    bool format_attrs(const std::vector<vts::Token>& t, std::size_t from, FormatPatch& p);
    bool page_attrs(const std::vector<vts::Token>& t);
    bool finish();
    bool check_sum(const QByteArray& data);
    std::optional<CellRange> range(const vts::Token& t);
    bool span(const vts::Token& t, bool letters, int& a, int& b);
    bool integer(const vts::Token& t, int lo, int hi, int& v);

    int line_ = 0;
    Sheet* cur_ = nullptr;
    std::map<int, CellFormat> formats_;
    QByteArray scratch_;
    bool has_nextid_ = false;
    std::set<int> ids_;
};

}  // namespace wb
