#include "waveform/phasor_polar.h"

#include <QChartView>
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
const std::array<QColor, 3> colors{QColor(255, 255, 0), QColor(0, 255, 0), QColor(255, 0, 0)};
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
    auto* chart = new QPolarChart();
    chart->setTitle(QStringLiteral("相量图"));
    chart->setBackgroundBrush(Qt::black);
    chart->setTitleBrush(Qt::white);
    chart->legend()->setLabelColor(Qt::white);
    auto* ang = new QValueAxis(chart);
    ang->setRange(0, 360);
    ang->setTickCount(13);
    ang->setLabelFormat(QStringLiteral("%d"));
    ang->setLabelsColor(Qt::white);
    auto* rad = new QValueAxis(chart);
    rad->setRange(0, 150);
    rad->setLabelsVisible(false);
    chart->addAxis(ang, QPolarChart::PolarOrientationAngular);
    chart->addAxis(rad, QPolarChart::PolarOrientationRadial);
    const char* names[] = {"A相电压", "B相电压", "C相电压"};
    for (int k = 0; k < 3; ++k) {
        auto* v = new QLineSeries(chart);
        v->setName(QString::fromUtf8(names[k]));
        auto* h = new QLineSeries(chart);
        for (QLineSeries* s : {v, h}) {
            QPen pen(colors[static_cast<std::size_t>(k)]);
            pen.setWidth(2);
            s->setPen(pen);
            chart->addSeries(s);
            s->attachAxis(ang);
            s->attachAxis(rad);
        }
        vec_[static_cast<std::size_t>(k)] = v;
        head_[static_cast<std::size_t>(k)] = h;
    }
    for (auto* m : chart->legend()->markers(nullptr)) {
        for (QLineSeries* h : head_)
            if (m->series() == h) m->setVisible(false);
    }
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
        vec_[static_cast<std::size_t>(k)]->replace(
            QList<QPointF>{QPointF(l.tip.angle, 0), QPointF(l.tip.angle, l.tip.radius)});
        QList<QPointF> h;
        for (const PolarPt& p : l.head) h.append(QPointF(p.angle, p.radius));
        head_[static_cast<std::size_t>(k)]->replace(h);
    }
}

QImage PhasorPolar::picture(const QSize& size) const
{
    QImage img(size, QImage::Format_RGB32);
    img.fill(Qt::black);
    QPainter p(&img);
    view_->render(&p, QRectF(QPointF(0, 0), QSizeF(size)), view_->rect());
    return img;
}

}  // namespace waveform
