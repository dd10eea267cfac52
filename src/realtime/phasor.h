#pragma once
// The phasor diagram of the three phase voltages and currents: the pure
// geometry (vector lengths and arrowheads) and its polar chart.
#include <QColor>
#include <QWidget>
#include <array>

namespace QtCharts {}
class QChartView;
class QGraphicsPolygonItem;
class QLineSeries;
class QPolarChart;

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
const std::array<QColor, 6>& phasor_colors();

// Pepso1. Angle 0 (phase A voltage, the reference) points straight up;
// angles grow counter-clockwise.
class PhasorDiagram : public QWidget {
    Q_OBJECT
public:
    explicit PhasorDiagram(QWidget* parent = nullptr);
    // The twelve arguments in their order: angles Ua Ub Uc Ia Ib Ic, then
    // magnitudes Ua Ub Uc Ia Ib Ic. measured false: the set-up's vectors
    // (start-up, a new record), drawn faint and without arrowheads, so
    // that nobody takes them for a measurement.
    void creat_pepso(const std::array<float, 12>& args, bool measured = true);
    const std::array<PhasorVector, 6>& vectors() const { return vectors_; }
    bool measured() const { return measured_; }
    QChartView* view() const { return view_; }
    // The filled arrowhead of vector i (hidden when it has none).
    QGraphicsPolygonItem* arrowhead(int i) const { return arrows_[std::size_t(i)]; }

private:
    void place_arrowheads();
    QPolarChart* chart_;
    QChartView* view_;
    std::array<QLineSeries*, 6> lines_{};
    std::array<QGraphicsPolygonItem*, 6> arrows_{};
    std::array<PhasorVector, 6> vectors_{};
    bool measured_ = false;
};

}  // namespace realtime
