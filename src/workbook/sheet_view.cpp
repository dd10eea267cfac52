/*
 * Builds the widget from a canvas, two scroll bars and sheet tabs, and keeps them in step with the
 * book and the scroll position. The canvas hands its events to the view; bars and tabs report by
 * signals to set_top_row(), set_left_col() and tab_changed(). While refresh() or sync_scrollbars()
 * sets them, syncing_ is up: a tab signal is then ignored and a bar is not written back to. Hit
 * tests and cell rectangles are measured from top_row_ and left_col_.
 */
#include "workbook/sheet_view.h"

#include "workbook/sheet_paint.h"
#include "workbook/workbook_sheet.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QPaintEvent>
#include <QLineEdit>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTabBar>
#include <QWheelEvent>
#include <optional>

namespace wb {

// The painted cell area; all its events go to the view.
class SheetCanvas : public QWidget {
public:
    explicit SheetCanvas(SheetView* view) : QWidget(view), view_(view)
    {
        setMouseTracking(true);
        setFocusPolicy(Qt::StrongFocus);
        // Qt does not erase the canvas before a paint, so paint_canvas() has to cover it all: it
        // fills the ground before it looks for a book.
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    void paintEvent(QPaintEvent* e) override
    {
        QPainter p(this);
        view_->paint_canvas(p, e->region());
    }
    void mousePressEvent(QMouseEvent* e) override { view_->canvas_press(e); }
    void mouseMoveEvent(QMouseEvent* e) override { view_->canvas_move(e); }
    void mouseDoubleClickEvent(QMouseEvent* e) override { view_->canvas_double_click(e); }
    void keyPressEvent(QKeyEvent* e) override { view_->canvas_key(e); }
    void wheelEvent(QWheelEvent* e) override { view_->canvas_wheel(e); }

private:
    SheetView* view_;
};

// A scroll bar that repaints only when its look changes. A log that grows by
// a row a second moves the thumb of a long sheet by a pixel every few dozen
// rows, yet each new row changed the bar's range and value, and each change
// repainted the bar and the panes behind it. The bar is drawn from its
// rectangle, its state and its thumb; the ends of the range are kept too,
// for a style that greys an arrow or the whole bar there.
class SheetScrollBar : public QScrollBar {
public:
    using QScrollBar::QScrollBar;

protected:
    // The slider has its new range or value by now, so leaving out the base call saves just the
    // repaint. The look is compared with the last paint, not the last change: moves too small to
    // show one by one still add up to a repaint.
    void sliderChange(SliderChange change) override
    {
        if (change == SliderOrientationChange || !painted_ || look() != *painted_)
            QScrollBar::sliderChange(change);
    }
    void paintEvent(QPaintEvent* e) override
    {
        painted_ = look();
        QScrollBar::paintEvent(e);
    }

private:
    struct Look {
        QRect rect, thumb;
        QStyle::State state;
        QStyle::SubControls active;
        bool at_min, at_max;
        bool operator==(const Look&) const = default;
    };
    Look look() const
    {
        QStyleOptionSlider opt;
        initStyleOption(&opt);
        return {opt.rect,
                style()->subControlRect(QStyle::CC_ScrollBar, &opt, QStyle::SC_ScrollBarSlider, this),
                opt.state,
                opt.activeSubControls,
                opt.sliderValue == opt.minimum,
                opt.sliderValue == opt.maximum};
    }
    std::optional<Look> painted_;
};

}  // namespace wb

using wb::CellRange;

SheetView::SheetView(QWidget* parent) : QWidget(parent)
{
    canvas_ = new wb::SheetCanvas(this);
    canvas_->setObjectName(QStringLiteral("sheet_canvas"));
    vbar_ = new wb::SheetScrollBar(Qt::Vertical, this);
    hbar_ = new wb::SheetScrollBar(Qt::Horizontal, this);
    tabs_ = new QTabBar(this);
    tabs_->setShape(QTabBar::RoundedSouth);
    tabs_->setExpanding(false);
    tabs_->setDrawBase(false);
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    // The canvas spans the columns of the tabs and the horizontal bar. Column 1 takes the spare
    // width, so the tabs keep their own size and the bar gets the rest.
    grid->addWidget(canvas_, 0, 0, 1, 2);
    grid->addWidget(vbar_, 0, 2);
    grid->addWidget(tabs_, 1, 0);
    grid->addWidget(hbar_, 1, 1);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(0, 1);
    connect(vbar_, &QScrollBar::valueChanged, this, &SheetView::set_top_row);
    connect(hbar_, &QScrollBar::valueChanged, this, &SheetView::set_left_col);
    connect(tabs_, &QTabBar::currentChanged, this, &SheetView::tab_changed);
    setFocusProxy(canvas_);
}

SheetView::~SheetView()
{
    if (book_) book_->remove_observer(this);
}

void SheetView::set_workbook(Workbook* book)
{
    cancel_edit();
    if (book_) book_->remove_observer(this);
    book_ = book;
    if (book_) book_->add_observer(this);
    // Noted without a signal; book_changed() compares with it to tell whether a later change shows
    // another sheet.
    shown_sheet_ = sheet();
    top_row_ = left_col_ = 1;
    refresh();
}

int SheetView::sheet() const { return book_ ? book_->active_sheet() : 0; }

void SheetView::refresh()
{
    // Adding the first tab or removing the current one emits currentChanged, which tab_changed()
    // must not pass on to the book.
    syncing_ = true;
    const int n = book_ ? book_->sheet_count() : 0;
    while (tabs_->count() > n) tabs_->removeTab(tabs_->count() - 1);
    while (tabs_->count() < n) tabs_->addTab(QString());
    // A tab bar relayouts on every text set, even an unchanged one.
    for (int s = 1; s <= n; ++s)
        if (const QString name = book_->sheet_name(s); tabs_->tabText(s - 1) != name)
            tabs_->setTabText(s - 1, name);
    if (n > 0) tabs_->setCurrentIndex(book_->active_sheet() - 1);
    syncing_ = false;
    sync_scrollbars();
    // The kept grid is keyed by the sheet's address, among others, and a replaced book could have
    // a different sheet at the same one.
    shown_.reset();
    canvas_->update();
}

void SheetView::set_editable(bool on)
{
    editable_ = on;
    if (!on) cancel_edit();
}

void SheetView::set_show_tabs(bool on) { tabs_->setVisible(on); }
void SheetView::set_show_gridlines(bool on)
{
    gridlines_ = on;
    canvas_->update();
}
void SheetView::set_zoom(double z)
{
    // A window fits its books after every layout pass: the zoom it sets
    // again draws nothing again.
    z = std::clamp(z, 0.1, 8.0);
    if (z == zoom_) return;
    zoom_ = z;
    canvas_->update();
}

// A twip is 1/1440 inch: at 96 dpi and zoom 1.5 this gives 0.1, so a row of 300 twips is 30 pixels
// high.
double SheetView::k() const { return canvas_->logicalDpiX() / 1440.0 * zoom_; }

int SheetView::heading_w() const
{
    // Rounded to whole pixels, so that painting, hit tests and the editor start the cells on the
    // same pixel edge.
    return book_ ? int(std::lround(book_->row_heading_width(sheet()) * k())) : 0;
}

int SheetView::heading_h() const
{
    return book_ ? int(std::lround(book_->col_heading_height(sheet()) * k())) : 0;
}

QPoint SheetView::canvas_pos() const { return canvas_->pos(); }

void SheetView::sync_scrollbars()
{
    syncing_ = true;
    const int rows = book_ ? book_->row_count(sheet()) : 1;
    const int cols = book_ ? book_->col_count(sheet()) : 1;
    vbar_->setRange(1, rows);
    hbar_->setRange(1, cols);
    top_row_ = std::clamp(top_row_, 1, rows);
    left_col_ = std::clamp(left_col_, 1, cols);
    vbar_->setValue(top_row_);
    hbar_->setValue(left_col_);
    syncing_ = false;
}

void SheetView::set_top_row(int r)
{
    const int max = book_ ? book_->row_count(sheet()) : 1;
    r = std::clamp(r, 1, max);
    if (r == top_row_) return;
    const int from = top_row_;
    // Set before the bar: setValue() comes back here through valueChanged, finds the row unchanged
    // and stops.
    top_row_ = r;
    if (!syncing_) vbar_->setValue(r);
    scroll_canvas(from, r);
    Q_EMIT scrolled(r);
}

void SheetView::set_left_col(int c)
{
    const int max = book_ ? book_->col_count(sheet()) : 1;
    c = std::clamp(c, 1, max);
    if (c == left_col_) return;
    left_col_ = c;
    if (!syncing_) hbar_->setValue(c);
    canvas_->update();
}

void SheetView::tab_changed(int index)
{
    if (syncing_ || !book_ || index < 0) return;
    // Dropped before the switch: afterwards the edit's row and column would name a cell of the
    // other sheet.
    cancel_edit();
    book_->set_active_sheet(index + 1);
    top_row_ = left_col_ = 1;
    sync_scrollbars();
    canvas_->update();
    Q_EMIT active_sheet_changed(index + 1);
}

// Adds up row heights from the top row until the sum passes y. With a heading of 20 pixels, rows
// of 20 and top row 5, y = 45 in the canvas passes row 5 (up to 40) and gives 6. A row of height 0
// adds nothing and is not hit. The sum stays fractional, so rounding does not pile up.
int SheetView::row_at(int y) const
{
    if (!book_) return -1;
    y -= canvas_pos().y();
    if (y < 0 || y >= canvas_->height()) return -1;
    if (y < heading_h()) return 0;
    const wb::Sheet* sh = book_->sheet(sheet());
    double at = heading_h();
    for (int r = top_row_; r <= sh->row_count; ++r) {
        at += sh->row_height(r) * k();
        if (y < at) return r;
        if (at > canvas_->height()) break;
    }
    return -1;
}

int SheetView::col_at(int x) const
{
    if (!book_) return -1;
    x -= canvas_pos().x();
    if (x < 0 || x >= canvas_->width()) return -1;
    if (x < heading_w()) return 0;
    const wb::Sheet* sh = book_->sheet(sheet());
    double at = heading_w();
    for (int c = left_col_; c <= sh->col_count; ++c) {
        at += sh->col_width(c) * k();
        if (x < at) return c;
        if (at > canvas_->width()) break;
    }
    return -1;
}

QRect SheetView::cell_rect(int r, int c) const
{
    if (!book_ || r < top_row_ || c < left_col_) return {};
    const wb::Sheet* sh = book_->sheet(sheet());
    // The grid is anchored at the top left cell shown, whose corner lies where the headings end;
    // translated() then turns canvas pixels into this widget's.
    const wb::SheetGrid g(*sh, {top_row_, left_col_, top_row_, left_col_},
                          QPointF(heading_w(), heading_h()), k());
    const QRectF rect = g.cell_rect(r, c).translated(canvas_pos());
    if (rect.top() > height() || rect.left() > width()) return {};
    return rect.toAlignedRect();
}

// Backwards it jumps straight to the cell; forwards it steps one row or column at a time until the
// far edge fits. With room for exactly ten equal rows and row 1 on top, asking for row 13 stops at
// top row 4. A cell larger than the canvas ends the loop by becoming the top row or left column
// itself.
void SheetView::scroll_to(int r, int c)
{
    if (!book_) return;
    if (r < top_row_) set_top_row(r);
    if (c < left_col_) set_left_col(c);
    while (r > top_row_) {
        const QRect rect = cell_rect(r, std::max(c, left_col_));
        if (!rect.isEmpty() && rect.bottom() <= canvas_pos().y() + canvas_->height()) break;
        set_top_row(top_row_ + 1);
    }
    while (c > left_col_) {
        const QRect rect = cell_rect(std::max(r, top_row_), c);
        if (!rect.isEmpty() && rect.right() <= canvas_pos().x() + canvas_->width()) break;
        set_left_col(left_col_ + 1);
    }
}

CellRange SheetView::selection() const { return book_ ? book_->selection(sheet()) : CellRange{}; }

void SheetView::select(const CellRange& r)
{
    if (book_) book_->set_selection(sheet(), r);
}
