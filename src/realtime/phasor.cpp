#include "realtime/phasor.h"

#include <QChartView>
#include <QGraphicsPolygonItem>
#include <QLineSeries>
#include <QPolarChart>
#include <QValueAxis>
#include <QVBoxLayout>
#include <cmath>

namespace realtime {

const std::array<QColor, 6>& phasor_colors()
{
    static const std::array<QColor, 6> c{QColor(255, 255, 0), QColor(0, 255, 0), QColor(255, 0, 0),
                                         QColor(255, 255, 0), QColor(0, 255, 0), QColor(255, 0, 0)};
    return c;
}

namespace {

void scale_group(const std::array<float, 6>& mag, int first, double full, std::array<double, 6>& len)
{
    float m = mag[first] > mag[first + 1] ? mag[first] : mag[first + 1];
    if (mag[first + 2] > m)
        m = mag[first + 2];
    for (int i = first; i < first + 3; ++i)
        len[i] = m == 0.0f ? full : static_cast<double>(mag[i]) * full / static_cast<double>(m);
}

// The chart's angular axis runs clockwise from the top; the meter's angles
// run counter-clockwise.
double chart_angle(double a)
{
    double x = std::fmod(360.0 - a, 360.0);
    return x < 0 ? x + 360.0 : x;
}

}  // namespace

std::array<PhasorVector, 6> phasor_vectors(const std::array<float, 6>& angles,
                                           const std::array<float, 6>& magnitudes)
{
    std::array<double, 6> len{};
    scale_group(magnitudes, 0, kVoltageScale, len);
    scale_group(magnitudes, 3, kCurrentScale, len);
    std::array<PhasorVector, 6> out{};
    for (std::size_t i = 0; i < 6; ++i) {
        const double th = angles[i], l = len[i];
        out[i].tip = {th, l};
        out[i].arrow = l > kArrowLength;
        if (out[i].arrow)
            out[i].head = {PolarPoint{th + 2, l - kArrowLength}, PolarPoint{th, l},
                           PolarPoint{th - 2, l - kArrowLength}};
    }
    return out;
}

PhasorDiagram::PhasorDiagram(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Pepso1"));
    auto* chart = chart_ = new QPolarChart;
    chart->legend()->hide();
    chart->setBackgroundBrush(QColor(0, 0, 0));
    chart->setMargins(QMargins(2, 2, 2, 2));
    auto* ang = new QValueAxis;
    ang->setRange(0, 360);
    ang->setTickCount(13);
    ang->setLabelsVisible(false);
    ang->setGridLineColor(QColor(70, 70, 70));
    auto* rad = new QValueAxis;
    rad->setRange(0, 160);
    rad->setTickCount(2);
    rad->setLabelsVisible(false);
    rad->setLineVisible(false);  // it would lie over the reference vector
    rad->setGridLineColor(QColor(70, 70, 70));
    chart->addAxis(ang, QPolarChart::PolarOrientationAngular);
    chart->addAxis(rad, QPolarChart::PolarOrientationRadial);
    // The two white reference circles: full scale of currents and voltages.
    for (double r : {kCurrentScale, kVoltageScale}) {
        auto* c = new QLineSeries;
        for (int a = 0; a <= 360; a += 5)
            c->append(a, r);
        c->setPen(QPen(Qt::white, 1));
        chart->addSeries(c);
        c->attachAxis(ang);
        c->attachAxis(rad);
    }
    for (std::size_t i = 0; i < 6; ++i) {
        lines_[i] = new QLineSeries;
        lines_[i]->setPen(QPen(phasor_colors()[i], 2));
        chart->addSeries(lines_[i]);
        lines_[i]->attachAxis(ang);
        lines_[i]->attachAxis(rad);
        // Arrowheads are filled triangles in the vector's colour, laid on
        // the chart where their three corners fall.
        arrows_[i] = new QGraphicsPolygonItem(chart);
        arrows_[i]->setBrush(phasor_colors()[i]);
        arrows_[i]->setPen(QPen(phasor_colors()[i], 1));
        arrows_[i]->setZValue(5);
        arrows_[i]->hide();
    }
    connect(chart, &QChart::plotAreaChanged, this, &PhasorDiagram::place_arrowheads);
    view_ = new QChartView(chart, this);
    view_->setRenderHint(QPainter::Antialiasing);
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->addWidget(view_);
}

void PhasorDiagram::creat_pepso(const std::array<float, 12>& a, bool measured)
{
    std::array<float, 6> ang{}, mag{};
    for (std::size_t i = 0; i < 6; ++i) {
        ang[i] = a[i];
        mag[i] = a[i + 6];
    }
    vectors_ = phasor_vectors(ang, mag);
    measured_ = measured;
    for (std::size_t i = 0; i < 6; ++i) {
        const PhasorVector& v = vectors_[i];
        // A vector on the radial axis at angle 0 is drawn from the origin
        // along its own angle.
        const double ca = chart_angle(v.tip.angle);
        lines_[i]->replace(QList<QPointF>{{ca, 0.0}, {ca, v.tip.radius}});
        QColor c = phasor_colors()[i];
        if (!measured) c.setAlpha(70);
        lines_[i]->setPen(QPen(c, measured ? 2 : 1.5, measured ? Qt::SolidLine : Qt::DashLine));
    }
    place_arrowheads();
}

void PhasorDiagram::place_arrowheads()
{
    for (std::size_t i = 0; i < 6; ++i) {
        const PhasorVector& v = vectors_[i];
        QGraphicsPolygonItem* item = arrows_[i];
        if (!measured_ || !v.arrow) {
            item->hide();
            continue;
        }
        QPolygonF tri;
        for (const PolarPoint& p : v.head)
            tri.append(chart_->mapToPosition(QPointF(chart_angle(p.angle), p.radius), lines_[i]));
        item->setPolygon(tri);
        item->show();
    }
}

}  // namespace realtime
