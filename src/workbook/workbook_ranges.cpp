// Ranges, formats, merges, sizes, headings and block copies of Workbook.
#include "workbook/workbook.h"
#include "workbook/vts_reader_p.h"
#include "workbook/workbook_sheet.h"

#include <algorithm>

namespace wb {
namespace {

// Edits rectangular blocks of a sheet: their formats, merges, values and row order, along with
// sizes and headings. Formatting, clearing, copying and sorting first clip the block to the grid,
// and leave the cells alone when nothing remains. Formats are stored as runs of ids into the
// sheet's own table, so a new format is interned before its id is written. Merging first removes
// the merges in the way, which keeps them from overlapping. Notices to views cover the merges
// touched, so that area is measured before any merge is erased.
CellRange clipped(const CellRange& r)
{
    return {std::max(r.r1, 1), std::max(r.c1, 1), std::min(r.r2, kMaxRow), std::min(r.c2, kMaxCol)};
}

bool overlaps(const CellRange& a, const CellRange& b)
{
    // Both ends are inclusive: rows 1..3 and 3..5 overlap through row 3, while 1..3 and 4..5 do
    // not.
    return a.r1 <= b.r2 && b.r1 <= a.r2 && a.c1 <= b.c2 && b.c1 <= a.c2;
}

// r with the merges it touches: what a view redraws when a change of r may
// have undone or made them.
CellRange with_its_merges(const Sheet& sh, CellRange r)
{
    // r grows as the loop goes, and later merges are tested against the grown box. B2 with a merge
    // over A1:C3 becomes A1:C3.
    for (const CellRange& m : sh.merges)
        if (overlaps(m, r))
            r = {std::min(r.r1, m.r1), std::min(r.c1, m.c1), std::max(r.r2, m.r2), std::max(r.c2, m.c2)};
    return r;
}

}  // namespace

std::optional<CellRange> parse_a1(const QString& text)
{
    // The file reader's parse of a range, on the text trimmed as Qt trims
    // it. A reference is all ASCII: any other character refuses it.
    const QString t = text.trimmed();
    // Has to come before toLatin1, which would replace characters outside Latin-1 instead of
    // reporting them.
    for (const QChar ch : t)
        if (ch.unicode() >= 128)
            return std::nullopt;
    const QByteArray bytes = t.toLatin1();
    // The view points into bytes, which therefore has to live until the parse is done.
    return vts::parse_range(std::string_view(bytes.constData(), std::size_t(bytes.size())));
}

// Letters count from A = 1 and have no zero, hence the c - 1 in both steps. For 28, 27 % 26 = 1
// gives B and 27 / 26 = 1 leaves A, so the result is AB; 52 gives AZ. Zero or less gives an empty
// string.
QString column_letters(int c)
{
    QString s;
    while (c > 0) {
        const int d = (c - 1) % 26;
        s.prepend(QChar(u'A' + d));
        c = (c - 1) / 26;
    }
    return s;
}

QString to_a1(const CellRange& r)
{
    const QString a = column_letters(r.c1) + QString::number(r.r1);
    // A single cell is written without a colon, as B12; rows 1..3 of columns 1..28 become A1:AB3.
    if (r.r1 == r.r2 && r.c1 == r.c2) return a;
    return a + u':' + column_letters(r.c2) + QString::number(r.r2);
}

// The tests ask whether a field is set, not what it holds: bold set to false turns bold off, while
// an unset bold leaves the cell's own.
void FormatPatch::apply_to(CellFormat& f) const
{
    if (font_family) f.font_family = *font_family;
    if (font_size) f.font_size = *font_size;
    if (bold) f.bold = *bold;
    if (italic) f.italic = *italic;
    if (underline) f.underline = *underline;
    if (wrap) f.wrap = *wrap;
    if (color) f.color = *color;
    if (fill) f.fill = *fill;
    if (border_color) f.border_color = *border_color;
    if (halign) f.halign = *halign;
    if (valign) f.valign = *valign;
    if (left) f.left = *left;
    if (top) f.top = *top;
    if (right) f.right = *right;
    if (bottom) f.bottom = *bottom;
    if (number_pattern) f.number_pattern = *number_pattern;
}

// ---- formats ------------------------------------------------------------------

CellFormat Workbook::format(int s, int r, int c) const
{
    const Sheet* sh = sheet(s);
    return sh ? sh->format_at(r, c) : CellFormat{};
}

void Workbook::apply_format(int s, const CellRange& range, const FormatPatch& patch)
{
    Sheet* sh = sheet(s);
    if (!sh) return;
    const CellRange r = clipped(range);
    // Columns and runs often share ids, so each distinct format is patched and interned once,
    // however many runs use it.
    std::map<std::uint16_t, std::uint16_t> done;  // old id -> patched id
    for (int c = r.c1; c <= r.c2; ++c) {
        // map_runs splits the runs at the edges of the block, so rows above and below keep their
        // formats, and calls this once for each run inside.
        sh->map_runs(c, r.r1, r.r2, [&](std::uint16_t id) {
            auto it = done.find(id);
            if (it != done.end()) return it->second;
            // Patches a copy, because cells outside the block may still use the format under the
            // old id.
            CellFormat f = sh->formats[id];
            patch.apply_to(f);
            return done[id] = sh->intern(f);
        });
    }
    if (!r.empty()) tell(BookChange::What::Cells, s, r);
}

// Replaces the formats whole, unlike apply_format, which keeps what the patch leaves unset.
void Workbook::set_format(int s, const CellRange& range, const CellFormat& f)
{
    Sheet* sh = sheet(s);
    if (!sh) return;
    const CellRange r = clipped(range);
    const std::uint16_t id = sh->intern(f);
    for (int c = r.c1; c <= r.c2; ++c) sh->set_run(c, r.r1, r.r2, id);
    if (!r.empty()) tell(BookChange::What::Cells, s, r);
}

// Each edge is a separate patch of one side, so the cells keep their other borders. Corner cells
// are patched twice, and a single cell gets all four sides.
void Workbook::set_outline(int s, const CellRange& range, Border b)
{
    const CellRange r = clipped(range);
    if (r.empty()) return;
    FormatPatch p;
    p.top = b;
    apply_format(s, {r.r1, r.c1, r.r1, r.c2}, p);
    // Without the reset, the top border would be carried along to the bottom row as well.
    p = {};
    p.bottom = b;
    apply_format(s, {r.r2, r.c1, r.r2, r.c2}, p);
    p = {};
    p.left = b;
    apply_format(s, {r.r1, r.c1, r.r2, r.c1}, p);
    p = {};
    p.right = b;
    apply_format(s, {r.r1, r.c2, r.r2, r.c2}, p);
}

// ---- merges -------------------------------------------------------------------

void Workbook::merge(int s, const CellRange& range)
{
    Sheet* sh = sheet(s);
    const CellRange r = clipped(range);
    if (!sh || r.empty()) return;
    // Any merge that shares even one cell with r goes first, so that no cell ends up in two
    // merges.
    unmerge(s, r);
    // One cell is no merge, so merging a single cell only undoes the merge over it.
    if (r.r1 != r.r2 || r.c1 != r.c2) sh->merges.push_back(r);
    tell(BookChange::What::Cells, s, r);
}

void Workbook::unmerge(int s, const CellRange& range)
{
    Sheet* sh = sheet(s);
    if (!sh) return;
    // Measured before the erase, while the merges are still listed. A merge touched in one cell is
    // removed whole, so the area to redraw can reach past range.
    const CellRange touched = with_its_merges(*sh, range);
    if (std::erase_if(sh->merges, [&](const CellRange& m) { return overlaps(m, range); }) > 0)
        tell(BookChange::What::Cells, s, clipped(touched));
}

const std::vector<CellRange>& Workbook::merges(int s) const
{
    static const std::vector<CellRange> none;
    return sheet(s) ? sheet(s)->merges : none;
}

std::optional<CellRange> Workbook::merge_at(int s, int r, int c) const
{
    // The first hit is enough, since merge keeps the merges from overlapping.
    for (const auto& m : merges(s))
        if (m.contains(r, c)) return m;
    return std::nullopt;
}

// ---- sizes and headings -------------------------------------------------------

int Workbook::col_width(int s, int c) const { return sheet(s) ? sheet(s)->col_width(c) : 0; }
void Workbook::set_col_width(int s, int c, int twips)
{
    Sheet* sh = sheet(s);
    if (!sh || c < 1 || c > kMaxCol) return;
    // Clamped before the comparison below, so a too large width set twice is seen as unchanged the
    // second time. The ceiling is 32767 * 15 = 491505 twips.
    twips = std::clamp(twips, 0, 0x7fff * 15);
    if (twips == sh->col_width(c)) return;
    // A default width is stored as no entry. Sheet equality compares these maps directly, so a
    // column set back to the default equals one never set.
    if (twips == kDefaultColWidth) sh->col_widths.erase(c);
    else sh->col_widths[c] = twips;
    tell(BookChange::What::Sheet, s);
}

int Workbook::row_height(int s, int r) const { return sheet(s) ? sheet(s)->row_height(r) : 0; }
void Workbook::set_row_height(int s, int r, int twips)
{
    Sheet* sh = sheet(s);
    if (!sh || r < 1 || r > kMaxRow) return;
    twips = std::clamp(twips, 0, 0x7fff);
    if (twips == sh->row_height(r)) return;
    // As with columns, the default height leaves no entry. A height of 0 does keep one, and the
    // xlsx export writes that row as hidden.
    if (twips == kDefaultRowHeight) sh->row_heights.erase(r);
    else sh->row_heights[r] = twips;
    tell(BookChange::What::Sheet, s);
}

int Workbook::row_heading_width(int s) const { return sheet(s) ? sheet(s)->row_heading_width : 0; }
void Workbook::set_row_heading_width(int s, int twips)
{
    if (auto* sh = sheet(s)) {
        sh->row_heading_width = std::clamp(twips, 0, 0x7fff);
        tell(BookChange::What::Sheet, s);
    }
}
int Workbook::col_heading_height(int s) const { return sheet(s) ? sheet(s)->col_heading_height : 0; }
void Workbook::set_col_heading_height(int s, int twips)
{
    if (auto* sh = sheet(s)) {
        sh->col_heading_height = std::clamp(twips, 0, 0x7fff);
        tell(BookChange::What::Sheet, s);
    }
}

static void set_heading(std::map<int, QString>& m, int i, int max, const QString& t)
{
    if (i < 1 || i > max) return;
    // An empty text removes the entry, so a missing heading has one form and the shown headings
    // fall back to the number or the letters.
    if (t.isEmpty()) m.erase(i);
    else m[i] = t;
}

static QString heading(const std::map<int, QString>& m, int i)
{
    // Uses find, as operator[] would add an entry and cannot be used on a const map.
    auto it = m.find(i);
    return it == m.end() ? QString() : it->second;
}

QString Workbook::row_heading(int s, int r) const { return sheet(s) ? heading(sheet(s)->row_headings, r) : QString(); }
void Workbook::set_row_heading(int s, int r, const QString& t)
{
    if (auto* sh = sheet(s)) {
        set_heading(sh->row_headings, r, kMaxRow, t);
        tell(BookChange::What::Sheet, s);
    }
}
QString Workbook::col_heading(int s, int c) const { return sheet(s) ? heading(sheet(s)->col_headings, c) : QString(); }
void Workbook::set_col_heading(int s, int c, const QString& t)
{
    if (auto* sh = sheet(s)) {
        set_heading(sh->col_headings, c, kMaxCol, t);
        tell(BookChange::What::Sheet, s);
    }
}
QString Workbook::shown_row_heading(int s, int r) const
{
    const QString t = row_heading(s, r);
    return t.isEmpty() ? QString::number(r) : t;
}
QString Workbook::shown_col_heading(int s, int c) const
{
    const QString t = col_heading(s, c);
    // Without a heading of its own, column 28 shows AB.
    return t.isEmpty() ? column_letters(c) : t;
}

// ---- clearing, copying, sorting -------------------------------------------------

void Workbook::clear_range(int s, const CellRange& range, ClearWhat what)
{
    Sheet* sh = sheet(s);
    if (!sh) return;
    const CellRange r = clipped(range);
    if (r.empty()) return;
    // Clearing values leaves merges alone, so only the other modes widen the area, and they do so
    // before unmerge removes the merges.
    const CellRange touched = what == ClearWhat::Values ? r : with_its_merges(*sh, r);
    if (what != ClearWhat::Formats) {
        // Rows past the last one written are not stored: clearing down to the last grid row on a
        // sheet with 10 stored rows visits 10 at most.
        const int last = std::min(r.r2, int(sh->rows.size()));
        for (int row = r.r1; row <= last; ++row) sh->rows[std::size_t(row - 1)].clear(r.c1, r.c2);
        // The cleared cells may have been the last ones in use, so the cached last row and column
        // no longer hold.
        sh->last_dirty = true;
    }
    if (what != ClearWhat::Values) {
        // Format 0 is the plain cell.
        for (int c = r.c1; c <= r.c2; ++c) sh->set_run(c, r.r1, r.r2, 0);
        unmerge(s, r);
    }
    tell(BookChange::What::Cells, s, touched);
}

void Workbook::copy_range(const Workbook& from, int from_sheet, const CellRange& block, int s,
                          int to_row, int to_col, CopyWhat what)
{
    const Sheet* src = from.sheet(from_sheet);
    Sheet* dst = sheet(s);
    const CellRange b = clipped(block);
    if (!src || !dst || b.empty() || to_row < 1 || to_col < 1) return;
    // The shift from source to target: B2:C3 copied to row 5, column 4 has dr = 3 and dc = 2 and
    // lands on D5:E6.
    const int dr = to_row - b.r1, dc = to_col - b.c1;
    const CellRange target = clipped({to_row, to_col, b.r2 + dr, b.c2 + dc});
    // Takes in the target's merges as they are now, since the copied merges may replace them
    // below.
    const CellRange touched = with_its_merges(*dst, target);
    // Everything is read before anything is written, so a book can copy
    // onto itself.
    if (what != CopyWhat::Formats) {
        struct Item { int r, c; Cell cell; };
        std::vector<Item> buf;
        const int last = std::min(b.r2, int(src->rows.size()));
        for (int r = b.r1; r <= last; ++r)
            src->rows[std::size_t(r - 1)].for_each(b.c1, b.c2, [&](const CellView& v) {
                buf.push_back({r + dr, v.col + dc, v.cell()});
            });
        // buf holds only what the source rows hold, so the target is emptied first; otherwise old
        // values would show through where the source is blank.
        clear_range(s, {to_row, to_col, b.r2 + dr, b.c2 + dc}, ClearWhat::Values);
        for (const auto& item : buf)
            if (item.r <= kMaxRow && item.c <= kMaxCol) dst->put(item.r, item.c, item.cell);
    }
    if (what != CopyWhat::Values) {
        // Carries the format itself, not its id, which means nothing in another sheet's table. The
        // target interns it to get an id of its own.
        struct Run { int c, r1, r2; CellFormat f; };
        std::vector<Run> runs;
        for (int c = b.c1; c <= b.c2; ++c) {
            int r = b.r1;
            while (r <= b.r2) {
                const std::uint16_t id = src->format_id(r, c);
                // Without a later run in the column, the format lasts to the end of the block.
                // With runs starting at rows 1 and 5 and a block of rows 3..8, the pieces are 3..4
                // and 5..8.
                int end = b.r2;
                if (c <= int(src->col_formats.size())) {
                    const auto& m = src->col_formats[std::size_t(c - 1)];
                    auto it = m.upper_bound(r);
                    if (it != m.end()) end = std::min(end, it->first - 1);
                }
                runs.push_back({c + dc, r + dr, end + dr, src->formats[id]});
                r = end + 1;
            }
        }
        std::vector<CellRange> merged;
        // Only merges that lie wholly inside the block are copied; one that crosses its edge is
        // left out.
        for (const auto& m : src->merges)
            if (m.r1 >= b.r1 && m.r2 <= b.r2 && m.c1 >= b.c1 && m.c2 <= b.c2)
                merged.push_back({m.r1 + dr, m.c1 + dc, m.r2 + dr, m.c2 + dc});
        for (const auto& run : runs)
            if (run.c <= kMaxCol) dst->set_run(run.c, run.r1, std::min(run.r2, kMaxRow), dst->intern(run.f));
        // merge clips each one to the grid and undoes the target merges it overlaps.
        for (const auto& m : merged) merge(s, m);
    }
    // Measured again so that the merges just made are included beside the old ones held in
    // touched.
    tell(BookChange::What::Cells, s, with_its_merges(*dst, touched));
}

void Workbook::sort_rows(int s, const CellRange& block, int key_col)
{
    Sheet* sh = sheet(s);
    const CellRange b = clipped(block);
    if (!sh || b.empty() || key_col < b.c1 || key_col > b.c2) return;
    // The keys alone are sorted; rows already in order (a log read back)
    // are left as they are.
    std::vector<std::pair<Cell, int>> keys;
    keys.reserve(std::size_t(b.r2 - b.r1 + 1));
    // The row number travels with its key and tells later where the sorted row came from.
    for (int r = b.r1; r <= b.r2; ++r) keys.emplace_back(sh->cell(r, key_col).cell(), r);
    // Numbers come first, then texts, then the rest: the keys 3, b, blank, 1 end up as 1, 3, b,
    // blank.
    auto rank = [](const Cell& c) { return c.kind == Cell::Number ? 0 : c.kind == Cell::Text ? 1 : 2; };
    // Stable, so rows with equal keys keep their order, and a block already in order comes out
    // with no row moved. Texts that differ only in case count as equal.
    std::stable_sort(keys.begin(), keys.end(), [&](const auto& a, const auto& b2) {
        const Cell& x = a.first;
        const Cell& y = b2.first;
        if (rank(x) != rank(y)) return rank(x) < rank(y);
        if (x.kind == Cell::Number) return x.num < y.num;
        if (x.kind == Cell::Text) return x.str.compare(y.str, Qt::CaseInsensitive) < 0;
        return false;
    });
    bool moved = false;
    for (std::size_t i = 0; i < keys.size() && !moved; ++i) moved = keys[i].second != b.r1 + int(i);
    if (!moved) return;
    // Rows that hold nothing outside the block move whole.
    bool whole_rows = true;
    // A single value outside the block's columns rules out moving rows, since it would be carried
    // along with its row.
    for (int r = b.r1; r <= b.r2 && whole_rows; ++r)
        if (const SheetRow* row = sh->row(r))
            row->for_each([&](const CellView& v) { whole_rows = whole_rows && v.col >= b.c1 && v.col <= b.c2; });
    if (whole_rows) {
        const int last = std::min(b.r2, int(sh->rows.size()));
        std::vector<SheetRow> sorted;
        sorted.reserve(keys.size());
        // Moves the rows out of the sheet before any is put back, so none is overwritten unread. A
        // row past the stored ones is an empty row here.
        for (const auto& k : keys) sorted.push_back(k.second <= last ? std::move(sh->rows[std::size_t(k.second - 1)]) : SheetRow());
        // Rows past the last held have empty keys and stay last.
        for (std::size_t i = 0; i < sorted.size() && std::size_t(b.r1 - 1) + i < sh->rows.size(); ++i)
            sh->rows[std::size_t(b.r1 - 1) + i] = std::move(sorted[i]);
        sh->last_dirty = true;
        // Whole rows moved: what they hold beside the block too.
        tell(BookChange::What::Cells, s, {b.r1, 1, b.r2, kMaxCol});
        return;
    }
    struct Row { std::vector<Cell> cells; };
    std::vector<Row> rows;
    // All cells are copied in sorted order before the first put, because a target row may be the
    // source of a later one.
    for (const auto& k : keys) {
        Row row;
        for (int c = b.c1; c <= b.c2; ++c) row.cells.push_back(sh->cell(k.second, c).cell());
        rows.push_back(std::move(row));
    }
    for (int r = b.r1; r <= b.r2; ++r)
        for (int c = b.c1; c <= b.c2; ++c) {
            sh->put(r, c, rows[std::size_t(r - b.r1)].cells[std::size_t(c - b.c1)]);
        }
    tell(BookChange::What::Cells, s, b);
}

}  // namespace wb
