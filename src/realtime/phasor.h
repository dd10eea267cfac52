#pragma once
// The phasor diagram of the three phase voltages and currents: the pure
// geometry (vector lengths and arrowheads) and the widget that draws it.
#include <QColor>
#include <QPolygonF>
#include <QWidget>
#include <array>

namespace realtime {

struct PolarPoint {
    double angle = 0;   // degrees, the meter's sense
    double radius = 0;  // diagram units
};

struct PhasorVector {
    PolarPoint tip;
    bool arrow = false;                // only vectors longer than 15
    std::array<PolarPoint, 3> head{};  // left base, tip, right base
};

// angles: Ua Ub Uc Ia Ib Ic; magnitudes the same order. Voltages scale to a
// longest of 150, currents to 120 (all full length when the longest is 0).
std::array<PhasorVector, 6> phasor_vectors(const std::array<float, 6>& angles,
                                           const std::array<float, 6>& magnitudes);
constexpr double kVoltageScale = 150, kCurrentScale = 120, kArrowLength = 15;
constexpr double kFullScale = 160;  // the rim of the diagram
const std::array<QColor, 6>& phasor_colors();
// What start-up, a new record and a loaded record draw: the voltages 150
// long at 0, 120 and 240 degrees, the currents 120 long on them.
inline constexpr std::array<float, 12> kSetUpArguments{0, 120, 240, 0, 120, 240, 100, 100, 100, 100, 100, 100};

// Pepso1. Angle 0 (phase A voltage, the reference) points straight up;
// angles grow counter-clockwise. Painted directly: it sits in the main
// window from the start, where a chart scene would cost start-up time.
class PhasorDiagram : public QWidget {
    Q_OBJECT
public:
    explicit PhasorDiagram(QWidget* parent = nullptr);
    // The twelve arguments in their order: angles Ua Ub Uc Ia Ib Ic, then
    // magnitudes Ua Ub Uc Ia Ib Ic. Every vector is drawn as a solid line
    // in its phase's colour, with an arrowhead when longer than 15.
    void creat_pepso(const std::array<float, 12>& args);
    const std::array<PhasorVector, 6>& vectors() const { return vectors_; }
    // Where a point of the diagram falls in the widget at its present size.
    QPointF to_widget(const PolarPoint& p) const;
    // The filled arrowhead of vector i in widget coordinates; empty when
    // the vector is drawn without one.
    QPolygonF arrowhead_polygon(int i) const;

    QSize sizeHint() const override { return {68, 68}; }
    QSize minimumSizeHint() const override { return {68, 68}; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    std::array<PhasorVector, 6> vectors_{};
};

}  // namespace realtime
