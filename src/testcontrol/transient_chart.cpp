#include "testcontrol/transient_chart.h"

#include "workbook/sheet_paint.h"
#include "widgets/chart_axes.h"

#include <QBrush>
#include <QChart>
#include <QLegend>
#include <QLegendMarker>
#include <QGraphicsScene>
#include <QLineSeries>
#include <QPainter>
#include <QPen>
#include <algorithm>
#include <cmath>
#include <memory>

namespace testcontrol {
namespace {

const std::array<const char*, 4> kNames{"A相", "B相", "C相", "平均相"};
const std::array<QColor, 4> kColours{QColor(255, 255, 0), QColor(0, 255, 0), QColor(255, 0, 0),
                                     QColor(0, 0, 255)};
// Line styles told apart at picture size: solid, dash, dot, dash-dot, as
// dash lengths in pixels (empty: solid).
const std::array<QList<qreal>, 4> kDashes{QList<qreal>{}, QList<qreal>{8, 4}, QList<qreal>{2.5, 3},
                                          QList<qreal>{8, 3, 2.5, 3}};

bool one_curve(int sheet) { return sheet == 2 || sheet == 5; }

}  // namespace

TransientChart::TransientChart()
{
    for (auto& v : values_) v.assign(kPoints, 0.0f);
    labels_.assign(kPoints, QString());
}

void TransientChart::chart_init(Workbook& tran, Workbook& print)
{
    for (auto& v : values_) {
        if (static_cast<int>(v.size()) < kPoints) v.resize(kPoints, 0.0f);
        std::fill(v.begin(), v.begin() + kPoints, 0.0f);
    }
    // After a drawing the empty chart keeps its point count, scale and time
    // labels: a whole number written among its seconds would stand where
    // the drawing's own label belongs ("0.0 0.5 3 1.5"). Only a chart with
    // no time on its axis (start-up, a record without curves) is labelled
    // 1 to 12 at every 67th of its 804 points.
    bool timed = false;
    for (int p = 0; p < points_ && p < static_cast<int>(labels_.size()) && !timed; ++p)
        timed = !labels_[std::size_t(p)].isEmpty();
    if (!timed) {
        points_ = kPoints;
        min_ = 0;
        max_ = 1;
        labels_.assign(kPoints, QString());
        for (int p = 66; p < kPoints; p += 67) labels_[std::size_t(p)] = QString::number((p + 1) / 67);
    }
    for (int s = 1; s <= 6; ++s) {
        tran.set_active_sheet(s);
        print.set_active_sheet(s);
        for (Workbook* b : {&tran, &print}) {
            b->set_text(13, 6, QString());
            b->set_text(13, 8, QString());
        }
    }
    for (int r = 15; r <= 24; ++r)
        for (int c = 4; c <= 8; ++c) tran.set_text(r, c, QString());
}

void TransientChart::set_curves(const TransientCurves& c)
{
    points_ = c.points;
    for (int s = 0; s < 4; ++s) {
        if (static_cast<int>(values_[s].size()) < c.points) values_[s].resize(c.points, 0.0f);
        for (int j = 0; j < c.points && j < static_cast<int>(c.values[s].size()); ++j) values_[s][j] = c.values[s][j];
    }
    if (static_cast<int>(labels_.size()) < c.points) labels_.resize(c.points);
    for (int j = 0; j < c.points && j < c.labels.size(); ++j) labels_[j] = c.labels[j];
    min_ = c.axis_min;
    max_ = c.axis_max;
}

QImage TransientChart::render(int sheet, int style, QSizeF size, qreal scale,
                              QStringList* time_labels) const
{
    QGraphicsScene scene;
    auto* chart = new QChart;  // owned by the scene
    scene.addItem(chart);
    chart->resize(size);
    chart->setBackgroundRoundness(0);
    chart->setMargins(QMargins(4, 6, 16, 2));
    chart->legend()->setAlignment(Qt::AlignBottom);
    // The screen look shades the plot (the dark plot shows the yellow and
    // green curves); the print look has none, and its curves get a dark
    // edge instead so that the same colours still show on white paper.
    if (style == 0)
        style_plot(chart, {});
    else
        chart->setPlotAreaBackgroundVisible(false);

    const int points = std::max(0, points_);
    auto* ax = new LabelAxis([this](double x) { return label_at(x); }, true, 12, chart);
    ax->setRange(0, std::max(1, points - 1));
    ax->set_ticker([this](double lo, double hi, int target) { return time_ticks(lo, hi, target); });
    chart->addAxis(ax, Qt::AlignBottom);
    ax->fit_labels_to(chart);

    const int n = one_curve(sheet) ? 1 : 4;
    QList<QAbstractAxis*> grid_axes{ax};
    for (int s = 0; s < n; ++s) {
        // One vertical axis per curve, all on the same scale: the first
        // carries the labels, the others only keep the curves apart.
        auto* ay = new LabelAxis({}, false, 8, chart);
        ay->setRange(min_, max_);
        chart->addAxis(ay, Qt::AlignLeft);
        if (s == 0) {
            ay->fit_labels_to(chart);
            grid_axes.append(ay);
        } else {
            ay->setVisible(false);
        }
        QList<QPointF> pts;
        pts.reserve(points);
        for (int j = 0; j < points && j < static_cast<int>(values_[s].size()); ++j)
            pts.append({double(j), values_[s][j]});
        const EdgedCurve curve = add_curve(chart, QString::fromUtf8(kNames[s]), kColours[s], 1.6,
                                           kDashes[std::size_t(s)], style != 0);
        curve.replace(pts);
        curve.attach(ax);
        curve.attach(ay);
    }
    for (QAbstractAxis* a : grid_axes) {
        a->setGridLineColor(style == 0 ? QColor(90, 90, 100) : QColor(200, 200, 200));
        a->setLabelsColor(Qt::black);
    }
    settle_chart(chart);
    if (time_labels)
        *time_labels = ax->shown_labels();

    QImage img((size * scale).toSize(), QImage::Format_RGB32);
    img.setDevicePixelRatio(scale);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    scene.render(&p, QRectF(QPointF(0, 0), size), QRectF(QPointF(0, 0), size));
    p.end();
    img.setDevicePixelRatio(1.0);
    return img;
}

QString TransientChart::label_at(double x) const
{
    const long j = std::lround(x);
    if (j < 0 || j >= points_ || j >= static_cast<long>(labels_.size()))
        return {};
    return labels_[std::size_t(j)];
}

std::vector<double> TransientChart::time_ticks(double lo, double hi, int target) const
{
    // Ticks on points that carry a label: all of them when they are few
    // (the empty chart's 1 to 12), else every k-th, k a round number.
    std::vector<double> labelled;
    for (long j = std::max(0L, long(std::ceil(lo))); j <= long(hi) && j < long(labels_.size()); ++j)
        if (j < points_ && !labels_[std::size_t(j)].isEmpty()) labelled.push_back(double(j));
    const int n = static_cast<int>(labelled.size());
    if (n <= target) return labelled;
    const std::vector<double> steps = nice_ticks(0, double(n), std::max(1, target), true);
    const int k = steps.size() >= 2 ? int(steps[1] - steps[0]) : n;
    std::vector<double> out;
    for (int i = 0; i < n; i += k) out.push_back(labelled[std::size_t(i)]);
    return out;
}

namespace {

// Drawn when a sheet is first shown, printed, exported or saved, from the
// curves as they are now: most pictures (all twelve of a new record) are
// never looked at before they are replaced. Views and pages draw them again
// for the size they show them at: the pane layouts change the rows and
// columns under them.
void place_picture(const std::shared_ptr<const TransientChart>& snapshot, int sheet, int style,
                   Workbook& book, const wb::Anchor& at, qreal scale)
{
    book.add_picture(sheet,
                     wb::PictureImage::drawn_to_size(
                         [snapshot, sheet, style](QSizeF size, qreal s) { return snapshot->render(sheet, style, size, s); },
                         wb::anchor_size_px(book, sheet, at), scale),
                     at);
}

}  // namespace

void TransientChart::chart_fmt(int first, int last, Workbook& tran, Workbook& print, bool print_shading)
{
    const auto snapshot = std::make_shared<const TransientChart>(*this);
    for (int i = first; i <= last; ++i) {
        tran.set_active_sheet(i);
        print.set_active_sheet(i);
        for (Workbook* b : {&tran, &print})
            if (const int id = b->first_object(i)) b->delete_object(i, id);
        place_picture(snapshot, i, 0, tran, kTranPictureAnchor, 2.0);
        place_picture(snapshot, i, print_shading ? 0 : 1, print, kPrintPictureAnchor, kPrintScale);
    }
}

void TransientChart::place_print_picture(int sheet, Workbook& print, bool print_shading) const
{
    place_picture(std::make_shared<const TransientChart>(*this), sheet, print_shading ? 0 : 1, print,
                  kPrintPictureAnchor, kPrintScale);
}

}  // namespace testcontrol
