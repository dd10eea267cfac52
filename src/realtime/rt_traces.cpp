#include "realtime/rt_traces.h"

#include <QCategoryAxis>
#include <QChart>
#include <QLineSeries>
#include <QPainter>
#include <QValueAxis>

#include <algorithm>
#include <cmath>
#include <vector>

namespace realtime {

RtTraces::RtTraces(QChart* chart, const RtChartModel& model, QValueAxis* x_axis, QValueAxis* y_axis,
                   const std::array<QLineSeries*, kChartSubsets>& series)
    : QGraphicsItem(chart), chart_(chart), model_(model), ax_(x_axis), ay_(y_axis), series_(series)
{
    // Above the plot's background and grid, where the series would be.
    setZValue(10);
    plot_ = chart_->plotArea();
    QObject::connect(chart_, &QChart::plotAreaChanged, chart_, [this](const QRectF& r) {
        prepareGeometryChange();
        plot_ = r;
    });
    for (QValueAxis* a : {ax_, ay_})
        QObject::connect(a, &QValueAxis::rangeChanged, chart_, [this] { update(); });
    for (QLineSeries* s : series_) {
        QObject::connect(s, &QLineSeries::visibleChanged, chart_, [this] { update(); });
        QObject::connect(s, &QLineSeries::penChanged, chart_, [this] { update(); });
    }
}

void RtTraces::set_window(std::int64_t first, std::int64_t last)
{
    first_ = first;
    last_ = last;
    update();
}

void RtTraces::changed() { update(); }

QRectF RtTraces::boundingRect() const { return plot_; }

namespace {

// The pieces of the polyline pts[0..n-1] that the pen's dashes cover, the
// pattern starting at the first point (all of it for a solid pen).
void dash_lines(const QPointF* pts, int n, const QPen& pen, std::vector<QLineF>& out)
{
    out.clear();
    QList<qreal> pattern;
    if (pen.style() != Qt::SolidLine)
        for (qreal d : pen.dashPattern()) pattern.append(d * std::max<qreal>(pen.widthF(), 1.0));
    if (pattern.isEmpty()) {
        for (int i = 1; i < n; ++i) out.emplace_back(pts[i - 1], pts[i]);
        return;
    }
    qsizetype k = 0;        // the pattern's entry in hand: even ones draw
    qreal left = pattern[0];  // and what is left of it
    for (int i = 1; i < n; ++i) {
        const QPointF a = pts[i - 1], b = pts[i];
        const qreal len = QLineF(a, b).length();
        if (!(len > 0)) continue;
        const auto at = [&](qreal t) { return a + (b - a) * (t / len); };
        qreal t = 0;
        while (len - t > left) {
            if (k % 2 == 0) out.emplace_back(at(t), at(t + left));
            t += left;
            k = (k + 1) % pattern.size();
            left = pattern[k];
        }
        if (k % 2 == 0) out.emplace_back(at(t), b);
        left -= len - t;
    }
}

}  // namespace

void RtTraces::paint(QPainter* p, const QStyleOptionGraphicsItem*, QWidget*)
{
    const double x0 = ax_->min(), x1 = ax_->max(), y0 = ay_->min(), y1 = ay_->max();
    if (model_.count() == 0 || plot_.isEmpty() || !(x1 > x0) || !(y1 > y0)) return;
    // The window's points in the axes' range, and one beyond each edge so
    // that a line leaving the plot is drawn to its border.
    const std::int64_t held_first = model_.x_of(0), held_last = model_.x_of(model_.count() - 1);
    const std::int64_t from = std::max({first_, held_first, std::int64_t(std::floor(x0)) - 1});
    const std::int64_t to = std::min({last_, held_last, std::int64_t(std::ceil(x1)) + 1});
    if (to < from) return;
    const double sx = plot_.width() / (x1 - x0), sy = plot_.height() / (y1 - y0);
    const int i0 = int(from - held_first), count = int(to - from + 1);
    // The points' x once for all nine traces, and one buffer the nine
    // traces take in turn.
    std::vector<double> xs(static_cast<std::size_t>(count));
    for (int j = 0; j < count; ++j) xs[std::size_t(j)] = plot_.left() + (double(from + j) - x0) * sx;
    std::vector<QPointF> line(static_cast<std::size_t>(count));
    // On the screen (aliased) the raster engine draws a list of lines of a
    // solid pen straight into spans; a polyline goes through the general
    // stroker, which outlines every dash and fills the outlines, many times
    // the cost. So the dashes are cut here, the pattern running on along the
    // whole trace as the stroker runs it, and drawn as lines; the lines'
    // ends overlap at each point where the polyline joined them.
    const bool as_lines = !p->testRenderHint(QPainter::Antialiasing);
    std::vector<QLineF> segments;
    const double bottom = plot_.bottom();
    p->save();
    p->setClipRect(plot_);
    for (int k = 0; k < kChartSubsets; ++k) {
        const QLineSeries* s = series_[std::size_t(k)];
        if (!s->isVisible()) continue;
        const bool dots = s->pointsVisible();
        QPointF* out = line.data();
        const double* x = xs.data();
        int n = 0;
        if (dots) {
            model_.for_each_point(i0, i0 + count - 1, [&](const ChartPoint& v) {
                out[n] = {x[n], bottom - (double(v[std::size_t(k)]) - y0) * sy};
                ++n;
            });
        } else {
            // A steady value draws a straight run: its inner points add
            // nothing to the line but its cost, so the run keeps its ends.
            // The last two points' heights stay at hand (no height equals
            // the first NaNs, so the first two points are always kept).
            double y1 = std::nan(""), y2 = y1;
            model_.for_each_point(i0, i0 + count - 1, [&](const ChartPoint& v) {
                const double y = bottom - (double(v[std::size_t(k)]) - y0) * sy;
                const double at_x = *x++;
                if (y == y1 && y == y2) {
                    out[n - 1].setX(at_x);
                } else {
                    out[n++] = {at_x, y};
                    y2 = y1;
                    y1 = y;
                }
            });
        }
        QPen pen = s->pen();
        if (as_lines) {
            dash_lines(out, n, pen, segments);
            pen.setStyle(Qt::SolidLine);
            p->setPen(pen);
            p->drawLines(segments.data(), int(segments.size()));
        } else {
            p->setPen(pen);
            p->drawPolyline(out, n);
        }
        if (dots) {
            p->setBrush(s->pen().color());
            for (int i = 0; i < n; ++i) p->drawEllipse(out[i], 2.5, 2.5);
            p->setBrush(Qt::NoBrush);
        }
    }
    p->restore();
}

RtGrid::RtGrid(QChart* chart, QCategoryAxis* x_axis, QCategoryAxis* y_axis)
    : QGraphicsItem(chart), ax_(x_axis), ay_(y_axis)
{
    // Where the axes' grid lies: over the plot's background, under the axis
    // lines and the traces.
    setZValue(2);
    plot_ = chart->plotArea();
    QObject::connect(chart, &QChart::plotAreaChanged, chart, [this](const QRectF& r) {
        prepareGeometryChange();
        plot_ = r;
    });
    for (QCategoryAxis* a : {ax_, ay_}) {
        QObject::connect(a, &QValueAxis::rangeChanged, chart, [this] { update(); });
        QObject::connect(a, &QCategoryAxis::categoriesChanged, chart, [this] { update(); });
        QObject::connect(a, &QAbstractAxis::gridLinePenChanged, chart, [this] { update(); });
    }
}

QRectF RtGrid::boundingRect() const { return plot_.adjusted(-1, -1, 1, 1); }

namespace {

// The places of an axis' grid lines: its start, the ends of its categories
// inside its range, and the range's end.
std::vector<double> grid_values(QCategoryAxis* a)
{
    std::vector<double> out;
    const double lo = a->min(), hi = a->max();
    const auto add = [&](double v) {
        if (v >= lo && v <= hi) out.push_back(v);
    };
    add(a->startValue());
    for (const QString& c : a->categoriesLabels()) add(a->endValue(c));
    if (out.empty() || out.back() != hi) out.push_back(hi);
    return out;
}

}  // namespace

void RtGrid::paint(QPainter* p, const QStyleOptionGraphicsItem*, QWidget*)
{
    if (plot_.isEmpty()) return;
    std::vector<QLineF> lines;
    for (QCategoryAxis* a : {ax_, ay_}) {
        const double lo = a->min(), hi = a->max();
        if (!(hi > lo)) continue;
        const bool across = a->orientation() == Qt::Horizontal;
        const double scale = (across ? plot_.width() : plot_.height()) / (hi - lo);
        for (double v : grid_values(a)) {
            if (across) {
                const double x = plot_.left() + (v - lo) * scale;
                lines.emplace_back(x, plot_.top(), x, plot_.bottom());
            } else {
                const double y = plot_.bottom() - (v - lo) * scale;
                lines.emplace_back(plot_.left(), y, plot_.right(), y);
            }
        }
    }
    const QPen pen = ax_->gridLinePen();
    const QTransform t = p->transform();
    if (pen.widthF() > 0 || t.type() > QTransform::TxTranslate) {
        p->setPen(pen);
        p->drawLines(lines.data(), int(lines.size()));
        return;
    }
    // A hairline's pixels, as the raster engine sets them for an aliased
    // line: the pixel whose square holds the point, ends included.
    const QColor c = pen.color();
    p->save();
    p->resetTransform();
    for (const QLineF& l : lines) {
        const QPointF a = t.map(l.p1()), b = t.map(l.p2());
        p->fillRect(QRect(QPoint(int(std::floor(a.x())), int(std::floor(a.y()))),
                          QPoint(int(std::floor(b.x())), int(std::floor(b.y())))),
                    c);
    }
    p->restore();
}

}  // namespace realtime
