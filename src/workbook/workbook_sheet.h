#pragma once
// Inside of one workbook sheet, shared by the model, the .vts reader and
// writer, the printer, the view and the export. Other code uses Workbook.
#include "workbook/sheet_row.h"
#include "workbook/workbook.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

namespace wb {

// Formats are kept per column as runs of rows: first row of a run and an
// index into Sheet::formats, sorted by row; rows before the first run use
// format 0 (the plain cell). A format over rows 12..65536 is one entry a
// column. A column holds few runs and gains them mostly at its end, so they
// sit in one vector rather than in a tree that allocates each.
class FormatRuns {
public:
    using value_type = std::pair<int, std::uint16_t>;
    using iterator = std::vector<value_type>::iterator;
    using const_iterator = std::vector<value_type>::const_iterator;

    iterator begin() { return runs_.begin(); }
    iterator end() { return runs_.end(); }
    const_iterator begin() const { return runs_.begin(); }
    const_iterator end() const { return runs_.end(); }
    std::size_t size() const { return runs_.size(); }
    bool empty() const { return runs_.empty(); }
    // The first run starting at or after row r / after row r.
    iterator lower_bound(int r)
    {
        return std::lower_bound(runs_.begin(), runs_.end(), r,
                                [](const value_type& v, int row) { return v.first < row; });
    }
    const_iterator upper_bound(int r) const
    {
        return std::upper_bound(runs_.begin(), runs_.end(), r,
                                [](int row, const value_type& v) { return row < v.first; });
    }
    iterator insert(const_iterator at, value_type v)
    {
        // A formatted column has a few runs: room for them at once.
        if (runs_.capacity() == 0) {
            runs_.reserve(4);
            return runs_.insert(runs_.end(), v);  // at was the end of no runs
        }
        return runs_.insert(at, v);
    }
    iterator erase(const_iterator at) { return runs_.erase(at); }
    bool operator==(const FormatRuns&) const = default;

private:
    std::vector<value_type> runs_;
};

struct Sheet {
    QString name;
    bool print_flag = false;
    int row_count = kMaxRow, col_count = kMaxCol;
    std::vector<SheetRow> rows;  // rows[r-1]; rows past the last written are absent
    std::vector<CellFormat> formats{CellFormat{}};
    std::vector<FormatRuns> col_formats;  // index c-1; missing = all plain
    std::vector<CellRange> merges;
    std::map<int, int> col_widths, row_heights;  // only the ones set
    int row_heading_width = 600, col_heading_height = kDefaultRowHeight;
    std::map<int, QString> row_headings, col_headings;
    std::vector<Picture> pictures;
    int next_object_id = 1;
    PageSetup page;
    QString print_area;
    std::vector<int> row_breaks;  // sorted, unique
    CellRange selection;

    mutable int last_row_cache = 0, last_col_cache = 0;
    mutable bool last_dirty = false;
    int hot_row = 0;  // the row written last (trimmed once another one is)
    RowSlabs row_slabs;  // where written rows keep their bytes

    CellView cell(int r, int c) const
    {
        if (r < 1 || c < 1 || r > int(rows.size())) return {};
        return rows[std::size_t(r - 1)].at(c);
    }
    const SheetRow* row(int r) const { return r >= 1 && r <= int(rows.size()) ? &rows[std::size_t(r - 1)] : nullptr; }
    void set_number(int r, int c, double v) { row_for_write(r, c).set_number(c, v); }
    void set_text(int r, int c, QByteArrayView utf8) { row_for_write(r, c).set_text(c, utf8); }
    void put(int r, int c, const Cell& v);
    void clear_cell(int r, int c);
    void refresh_last() const;

    std::uint16_t format_id(int r, int c) const;
    const CellFormat& format_at(int r, int c) const { return formats[format_id(r, c)]; }
    std::uint16_t intern(const CellFormat& f);
    // Rewrites the format ids of rows r1..r2 of column c through fn.
    template <class Fn> void map_runs(int c, int r1, int r2, Fn fn);
    void set_run(int c, int r1, int r2, std::uint16_t id)
    {
        map_runs(c, r1, r2, [id](std::uint16_t) { return id; });
    }

    int col_width(int c) const;
    int row_height(int r) const;
    // Offsets in twips of the left edge of column c / top edge of row r.
    long long col_x(int c) const;
    long long row_y(int r) const;

    bool operator==(const Sheet& o) const;

private:
    SheetRow& row_for_write(int r, int c);
};

template <class Fn>
void Sheet::map_runs(int c, int r1, int r2, Fn fn)
{
    if (c < 1 || c > kMaxCol || r1 > r2) return;
    if (int(col_formats.size()) < c) col_formats.resize(std::size_t(c));
    if (r1 > kMaxRow) return;
    FormatRuns& m = col_formats[std::size_t(c - 1)];
    // Starts a run at row r holding the format row r has.
    auto split = [&m](int r) {
        auto it = m.lower_bound(r);
        if (it != m.end() && it->first == r) return it;
        return m.insert(it, {r, it == m.begin() ? std::uint16_t(0) : std::prev(it)->second});
    };
    const auto at = split(r1);  // before begin(): the insert may move the runs
    const auto first = at - m.begin();
    if (r2 < kMaxRow) split(r2 + 1);
    for (auto it = m.begin() + first; it != m.end() && it->first <= r2; ++it) it->second = fn(it->second);
    // Joins runs that now hold the same format.
    auto it = m.begin() + first;
    if (it != m.begin()) it = std::prev(it);
    std::uint16_t prev = it == m.begin() ? 0 : std::prev(it)->second;
    while (it != m.end() && it->first <= r2 + 1) {
        if (it->second == prev) {
            it = m.erase(it);
        } else {
            prev = it->second;
            ++it;
        }
    }
}

}  // namespace wb
