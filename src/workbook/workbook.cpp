/*
 * Implements the sheet storage helpers and the parts of the workbook that deal with its lifetime,
 * its list of sheets, cell values, extents and file access. A cell write checks the sheet number
 * and bounds in Workbook, goes on to the Sheet's rows, and is then told to the observers unless
 * the cell held the same value already. The last used row and column are cached per sheet: writes
 * widen them, clearing at their edge marks them stale, and the next query rescans. Changes to the
 * list of sheets also adjust the active sheet number so that it keeps pointing at an existing
 * sheet.
 */
#include "workbook/workbook.h"

#include "platform/durable_file.h"
#include "platform/format.h"
#include "workbook/workbook_sheet.h"

#include <QDir>
#include <QLocale>
#include <algorithm>
#include <charconv>
#include <cmath>

namespace wb {
namespace {

// Row writes index with r - 1 and grow the row list up to r, so the cell setters ask this before
// they pass r and c on.
bool in_bounds(int r, int c) { return r >= 1 && r <= kMaxRow && c >= 1 && c <= kMaxCol; }

std::unique_ptr<Sheet> new_sheet(int n)
{
    auto s = std::make_unique<Sheet>();
    s->name = QStringLiteral("Sheet%1").arg(n);
    return s;
}

// Up to 15 significant digits, as a plain cell shows a number; very large
// and very small ones in exponent form ("1E-05").
QString general_text(double v)
{
    // Negative zero compares equal to 0 too, so it shows without a sign.
    if (v == 0) return QStringLiteral("0");
    // With 'g', 15 digits hide binary rounding: 0.1 + 0.2 shows as 0.3. toUpper() turns the
    // exponent's "e" into "E".
    return QString::number(v, 'g', 15).toUpper();
}

}  // namespace

// ---- Sheet ----------------------------------------------------------------

SheetRow& Sheet::row_for_write(int r, int c)
{
    // The list reaches only as far as the highest row written. Growing it may move the rows, so a
    // reference returned earlier must not be kept across another call.
    if (int(rows.size()) < r) rows.resize(std::size_t(r));
    // A row is usually written in one go: when the writing moves on, the
    // previous row gives back what its growth left over.
    if (hot_row != r) {
        if (hot_row >= 1 && hot_row <= int(rows.size())) rows[std::size_t(hot_row - 1)].trim(row_slabs);
        hot_row = r;
    }
    // Widening is enough while the cache is valid. Once it is stale, refresh_last() recomputes
    // both values from the rows, so nothing needs tracking here.
    if (!last_dirty) {
        last_row_cache = std::max(last_row_cache, r);
        last_col_cache = std::max(last_col_cache, c);
    }
    return rows[std::size_t(r - 1)];
}

void Sheet::put(int r, int c, const Cell& v)
{
    // An empty value or empty text is never stored as a cell; it clears the place instead.
    if (v.kind == Cell::Empty || (v.kind == Cell::Text && v.str.isEmpty())) return clear_cell(r, c);
    row_for_write(r, c).put(c, v);
}

void Sheet::clear_cell(int r, int c)
{
    // Rows past the end of the list were never written, so there is nothing to clear and no reason
    // to grow it.
    if (r < 1 || r > int(rows.size())) return;
    SheetRow& row = rows[std::size_t(r - 1)];
    if (c < 1 || c > row.last_col()) return;
    row.clear(c);
    // Only a cell on the last used row or column can shrink the extent. With an extent of 10 rows
    // by 5 columns, clearing (3, 2) keeps the cache, while clearing (10, 1) makes it stale.
    if (r >= last_row_cache || c >= last_col_cache) last_dirty = true;
}

void Sheet::refresh_last() const
{
    if (!last_dirty) return;
    last_row_cache = last_col_cache = 0;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        // A last_col() of 0 marks a row without values. Rows are visited upwards, so the last one
        // that passes here gives the last used row.
        if (const int c = rows[r].last_col()) {
            last_row_cache = int(r + 1);
            last_col_cache = std::max(last_col_cache, c);
        }
    }
    last_dirty = false;
}

// Each column maps a start row to a format id that holds until the next start row. With entries 5
// -> 3 and 9 -> 0, row 7 finds 9 as the upper bound, steps back to 5 and gets 3; row 4 lies before
// the first entry and gets 0, the plain format.
std::uint16_t Sheet::format_id(int r, int c) const
{
    if (c < 1 || c > int(col_formats.size())) return 0;
    const auto& m = col_formats[std::size_t(c - 1)];
    auto it = m.upper_bound(r);
    return it == m.begin() ? 0 : std::prev(it)->second;
}

// Equal formats share one id, which is their index in formats. Stored ids refer to that index, so
// entries must not be reordered or removed while ids are in use.
std::uint16_t Sheet::intern(const CellFormat& f)
{
    for (std::size_t i = 0; i < formats.size(); ++i) {
        const CellFormat& g = formats[i];
        // Formats mostly differ in these; the texts compare last.
        if (g.halign != f.halign || g.left != f.left || g.bold != f.bold || g.fill != f.fill
            || g.number_pattern.size() != f.number_pattern.size())
            continue;
        if (g == f) return std::uint16_t(i);
    }
    if (formats.size() >= 65535) return 0;  // absurdly many formats: fall back to plain
    formats.push_back(f);
    return std::uint16_t(formats.size() - 1);
}

int Sheet::col_width(int c) const
{
    auto it = col_widths.find(c);
    return it == col_widths.end() ? kDefaultColWidth : it->second;
}

int Sheet::row_height(int r) const
{
    auto it = row_heights.find(r);
    return it == row_heights.end() ? kDefaultRowHeight : it->second;
}

// Takes every column before c at the default width, then adds what each custom width differs by.
// With column 2 hidden (width 0), column 4 starts at 3 * 960 - 960 = 1920 twips. The early break
// relies on col_widths being in column order.
long long Sheet::col_x(int c) const
{
    long long x = (long long)(c - 1) * kDefaultColWidth;
    for (const auto& [col, w] : col_widths) {
        if (col >= c) break;
        x += w - kDefaultColWidth;
    }
    return x;
}

long long Sheet::row_y(int r) const
{
    long long y = (long long)(r - 1) * kDefaultRowHeight;
    for (const auto& [row, h] : row_heights) {
        if (row >= r) break;
        y += h - kDefaultRowHeight;
    }
    return y;
}

// ---- Workbook: life and sheets ----------------------------------------------

Workbook::Workbook() { clear(); }

// Told from the destructor's body, while the members, the observer list among them, still exist.
Workbook::~Workbook() { tell(BookChange::What::Gone); }

Workbook::Workbook(const Workbook& o) { assign_from(o); }

Workbook& Workbook::operator=(const Workbook& o)
{
    if (this != &o) {
        assign_from(o);
        tell(BookChange::What::Book);
    }
    return *this;
}

Workbook::Workbook(Workbook&& o) noexcept
    : sheets_(std::move(o.sheets_)), active_(o.active_), current_object_(o.current_object_)
{
    o.emptied();
}

Workbook& Workbook::operator=(Workbook&& o) noexcept
{
    if (this == &o) return *this;
    sheets_ = std::move(o.sheets_);
    active_ = o.active_;
    current_object_ = o.current_object_;
    // The source is reset, and its observers told, only after this book holds the content; this
    // book's own observers follow.
    o.emptied();
    tell(BookChange::What::Book);
    return *this;
}

// A book whose content moved away: one that is watched stays a book its
// views can show, the plain empty one.
void Workbook::emptied() noexcept
{
    // Without observers the source is left with no sheets at all, so sheet(1) is null there until
    // it is cleared or assigned to.
    sheets_.clear();
    if (!observers_.empty()) clear();
}

void Workbook::add_observer(BookObserver* o)
{
    // Null is ignored, and a second registration too, so an observer hears of each change once.
    if (o && std::find(observers_.begin(), observers_.end(), o) == observers_.end()) observers_.push_back(o);
}

void Workbook::remove_observer(BookObserver* o) { std::erase(observers_, o); }

void Workbook::tell_observers(const BookChange& change) const
{
    // An observer may leave while it is told (a view let go of the book).
    const std::vector<BookObserver*> now = observers_;
    // Walks the copy, so calls that add or remove observers cannot upset the loop. One added
    // meanwhile first hears of the next change.
    for (BookObserver* o : now)
        if (std::find(observers_.begin(), observers_.end(), o) != observers_.end()) o->book_changed(change);
}

void Workbook::assign_from(const Workbook& o)
{
    // The sheets are copied in full before the old ones go, so a failed allocation leaves the book
    // as it was. Telling observers is left to the caller.
    std::vector<std::unique_ptr<Sheet>> copy;
    copy.reserve(o.sheets_.size());
    for (const auto& s : o.sheets_) copy.push_back(std::make_unique<Sheet>(*s));
    sheets_ = std::move(copy);
    active_ = o.active_;
    current_object_ = o.current_object_;
}

void Workbook::clear()
{
    sheets_.clear();
    sheets_.push_back(new_sheet(1));
    active_ = 1;
    current_object_ = 0;
    tell(BookChange::What::Book);
}

const Sheet* Workbook::sheet(int s) const
{
    return s >= 1 && s <= int(sheets_.size()) ? sheets_[std::size_t(s - 1)].get() : nullptr;
}

Sheet* Workbook::sheet(int s)
{
    return s >= 1 && s <= int(sheets_.size()) ? sheets_[std::size_t(s - 1)].get() : nullptr;
}

int Workbook::sheet_count() const { return int(sheets_.size()); }

void Workbook::set_sheet_count(int n)
{
    // The lower bound of 1 keeps a sheet for active_ to point at.
    n = std::clamp(n, 1, kMaxSheets);
    while (int(sheets_.size()) > n) sheets_.pop_back();
    while (int(sheets_.size()) < n) sheets_.push_back(new_sheet(int(sheets_.size()) + 1));
    active_ = std::min(active_, n);
    tell(BookChange::What::Book);
}

void Workbook::insert_sheets(int at, int count)
{
    // The active sheet stays the same sheet though its number shifts. With 3 sheets and sheet 2
    // active, inserting 2 at 2 puts "Sheet4" and "Sheet5" at places 2 and 3, and active_ becomes
    // 4.
    at = std::clamp(at, 1, sheet_count() + 1);
    count = std::min(count, kMaxSheets - sheet_count());
    for (int i = 0; i < count; ++i)
        sheets_.insert(sheets_.begin() + (at - 1 + i), new_sheet(sheet_count() + 1));
    if (count > 0 && active_ >= at) active_ += count;
    if (count > 0) tell(BookChange::What::Book);
}

void Workbook::delete_sheet(int s)
{
    if (!sheet(s) || sheet_count() == 1) return;
    if (s == active_) current_object_ = 0;
    sheets_.erase(sheets_.begin() + (s - 1));
    // Deleting a sheet before the active one shifts its number down. Deleting the active one
    // activates the sheet that takes its place, or the new last sheet when it was the last.
    if (active_ > s || active_ > sheet_count()) active_ = std::max(1, active_ - 1);
    tell(BookChange::What::Book);
}

void Workbook::replace_sheet(int s, const Workbook& from, int from_sheet)
{
    const Sheet* src = from.sheet(from_sheet);
    if (!src || !sheet(s)) return;
    auto copy = std::make_unique<Sheet>(*src);  // first: from may be this book
    sheets_[std::size_t(s - 1)] = std::move(copy);
    // Picture ids count per sheet, so the selected id would mean nothing on the new content.
    if (s == active_) current_object_ = 0;
    tell(BookChange::What::Book);  // its name too
}

QString Workbook::sheet_name(int s) const { return sheet(s) ? sheet(s)->name : QString(); }
void Workbook::set_sheet_name(int s, const QString& name)
{
    if (auto* sh = sheet(s); sh && sh->name != name) {
        sh->name = name;
        tell(BookChange::What::Book);
    }
}

int Workbook::find_sheet(const QString& name) const
{
    for (int s = 1; s <= sheet_count(); ++s)
        if (sheet(s)->name == name) return s;
    return 0;
}

int Workbook::active_sheet() const { return active_; }

void Workbook::set_active_sheet(int s)
{
    if (!sheet(s)) return;
    // Set before the early return, so activating the already active sheet flags it for printing
    // again.
    sheet(s)->print_flag = true;
    if (s == active_) return;
    current_object_ = 0;
    active_ = s;
    tell(BookChange::What::Book);
}

bool Workbook::print_flag(int s) const { return sheet(s) && sheet(s)->print_flag; }
void Workbook::set_print_flag(int s, bool on)
{
    if (auto* sh = sheet(s)) sh->print_flag = on;
}

// ---- cells --------------------------------------------------------------------

QString Workbook::text(int s, int r, int c) const
{
    const Sheet* sh = sheet(s);
    const CellView cell = sh ? sh->cell(r, c) : CellView{};
    if (cell.kind == Cell::Text) return cell.text();
    if (cell.kind == Cell::Empty) return {};
    // sh cannot be null here: a missing sheet gave an Empty view and returned above.
    const QString& pattern = sh->format_at(r, c).number_pattern;
    return pattern.isEmpty() ? general_text(cell.num) : fmt::number(cell.num, pattern);
}

void Workbook::set_text(int s, int r, int c, const QString& t)
{
    Sheet* sh = sheet(s);
    if (!sh || !in_bounds(r, c)) return;
    if (t.isEmpty()) return clear_cell(s, r, c);
    const QByteArray utf8 = t.toUtf8();
    // A poll writes its texts anew each time: the same text changes nothing
    // a view shows.
    const bool same = !observers_.empty() && [&] {
        // Has to be read before the write below replaces the old text.
        const CellView old = sh->cell(r, c);
        return old.kind == Cell::Text && old.bytes() == QByteArrayView(utf8);
    }();
    sh->set_text(r, c, utf8);
    if (!same) tell(BookChange::What::Cells, s, {r, c, r, c});
}

void Workbook::set_number(int s, int r, int c, double v)
{
    Sheet* sh = sheet(s);
    // Infinity and NaN are refused, and the cell keeps what it held.
    if (!sh || !in_bounds(r, c) || !std::isfinite(v)) return;
    const bool same = !observers_.empty() && [&] {
        const CellView old = sh->cell(r, c);
        // 0 and -0 compare equal, so the sign is compared separately.
        return old.kind == Cell::Number && old.num == v && std::signbit(old.num) == std::signbit(v);
    }();
    sh->set_number(r, c, v);
    if (!same) tell(BookChange::What::Cells, s, {r, c, r, c});
}

std::optional<double> Workbook::number(int s, int r, int c) const
{
    const Sheet* sh = sheet(s);
    const CellView cell = sh ? sh->cell(r, c) : CellView{};
    if (cell.kind != Cell::Number) return std::nullopt;
    return cell.num;
}

bool Workbook::is_number(int s, int r, int c) const { return number(s, r, c).has_value(); }

QString Workbook::entry(int s, int r, int c) const
{
    const Sheet* sh = sheet(s);
    const CellView cell = sh ? sh->cell(r, c) : CellView{};
    if (cell.kind == Cell::Empty) return {};
    if (cell.kind == Cell::Text) return cell.text();
    // The shortest digits that read back as the same double, so set_entry() restores the exact
    // number; text() rounds to 15 digits or by the pattern.
    return QString::number(cell.num, 'g', QLocale::FloatingPointShortest);
}

void Workbook::set_entry(int s, int r, int c, const QString& t)
{
    // Trimming serves only the number test: " 12 " becomes the number 12, while " ab " keeps its
    // spaces as text. "inf" and "nan" parse but are not finite, so they stay text.
    const QString trimmed = t.trimmed();
    bool ok = false;
    const double v = trimmed.toDouble(&ok);
    if (ok && std::isfinite(v)) set_number(s, r, c, v);
    else set_text(s, r, c, t);
}

void Workbook::clear_cell(int s, int r, int c)
{
    Sheet* sh = sheet(s);
    if (!sh || !in_bounds(r, c)) return;
    const bool was_empty = sh->cell(r, c).empty();
    sh->clear_cell(r, c);
    if (!was_empty) tell(BookChange::What::Cells, s, {r, c, r, c});
}

int Workbook::last_row(int s) const
{
    const Sheet* sh = sheet(s);
    if (!sh) return 0;
    sh->refresh_last();
    return sh->last_row_cache;
}

int Workbook::last_col(int s) const
{
    const Sheet* sh = sheet(s);
    if (!sh) return 0;
    sh->refresh_last();
    return sh->last_col_cache;
}

int Workbook::row_count(int s) const { return sheet(s) ? sheet(s)->row_count : 0; }
void Workbook::set_row_count(int s, int n)
{
    auto* sh = sheet(s);
    // Compares with the clamped count, so a request that ends at the present value, such as 0 when
    // the count is 1, tells nobody.
    if (!sh || sh->row_count == std::clamp(n, 1, kMaxRow)) return;
    sh->row_count = std::clamp(n, 1, kMaxRow);
    tell(BookChange::What::Extent, s);
}
int Workbook::col_count(int s) const { return sheet(s) ? sheet(s)->col_count : 0; }
void Workbook::set_col_count(int s, int n)
{
    auto* sh = sheet(s);
    if (!sh || sh->col_count == std::clamp(n, 1, kMaxCol)) return;
    sh->col_count = std::clamp(n, 1, kMaxCol);
    tell(BookChange::What::Extent, s);
}

bool Workbook::load(const QString& path, QString* error, QString* details)
{
    QByteArray bytes;
    return read_file(path, &bytes, error) && load_file_bytes(path, bytes, error, details);
}

bool Workbook::read_file(const QString& path, QByteArray* bytes, QString* error)
{
    int err = 0;
    if (!durable::read_file(path, bytes, &err)) {
        if (error) *error = durable::cannot_read(path, err);
        return false;
    }
    return true;
}

bool Workbook::load_file_bytes(const QString& path, const QByteArray& bytes, QString* error,
                               QString* details)
{
    // Kept locally because both pointers may be null: the reason goes into *error with the path,
    // the reader's own finding into *details.
    QString found, reason;
    if (!load_from_bytes(bytes, &found, &reason)) {
        if (error) *error = QStringLiteral("无法读取 %1：%2").arg(QDir::toNativeSeparators(path), reason);
        if (details) *details = found;
        return false;
    }
    return true;
}

bool Workbook::save(const QString& path, QString* error) const
{
    int err = 0;
    if (!durable::replace_file(path, to_bytes(), &err)) {
        if (error) *error = durable::cannot_write(path, err);
        return false;
    }
    return true;
}

}  // namespace wb
