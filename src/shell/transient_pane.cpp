// The pane "瞬态数据" (curve-kind box, sudden-load and curve buttons, the
// transient book), the steady-state pane's print button, and the record
// books' column widths and row heights from the pane contents layout.
#include "platform/app_state.h"
#include "platform/dialogs.h"
#include "workbook/sheet_paint.h"
#include "workbook/sheet_print.h"
#include "workbook/sheet_view.h"
#include "shell/book_fit.h"
#include "shell/main_window.h"
#include "shell/steady_print.h"

#include <QApplication>
#include <QComboBox>
#include <QFontMetricsF>
#include <QFrame>
#include <QHBoxLayout>
#include <QPrinter>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace {

const char* const k_kinds[8] = {"突加电压曲线", "突加频率曲线", "突加电流曲线", "突卸电压曲线",
                                "突卸频率曲线", "突卸电流曲线", "  谐波曲线",   "  全部曲线"};
// The top strip of a book over which the pointer hands it the focus.
constexpr int k_strip_twips = 220;

QPushButton* button(QWidget* parent, const QString& name, const char* caption)
{
    auto* b = new QPushButton(QString::fromUtf8(caption), parent);
    b->setObjectName(name);
    return b;
}

}  // namespace

SheetView* MainWindow::pane_book(const char* name)
{
    // Each book lives in its own pane's frame.
    static constexpr std::pair<const char*, int> frame_of[] = {
        {"F1Book1_3", 1}, {"F1Book1_0", 2}, {"F1Book2", 3}, {"F1Book1_4", 5}};
    for (const auto& [book, frame] : frame_of)
        if (qstrcmp(book, name) == 0)
            return qobject_cast<SheetView*>(pane_control(frame, name));
    return nullptr;
}

void MainWindow::build_transient_frame(QFrame* frm)
{
    auto* v = new QVBoxLayout(frm);
    v->setContentsMargins(0, 0, 0, 0);
    auto* row = new QHBoxLayout;
    combo5_ = new QComboBox(frm);
    combo5_->setObjectName(QStringLiteral("Combo5"));
    for (const char* k : k_kinds)
        combo5_->addItem(QString::fromUtf8(k));
    connect(combo5_, &QComboBox::activated, this, [this] { Combo5_Click(); });
    row->addWidget(combo5_);
    auto* qx = button(frm, QStringLiteral("Btnqx"), "召测曲线数据");
    connect(qx, &QPushButton::clicked, this, [this] {
        if (hooks_.test_control)
            hooks_.test_control(6);
    });
    row->addWidget(qx);
    // The sudden-load buttons Btntjtx(0..1) are the test control's own: it
    // puts them into this holder.
    auto* sudden = new QWidget(frm);
    sudden->setObjectName(QStringLiteral("SuddenLoadButtons"));
    auto* sl = new QHBoxLayout(sudden);
    sl->setContentsMargins(0, 0, 0, 0);
    row->addWidget(sudden);
    const char* curve_buttons[2] = {"查看曲线", "打印曲线"};
    for (int i = 0; i < 2; ++i) {
        auto* b = button(frm, QStringLiteral("CurtButton4_%1").arg(i), curve_buttons[i]);
        connect(b, &QPushButton::clicked, this, [this, i] { CurtButton4_Click(i); });
        row->addWidget(b);
    }
    row->addStretch(1);
    v->addLayout(row);
    auto* tran = new SheetView(frm);
    tran->setObjectName(QStringLiteral("F1Book1_0"));
    // The sheet is chosen with the curve-kind box; the results are read-only.
    tran->set_show_tabs(false);
    tran->set_editable(false);
    connect(tran, &SheetView::cell_clicked, this, [this] { tran_book_clicked(); });
    // Whatever brings a sheet forward (a curve print, a fetch, a load), the
    // box names it.
    connect(tran, &SheetView::sheet_shown, this, &MainWindow::curve_kind_follows);
    connect(tran, &SheetView::pointer_moved, this,
            [this](int, int, QPoint pos) { pointer_over_book(0, pos); });
    v->addWidget(tran, 1);
}

void MainWindow::build_steady_buttons(QFrame* frm)
{
    auto* v = new QVBoxLayout(frm);
    v->setContentsMargins(0, 0, 0, 0);
    auto* b = button(frm, QStringLiteral("CurtButton4_5"), "打印数据");
    connect(b, &QPushButton::clicked, this, [this] { CurtButton4_Click(5); });
    v->addWidget(b, 0, Qt::AlignLeft);
}

void MainWindow::attach_record_views()
{
    if (!record_.attached())
        return;
    if (SheetView* tran = pane_book("F1Book1_0"))
        tran->set_workbook(record_.tran);
    SheetView* steady = pane_book("F1Book1_3");
    if (steady && !steady_pointer_)
        steady_pointer_ = connect(steady, &SheetView::pointer_moved, this,
                                  [this](int, int, QPoint pos) { pointer_over_book(3, pos); });
}

void MainWindow::Combo5_Click()
{
    const int p = combo5_->currentIndex();
    if (!record_.attached() || p < 0 || p >= 7)
        return;
    record_.tran->set_active_sheet(p + 1);
    record_.print->set_active_sheet(record_.tran->active_sheet());
}

void MainWindow::tran_book_clicked()
{
    if (!record_.attached())
        return;
    const int s = record_.tran->active_sheet();
    record_.print->set_active_sheet(s);
    curve_kind_follows(s);
}

void MainWindow::curve_kind_follows(int sheet)
{
    if (starting_up_)
        return;
    // Sheets 7 and 8 are the two harmonics; a sheet the box has no entry
    // for leaves it as it is.
    const int harmonics = combo5_->count() - 2;
    const int p = sheet == harmonics + 2 ? harmonics : sheet - 1;
    if (p >= 0 && p <= harmonics)
        combo5_->setCurrentIndex(p);
}

void MainWindow::transient_results_shown(int sheet)
{
    if (!record_.attached() || sheet < 1 || sheet > combo5_->count())
        return;
    record_.tran->set_active_sheet(sheet);
    tran_book_clicked();
}

void MainWindow::pointer_over_book(int index, QPoint pos)
{
    if (QApplication::activeWindow() != this || pos.y() >= k_strip_twips / twips_per_pixel())
        return;
    SheetView* v = pane_book(index == 3 ? "F1Book1_3" : "F1Book1_0");
    if (!v)
        return;
    v->setFocus();
    if (index == 3)
        v->select({1, 7, 1, 7});
}

void MainWindow::CurtButton4_Click(int index)
{
    const RecordAccess* b = record_.attached() ? &record_ : nullptr;
    switch (index) {
    case 0:
        if (b && b->tran->active_sheet() < 7) {
            if (hooks_.show_curve_viewer)
                hooks_.show_curve_viewer();
        } else if (hooks_.show_harmonics) {
            hooks_.show_harmonics();
        }
        break;
    case 1:
        if (hooks_.print_curve_sheets)
            hooks_.print_curve_sheets(true);
        break;
    case 5:
        if (b) {
            auto printer = wb::make_printer(app().print_pdf_dir);
            wb::print_sheets_with_dialog(dialogs(), steady_print::print_book(*b->steady),
                                         *printer, wb::PrintWhich::Active);
        }
        break;
    default:
        break;
    }
}

void MainWindow::books_replaced()
{
    // A template or a stored record brings its own widths; the panes keep
    // theirs.
    apply_book_layout(last_layout_);
}

void MainWindow::apply_book_layout(const pane_layout::Result& r)
{
    if (!record_.attached())
        return;
    // The layout's widths and heights are in twips, the books' own unit.
    Workbook& steady_book = *record_.steady;
    Workbook& tran_book = *record_.tran;
    Workbook& rt_log = *record_.rt_log;
    if (r.steady_col)
        for (int s = 1; s <= std::min(11, steady_book.sheet_count()); ++s)
            for (int c = 1; c <= 5; ++c)
                steady_book.set_col_width(s, c, *r.steady_col);
    if (r.tran_col)
        for (int s = 1; s <= std::min(8, tran_book.sheet_count()); ++s)
            for (int c = 2; c <= 8; ++c)
                tran_book.set_col_width(s, c, *r.tran_col);
    if (r.rt_col)
        for (int c = 2; c <= 10; ++c)
            rt_log.set_col_width(rt_log.active_sheet(), c, *r.rt_col);
    if (r.tran_row)
        for (int s = 1; s <= std::min(6, tran_book.sheet_count()); ++s)
            for (int row = 1; row <= 12; ++row)
                tran_book.set_row_height(s, row, *r.tran_row);
    // The views get their new sizes after this; fit the columns then, once
    // for all the frames that a layout pass resizes.
    if (!fit_pending_) {
        fit_pending_ = true;
        QTimer::singleShot(0, this, [this] {
            fit_pending_ = false;
            fit_pane_books();
        });
    }
}

namespace {

// The alarm log's widths as its template (design/alarm_log.vts) has them.
const std::vector<int> k_alarm_widths = {1980, 1500, 850, 850};
// The widest texts its columns hold: an alarm's time, its longest text, a
// measured value and a limit.
const char* const k_alarm_texts[4] = {"2026-12-28 20:08:08", "Σ相电压超上限！", "1250.50", "1250.50"};

// What each column's widest text needs in the font the view draws the
// column with (a time is never cut to "2026-12-16 12:33:3").
std::vector<int> alarm_needs(const SheetView* v, const Workbook& book, int s)
{
    std::vector<int> need(4, 0);
    const QWidget* canvas = v->findChild<QWidget*>(QStringLiteral("sheet_canvas"));
    if (!canvas)
        return need;
    const double dpi = canvas->logicalDpiX();
    for (int c = 1; c <= 4; ++c) {
        const QFontMetricsF fm(wb::cell_font(book.format(s, 1, c), {}), canvas);
        const double text = fm.horizontalAdvance(QString::fromUtf8(k_alarm_texts[c - 1]));
        need[std::size_t(c - 1)] = int(std::ceil((text + 2) * 1440.0 / dpi)) + wb::k_cell_padding_twips;
    }
    return need;
}

// The twips of sheets 1..last up to column last_col, row headings
// included: the widest of them.
int book_extent(const Workbook& book, int last, int last_col)
{
    int widest = 0;
    for (int s = 1; s <= std::min(last, book.sheet_count()); ++s) {
        int w = book.row_heading_width(s);
        for (int c = 1; c <= last_col; ++c)
            w += book.col_width(s, c);
        widest = std::max(widest, w);
    }
    return widest;
}

// The steady-state and transient books keep the column widths the pane
// layout gives them, in proportion to the book's width. Our views draw the
// row headings, the first column and the scroll bar wider than the design
// counted beside those columns, so a book whose sized columns would run
// past its view is drawn that much smaller instead (to 80 % at most; a
// narrower view then scrolls).
void show_whole(SheetView* v, const Workbook& book, int last_sheet, int last_col)
{
    if (!v)
        return;
    // A pixel spare, for the columns' rounding to whole pixels.
    const QWidget* canvas = v->findChild<QWidget*>(QStringLiteral("sheet_canvas"));
    const int room = canvas ? int((canvas->width() - 1) * 1440.0 / canvas->logicalDpiX()) : 0;
    const int need = book_extent(book, last_sheet, last_col);
    v->set_zoom(room > 0 && need > room ? std::max(0.8, double(room) / need) : 1.0);
}

}  // namespace

void MainWindow::fit_pane_books()
{
    if (!record_.attached())
        return;
    show_whole(pane_book("F1Book1_3"), *record_.steady, 11, 5);
    show_whole(pane_book("F1Book1_0"), *record_.tran, 8, 8);
    // The real-time log does not span its pane as the design's did (the
    // chart's trace boxes stand beside it): its columns fill its view.
    Workbook& rt_log = *record_.rt_log;
    if (last_layout_.rt_col) {
        const int s = rt_log.active_sheet();
        book_fit::fit_columns(pane_book("F1Book2"), rt_log, s, s, 2,
                              std::vector<int>(9, *last_layout_.rt_col), 0.8);
    }
    Workbook& alarm_log = *record_.alarm_log;
    const int s = alarm_log.active_sheet();
    if (SheetView* v = pane_book("F1Book1_4")) {
        const std::vector<int> w = book_fit::fill_with_floors(k_alarm_widths, alarm_needs(v, alarm_log, s),
                                                              book_fit::cell_room(v, alarm_log, s));
        for (int c = 1; c <= 4; ++c)
            alarm_log.set_col_width(s, c, w[std::size_t(c - 1)]);
    }
}
