#pragma once
// The program's spreadsheet workbook: sheets of cells (a number or a text
// each), range formats, column widths and row heights, heading texts, merged
// ranges, pictures anchored to cells, page setup, print areas and flags.
//
// Sheets, rows and columns count from 1. A sheet holds at most kMaxRow rows
// and kMaxCol columns; calls outside those bounds (or on a sheet that does
// not exist) do nothing and read as empty. Widths and heights are in twips
// (1/1440 inch); a width or height of 0 hides the column or row.
//
// Files are ".vts" (our own UTF-8 text format, docs/vts-format.md). A load
// either replaces the whole book or, on any error, leaves it untouched.
#include "workbook/picture_image.h"

#include <QColor>
#include <QImage>
#include <QString>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace wb {

constexpr int kMaxRow = 65536;
constexpr int kMaxCol = 256;
constexpr int kMaxSheets = 256;
constexpr int kDefaultColWidth = 960;   // twips: 64 pixels at 96 dpi
constexpr int kDefaultRowHeight = 285;  // twips: 19 pixels at 96 dpi

// An inclusive block of cells. r2/c2 below r1/c1 make an empty range.
struct CellRange {
    int r1 = 1, c1 = 1, r2 = 1, c2 = 1;
    bool empty() const { return r2 < r1 || c2 < c1; }
    bool contains(int r, int c) const { return r >= r1 && r <= r2 && c >= c1 && c <= c2; }
    bool operator==(const CellRange&) const = default;
};

// "B3", "$a$1:$h$51", "A1:L36" (either case, "$" optional) to a range.
// An end row or column of 0 gives an empty range; nullopt for bad text.
std::optional<CellRange> parse_a1(const QString& text);
QString to_a1(const CellRange& r);  // "A1:H51" ("A1" for one cell)
QString column_letters(int c);      // 1 -> "A", 27 -> "AA"

enum class HAlign : std::uint8_t { General, Left, Center, Right };
enum class VAlign : std::uint8_t { Bottom, Center, Top };
enum class Border : std::uint8_t { None, Thin, Medium, Thick, Dotted, Double };

// The full look of a cell. The default value is the book's plain cell.
struct CellFormat {
    QString font_family;   // empty: the view's default font
    double font_size = 0;  // points; 0: default (10)
    bool bold = false, italic = false, underline = false;
    QRgb color = 0xff000000;  // text colour
    QRgb fill = 0;            // background; alpha 0 = none
    HAlign halign = HAlign::General;  // General: numbers right, texts left
    VAlign valign = VAlign::Bottom;
    bool wrap = false;
    Border left = Border::None, top = Border::None, right = Border::None, bottom = Border::None;
    QRgb border_color = 0xff000000;
    QString number_pattern;  // fmt::number pattern; empty: general number text
    bool operator==(const CellFormat&) const = default;
};

// A partial format: only the fields that are set change when applied.
struct FormatPatch {
    std::optional<QString> font_family;
    std::optional<double> font_size;
    std::optional<bool> bold, italic, underline, wrap;
    std::optional<QRgb> color, fill, border_color;
    std::optional<HAlign> halign;
    std::optional<VAlign> valign;
    std::optional<Border> left, top, right, bottom;
    std::optional<QString> number_pattern;
    // All four edges of every cell of the range.
    FormatPatch& borders(Border b) { left = top = right = bottom = b; return *this; }
    void apply_to(CellFormat& f) const;
};

// A picture's place: two corners in cell units counted from the sheet's top
// left (x in columns, y in rows; x = 1 is the left edge of column 2,
// y = 12.5 the middle of row 13). The picture is stretched between them.
struct Anchor {
    double x1 = 0, y1 = 0, x2 = 1, y2 = 1;
    bool operator==(const Anchor&) const = default;
};

// The anchor that covers a block of cells exactly.
inline Anchor range_anchor(const CellRange& r)
{
    return {double(r.c1 - 1), double(r.r1 - 1), double(r.c2), double(r.r2)};
}

struct Picture {
    int id = 0;  // per sheet from 1, never reused on its sheet
    Anchor anchor;
    PictureImage image;  // a QImage, or one drawn when first looked at
};

// Paper codes as the program has always stored them.
enum Paper : int { PaperLetter = 1, PaperA3 = 8, PaperA4 = 9, PaperA5 = 11, PaperB5 = 13 };

// Header and footer texts take "&" codes: "&12" (any size in points) sets the
// font size of what follows, "&B" bold on/off, "&L" "&C" "&R" the section
// (the default is centre), "&P" page number, "&N" page count, "&A" sheet
// name, "&D" date, "&T" time, "&F" file name, "&&" a literal "&".
struct PageSetup {
    QString header, footer;
    int paper = PaperA4;
    bool landscape = false;
    // Margins in inches.
    double margin_left = 0.75, margin_right = 0.75, margin_top = 1.0, margin_bottom = 1.0;
    double margin_header = 0.5, margin_footer = 0.5;
    int scale = 100;  // percent
    bool fit_to_width = false;  // shrink the print area to one page wide
    bool fit_to_page = false;   // shrink it to one page, wide and high
    // Rows printed at the top of every page (0, 0: none), as a report's
    // column headings.
    int title_row_first = 0, title_row_last = 0;
    bool gridlines = false, headings = false;
    bool center_h = false, center_v = false;
    bool black_white = false;
    bool operator==(const PageSetup&) const = default;
};

enum class ClearWhat { All, Formats, Values };
enum class CopyWhat { All, Values, Formats };

// What a change to a book touched, for a view of it to redraw just that.
// Page setup, print areas, page breaks and print flags are not told: no
// view shows them.
struct BookChange {
    enum class What : std::uint8_t {
        Cells,      // values or formats of `cells` on `sheet` (merges there too)
        Extent,     // the sheet's row or column count
        Selection,  // the sheet's selection
        Sheet,      // anything else a view of `sheet` shows: sizes, headings, pictures
        Book,       // the sheets: their number, order or names, the active one,
                    // or the whole book replaced
        Gone,       // the book is being destroyed
    };
    What what = What::Book;
    int sheet = 0;
    CellRange cells;
};

// Someone who shows a book, told of each change as it is made.
class BookObserver {
public:
    virtual void book_changed(const BookChange& change) = 0;

protected:
    ~BookObserver() = default;
};

struct Sheet;
class VtsReader;

class Workbook {
public:
    Workbook();  // one empty sheet named "Sheet1", active
    ~Workbook();
    Workbook(const Workbook&);
    Workbook& operator=(const Workbook&);
    Workbook(Workbook&&) noexcept;
    Workbook& operator=(Workbook&&) noexcept;

    // Back to one empty sheet "Sheet1", with no pictures, formats or setup.
    void clear();

    // --- observers --------------------------------------------------------
    // Every change through the calls below is told to the observers as it
    // is made. Observers belong to this book object: a copy or a move of the
    // book does not take them, and a book given another's content by
    // assignment tells its own observers of the whole.
    void add_observer(BookObserver* o);
    void remove_observer(BookObserver* o);

    // --- files ----------------------------------------------------------
    // On failure *error (if given) says why and the book is unchanged.
    // The errors name the file and say why in Chinese ("无法写入 <path>：磁盘空间不足",
    // "无法读取 <path>：文件已损坏"); where the content is at fault, *details
    // (if given) says what the reader found, where, in its own words.
    bool load(const QString& path, QString* error = nullptr, QString* details = nullptr);
    // load() in its two steps, for a caller that looks at the bytes before
    // they are read as a book (a template loaded again for each record);
    // the errors are load()'s.
    static bool read_file(const QString& path, QByteArray* bytes, QString* error = nullptr);
    bool load_file_bytes(const QString& path, const QByteArray& bytes, QString* error = nullptr,
                         QString* details = nullptr);
    // Atomic and durable: on the disk when it returns true; a failure
    // leaves the old file whole.
    bool save(const QString& path, QString* error = nullptr) const;
    // *error: what the reader found, where ("line 3: bad width line");
    // *reason: what that means to the user ("文件已损坏", "文件为空", "不是工作簿文件").
    bool load_from_bytes(const QByteArray& data, QString* error = nullptr, QString* reason = nullptr);
    QByteArray to_bytes() const;

    // --- sheets ---------------------------------------------------------
    int sheet_count() const;
    // Grows with empty sheets "Sheet<n>" or drops the last ones (at least 1).
    void set_sheet_count(int n);
    // count empty sheets before sheet at (1..sheet_count()+1).
    void insert_sheets(int at, int count);
    void delete_sheet(int s);
    // Sheet s becomes a copy of sheet from_sheet of from, all it holds
    // (name, cells, formats, sizes, headings, pictures, page setup).
    void replace_sheet(int s, const Workbook& from, int from_sheet);
    QString sheet_name(int s) const;
    void set_sheet_name(int s, const QString& name);
    int find_sheet(const QString& name) const;  // 0 when none
    int active_sheet() const;
    // Also sets that sheet's print flag (the flagged-sheets print uses it).
    void set_active_sheet(int s);
    bool print_flag(int s) const;
    void set_print_flag(int s, bool on);

    // --- cells ----------------------------------------------------------
    // The shown text: a number formatted by its cell's number pattern
    // (general text without one), a text as stored, "" when empty.
    QString text(int s, int r, int c) const;
    void set_text(int s, int r, int c, const QString& t);  // stored as text; "" empties
    void set_number(int s, int r, int c, double v);
    std::optional<double> number(int s, int r, int c) const;  // set only for numbers
    bool is_number(int s, int r, int c) const;
    // The entry as typed: a number in full precision, or the text.
    QString entry(int s, int r, int c) const;
    // Typed input: a text that reads fully as a number becomes a number.
    void set_entry(int s, int r, int c, const QString& t);
    void clear_cell(int s, int r, int c);

    QString text(int r, int c) const { return text(active_sheet(), r, c); }
    void set_text(int r, int c, const QString& t) { set_text(active_sheet(), r, c, t); }
    void set_number(int r, int c, double v) { set_number(active_sheet(), r, c, v); }
    std::optional<double> number(int r, int c) const { return number(active_sheet(), r, c); }
    QString entry(int r, int c) const { return entry(active_sheet(), r, c); }
    void set_entry(int r, int c, const QString& t) { set_entry(active_sheet(), r, c, t); }

    // Last row / column holding a value (0 for an empty sheet).
    int last_row(int s) const;
    int last_col(int s) const;
    // The rows and columns the sheet shows (the view's extent); default
    // kMaxRow x kMaxCol. Cells beyond them keep their values.
    int row_count(int s) const;
    void set_row_count(int s, int n);
    int col_count(int s) const;
    void set_col_count(int s, int n);

    void clear_range(int s, const CellRange& r, ClearWhat what = ClearWhat::Values);
    // Copies a block of from's sheet to (to_row, to_col) of sheet s of this
    // book; from may be this book, overlapping blocks copy as if via a buffer.
    // Formats copy the cell formats, merges inside the block, and widths
    // stay. Values copy numbers and texts.
    void copy_range(const Workbook& from, int from_sheet, const CellRange& block, int s,
                    int to_row, int to_col, CopyWhat what = CopyWhat::All);
    // Sorts rows r1..r2 (columns c1..c2 move with them) ascending by key
    // column; numbers before texts, empty cells last; stable.
    void sort_rows(int s, const CellRange& block, int key_col);

    // --- formats (kept per range, not per cell) -------------------------
    CellFormat format(int s, int r, int c) const;
    void apply_format(int s, const CellRange& range, const FormatPatch& patch);
    void set_format(int s, const CellRange& range, const CellFormat& f);  // replaces
    // Borders around the outside edges of a range only.
    void set_outline(int s, const CellRange& range, Border b);

    // --- merged ranges ---------------------------------------------------
    // A merge replaces any merge it overlaps. The top left cell shows.
    void merge(int s, const CellRange& range);
    void unmerge(int s, const CellRange& range);  // every merge overlapping range
    const std::vector<CellRange>& merges(int s) const;
    std::optional<CellRange> merge_at(int s, int r, int c) const;

    // --- sizes and headings ---------------------------------------------
    int col_width(int s, int c) const;
    void set_col_width(int s, int c, int twips);
    int row_height(int s, int r) const;
    void set_row_height(int s, int r, int twips);
    int col_width(int c) const { return col_width(active_sheet(), c); }
    void set_col_width(int c, int twips) { set_col_width(active_sheet(), c, twips); }
    int row_height(int r) const { return row_height(active_sheet(), r); }
    void set_row_height(int r, int twips) { set_row_height(active_sheet(), r, twips); }
    // The heading column at the left and the heading row on top; 0 hides.
    int row_heading_width(int s) const;
    void set_row_heading_width(int s, int twips);
    int col_heading_height(int s) const;
    void set_col_heading_height(int s, int twips);
    // Heading texts; an empty text shows the row number / column letters.
    QString row_heading(int s, int r) const;
    void set_row_heading(int s, int r, const QString& t);
    QString col_heading(int s, int c) const;
    void set_col_heading(int s, int c, const QString& t);
    QString shown_row_heading(int s, int r) const;
    QString shown_col_heading(int s, int c) const;

    // --- pictures ---------------------------------------------------------
    // Objects are numbered per sheet: the first picture of a sheet gets id
    // 1, the next 2, and so on; an id is not reused on its sheet.
    // Adds a picture (the current object when s is the active sheet);
    // returns its id, 0 for a sheet that does not exist.
    int add_picture(int s, const PictureImage& image, const Anchor& a);
    const std::vector<Picture>& pictures(int s) const;
    const Picture* picture(int s, int id) const;
    int first_object(int s) const;  // 0 when the sheet has none
    bool set_picture_anchor(int s, int id, const Anchor& a);
    // The current (selected) object of the active sheet; 0 when none.
    // Changing the active sheet clears it.
    int current_object() const;
    bool select_object(int id);  // on the active sheet; false for an unknown id
    void clear_selection();      // no current object
    bool delete_object(int s, int id);
    void delete_selection();     // deletes the current object if any
    // Copies picture id of from's sheet from_sheet into sheet s here (same
    // anchor unless given); returns the new id, 0 when there is no such
    // picture.
    int copy_picture(const Workbook& from, int from_sheet, int id, int s,
                     std::optional<Anchor> at = {});

    // --- page setup and printing --------------------------------------------
    const PageSetup& page_setup(int s) const;
    void set_page_setup(int s, const PageSetup& p);
    const PageSetup& page_setup() const { return page_setup(active_sheet()); }
    void set_page_setup(const PageSetup& p) { set_page_setup(active_sheet(), p); }
    void set_page_setup_all(const PageSetup& p);  // every sheet
    // The print area as written ("$a$1:$h$51"); empty prints the used block.
    QString print_area(int s) const;
    void set_print_area(int s, const QString& a1);
    // Rows where a new page starts (set by "page break at the active cell").
    const std::vector<int>& row_breaks(int s) const;
    void add_row_break(int s, int r);
    void clear_row_breaks(int s);

    // --- selection / active cell (kept in the file, used by the view) -------
    CellRange selection(int s) const;
    void set_selection(int s, const CellRange& r);

    // Sheet-wide equality of everything the file keeps.
    bool operator==(const Workbook& o) const;

    // For the reader, printer, view and export.
    const Sheet* sheet(int s) const;
    Sheet* sheet(int s);

private:
    friend class VtsReader;
    void assign_from(const Workbook& o);
    void emptied() noexcept;
    void tell(BookChange::What what, int s = 0, const CellRange& cells = {}) const
    {
        if (!observers_.empty()) tell_observers({what, s, cells});
    }
    void tell_observers(const BookChange& change) const;
    std::vector<BookObserver*> observers_;
    std::vector<std::unique_ptr<Sheet>> sheets_;
    int active_ = 1;
    int current_object_ = 0;
};

}  // namespace wb

using wb::Workbook;
