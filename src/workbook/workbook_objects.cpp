// Pictures, page setup, print settings and comparison of Workbook.
#include "workbook/workbook.h"
#include "workbook/workbook_sheet.h"

#include <algorithm>

namespace wb {
namespace {

// Compares whole books and edits the pictures, print settings and selection of their sheets.
// Equality runs from the book down: sheets are compared pairwise, and each pair checks its plain
// fields before its cells, formats and pictures. The editing methods look the sheet up by its
// 1-based number first and change nothing when there is none. A picture id is unique within one
// sheet only, and the current object is such an id on the active sheet, so adding and deleting
// pictures must keep it in step. Picture and selection changes are announced through tell.
bool same_cells(const Sheet& a, const Sheet& b)
{
    // Stands in for a row past the end of the shorter vector. A sheet with 5 stored rows equals
    // one with 3 when rows 4 and 5 compare equal to an empty row.
    static const SheetRow none;
    const std::size_t n = std::max(a.rows.size(), b.rows.size());
    for (std::size_t r = 0; r < n; ++r) {
        const SheetRow& x = r < a.rows.size() ? a.rows[r] : none;
        const SheetRow& y = r < b.rows.size() ? b.rows[r] : none;
        if (!(x == y)) return false;
    }
    return true;
}

bool same_formats(const Sheet& a, const Sheet& b)
{
    const std::size_t n = std::max(a.col_formats.size(), b.col_formats.size());
    static const FormatRuns none;
    for (std::size_t c = 0; c < n; ++c) {
        const FormatRuns& x = c < a.col_formats.size() ? a.col_formats[c] : none;
        const FormatRuns& y = c < b.col_formats.size() ? b.col_formats[c] : none;
        if (x.size() != y.size()) return false;
        // Ids are indexes into each sheet's own format table, so the formats behind them are
        // compared: id 3 here and id 7 there may be the same format. The size check above keeps j
        // inside y.
        for (auto i = x.begin(), j = y.begin(); i != x.end(); ++i, ++j)
            if (i->first != j->first || !(a.formats[i->second] == b.formats[j->second])) return false;
    }
    return true;
}

// The order of the pictures counts, as do their ids.
bool same_pictures(const std::vector<Picture>& a, const std::vector<Picture>& b)
{
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i].id != b[i].id || !(a[i].anchor == b[i].anchor)) return false;
        if (a[i].image.size() != b[i].image.size()) return false;
        // QImage finds images of different pixel formats unequal, so both are brought to one
        // format and only the pixels decide.
        if (a[i].image.convertToFormat(QImage::Format_ARGB32)
            != b[i].image.convertToFormat(QImage::Format_ARGB32))
            return false;
    }
    return true;
}

}  // namespace

bool Sheet::operator==(const Sheet& o) const
{
    // Takes the merges by value, so sorting leaves the sheets untouched. The order in which merges
    // were made then makes no difference.
    auto sorted = [](std::vector<CellRange> v) {
        std::sort(v.begin(), v.end(), [](const CellRange& x, const CellRange& y) {
            return std::tie(x.r1, x.c1, x.r2, x.c2) < std::tie(y.r1, y.c1, y.r2, y.c2);
        });
        return v;
    };
    // The caches of the last row and column, and hot_row, are left out, as they are not content.
    // next_object_id does count: a sheet whose only picture was added and deleted has 2 there and
    // differs from a new one with 1.
    return name == o.name && print_flag == o.print_flag && row_count == o.row_count
           && next_object_id == o.next_object_id
           && col_count == o.col_count && col_widths == o.col_widths
           && row_heights == o.row_heights && row_heading_width == o.row_heading_width
           && col_heading_height == o.col_heading_height && row_headings == o.row_headings
           && col_headings == o.col_headings && page == o.page && print_area == o.print_area
           && row_breaks == o.row_breaks && selection == o.selection
           && sorted(merges) == sorted(o.merges) && same_cells(*this, o)
           && same_formats(*this, o) && same_pictures(pictures, o.pictures);
}

bool Workbook::operator==(const Workbook& o) const
{
    // The counts must match before the loop, which dereferences sheet(s) in both books.
    if (sheet_count() != o.sheet_count() || active_ != o.active_
        || current_object_ != o.current_object_)
        return false;
    for (int s = 1; s <= sheet_count(); ++s)
        if (!(*sheet(s) == *o.sheet(s))) return false;
    return true;
}

// ---- pictures ------------------------------------------------------------------

int Workbook::add_picture(int s, const PictureImage& image, const Anchor& a)
{
    Sheet* sh = sheet(s);
    if (!sh) return 0;
    // Deleting a picture does not lower the counter, so its id is not given out again here. Ids
    // start at 1, which leaves 0 to mean failure or no object.
    const int id = sh->next_object_id++;
    sh->pictures.push_back({id, a, image});
    if (s == active_) current_object_ = id;
    tell(BookChange::What::Sheet, s);
    return id;
}

const std::vector<Picture>& Workbook::pictures(int s) const
{
    static const std::vector<Picture> none;
    return sheet(s) ? sheet(s)->pictures : none;
}

const Picture* Workbook::picture(int s, int id) const
{
    for (const auto& p : pictures(s))
        if (p.id == id) return &p;
    return nullptr;
}

int Workbook::first_object(int s) const
{
    const auto& p = pictures(s);
    return p.empty() ? 0 : p.front().id;
}

bool Workbook::set_picture_anchor(int s, int id, const Anchor& a)
{
    // Also covers a missing sheet, whose picture list is empty, so sheet(s) can be dereferenced
    // below.
    if (!picture(s, id)) return false;
    for (auto& p : sheet(s)->pictures)
        if (p.id == id) p.anchor = a;
    tell(BookChange::What::Sheet, s);
    return true;
}

int Workbook::current_object() const { return current_object_; }

bool Workbook::select_object(int id)
{
    // A refused id leaves the earlier selection in place.
    if (!picture(active_, id)) return false;
    current_object_ = id;
    return true;
}

void Workbook::clear_selection() { current_object_ = 0; }

bool Workbook::delete_object(int s, int id)
{
    if (!picture(s, id)) return false;
    std::erase_if(sheet(s)->pictures, [id](const Picture& p) { return p.id == id; });
    if (s == active_ && current_object_ == id) current_object_ = 0;
    tell(BookChange::What::Sheet, s);
    return true;
}

void Workbook::delete_selection()
{
    if (current_object_) delete_object(active_, current_object_);
}

int Workbook::copy_picture(const Workbook& from, int from_sheet, int id, int s, std::optional<Anchor> at)
{
    const Picture* p = from.picture(from_sheet, id);
    if (!p || !sheet(s)) return 0;
    // The push_back in add_picture may reallocate the vector p points into, so the picture is
    // copied out first.
    const Picture copy = *p;  // from may be this book
    return add_picture(s, copy.image, at.value_or(copy.anchor));
}

// ---- page setup and printing ------------------------------------------------

const PageSetup& Workbook::page_setup(int s) const
{
    static const PageSetup none;
    return sheet(s) ? sheet(s)->page : none;
}

void Workbook::set_page_setup(int s, const PageSetup& p)
{
    if (Sheet* sh = sheet(s)) {
        sh->page = p;
        // The scale is held to 10..400 percent: 5 is stored as 10 and 500 as 400. The other fields
        // are stored as given.
        sh->page.scale = std::clamp(p.scale, 10, 400);
    }
}

void Workbook::set_page_setup_all(const PageSetup& p)
{
    for (int s = 1; s <= sheet_count(); ++s) set_page_setup(s, p);
}

QString Workbook::print_area(int s) const { return sheet(s) ? sheet(s)->print_area : QString(); }
void Workbook::set_print_area(int s, const QString& a1)
{
    if (Sheet* sh = sheet(s)) sh->print_area = a1.trimmed();
}

const std::vector<int>& Workbook::row_breaks(int s) const
{
    static const std::vector<int> none;
    return sheet(s) ? sheet(s)->row_breaks : none;
}

// A break lies above row r. Row 1 is refused since no row precedes it; the export writes r - 1 and
// ends its list with 0, so a break there would cut the list short.
void Workbook::add_row_break(int s, int r)
{
    Sheet* sh = sheet(s);
    if (!sh || r < 2 || r > kMaxRow) return;
    // Keeps the breaks sorted and unique: with 10 and 30 held, 20 goes in before 30, and a second
    // 30 is dropped.
    auto it = std::lower_bound(sh->row_breaks.begin(), sh->row_breaks.end(), r);
    if (it == sh->row_breaks.end() || *it != r) sh->row_breaks.insert(it, r);
}

void Workbook::clear_row_breaks(int s)
{
    if (Sheet* sh = sheet(s)) sh->row_breaks.clear();
}

CellRange Workbook::selection(int s) const { return sheet(s) ? sheet(s)->selection : CellRange{}; }
void Workbook::set_selection(int s, const CellRange& r)
{
    // Setting the same selection again sends no notice.
    if (Sheet* sh = sheet(s); sh && !(sh->selection == r)) {
        sh->selection = r;
        tell(BookChange::What::Selection, s);
    }
}

}  // namespace wb
