/*
 * Shows one curve sheet of a record in a dialog and prints it, with show_curve_viewer as the way
 * in from the main window. The constructor builds the widgets, loads model_ and then has
 * build_chart fill the chart with plain line series. The tick boxes act on series_, and pointer
 * moves go through eventFilter to the readout label. For printing, render_chart paints the scene
 * already on screen, so the paper shows the current zoom and the curves then visible.
 */
#include "perfreport/frm_qx.h"

#include "platform/app_state.h"
#include "platform/dialogs.h"
#include "platform/format.h"
#include "platform/sheet_print.h"
#include "records/record_session.h"
#include "shell/frm_main.h"

#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QMouseEvent>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QValueAxis>
#include <QVBoxLayout>

namespace perfreport {

frm_qx::frm_qx(ViewerBooks books, QWidget* parent) : QDialog(parent), books_(std::move(books))
{
    setObjectName(QStringLiteral("frm_qx"));
    setWindowTitle(QStringLiteral("查看曲线"));
    resize(1000, 620);
    auto* v = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout;
    Frame1 = new QFrame(this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    auto* fl = new QHBoxLayout(Frame1);
    const char* names[4] = {"A相", "B相", "C相", "平均相"};
    for (int i = 0; i < 4; ++i) {
        Check1[i] = new QCheckBox(QString::fromUtf8(names[i]), Frame1);
        Check1[i]->setObjectName(QStringLiteral("Check1_%1").arg(i));
        Check1[i]->setChecked(true);
        fl->addWidget(Check1[i]);
        // Connected to clicked, which setChecked does not emit, so ticks set by code stay silent.
        connect(Check1[i], &QCheckBox::clicked, this, [this, i] { Check1_Click(i); });
    }
    bar->addWidget(Frame1);
    readout = new QLabel(this);
    readout->setObjectName(QStringLiteral("readout"));
    bar->addWidget(readout, 1);
    Command1 = new QPushButton(QStringLiteral("打印"), this);
    Command2 = new QPushButton(QStringLiteral("恢复100%"), this);
    Command3 = new QPushButton(QStringLiteral("退出"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command2->setObjectName(QStringLiteral("Command2"));
    Command3->setObjectName(QStringLiteral("Command3"));
    for (QPushButton* b : {Command1, Command2, Command3}) bar->addWidget(b);
    v->addLayout(bar);
    chart_ = new QChart;
    Pego1 = new QChartView(chart_, this);
    Pego1->setObjectName(QStringLiteral("Pego1"));
    Pego1->setRubberBand(QChartView::RectangleRubberBand);
    Pego1->setMouseTracking(true);
    Pego1->viewport()->installEventFilter(this);
    v->addWidget(Pego1, 1);
    connect(Command1, &QPushButton::clicked, this, &frm_qx::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &frm_qx::Command2_Click);
    connect(Command3, &QPushButton::clicked, this, &QDialog::reject);

    // Sheet 1 and the empty workbook stand in for books that were not given. The empty one is
    // static, so the reference passed on stays valid.
    const int s = books_.tran ? books_.tran->active_sheet() : 1;
    static const Workbook empty;
    model_ = load_curve(books_.data ? *books_.data : empty, books_.data_sheet,
                        books_.print ? *books_.print : empty, s);
    // The curve's no-load value serves its own lines only: the program's
    // full-load frequency setting is the user's and stays as it is.
    build_chart();
    // Captions without values, until the pointer first moves over the chart.
    readout->setText(QStringLiteral("纵坐标：  时间："));
}

// Needs model_ loaded and chart_ and Frame1 created. The chart takes over the axes and series
// added to it, so nothing is deleted here.
void frm_qx::build_chart()
{
    const CurveModel& m = model_;
    chart_->setTitle(m.title);
    auto* ax = new QValueAxis;
    auto* ay = new QValueAxis;
    // With fewer than two points the axis still runs from 1 to 2 and keeps a width.
    ax->setRange(1, std::max(2, m.points));
    ay->setRange(m.y_min, m.y_max);
    ay->setLabelFormat(QStringLiteral("%.1f"));
    chart_->addAxis(ax, Qt::AlignBottom);
    chart_->addAxis(ay, Qt::AlignLeft);
    const char* names[4] = {"A相", "B相", "C相", "平均相"};
    const QColor colors[4] = {QColor(255, 255, 0), QColor(0, 255, 0), QColor(255, 0, 0), QColor(0, 0, 255)};
    for (int p = 0; p < 4; ++p) {
        auto* s = new QLineSeries(chart_);
        s->setName(QString::fromUtf8(names[p]));
        QPen pen(colors[p]);
        pen.setWidth(p == 3 ? 2 : 1);
        if (p == 3) pen.setStyle(Qt::DashLine);
        s->setPen(pen);
        // Point i is placed at x = i + 1, so the first point lies on the axis start.
        for (int i = 0; i < m.points; ++i) s->append(i + 1, m.y[p][i]);
        chart_->addSeries(s);
        // A series can be attached to an axis only after both belong to the chart, hence addAxis
        // and addSeries come first.
        s->attachAxis(ax);
        s->attachAxis(ay);
        // Without phases curve 0 alone is visible; the other three exist hidden, so series_ has no
        // null entry.
        s->setVisible(m.phases || p == 0);
        series_[p] = s;
    }
    for (const RefLine& l : m.lines) {
        auto* s = new QLineSeries(chart_);
        // The label becomes the series name, so the legend is where a reference line is
        // identified.
        s->setName(shown_label(l.label));
        s->setPen(QPen(QColor::fromRgb(l.color), 1, Qt::DotLine));
        s->append(1, l.value);
        s->append(std::max(2, m.points), l.value);
        chart_->addSeries(s);
        s->attachAxis(ax);
        s->attachAxis(ay);
    }
    Frame1->setVisible(m.phases);
}

bool frm_qx::subset_drawn(int i) const
{
    return series_[i]->isVisible();
}

// Sets the visibility of all four curves from their boxes, not just the clicked one. Clearing the
// last ticked box, say index 3, leaves any false; that box and its curve are then restored, and
// the user is told.
void frm_qx::Check1_Click(int index)
{
    if (reticking_) return;
    bool any = false;
    for (int i = 0; i < 4; ++i) {
        series_[i]->setVisible(Check1[i]->isChecked());
        any = any || Check1[i]->isChecked();
    }
    if (!any) {
        // The flag makes any nested call return at once while the box is being ticked again.
        reticking_ = true;
        Check1[index]->setChecked(true);
        series_[index]->setVisible(true);
        reticking_ = false;
        dialogs().message(QStringLiteral("至少应选择一条曲线！"));
    }
}

void frm_qx::Command2_Click()
{
    // Returns to the axis ranges from before the rubber-band zooms.
    chart_->zoomReset();
}

void frm_qx::read_out(double x, double y)
{
    // A position left of zero keeps the previous text.
    if (x < 0) return;
    readout->setText(QStringLiteral("纵坐标：%1  时间：%2")
                         .arg(fmt::number(y, QStringLiteral("##0.0")),
                              fmt::number(time_at(model_, x), QStringLiteral("##0.0秒"))));
}

QString frm_qx::readout_text() const
{
    return readout->text();
}

bool frm_qx::eventFilter(QObject* o, QEvent* e)
{
    // Handles moves over the viewport alone; these and all other events then go on to the base
    // class, so zooming by dragging keeps working.
    if (o == Pego1->viewport() && e->type() == QEvent::MouseMove) {
        const auto* me = static_cast<QMouseEvent*>(e);
        const QPointF v = chart_->mapToValue(Pego1->mapToScene(me->position().toPoint()));
        read_out(v.x(), v.y());
    }
    return QDialog::eventFilter(o, e);
}

QImage frm_qx::render_chart(int w, int h) const
{
    // Rendered off-screen from the chart's own scene: no clipboard.
    QImage img(w, h, QImage::Format_ARGB32);
    // A new QImage has undefined contents. The scene is scaled into the target with its
    // proportions kept, so a strip may stay unpainted and has to be white.
    img.fill(Qt::white);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    Pego1->scene()->render(&p, QRectF(0, 0, w, h), chart_->sceneBoundingRect());
    return img;
}

// Works on a copy, so the record's print book stays unchanged. Earlier objects on sheet s are
// removed before the new picture is added, so that pictures do not pile up.
Workbook frm_qx::print_book_for(int s) const
{
    Workbook b = books_.print ? *books_.print : Workbook();
    if (b.sheet_count() < s) b.set_sheet_count(s);
    b.set_active_sheet(s);
    b.set_text(1, 5, app().report_title);
    while (b.first_object(s) != 0) b.delete_object(s, b.first_object(s));
    b.add_picture(s, render_chart(800, 400), wb::Anchor{0, 0, 8, 12});
    // Columns 2 to 8 of the four result rows are overwritten in any case, with blanks when there
    // is no tran book.
    for (int c = 2; c <= 8; ++c)
        for (int r = 13; r <= 16; ++r)
            b.set_text(s, r, c, books_.tran ? books_.tran->text(s, r, c) : QString());
    wb::PageSetup ps = b.page_setup(s);
    ps.landscape = true;
    ps.header.clear();
    ps.footer = QStringLiteral("&12报表类型:") + b.sheet_name(s) +
                QStringLiteral("                产品编号:") + books_.genset_no;
    // The division is between integers: sheet 5 gives 1.5 - 0 = 1.5, sheet 6 gives 1.5 - 0.75 =
    // 0.75.
    ps.margin_top = 1.5 - 0.75 * (s / 6);
    ps.paper = wb::PaperA4;
    b.set_page_setup(s, ps);
    return b;
}

void frm_qx::Command1_Click()
{
    // The tran book's active sheet decides, and the model's own sheet serves when there is no such
    // book.
    const int s = books_.tran ? books_.tran->active_sheet() : model_.sheet;
    const Workbook b = print_book_for(s);
    auto printer = wb::make_printer();
    wb::print_sheets_with_dialog(b, *printer, wb::PrintWhich::Active);
}

// Returns without a message when no record is attached or the active sheet is outside 1 to 6.
void show_curve_viewer(frm_main& w)
{
    if (!w.records()) return;
    const records::RecordBooks& b = w.records()->books;
    const int s = b.tran_book.active_sheet();
    if (s < 1 || s > 6) return;
    // The viewer gets pointers into the record's books, not copies, so the record must stay
    // attached until exec returns. A missing text box gives an empty product number.
    ViewerBooks vb{&b.tran_book, &b.print_book, &b.data_book, records::kDataSheet,
                   w.text2(18) ? w.text2(18)->text() : QString()};
    frm_qx viewer(vb, &w);
    viewer.exec();
}

}  // namespace perfreport
