#include "realtime/phasor.h"

#include <QPainter>
#include <QtMath>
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

// The diagram's bearing runs clockwise from the top; the meter's angles
// run counter-clockwise.
double chart_angle(double a)
{
    double x = std::fmod(360.0 - a, 360.0);
    return x < 0 ? x + 360.0 : x;
}

// The frame round the black face and the gap inside it, as the diagram has
// always been drawn; the face's rounded corners; the ticks across the rim.
constexpr int kFrame = 9, kGap = 2;
constexpr double kCorner = 5, kTick = 3.5;
const QColor kGrid(70, 70, 70), kRim(214, 214, 214);

struct Plot {
    QPointF centre;
    double radius = 0;  // pixels at full scale
};

Plot plot_of(const QRect& r)
{
    const QRectF area = QRectF(r).adjusted(kFrame + kGap, kFrame + kGap, -kFrame - kGap, -kFrame - kGap);
    return {area.center(), std::max(0.0, std::min(area.width(), area.height()) / 2)};
}

QPointF at(const Plot& p, double bearing, double pixels)
{
    const double rad = qDegreesToRadians(bearing);
    return p.centre + QPointF(pixels * std::sin(rad), -pixels * std::cos(rad));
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
    // Grows both ways in its pane, as the chart view it replaced did.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void PhasorDiagram::creat_pepso(const std::array<float, 12>& a)
{
    std::array<float, 6> ang{}, mag{};
    for (std::size_t i = 0; i < 6; ++i) {
        ang[i] = a[i];
        mag[i] = a[i + 6];
    }
    vectors_ = phasor_vectors(ang, mag);
    update();
}

QPointF PhasorDiagram::to_widget(const PolarPoint& p) const
{
    const Plot plot = plot_of(rect());
    return at(plot, chart_angle(p.angle), p.radius * plot.radius / kFullScale);
}

QPolygonF PhasorDiagram::arrowhead_polygon(int i) const
{
    if (i < 0 || i > 5)
        return {};
    const PhasorVector& v = vectors_[std::size_t(i)];
    QPolygonF tri;
    if (v.arrow)
        for (const PolarPoint& p : v.head)
            tri.append(to_widget(p));
    return tri;
}

void PhasorDiagram::paintEvent(QPaintEvent*)
{
    QPainter g(this);
    g.setRenderHint(QPainter::Antialiasing);
    g.fillRect(rect(), palette().window());
    g.setPen(Qt::NoPen);
    g.setBrush(Qt::black);
    g.drawRoundedRect(QRectF(rect()).adjusted(kFrame, kFrame, -kFrame, -kFrame), kCorner, kCorner);

    const Plot p = plot_of(rect());
    const double unit = p.radius / kFullScale;
    g.setBrush(Qt::NoBrush);
    // Spokes every 30 degrees, then the rim over their ends with a tick
    // across it at each spoke.
    std::array<QLineF, 12> spokes, ticks;
    for (std::size_t k = 0; k < 12; ++k) {
        const double b = 30.0 * double(k);
        spokes[k] = QLineF(p.centre, at(p, b, p.radius));
        ticks[k] = QLineF(at(p, b, p.radius - kTick), at(p, b, p.radius + kTick));
    }
    g.setPen(QPen(kGrid, 1));
    g.drawLines(spokes.data(), int(spokes.size()));
    g.setPen(QPen(kRim, 1));
    g.drawEllipse(p.centre, p.radius, p.radius);
    g.drawLines(ticks.data(), int(ticks.size()));
    // Full scale of currents and voltages.
    g.setPen(QPen(Qt::white, 1));
    for (double r : {kCurrentScale, kVoltageScale})
        g.drawEllipse(p.centre, r * unit, r * unit);

    for (std::size_t i = 0; i < 6; ++i) {
        g.setPen(QPen(phasor_colors()[i], 2));
        g.drawLine(p.centre, to_widget(vectors_[i].tip));
    }
    // Arrowheads on top of every line, filled in their vector's colour.
    for (int i = 0; i < 6; ++i) {
        const QPolygonF tri = arrowhead_polygon(i);
        if (tri.isEmpty())
            continue;
        const QColor& c = phasor_colors()[std::size_t(i)];
        g.setPen(QPen(c, 1));
        g.setBrush(c);
        g.drawPolygon(tri);
    }
}

}  // namespace realtime
