#include "widgets/chart_axes.h"

#include <QAbstractAxis>
#include <QChart>
#include <QCoreApplication>
#include <QGraphicsScene>
#include <QFontMetricsF>
#include <QLegend>
#include <QLegendMarker>
#include <QLineSeries>
#include <QPainter>
#include <QSignalBlocker>
#include <algorithm>
#include <cmath>

std::vector<double> nice_ticks(double lo, double hi, int target, bool whole)
{
    std::vector<double> out;
    if (!std::isfinite(lo) || !std::isfinite(hi) || hi < lo)
        return out;
    if (target < 1)
        target = 1;
    const double span = hi - lo;
    double step = 1;
    if (span > 0) {
        const double raw = span / target;
        const double mag = std::pow(10.0, std::floor(std::log10(raw)));
        const double f = raw / mag;
        step = (f <= 1 ? 1 : f <= 2 ? 2 : f <= 5 ? 5 : 10) * mag;
    }
    if (whole)
        step = std::max(1.0, std::round(step));
    // Whole multiples of the step, so that a label does not wander as the
    // range scrolls; the small slack keeps an end that falls on a tick.
    const double eps = step * 1e-9;
    double k = std::ceil((lo - eps) / step);
    for (int guard = 0; guard < 1000; ++guard, ++k) {
        double v = k * step;
        if (v > hi + eps)
            break;
        if (std::abs(v) < eps)
            v = 0;  // no "-0"
        out.push_back(v);
    }
    return out;
}

std::vector<double> spread_labels(const std::vector<double>& tops, double height, double lo,
                                  double hi)
{
    std::vector<std::size_t> order(tops.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return tops[a] < tops[b]; });
    // Runs of labels stacked edge to edge; a run stands where its labels
    // move least (the mean of their wishes), inside lo..hi.
    struct Run {
        std::size_t first, count;
        double wish;  // sum of (wanted top - place in the run * height)
        double top;
    };
    const auto place = [&](Run& r) {
        r.top = r.wish / double(r.count);
        r.top = std::min(r.top, hi - double(r.count) * height);
        r.top = std::max(r.top, lo);
    };
    std::vector<Run> runs;
    for (std::size_t k = 0; k < order.size(); ++k) {
        Run r{k, 1, tops[order[k]], 0};
        place(r);
        while (!runs.empty() && runs.back().top + double(runs.back().count) * height > r.top) {
            Run& prev = runs.back();
            for (std::size_t j = 0; j < r.count; ++j)
                prev.wish += tops[order[r.first + j]] - double(prev.count + j) * height;
            prev.count += r.count;
            place(prev);
            r = prev;
            runs.pop_back();
        }
        runs.push_back(r);
    }
    std::vector<double> out(tops.size());
    for (const Run& r : runs)
        for (std::size_t j = 0; j < r.count; ++j)
            out[order[r.first + j]] = r.top + double(j) * height;
    return out;
}

LabelAxis::LabelAxis(Labeler labeler, bool whole, int ticks, QObject* parent)
    : QCategoryAxis(parent), labeler_(std::move(labeler)), whole_(whole), target_(ticks)
{
    setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    connect(this, &QValueAxis::rangeChanged, this, &LabelAxis::relabel);
    relabel();
}

void LabelAxis::set_labeler(Labeler labeler)
{
    labeler_ = std::move(labeler);
    relabel();
}

void LabelAxis::set_ticker(Ticker ticker)
{
    ticker_ = std::move(ticker);
    relabel();
}

void LabelAxis::set_tick_target(int ticks)
{
    target_ = ticks;
    relabel();
}

void LabelAxis::fit_labels_to(QChart* chart)
{
    fit_to_ = chart;
    connect(chart, &QChart::plotAreaChanged, this, [this](const QRectF& plot) {
        const double extent = orientation() == Qt::Horizontal ? plot.width() : plot.height();
        if (extent != fitted_extent_) {
            fitted_extent_ = extent;
            relabel();
        }
    });
}

// Whether n labels as wide as `widest` stand whole along the plot. The
// chart gives each label of a horizontal axis its share of the plot's
// width (the plot over one more than the labels, less a padding either
// side) and cuts a longer one short with "…"; labels up the side need
// some height each to stay apart.
bool LabelAxis::labels_fit(const QStringList& texts) const
{
    if (!fit_to_ || fitted_extent_ <= 0 || texts.isEmpty())
        return true;
    const QFontMetricsF fm(labelsFont());
    if (orientation() != Qt::Horizontal)
        return texts.size() * 2.2 * fm.height() <= fitted_extent_;
    double widest = 0;
    for (const QString& t : texts)
        widest = std::max(widest, fm.horizontalAdvance(t));
    constexpr double padding = 5;  // the chart's, each side, and a pixel to spare
    return fitted_extent_ / double(texts.size() + 1) - 2 * padding >= widest + 1;
}

void LabelAxis::relabel() { label_range(min(), max()); }

void LabelAxis::set_view_range(double lo, double hi)
{
    if (lo == min() && hi == max()) {
        relabel();
        return;
    }
    // Labelled for the new range first and quietly: the chart's axis item
    // reads the labels when it takes the range, whereas a change of labels
    // on its own lays the whole chart out again, both axes and all.
    {
        const QSignalBlocker quiet(this);
        label_range(lo, hi);
    }
    setRange(lo, hi);
}

void LabelAxis::label_range(double lo, double hi)
{
    if (relabelling_)
        return;
    relabelling_ = true;
    QStringList texts;
    std::vector<double> values;
    // Fewer labels, further apart, until they stand whole.
    for (int target = target_;; --target) {
        texts.clear();
        values.clear();
        const std::vector<double> ticks =
            ticker_ ? ticker_(lo, hi, target) : nice_ticks(lo, hi, target, whole_);
        const double step = ticks.size() >= 2 ? ticks[1] - ticks[0] : 1.0;
        const int decimals = step > 0 ? std::clamp(int(-std::floor(std::log10(step) + 1e-9)), 0, 6) : 0;
        for (double t : ticks) {
            const QString s = labeler_ ? labeler_(t) : QString::number(t, 'f', decimals);
            if (s.isEmpty())
                continue;
            texts.append(s);
            values.push_back(t);
        }
        if (target <= 1 || labels_fit(texts))
            break;
    }
    if (texts != shown_ || values != ticks_ || startValue() != lo) {
        for (const QString& old : categoriesLabels())
            remove(old);
        setStartValue(lo);
        // A category axis refuses a label it already has; equal texts (two
        // ticks in the same second) get invisible zero-width marks.
        for (qsizetype i = 0; i < texts.size(); ++i) {
            const auto repeats = std::count(texts.begin(), texts.begin() + i, texts[i]);
            append(texts[i] + QString(repeats, QChar(0x200B)), values[std::size_t(i)]);
        }
        shown_ = texts;
        ticks_ = values;
    }
    relabelling_ = false;
}

QColor plot_background() { return QColor(24, 24, 32); }

void style_plot(QChart* chart, std::initializer_list<QAbstractAxis*> axes)
{
    chart->setPlotAreaBackgroundBrush(plot_background());
    chart->setPlotAreaBackgroundVisible(true);
    for (QAbstractAxis* a : axes) {
        if (!a)
            continue;
        a->setGridLineColor(QColor(90, 90, 100));
        a->setMinorGridLineColor(QColor(60, 60, 70));
    }
}

void settle_chart(QChart* chart)
{
    // A change of axis labels or legend asks for a new layout through a
    // posted event; a few rounds let the labels and the plot agree.
    for (int i = 0; i < 4; ++i)
        QCoreApplication::sendPostedEvents(chart, QEvent::LayoutRequest);
}

QImage chart_picture(QChart* chart, const QSizeF& size, qreal scale)
{
    chart->resize(size);
    settle_chart(chart);
    QImage img((size * scale).toSize(), QImage::Format_RGB32);
    img.setDevicePixelRatio(scale);
    img.fill(Qt::white);
    {
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        chart->scene()->render(&p, QRectF(QPointF(0, 0), size), chart->sceneBoundingRect());
    }
    img.setDevicePixelRatio(1.0);
    return img;
}

void fit_legend(QChart* chart, Qt::Alignment row)
{
    QLegend* legend = chart->legend();
    const QFontMetricsF fm(legend->font());
    double need = 0;
    for (QLegendMarker* m : legend->markers())
        need += fm.horizontalAdvance(m->label()) + fm.height() + 18;  // marker, gaps
    const QMarginsF margins = chart->margins();
    const double room = chart->size().width() - margins.left() - margins.right() - 24;
    const Qt::Alignment want = need <= room ? row : Qt::AlignRight;
    if (legend->alignment() != want) {
        legend->setAlignment(want);
        // Laid out now, not at the next turn of the event loop, so that a
        // picture taken right away shows the new place.
        settle_chart(chart);
    }
}

void keep_legend_fitted(QChart* chart, Qt::Alignment row)
{
    chart->legend()->setAlignment(row);
    QObject::connect(chart, &QGraphicsWidget::geometryChanged, chart,
                     [chart, row] { fit_legend(chart, row); });
}

QPen curve_pen(const QColor& c, qreal w, const QList<qreal>& dashes)
{
    QPen pen(c, w, Qt::SolidLine, Qt::FlatCap, Qt::RoundJoin);
    if (!dashes.isEmpty()) {
        QList<qreal> units;  // Qt counts dashes in pen widths
        for (qreal d : dashes)
            units.append(d / w);
        pen.setDashPattern(units);
    }
    return pen;
}

void EdgedCurve::attach(QAbstractAxis* axis) const
{
    if (edge)
        edge->attachAxis(axis);
    curve->attachAxis(axis);
}

void EdgedCurve::replace(const QList<QPointF>& points) const
{
    if (edge)
        edge->replace(points);
    curve->replace(points);
}

void EdgedCurve::set_visible(bool on) const
{
    if (edge)
        edge->setVisible(on);
    curve->setVisible(on);
}

EdgedCurve add_curve(QChart* chart, const QString& name, const QColor& colour, qreal width,
                     const QList<qreal>& dashes, bool edged)
{
    EdgedCurve c;
    if (edged) {
        c.edge = new QLineSeries;
        c.edge->setPen(curve_pen(QColor(70, 70, 70), width + 1.8, dashes));
        chart->addSeries(c.edge);
        for (QLegendMarker* m : chart->legend()->markers(c.edge))
            m->setVisible(false);
    }
    c.curve = new QLineSeries;
    c.curve->setName(name);
    c.curve->setPen(curve_pen(colour, width, dashes));
    chart->addSeries(c.curve);
    return c;
}
