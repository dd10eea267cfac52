#pragma once
// The nine traces of the real-time chart, drawn straight from its model over
// the chart's plot. QtCharts rebuilds a line series' whole path (and the
// outline it keeps for hit tests) on every change, so a tick that moved a
// thousand points on nine series cost milliseconds; here a tick only marks
// the traces for repainting, whatever the points shown or logged, and a
// paint draws the points of the view once. The chart's own (empty) series
// stay for the legend, the pens, the visibility and the value mapping.
#include "realtime/rt_chart_model.h"

#include <QGraphicsItem>
#include <array>
#include <cstdint>

class QAbstractAxis;
class QCategoryAxis;
class QChart;
class QLineSeries;
class QValueAxis;

namespace realtime {

class RtTraces : public QGraphicsItem {
public:
    RtTraces(QChart* chart, const RtChartModel& model, QValueAxis* x_axis, QValueAxis* y_axis,
             const std::array<QLineSeries*, kChartSubsets>& series);

    // The points the view holds: graph x first..last (none when last < first).
    void set_window(std::int64_t first, std::int64_t last);
    std::int64_t window_first() const { return first_; }
    std::int64_t window_last() const { return last_; }
    int window_size() const { return last_ >= first_ ? int(last_ - first_ + 1) : 0; }
    // The model or the series' looks changed: draw again.
    void changed();

    QRectF boundingRect() const override;
    void paint(QPainter* p, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

private:
    QChart* chart_;
    const RtChartModel& model_;
    QValueAxis* ax_;
    QValueAxis* ay_;
    std::array<QLineSeries*, kChartSubsets> series_;
    std::int64_t first_ = 1, last_ = 0;
    QRectF plot_;
};

// The grid of the real-time chart's plot, in place of the axes' own grid
// lines: a line at the start of each axis and at each of its labels, with
// the axis' grid pen. On the screen (a hairline pen) each line is one pixel
// filled, where the axes' line items stroked a few dozen lines a tick as the
// time axis scrolled; a picture drawn finer takes the pen as it is.
class RtGrid : public QGraphicsItem {
public:
    RtGrid(QChart* chart, QCategoryAxis* x_axis, QCategoryAxis* y_axis);

    QRectF boundingRect() const override;
    void paint(QPainter* p, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

private:
    QCategoryAxis* ax_;
    QCategoryAxis* ay_;
    QRectF plot_;
};

}  // namespace realtime
