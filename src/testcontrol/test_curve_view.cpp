/*
 * Draws the five curves of one test in a zoomable chart widget and, on request, the same chart
 * into an image. Both start from one builder for axes and series and one filler that copies the
 * data in and sets the ranges, so the screen and the picture follow the same rules. The widget
 * keeps its own copy of the data, which the time labels, the pointer read-out, the zoom reset and
 * the picture all read. New data must therefore be stored before the chart is filled again.
 * Pointer moves arrive through an event filter on the view's viewport.
 */
#include "testcontrol/test_curve_view.h"

#include "platform/format.h"
#include "widgets/chart_axes.h"
#include "widgets/readout_table.h"

#include <QChart>
#include <QChartView>
#include <QGraphicsScene>
#include <QLegend>
#include <QLineSeries>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <cmath>

namespace testcontrol {
namespace {

// The index is the channel everywhere in this file: 0 to 3 belong to the voltage axis, 4 to the
// frequency axis.
const std::array<const char*, 5> kNames{"A相", "B相", "C相", "平均相", "频率"};
const std::array<QColor, 5> kColours{QColor(255, 255, 0), QColor(0, 255, 0), QColor(255, 0, 0),
                                     QColor(0, 196, 255), QColor(0, 255, 255)};
const QColor kVoltageAxis(255, 255, 0), kFrequencyAxis(0, 255, 255);
// The chart panel's own colour; the yellow and cyan axes read on it.
const QColor kPanel(112, 22, 69);
const QString kBlank = QStringLiteral("        ");  // eight spaces

// Borrowed pointers: the chart owns the axes and series, so a Parts is good only as long as its
// chart.
struct Parts {
    LabelAxis *ax, *au, *af;
    std::array<QLineSeries*, 5> series;
};

Parts build_chart(QChart* c, TestWindow kind, LabelAxis::Labeler time_label)
{
    const bool zd = kind == TestWindow::Setting;
    c->setTitle(zd ? QStringLiteral("整定曲线") : QStringLiteral("波动曲线"));
    c->setTitleBrush(Qt::white);
    c->setBackgroundBrush(kPanel);
    c->setBackgroundRoundness(0);
    c->setMargins(QMargins(6, 6, 20, 4));
    c->legend()->setLabelColor(Qt::white);
    Parts p{};
    p.ax = new LabelAxis(std::move(time_label), true, 10, c);
    p.au = new LabelAxis({}, false, 8, c);
    p.af = new LabelAxis({}, false, 8, c);
    p.au->setTitleText(zd ? QStringLiteral("整定电压") : QStringLiteral("波动电压"));
    p.af->setTitleText(zd ? QStringLiteral("整定频率") : QStringLiteral("波动频率"));
    p.ax->setLabelsColor(Qt::white);
    for (auto [a, col] : {std::pair{p.au, kVoltageAxis}, std::pair{p.af, kFrequencyAxis}}) {
        a->setLabelsColor(col);
        a->setTitleBrush(col);
        a->setLinePenColor(col);
    }
    style_plot(c, {p.ax, p.au});
    // Only the voltage axis draws horizontal grid lines; the two scales differ, so a second set
    // would fall between the first.
    p.af->setGridLineVisible(false);
    c->addAxis(p.ax, Qt::AlignBottom);
    c->addAxis(p.au, Qt::AlignLeft);
    c->addAxis(p.af, Qt::AlignRight);
    for (LabelAxis* a : {p.ax, p.au, p.af}) a->fit_labels_to(c);
    for (std::size_t i = 0; i < 5; ++i) {
        auto* s = new QLineSeries;
        s->setName(QString::fromUtf8(kNames[i]));
        s->setPen(QPen(kColours[i], 1.5));
        c->addSeries(s);
        s->attachAxis(p.ax);
        s->attachAxis(i < 4 ? p.au : p.af);
        p.series[i] = s;
    }
    keep_legend_fitted(c, Qt::AlignBottom);
    return p;
}

// A scale that shows lo..hi with a little room, never an empty one.
std::pair<double, double> padded(double lo, double hi)
{
    if (!(hi > lo)) return {lo - 1, hi + 1};
    const double pad = (hi - lo) * 0.05;
    return {lo - pad, hi + pad};
}

// The four voltage curves share one range and the frequency has its own. Hidden curves count too,
// so switching one off does not move the scale.
void fill(const Parts& p, const CurveChart& data)
{
    const int n = std::clamp(data.points, 0, kCurvePoints);
    double lo = 0, hi = 0, flo = 0, fhi = 0;
    bool first = true, ffirst = true;
    for (std::size_t ch = 0; ch < 5; ++ch) {
        QList<QPointF> pts;
        pts.reserve(n);
        for (int i = 0; i < n && i < static_cast<int>(data.values[ch].size()); ++i) {
            const double v = data.values[ch][std::size_t(i)];
            pts.append({double(i + 1), v});  // X counts the points from 1
            double& a = ch < 4 ? lo : flo;
            double& b = ch < 4 ? hi : fhi;
            bool& f = ch < 4 ? first : ffirst;
            // The first value seeds both ends. Starting from 0 instead would stretch a curve of
            // 390 to 400 down to 0 and flatten it.
            if (f) { a = b = v; f = false; }
            a = std::min(a, v);
            b = std::max(b, v);
        }
        p.series[ch]->replace(pts);
    }
    // Values from 210 to 230 give 209 to 231; a constant 50, or no points at all (0), gets one
    // unit either side.
    const auto [ulo, uhi] = padded(lo, hi);
    const auto [flo2, fhi2] = padded(flo, fhi);
    p.au->setRange(ulo, uhi);
    p.af->setRange(flo2, fhi2);
    // At least 1 to 2, so that no point or a single one still leaves the axis a width.
    p.ax->setRange(1, std::max(2, n));
    p.ax->relabel();
}

// Rounds to the nearest point: x = 3.4 gives point 3, index 2. Positions without a label give an
// empty text.
QString label_of(const CurveChart& d, double x)
{
    const long i = std::lround(x) - 1;
    if (i < 0 || i >= static_cast<long>(d.labels.size())) return {};
    return d.labels[std::size_t(i)];
}

}  // namespace

TestCurveView::TestCurveView(TestWindow kind, QWidget* parent) : QWidget(parent), kind_(kind)
{
    setObjectName(QStringLiteral("Pego1"));
    chart_ = new QChart;
    // The labeler looks at data_ each time it is called, so later data needs no new axis.
    const Parts p = build_chart(chart_, kind, [this](double x) { return label_of(data_, x); });
    ax_ = p.ax;
    au_ = p.au;
    af_ = p.af;
    series_ = p.series;
    readout_ = new ReadoutTable(chart_);
    readout_->set_cell(2, kBlank);
    readout_->set_cell(4, kBlank);
    view_ = new QChartView(chart_, this);
    view_->setRubberBand(QChartView::RectangleRubberBand);
    view_->setRenderHint(QPainter::Antialiasing);
    view_->setMouseTracking(true);
    view_->viewport()->setMouseTracking(true);
    view_->viewport()->installEventFilter(this);
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->addWidget(view_);
    fill(p, data_);
}

void TestCurveView::show_curves(const CurveChart& data)
{
    data_ = data;
    // Before fill: a reset afterwards would put back the range from before the zoom in place of
    // the new one.
    chart_->zoomReset();
    fill({ax_, au_, af_, series_}, data_);
}

// subset must be 0 to 4, as it indexes the series directly.
void TestCurveView::set_shown(int subset, bool on) { series_[std::size_t(subset)]->setVisible(on); }
bool TestCurveView::shown(int subset) const { return series_[std::size_t(subset)]->isVisible(); }

void TestCurveView::undo_zoom()
{
    chart_->zoomReset();
    fill({ax_, au_, af_, series_}, data_);
}

// Neither zoom nor hidden curves carry over, since a fresh chart is built and filled from data_.
QImage TestCurveView::picture(QSizeF size, qreal scale) const
{
    QGraphicsScene scene;
    auto* c = new QChart;  // owned by the scene
    scene.addItem(c);
    c->resize(size);
    const CurveChart& d = data_;
    const Parts p = build_chart(c, kind_, [&d](double x) { return label_of(d, x); });
    fill(p, d);
    settle_chart(c);
    QImage img((size * scale).toSize(), QImage::Format_RGB32);
    // At scale 2 a 600 x 400 chart gets 1200 x 800 pixels while the painter still works in 600 x
    // 400 units.
    img.setDevicePixelRatio(scale);
    img.fill(kPanel);
    QPainter painter(&img);
    painter.setRenderHint(QPainter::Antialiasing);
    scene.render(&painter, QRectF(QPointF(0, 0), size), QRectF(QPointF(0, 0), size));
    painter.end();
    img.setDevicePixelRatio(1.0);
    return img;
}

QString TestCurveView::readout_cell(int k) const { return readout_->cell(k); }

void TestCurveView::Pego1_MouseMove(QPointF view_pos)
{
    // The view maps whole pixels; the offset keeps the pointer's fraction.
    const QPoint px = view_pos.toPoint();
    // A pointer at 10.6 maps pixel 11 and adds -0.4.
    const QPointF scene = view_->mapToScene(px) + (view_pos - QPointF(px));
    // Measured against a voltage series, so the value shown is on the voltage scale even over the
    // frequency curve.
    const QPointF at = chart_->mapToValue(chart_->mapFromScene(scene), series_[0]);
    const double x = at.x();
    if (x >= 1 && x <= kCurvePoints) {
        // Takes the point at or left of the pointer, unlike the axis labels: x = 3.7 reads label
        // index 2. The check above keeps p from going negative.
        const int p = static_cast<int>(std::floor(x)) - 1;
        const QString label = p < static_cast<int>(data_.labels.size()) ? data_.labels[std::size_t(p)] : QString();
        readout_->set_cell(2, fmt::number(at.y(), QStringLiteral("##0.0")));
        readout_->set_cell(4, fmt::number(fmt::leading_number(label), QStringLiteral("##0.0秒")));
    } else {
        readout_->set_cell(2, kBlank);
        readout_->set_cell(4, kBlank);
    }
}

bool TestCurveView::eventFilter(QObject* o, QEvent* e)
{
    if (o == view_->viewport() && e->type() == QEvent::MouseMove)
        Pego1_MouseMove(static_cast<QMouseEvent*>(e)->position());
    // The move is passed on, so the chart view still gets it for its rubber band.
    return QWidget::eventFilter(o, e);
}

}  // namespace testcontrol
