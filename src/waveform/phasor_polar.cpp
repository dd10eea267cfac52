#include "waveform/phasor_polar.h"

#include "widgets/chart_axes.h"

#include <QChartView>
#include <QGraphicsPathItem>
#include <QPainterPath>
#include <QLegend>
#include <QLegendMarker>
#include <QLineSeries>
#include <QPainter>
#include <QPolarChart>
#include <QValueAxis>
#include <QVBoxLayout>
#include <cmath>

namespace waveform {

namespace {
double norm(double a)
{
    double r = std::fmod(a, 360.0);
    return r < 0 ? r + 360 : r;
}
// A yellow, B green, C red: the phase colours of the program's other
// phasor diagrams and charts (the wave chart beside this one has A and C
// the other way round).
const std::array<QColor, 3> colors{QColor(255, 255, 0), QColor(0, 255, 0), QColor(255, 0, 0)};

// The diagram's angles count counter-clockwise from the right (A lies at
// 90, straight up); the chart's angular axis runs clockwise from the top.
double chart_angle(double a) { return norm(90.0 - a); }
}  // namespace

std::array<PhasorLine, 3> bx_phasors(double b, double c)
{
    std::array<PhasorLine, 3> out{};
    const double angles[] = {90, 90 + b, 90 + c};
    for (int k = 0; k < 3; ++k) {
        const double t = norm(angles[k]);
        out[static_cast<std::size_t>(k)].tip = {t, 150};
        out[static_cast<std::size_t>(k)].head = {PolarPt{norm(t - 2), 130}, PolarPt{t, 150},
                                                 PolarPt{norm(t + 2), 130}};
    }
    return out;
}

PhasorPolar::PhasorPolar(QWidget* parent) : QWidget(parent)
{
    auto* chart = chart_ = new QPolarChart();
    chart->setTitle(QStringLiteral("相量图"));
    chart->setBackgroundBrush(Qt::black);
    chart->setTitleBrush(Qt::white);
    chart->legend()->setLabelColor(Qt::white);
    // The angle scale reads the phasors' own angles: A, the reference, at
    // "0" on top, the angles growing counter-clockwise.
    auto* ang = new LabelAxis([](double q) { return QString::number(std::lround(norm(-q)) % 360); }, false, 12,
                              chart);
    ang->set_ticker([](double, double, int) {
        std::vector<double> t;
        for (int q = 0; q < 360; q += 30) t.push_back(q);
        return t;
    });
    ang->setRange(0, 360);
    ang->setLabelsColor(Qt::white);
    ang->setGridLineColor(QColor(80, 80, 80));
    auto* rad = new QValueAxis(chart);
    rad->setRange(0, 150);
    rad->setLabelsVisible(false);
    rad->setLineVisible(false);  // it would lie over phase A's vector
    chart->addAxis(ang, QPolarChart::PolarOrientationAngular);
    chart->addAxis(rad, QPolarChart::PolarOrientationRadial);
    const char* names[] = {"A相电压", "B相电压", "C相电压"};
    for (int k = 0; k < 3; ++k) {
        auto* v = new QLineSeries(chart);
        v->setName(QString::fromUtf8(names[k]));
        v->setPen(QPen(colors[static_cast<std::size_t>(k)], 2));
        chart->addSeries(v);
        v->attachAxis(ang);
        v->attachAxis(rad);
        vec_[static_cast<std::size_t>(k)] = v;
        // The V of the arrowhead is drawn on the chart where its three
        // points fall: a polar line between 358 and 2 degrees would go the
        // long way round.
        auto* h = new QGraphicsPathItem(chart);
        h->setPen(QPen(colors[static_cast<std::size_t>(k)], 2));
        h->setZValue(5);
        head_[static_cast<std::size_t>(k)] = h;
    }
    connect(chart, &QChart::plotAreaChanged, this, &PhasorPolar::place_heads);
    view_ = new QChartView(chart, this);
    view_->setRenderHint(QPainter::Antialiasing);
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->addWidget(view_);
    creat_pepso(0, 0, 0);
}

void PhasorPolar::creat_pepso(double /*a*/, double b, double c)
{
    lines_ = bx_phasors(b, c);
    for (int k = 0; k < 3; ++k) {
        const PhasorLine& l = lines_[static_cast<std::size_t>(k)];
        const double q = chart_angle(l.tip.angle);
        vec_[static_cast<std::size_t>(k)]->replace(QList<QPointF>{QPointF(q, 0), QPointF(q, l.tip.radius)});
    }
    place_heads();
}

void PhasorPolar::place_heads()
{
    for (std::size_t k = 0; k < 3; ++k) {
        QPainterPath path;
        for (std::size_t i = 0; i < 3; ++i) {
            const PolarPt& p = lines_[k].head[i];
            const QPointF at = chart_->mapToPosition(QPointF(chart_angle(p.angle), p.radius), vec_[k]);
            if (i == 0) path.moveTo(at);
            else path.lineTo(at);
        }
        head_[k]->setPath(path);
    }
}

QImage PhasorPolar::picture(const QSizeF& size, qreal scale) const
{
    // Laid out afresh at the picture's size, drawn scale times as fine.
    const QSizeF old = chart_->size();
    chart_->resize(size);
    settle_chart(chart_);
    QImage img((size * scale).toSize(), QImage::Format_RGB32);
    img.setDevicePixelRatio(scale);
    img.fill(Qt::black);
    {
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        chart_->scene()->render(&p, QRectF(QPointF(0, 0), size), chart_->sceneBoundingRect());
    }
    chart_->resize(old);
    settle_chart(chart_);
    img.setDevicePixelRatio(1.0);
    return img;
}

QChart* PhasorPolar::chart() const { return chart_; }

}  // namespace waveform
