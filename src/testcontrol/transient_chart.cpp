#include "testcontrol/transient_chart.h"

#include <QBrush>
#include <QCategoryAxis>
#include <QChart>
#include <QGraphicsScene>
#include <QLineSeries>
#include <QPainter>
#include <QPen>
#include <QValueAxis>

namespace testcontrol {
namespace {

const std::array<const char*, 4> kNames{"A相", "B相", "C相", "平均相"};
const std::array<QColor, 4> kColours{QColor(255, 255, 0), QColor(0, 255, 0), QColor(255, 0, 0),
                                     QColor(0, 0, 255)};
// Line styles told apart at picture size: solid, dash, dot, dash-dot.
const std::array<Qt::PenStyle, 4> kStyles{Qt::SolidLine, Qt::DashLine, Qt::DotLine, Qt::DashDotLine};

bool one_curve(int sheet) { return sheet == 2 || sheet == 5; }

}  // namespace

TransientChart::TransientChart()
{
    for (auto& v : values_) v.assign(kPoints, 0.0f);
    labels_.assign(kPoints, QString());
}

void TransientChart::chart_init(Workbook& tran, Workbook& print)
{
    for (int p = 0; p < kPoints; ++p) {
        for (auto& v : values_) {
            if (static_cast<int>(v.size()) < kPoints) v.resize(kPoints, 0.0f);
            v[p] = 0.0f;
        }
        if (static_cast<int>(labels_.size()) < kPoints) labels_.resize(kPoints);
        if ((p + 1) % 67 == 0) labels_[p] = QString::number((p + 1) / 67);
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

QImage TransientChart::render(int sheet, int style, QSize size) const
{
    QGraphicsScene scene;
    auto* chart = new QChart;  // owned by the scene
    scene.addItem(chart);
    chart->resize(size);
    chart->legend()->setAlignment(Qt::AlignBottom);
    chart->setBackgroundBrush(style == 0 ? QBrush(QColor(0, 0, 64)) : QBrush(Qt::white));
    chart->setPlotAreaBackgroundVisible(style == 0);
    chart->setPlotAreaBackgroundBrush(QColor(0, 0, 96));
    auto* ax = new QValueAxis;
    ax->setRange(0, std::max(1, points_ - 1));
    ax->setLabelsVisible(false);
    chart->addAxis(ax, Qt::AlignBottom);
    const int n = one_curve(sheet) ? 1 : 4;
    for (int s = 0; s < n; ++s) {
        auto* series = new QLineSeries;
        series->setName(QString::fromUtf8(kNames[s]));
        QPen pen(kColours[s]);
        pen.setStyle(kStyles[s]);
        pen.setWidth(2);
        series->setPen(pen);
        QList<QPointF> pts;
        pts.reserve(points_);
        for (int j = 0; j < points_ && j < static_cast<int>(values_[s].size()); ++j) pts.append({double(j), values_[s][j]});
        series->replace(pts);
        chart->addSeries(series);
        auto* ay = new QValueAxis;
        ay->setRange(min_, max_);
        ay->setLinePenColor(kColours[s]);
        ay->setLabelsColor(style == 0 ? kColours[s] : QColor(Qt::black));
        chart->addAxis(ay, s % 2 == 0 ? Qt::AlignLeft : Qt::AlignRight);
        series->attachAxis(ax);
        series->attachAxis(ay);
    }
    QImage img(size, QImage::Format_ARGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    scene.render(&p, QRectF(QPointF(0, 0), size), QRectF(QPointF(0, 0), size));
    return img;
}

void TransientChart::chart_fmt(int first, int last, Workbook& tran, Workbook& print, bool print_shading)
{
    for (int i = first; i <= last; ++i) {
        tran.set_active_sheet(i);
        print.set_active_sheet(i);
        for (Workbook* b : {&tran, &print})
            if (const int id = b->first_object(i)) b->delete_object(i, id);
        const QImage screen = render(i, 0);
        const QImage printed = print_shading ? screen : render(i, 1);
        tran.add_picture(i, screen, kTranPictureAnchor);
        print.add_picture(i, printed, kPrintPictureAnchor);
    }
}

}  // namespace testcontrol
