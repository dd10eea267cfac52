#include "support/screen_shows.h"
#include "workbook/sheet_view.h"
#include "workbook/workbook.h"
#include "workbook_sample.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QRegion>
#include <QScreen>
#include <QScrollBar>
#include <QTabBar>
#include <QTime>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

QWidget* canvas(SheetView& v) { return v.findChild<QWidget*>(QStringLiteral("sheet_canvas")); }

void mouse(SheetView& v, QEvent::Type type, QPoint at, Qt::MouseButtons buttons = Qt::LeftButton)
{
    QWidget* c = canvas(v);
    const QPointF local = c->mapFrom(&v, at);
    QMouseEvent e(type, local, c->mapToGlobal(local), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                  buttons, Qt::NoModifier);
    QApplication::sendEvent(c, &e);
}

// Records a signal's int arguments, one vector a call.
using Calls = std::vector<std::vector<int>>;
void push_int(std::vector<int>& row, int v) { row.push_back(v); }
void push_int(std::vector<int>&, QPoint) {}
template <class... Args> void record(SheetView& v, void (SheetView::*signal)(Args...), Calls& out)
{
    QObject::connect(&v, signal, [&out](Args... a) {
        std::vector<int> row;
        (push_int(row, a), ...);
        out.push_back(row);
    });
}

QPoint center_of(SheetView& v, int r, int c) { return v.cell_rect(r, c).center(); }

// What the paints of the widget it watches covered.
struct Exposed : QObject {
    QRegion region;
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint) region += static_cast<QPaintEvent*>(e)->region();
        return false;
    }
};

class WorkbookView : public ::testing::Test {
protected:
    void SetUp() override
    {
        book = workbook_sample::report_book();
        view.resize(900, 600);
        view.set_workbook(&book);
        view.show();
    }
    Workbook book;
    SheetView view;
};

}  // namespace

TEST_F(WorkbookView, TabsShowSheetsAndSwitchTheActiveSheet)
{
    auto* tabs = view.findChild<QTabBar*>();
    ASSERT_TRUE(tabs);
    ASSERT_EQ(tabs->count(), 2);
    EXPECT_EQ(tabs->tabText(0), QStringLiteral("性能报表"));
    EXPECT_EQ(tabs->tabText(1), QStringLiteral("曲线"));
    Calls changed, shown;
    record(view, &SheetView::active_sheet_changed, changed);
    record(view, &SheetView::sheet_shown, shown);
    book.set_print_flag(2, false);
    tabs->setCurrentIndex(1);
    ASSERT_EQ(changed.size(), 1u);
    EXPECT_EQ(changed[0][0], 2);
    EXPECT_EQ(book.active_sheet(), 2);
    EXPECT_TRUE(book.print_flag(2));
    // A change made by the window shows by itself; of the signals only the
    // one of the sheet shown, once for each other sheet.
    book.set_sheet_count(3);
    book.set_sheet_name(3, "third");
    book.set_active_sheet(1);
    book.set_active_sheet(1);
    EXPECT_EQ(tabs->count(), 3);
    EXPECT_EQ(tabs->currentIndex(), 0);
    EXPECT_EQ(changed.size(), 1u);
    EXPECT_EQ(shown, (Calls{{2}, {1}}));
    // Another book given to the view: the caller chose it, nothing is said.
    Workbook other = workbook_sample::report_book();
    other.set_active_sheet(2);
    view.set_workbook(&other);
    EXPECT_EQ(shown.size(), 2u);
    view.set_workbook(&book);
}

TEST_F(WorkbookView, GeometryFollowsWidthsAndHeadings)
{
    const QRect a1 = view.cell_rect(1, 1);
    const QRect b1 = view.cell_rect(1, 2);
    ASSERT_FALSE(a1.isEmpty());
    EXPECT_NEAR(a1.width(), 2500 / 15.0, 2);
    EXPECT_NEAR(a1.height(), 600 / 15.0, 2);
    EXPECT_NEAR(b1.left(), a1.right() + 1, 1);
    EXPECT_EQ(view.cell_rect(1, 3).width(), 0);  // hidden column
    EXPECT_EQ(view.row_at(center_of(view, 5, 4).y()), 5);
    EXPECT_EQ(view.col_at(center_of(view, 5, 4).x()), 4);
    EXPECT_EQ(view.col_at(a1.left() - 5), 0);  // the row heading column
    EXPECT_EQ(view.row_at(a1.top() - 5), 0);
    book.set_row_heading_width(1, 0);
    book.set_col_heading_height(1, 0);
    EXPECT_EQ(view.cell_rect(1, 1).topLeft(), QPoint(0, 0));
    view.scroll_to(200, 1);
    EXPECT_GT(view.top_row(), 150);
    EXPECT_FALSE(view.cell_rect(200, 1).isEmpty());
}

TEST_F(WorkbookView, ClicksHeadingsAndPointerSignals)
{
    Calls cells, heads, moves;
    record(view, &SheetView::cell_clicked, cells);
    record(view, &SheetView::heading_clicked, heads);
    record(view, &SheetView::pointer_moved, moves);
    mouse(view, QEvent::MouseButtonPress, center_of(view, 10, 2));
    ASSERT_EQ(cells.size(), 1u);
    EXPECT_EQ(cells[0][0], 10);
    EXPECT_EQ(cells[0][1], 2);
    EXPECT_EQ(view.selection(), (wb::CellRange{10, 2, 10, 2}));
    mouse(view, QEvent::MouseButtonPress, {5, center_of(view, 10, 2).y()});
    ASSERT_EQ(heads.size(), 1u);
    EXPECT_EQ(heads[0][0], 10);
    EXPECT_EQ(heads[0][1], 0);
    mouse(view, QEvent::MouseButtonPress, {center_of(view, 10, 2).x(), 3});
    EXPECT_EQ(heads[1][0], 0);
    EXPECT_EQ(heads[1][1], 2);
    mouse(view, QEvent::MouseMove, center_of(view, 12, 4), Qt::NoButton);
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(moves[0][0], 12);
    EXPECT_EQ(moves[0][1], 4);
    // A click in a merged range selects all of it.
    mouse(view, QEvent::MouseButtonPress, center_of(view, 1, 5));
    EXPECT_EQ(view.selection(), (wb::CellRange{1, 1, 1, 8}));
}

TEST_F(WorkbookView, PaintsFillsAndPictures)
{
    wb::FormatPatch fill;
    fill.fill = qRgb(255, 200, 0);
    book.apply_format(1, {20, 1, 20, 2}, fill);
    const QImage shot = view.grab().toImage();
    const QPoint yellow = center_of(view, 20, 2);
    EXPECT_EQ(QColor(shot.pixel(yellow)), QColor(255, 200, 0));
    // The red picture covers columns B to H, rows 1 to 12.
    const QPoint in_pic = center_of(view, 6, 5);
    EXPECT_EQ(QColor(shot.pixel(in_pic)), QColor(Qt::red));
    EXPECT_EQ(QColor(shot.pixel(center_of(view, 14, 5))), QColor(Qt::white));
}

TEST_F(WorkbookView, EditsOnlyWhereAllowed)
{
    Calls edited;
    record(view, &SheetView::cell_edited, edited);
    EXPECT_FALSE(view.edit_cell(5, 2));
    mouse(view, QEvent::MouseButtonDblClick, center_of(view, 5, 2));
    EXPECT_FALSE(view.editing());
    view.set_editable(true);
    ASSERT_TRUE(view.edit_cell(5, 2));
    auto* editor = view.findChild<QLineEdit*>(QStringLiteral("cell_editor"));
    ASSERT_TRUE(editor);
    editor->setText(" 42.5");
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(editor, &enter);
    EXPECT_FALSE(view.editing());
    EXPECT_EQ(book.number(1, 5, 2), 42.5);
    ASSERT_EQ(edited.size(), 1u);
    ASSERT_TRUE(view.edit_cell(6, 2));
    editor->setText("dropped");
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(editor, &esc);
    EXPECT_EQ(book.text(1, 6, 2), "");
    EXPECT_EQ(edited.size(), 1u);
}

TEST(SheetViewScreen, AGrowingLogOnTheScreenLooksAsDrawnWhole)
{
    // A log written a row at a time, scrolled to its newest row and redrawn
    // by rows, as periodic inspection does: after each row the screen shows
    // what a whole repaint draws (rows moved on the screen, the new strip,
    // the selection that moved on, borders that reach the next row, a merge,
    // the headings' edge over the first row).
    Workbook log;
    wb::FormatPatch thick;
    thick.bottom = wb::Border::Thick;
    log.apply_format(1, {1, 2, 400, 2}, thick);
    wb::FormatPatch fill;
    fill.fill = qRgb(255, 240, 200);
    log.apply_format(1, {1, 3, 400, 3}, fill);
    log.merge(1, {30, 4, 33, 5});
    log.set_text(1, 30, 4, QStringLiteral("合并"));
    log.set_row_count(1, 1);
    SheetView view;
    view.resize(420, 260);
    view.set_workbook(&log);
    view.show();
    QCoreApplication::processEvents();
    for (int r = 1; r <= 60; ++r) {
        log.set_text(1, r, 1, QTime(8, 0).addSecs(r).toString(QStringLiteral("hh:mm:ss")));
        log.set_text(1, r, 2, QString::number(230 + r * 0.01, 'f', 2));
        log.set_row_count(1, r);
        log.set_selection(1, {r, 1, r, 1});
        view.scroll_to(r, 1);
        QCoreApplication::processEvents();
        const QImage screen = view.screen()->grabWindow(view.winId()).toImage().convertToFormat(QImage::Format_RGB32);
        const QImage whole = view.grab().toImage().convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(screen, whole) << "after row " << r;
    }
    EXPECT_GT(view.top_row(), 40);
}

TEST(SheetViewScreen, ALongLogRepaintsItsScrollBarOnlyWhenTheThumbMoves)
{
    // A long log growing by a row: the range and the value of the bar change
    // at every row, its thumb only now and then. The bar is drawn again only
    // when it looks different, and the screen still shows what a whole
    // repaint draws, the bar included.
    Workbook log;
    const auto write_row = [&log](int r) {
        log.set_text(1, r, 1, QTime(8, 0).addSecs(r).toString(QStringLiteral("hh:mm:ss")));
        log.set_text(1, r, 2, QString::number(230 + r * 0.01, 'f', 2));
    };
    for (int r = 1; r <= 3000; ++r) write_row(r);
    log.set_row_count(1, 3000);
    SheetView view;
    view.resize(420, 260);
    view.set_workbook(&log);
    view.show();
    view.scroll_to(3000, 1);
    QCoreApplication::processEvents();
    QScrollBar* bar = nullptr;
    for (QScrollBar* b : view.findChildren<QScrollBar*>())
        if (b->orientation() == Qt::Vertical) bar = b;
    ASSERT_NE(bar, nullptr);
    struct PaintCount : QObject {
        int n = 0;
        bool counting = true;  // not while a whole repaint is grabbed
        bool eventFilter(QObject*, QEvent* e) override
        {
            n += counting && e->type() == QEvent::Paint;
            return false;
        }
    } paints;
    bar->installEventFilter(&paints);
    // What the cells' canvas repaints: never the headings above their lower
    // edge, which a row scrolled under them leaves as they were, and of the
    // rows above the new one only the one the selection left.
    Exposed exposed;
    canvas(view)->installEventFilter(&exposed);
    const int heading_edge = view.cell_rect(view.top_row(), 1).top() - canvas(view)->y();
    const auto screen_is_whole = [&view, &paints] {
        const QImage screen = view.screen()->grabWindow(view.winId()).toImage().convertToFormat(QImage::Format_RGB32);
        paints.counting = false;
        const QImage whole = view.grab().toImage().convertToFormat(QImage::Format_RGB32);
        paints.counting = true;
        return screen == whole;
    };
    for (int r = 3001; r <= 3060; ++r) {
        write_row(r);
        log.set_row_count(1, r);
        log.set_selection(1, {r, 1, r, 1});
        view.scroll_to(r, 1);
        exposed.region = {};
        QCoreApplication::processEvents();
        const int left_row_top = view.cell_rect(r - 1, 1).top() - canvas(view)->y();
        for (const QRect& strip : exposed.region) {
            EXPECT_GE(strip.top(), heading_edge) << "after row " << r;
            if (strip.top() > heading_edge + 1) EXPECT_GE(strip.top(), left_row_top) << "after row " << r;
        }
        ASSERT_TRUE(screen_is_whole()) << "after row " << r;
    }
    EXPECT_EQ(bar->value(), view.top_row());
    EXPECT_LE(paints.n, 2);  // the thumb stays at the bar's end, give or take a pixel
    // Back at the top: the thumb moves, and the bar shows it.
    const int before = paints.n;
    view.set_top_row(1);
    QCoreApplication::processEvents();
    EXPECT_GT(paints.n, before);
    EXPECT_TRUE(screen_is_whole());
}

TEST(SheetViewScreen, EveryChangeOfTheBookShowsAndOnlyItsCellsAreDrawnAgain)
{
    // The window that writes into a book on screen tells the view nothing:
    // after each change the screen shows what a whole repaint draws, and
    // the repaint covered the cells the change touched, not the sheet.
    Workbook book;
    for (int r = 1; r <= 30; ++r)
        for (int c = 1; c <= 6; ++c) book.set_number(1, r, c, r * 10 + c);
    book.set_text(1, 12, 2, QStringLiteral("电压总谐波畸变率，一段长的文字"));
    for (int c = 3; c <= 6; ++c) book.clear_cell(1, 12, c);
    SheetView view;
    view.resize(600, 400);
    view.set_workbook(&book);
    view.show();
    QCoreApplication::processEvents();
    Exposed exposed;
    canvas(view)->installEventFilter(&exposed);
    const int whole = canvas(view)->width() * canvas(view)->height();
    const auto area = [](const QRegion& r) {
        long long a = 0;
        for (const QRect& q : r) a += qint64(q.width()) * q.height();
        return a;
    };
    wb::FormatPatch thick;
    thick.borders(wb::Border::Thick);
    wb::FormatPatch fill;
    fill.fill = qRgb(255, 240, 200);
    const struct {
        const char* what;
        std::function<void()> change;
    } changes[] = {
        {"a number", [&] { book.set_number(1, 5, 3, 240.55); }},
        {"numbers down a column", [&] { for (int r = 3; r <= 9; ++r) book.set_number(1, r, 4, r + 0.5); }},
        {"a long text made short", [&] { book.set_text(1, 12, 2, QStringLiteral("短")); }},
        {"a text that runs on", [&] { book.set_text(1, 12, 2, QStringLiteral("又是一段很长很长的文字")); }},
        {"a cell emptied", [&] { book.clear_cell(1, 7, 2); }},
        {"borders", [&] { book.apply_format(1, {14, 2, 15, 3}, thick); }},
        {"a fill", [&] { book.apply_format(1, {17, 4, 17, 5}, fill); }},
        {"a merge", [&] { book.merge(1, {19, 2, 20, 4}); }},
        {"an unmerge", [&] { book.unmerge(1, {19, 2, 19, 2}); }},
        {"a cleared block", [&] { book.clear_range(1, {2, 5, 4, 6}, wb::ClearWhat::All); }},
        {"the selection", [&] { book.set_selection(1, {8, 3, 8, 3}); }},
    };
    for (const auto& c : changes) {
        exposed.region = {};
        c.change();
        QCoreApplication::processEvents();
        EXPECT_FALSE(exposed.region.isEmpty()) << c.what;
        EXPECT_LT(area(exposed.region), whole / 8) << c.what;
        EXPECT_TRUE(testing_support::screen_shows_as_drawn(&view)) << "after " << c.what;
    }
    // A book replaced shows whole, and one destroyed leaves the view empty.
    Workbook other;
    other.set_text(1, 1, 1, QStringLiteral("另一本"));
    book = other;
    QCoreApplication::processEvents();
    EXPECT_TRUE(testing_support::screen_shows_as_drawn(&view));
    {
        auto gone = std::make_unique<Workbook>();
        view.set_workbook(gone.get());
    }
    EXPECT_EQ(view.workbook(), nullptr);
    QCoreApplication::processEvents();
}

TEST(SheetViewScreen, AZoomSetAgainDrawsNothingAndAnotherShowsWhole)
{
    // A window sets its views' zoom after every layout pass, most often to
    // what it was.
    Workbook book;
    for (int r = 1; r <= 20; ++r)
        for (int c = 1; c <= 6; ++c) book.set_number(1, r, c, r * 10 + c);
    SheetView view;
    view.resize(600, 400);
    view.set_workbook(&book);
    view.set_zoom(0.9);
    view.show();
    QCoreApplication::processEvents();
    Exposed exposed;
    canvas(view)->installEventFilter(&exposed);
    view.set_zoom(0.9);
    QCoreApplication::processEvents();
    EXPECT_TRUE(exposed.region.isEmpty());
    view.set_zoom(1.25);
    QCoreApplication::processEvents();
    EXPECT_EQ(exposed.region.boundingRect(), canvas(view)->rect());
    EXPECT_TRUE(testing_support::screen_shows_as_drawn(&view));
}
