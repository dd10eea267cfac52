/*
 * Shows one curve sheet of a record in a dialog and prints it. The constructor lays out the
 * widgets, loads model_ from the books and then builds the chart, which needs both.
 * build_viewer_chart draws from a CurveModel alone, so render_chart can call it again for an
 * off-screen chart at paper size. The tick boxes set which curves are visible on screen, and
 * render_chart copies that state to the printed chart. Mouse moves pass from eventFilter to
 * read_out, and printing goes through print_book_for, which fills a copy of the print book.
 */
#include "perfreport/curve_viewer.h"

#include "platform/app_state.h"
#include "platform/dialogs.h"
#include "platform/format.h"
#include "workbook/sheet_print.h"

#include "workbook/sheet_paint.h"
#include "widgets/chart_axes.h"
#include "widgets/readout_table.h"

#include <QChart>
#include <QGraphicsScene>
#include <QGraphicsSimpleTextItem>
#include <QLegend>
#include <QLegendMarker>
#include <QChartView>
#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineSeries>
#include <QMouseEvent>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <cmath>
#include <QVBoxLayout>

namespace perfreport {

CurveViewer::CurveViewer(ViewerBooks books, QWidget* parent) : QDialog(parent), books_(std::move(books))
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
        // clicked fires for the user's clicks and not for setChecked, so the ticks set by code do
        // not run the handler.
        connect(Check1[i], &QCheckBox::clicked, this, [this, i] { Check1_Click(i); });
    }
    bar->addWidget(Frame1);
    bar->addStretch(1);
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
    // A chart view is a scroll area whose mouse events arrive at its viewport, so the filter sits
    // there and not on the view.
    Pego1->viewport()->installEventFilter(this);
    v->addWidget(Pego1, 1);
    connect(Command1, &QPushButton::clicked, this, &CurveViewer::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &CurveViewer::Command2_Click);
    connect(Command3, &QPushButton::clicked, this, &QDialog::reject);

    // Without a tran book sheet 1 is taken, and a missing data or print book is replaced by one
    // static empty workbook, so load_curve gets valid references in each case.
    const int s = books_.tran ? books_.tran->active_sheet() : 1;
    static const Workbook empty;
    model_ = load_curve(books_.data ? *books_.data : empty, books_.data_sheet,
                        books_.print ? *books_.print : empty, s);
    // The curve's no-load value serves its own lines only: the program's
    // full-load frequency setting is the user's and stays as it is.
    build_chart();
}

namespace {

// Names and colours share the index of Check1 and of the model's y: 0 to 2 are the phases, 3 is
// the average.
const char* const kNames[4] = {"A相", "B相", "C相", "平均相"};
const QColor kColours[4] = {QColor(255, 255, 0), QColor(0, 255, 0), QColor(255, 0, 0), QColor(0, 0, 255)};

// Turns an axis position back into a point's label: x = 2.4 rounds to 2 and gives labels[1].
// Positions before the first or past the last label give an empty string.
QString label_of(const CurveModel& m, double x)
{
    const long i = std::lround(x) - 1;  // point i sits at x = i + 1
    if (i < 0 || i >= static_cast<long>(m.labels.size())) return {};
    return m.labels[std::size_t(i)];
}

// Each label right-aligned at its line's end (graph x end_x), just above
// the line; lines close together (a narrow tolerance, a no-load value equal
// to the rated one) get their labels moved apart instead of printed over
// each other.
void place_line_labels(QChart* c, QLineSeries* line, const QList<QGraphicsSimpleTextItem*>& labels,
                       const std::vector<double>& values, int end_x, const QRectF& plot)
{
    std::vector<double> tops;
    double height = 0;
    for (qsizetype i = 0; i < labels.size(); ++i) {
        const QRectF r = labels[i]->boundingRect();
        height = std::max(height, r.height());
        // The text's top is the line's height on screen less the label's own height, so the label
        // stands on its line. The tallest label gives the spacing for them all.
        tops.push_back(c->mapToPosition(QPointF(end_x, values[std::size_t(i)]), line).y() - r.height());
    }
    const std::vector<double> placed = spread_labels(tops, height, plot.top(), plot.bottom());
    for (qsizetype i = 0; i < labels.size(); ++i) {
        const double x = c->mapToPosition(QPointF(end_x, values[std::size_t(i)]), line).x();
        // The right edge ends 4 units left of the line's end: with the end at 900 and a label 60
        // wide, the label starts at 836.
        labels[i]->setPos(x - labels[i]->boundingRect().width() - 4, placed[std::size_t(i)]);
    }
}

}  // namespace

// The viewer's chart on a light plot (the rated-value lines are black and
// navy), its curves edged so that the yellow and green ones show; the time
// axis names the points' times, the reference lines carry their labels at
// the right end.
ViewerChart build_viewer_chart(QChart* c, const CurveModel& m)
{
    ViewerChart out;
    c->setTitle(m.title);
    c->setBackgroundRoundness(0);
    c->setMargins(QMargins(6, 6, 20, 4));
    // The axis keeps a reference to m for its label function, so the model must live as long as
    // the axis still asks for labels.
    out.ax = new LabelAxis([&m](double x) { return label_of(m, x); }, true, 10, c);
    out.ay = new LabelAxis([](double v) { return fmt::number(v, QStringLiteral("0.0")); }, false, 8, c);
    // The upper end is at least 2, so that a curve with no point or a single one still gets an
    // axis from 1 to 2 and not one of zero width.
    out.ax->setRange(1, std::max(2, m.points));
    out.ay->setRange(m.y_min, m.y_max);
    c->addAxis(out.ax, Qt::AlignBottom);
    c->addAxis(out.ay, Qt::AlignLeft);
    out.ax->fit_labels_to(c);
    out.ay->fit_labels_to(c);
    for (int p = 0; p < 4; ++p) {
        QList<QPointF> pts;
        for (int i = 0; i < m.points; ++i) pts.append({double(i + 1), m.y[p][std::size_t(i)]});
        out.curves[p] = add_curve(c, QString::fromUtf8(kNames[p]), kColours[p], p == 3 ? 2.0 : 1.4,
                                  p == 3 ? QList<qreal>{8, 4} : QList<qreal>{}, true);
        out.curves[p].replace(pts);
        out.curves[p].attach(out.ax);
        out.curves[p].attach(out.ay);
        // A model without phases shows curve 0 alone. The other three are still created, so that
        // code indexing 0 to 3 finds a series, but they are hidden and lose their legend entries.
        out.curves[p].set_visible(m.phases || p == 0);
        if (!m.phases && p > 0)
            for (QLegendMarker* mk : c->legend()->markers(out.curves[p].curve)) mk->setVisible(false);
    }
    // The lines share both axes, so any one of them can convert values to positions; the first is
    // kept for that. values and line_labels grow together and must stay in the same order.
    QLineSeries* first_line = nullptr;
    std::vector<double> values;
    for (const RefLine& l : m.lines) {
        auto* s = new QLineSeries(c);
        s->setPen(QPen(QColor::fromRgb(l.color), 1.2, Qt::DashLine));
        s->append(1, l.value);
        s->append(std::max(2, m.points), l.value);
        c->addSeries(s);
        s->attachAxis(out.ax);
        s->attachAxis(out.ay);
        for (QLegendMarker* mk : c->legend()->markers(s)) mk->setVisible(false);
        // "|r": the label stands right-aligned at the line's end.
        auto* t = new QGraphicsSimpleTextItem(shown_label(l.label), c);
        t->setBrush(QColor::fromRgb(l.color));
        t->setZValue(5);
        out.line_labels.append(t);
        values.push_back(l.value);
        if (!first_line) first_line = s;
    }
    // Label positions depend on the plot area, which changes with the chart's size, so they are
    // set again on each change. The lambda holds copies of the values and label pointers and does
    // not need m.
    if (first_line)
        QObject::connect(c, &QChart::plotAreaChanged, c,
                         [c, line = first_line, labels = out.line_labels, values, end = std::max(2, m.points)](
                             const QRectF& plot) { place_line_labels(c, line, labels, values, end, plot); });
    keep_legend_fitted(c, Qt::AlignBottom);
    return out;
}

// Runs once, after model_ is loaded. series_ holds the curve line of each part, for visibility
// queries and for mapping the pointer.
void CurveViewer::build_chart()
{
    parts_ = build_viewer_chart(chart_, model_);
    for (int p = 0; p < 4; ++p) series_[p] = parts_.curves[p].curve;
    readout_ = new ReadoutTable(chart_);
    Frame1->setVisible(model_.phases);
}

bool CurveViewer::subset_drawn(int i) const
{
    return series_[i]->isVisible();
}

// Applies all four boxes again and keeps at least one curve drawn. If only box 2 was ticked and
// the user clears it, any stays false, so box 2 is ticked and its curve shown again before the
// message appears.
void CurveViewer::Check1_Click(int index)
{
    if (reticking_) return;
    bool any = false;
    for (int i = 0; i < 4; ++i) {
        parts_.curves[i].set_visible(Check1[i]->isChecked());
        any = any || Check1[i]->isChecked();
    }
    if (!any) {
        reticking_ = true;
        Check1[index]->setChecked(true);
        parts_.curves[index].set_visible(true);
        reticking_ = false;
        dialogs().message(QStringLiteral("至少应选择一条曲线！"));
    }
}

void CurveViewer::Command2_Click()
{
    // Undoes the zooms made with the rubber band; the ticked curves stay as they are.
    chart_->zoomReset();
}

void CurveViewer::read_out(double x, double y)
{
    // Left of zero there is no reading, and the table keeps its last values. Otherwise cells 2 and
    // 4 are rewritten, while 1 and 3 are left alone.
    if (x < 0) return;
    readout_->set_cell(2, fmt::number(y, QStringLiteral("##0.0")));
    readout_->set_cell(4, fmt::number(time_at(model_, x), QStringLiteral("##0.0秒")));
}

QString CurveViewer::readout_text() const
{
    return readout_->cell(1) + readout_->cell(2) + QStringLiteral("  ") + readout_->cell(3) + readout_->cell(4);
}

bool CurveViewer::eventFilter(QObject* o, QEvent* e)
{
    if (o == Pego1->viewport() && e->type() == QEvent::MouseMove) {
        const auto* me = static_cast<QMouseEvent*>(e);
        // The pointer goes from viewport pixels to the scene, then to the chart item, then to axis
        // values. series_[0] names the axes to use, and works even while that curve is hidden.
        const QPointF v = chart_->mapToValue(chart_->mapFromScene(Pego1->mapToScene(me->position().toPoint())),
                                             series_[0]);
        read_out(v.x(), v.y());
    }
    // The event is passed on, so the view still gets it for the rubber band.
    return QDialog::eventFilter(o, e);
}

QImage CurveViewer::render_chart(QSizeF size, qreal scale) const
{
    // A chart of its own at the printed size, fine enough for paper.
    QGraphicsScene scene;
    auto* c = new QChart;  // owned by the scene
    scene.addItem(c);
    c->resize(size);
    const ViewerChart parts = build_viewer_chart(c, model_);
    // A new chart shows its curves by the model alone, so the user's ticks have to be copied over
    // before the layout is settled and painted.
    for (int p = 0; p < 4; ++p) parts.curves[p].set_visible(series_[p]->isVisible());
    settle_chart(c);
    // The image has scale times the pixels while the painter keeps working in chart units: 600 x
    // 300 at scale 3 gives 1800 x 900 pixels, drawn with 600 x 300 coordinates.
    QImage img((size * scale).toSize(), QImage::Format_RGB32);
    img.setDevicePixelRatio(scale);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    scene.render(&p, QRectF(QPointF(0, 0), size), QRectF(QPointF(0, 0), size));
    p.end();
    // Back to 1 after painting, so that the image reports its full pixel size to whoever places
    // it.
    img.setDevicePixelRatio(1.0);
    return img;
}

// The picture comes from the loaded model_ whatever s is; s chooses the sheet that receives it and
// the source of the result rows.
Workbook CurveViewer::print_book_for(int s) const
{
    Workbook b = books_.print ? *books_.print : Workbook();
    // The copy may be empty or too short, so it is extended until sheet s exists.
    if (b.sheet_count() < s) b.set_sheet_count(s);
    b.set_active_sheet(s);
    b.set_text(1, 5, app().report_title);
    while (b.first_object(s) != 0) b.delete_object(s, b.first_object(s));
    const wb::Anchor at{0, 0, 8, 12};
    // The chart is rendered at the size of its anchor, so it is not stretched into place, and at
    // three times the resolution.
    b.add_picture(s, render_chart(wb::anchor_size_px(b, s, at), 3.0), at);
    // Result rows 13 to 16 come from the tran book; without one they are blanked, so no old text
    // of the print book remains.
    for (int c = 2; c <= 8; ++c)
        for (int r = 13; r <= 16; ++r)
            b.set_text(s, r, c, books_.tran ? books_.tran->text(s, r, c) : QString());
    wb::PageSetup ps = b.page_setup(s);
    ps.landscape = true;
    ps.header.clear();
    ps.footer = QStringLiteral("&12报表类型:") + wb::header_literal(b.sheet_name(s)) +
                QStringLiteral("                产品编号:") + wb::header_literal(books_.genset_no);
    // Integer division: s / 6 is 0 for sheets 1 to 5, giving 1.5, and 1 for sheet 6, giving 0.75.
    ps.margin_top = 1.5 - 0.75 * (s / 6);
    ps.paper = wb::PaperA4;
    b.set_page_setup(s, ps);
    return b;
}

void CurveViewer::Command1_Click()
{
    // The sheet is read anew at each click. print_book_for makes it the active one, which is what
    // PrintWhich::Active then prints.
    const int s = books_.tran ? books_.tran->active_sheet() : model_.sheet;
    const Workbook b = print_book_for(s);
    auto printer = wb::make_printer(app().print_pdf_dir);
    wb::print_sheets_with_dialog(dialogs(), b, *printer, wb::PrintWhich::Active);
}

}  // namespace perfreport
