#pragma once
// The widget that shows a Workbook in a pane or window: the active sheet's
// cells with their formats, merged cells and pictures, row and column
// headings (with their stored texts), sheet tabs, a selection, and, where
// the owning window allows it, cell editing. The book is not owned: the
// view watches it, and every change to it shows at the next repaint, which
// draws again only the cells the change touched. A book destroyed while
// shown leaves the view empty.
//
// So a window writes into the book it shows and is done. It never asks the
// view to repaint: not after writing values or formats, merging, sizing
// rows and columns, setting headings, adding or moving pictures, nor after
// switching, adding, removing or renaming sheets, nor after the whole book
// is replaced (a load, an assignment, clear()). Another book is shown with
// set_workbook(), which shows it at once; the view's own settings (zoom,
// gridlines, tabs) show when they are set. The view draws no page setup,
// print area or print flag: changing those asks for nothing.
#include "workbook/workbook.h"

#include <QRegion>
#include <QWidget>
#include <memory>

class QLineEdit;
class QScrollBar;
class QTabBar;

namespace wb {
class SheetCanvas;
}

class SheetView : public QWidget, private wb::BookObserver {
    Q_OBJECT
public:
    explicit SheetView(QWidget* parent = nullptr);
    ~SheetView() override;

    void set_workbook(Workbook* book);  // nullptr shows an empty grey area
    Workbook* workbook() const { return book_; }

    void set_editable(bool on);
    bool editable() const { return editable_; }
    void set_show_tabs(bool on);
    void set_show_gridlines(bool on);
    // Fractional zoom of the cells (1 = the sheet's own sizes at screen dpi).
    void set_zoom(double z);
    double zoom() const { return zoom_; }

    // Pointer geometry, in this widget's coordinates: the row / column
    // under y / x; 0 on the heading column or row, -1 outside the cells.
    int row_at(int y) const;
    int col_at(int x) const;
    // Where a cell is drawn (empty when it is scrolled out of view).
    QRect cell_rect(int r, int c) const;

    int top_row() const { return top_row_; }
    int left_col() const { return left_col_; }
    void set_top_row(int r);
    void set_left_col(int c);
    void scroll_to(int r, int c);  // scrolls the cell into view if needed

    // The selection of the active sheet (kept in the book).
    wb::CellRange selection() const;
    void select(const wb::CellRange& r);

    // Starts editing a cell (when editable); commit with Enter.
    bool edit_cell(int r, int c);
    bool editing() const;

Q_SIGNALS:
    void cell_clicked(int row, int col);
    // A click on a heading: the row heading gives (row, 0), the column
    // heading (0, col).
    void heading_clicked(int row, int col);
    // The pointer moved over the sheet: row/col as row_at/col_at, pos in
    // this widget's coordinates.
    void pointer_moved(int row, int col, QPoint pos);
    // The user chose a sheet by its tab.
    void active_sheet_changed(int sheet);
    // The view shows another sheet of its book: the book's active sheet
    // changed, by a tab or by whoever set it, or the book's content was
    // replaced by one that shows another sheet. (Giving the view a book
    // says nothing: the caller chose it.)
    void sheet_shown(int sheet);
    void cell_edited(int row, int col);
    void scrolled(int top_row);

private:
    friend class wb::SheetCanvas;
    void book_changed(const wb::BookChange& change) override;
    // Re-reads the sheet tabs (count, names, active sheet) and repaints
    // all: what another book, or a change of the sheets, asks for.
    void refresh();
    void cells_changed(const wb::CellRange& r);
    void selection_changed();
    // Repaints r of the canvas, at its new place if the rows scroll first.
    void repaint_area(const QRect& r);
    // The cells the canvas has room for from the top row and left column.
    wb::CellRange shown_block() const;
    struct Shown;
    const Shown& shown() const;  // that block and its grid, kept while valid
    void paint_canvas(QPainter& p, const QRegion& exposed);
    void scroll_canvas(int from_top_row, int to_top_row);
    // Repaints rows r1..r2: their drawing changed (borders = true) or only
    // the selection over them.
    void update_rows(int r1, int r2, bool borders = true);
    void canvas_press(QMouseEvent* e);
    void canvas_move(QMouseEvent* e);
    void canvas_double_click(QMouseEvent* e);
    void canvas_key(QKeyEvent* e);
    void canvas_wheel(QWheelEvent* e);
    void commit_edit();
    void cancel_edit();
    void tab_changed(int index);
    void sync_scrollbars();
    double k() const;  // device pixels per twip
    int heading_w() const;
    int heading_h() const;
    QPoint canvas_pos() const;
    int sheet() const;

    Workbook* book_ = nullptr;
    QWidget* canvas_ = nullptr;  // a wb::SheetCanvas
    QScrollBar* vbar_ = nullptr;
    QScrollBar* hbar_ = nullptr;
    QTabBar* tabs_ = nullptr;
    QLineEdit* editor_ = nullptr;
    int edit_row_ = 0, edit_col_ = 0;
    int top_row_ = 1, left_col_ = 1;
    int shown_sheet_ = 0;  // the sheet last shown, for sheet_shown
    bool editable_ = false, gridlines_ = true, syncing_ = false;
    double zoom_ = 1.0;
    int anchor_row_ = 1, anchor_col_ = 1;  // selection start while dragging
    // What the canvas shows since its last paint: a selection to take away.
    bool painted_ = false;
    int painted_rows_ = 0, painted_cols_ = 0;  // the row and column counts then
    wb::CellRange painted_sel_;
    // What changes asked to repaint since the last paint.
    QRegion asked_;
    int sizes_changed_ = 0;  // counts changes of sizes, for shown()
    mutable std::shared_ptr<Shown> shown_;  // (shared: a type made where it is used)
};
