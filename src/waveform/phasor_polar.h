#pragma once
// The phasor diagram "相量图" of the waveform-analysis window: three
// voltage vectors of one length (angles only), A at 90 degrees and B, C 90
// degrees further than their angles (counter-clockwise from the right, so
// A points up, where the angle scale reads "0"), each tip with a V-shaped
// arrowhead; A yellow, B green, C red.
#include <QColor>
#include <QImage>
#include <QWidget>
#include <array>

class QChart;
class QChartView;
class QGraphicsPathItem;
class QLineSeries;
class QPolarChart;

namespace waveform {

struct PolarPt {
    double angle = 0, radius = 0;
};
struct PhasorLine {
    PolarPt tip;
    std::array<PolarPt, 3> head;  // -2 degrees at 130, the tip, +2 at 130
};
// Vectors A, B, C; angles normalised to 0..360.
std::array<PhasorLine, 3> bx_phasors(double b, double c);

class PhasorPolar : public QWidget {
    Q_OBJECT
public:
    explicit PhasorPolar(QWidget* parent = nullptr);
    // a is accepted for the caller's sake: A is the reference.
    void creat_pepso(double a, double b, double c);
    const std::array<PhasorLine, 3>& lines() const { return lines_; }
    // The diagram laid out at size (96 per inch), scale times as fine.
    QImage picture(const QSizeF& size, qreal scale = 1.0) const;
    QChart* chart() const;

private:
    void place_heads();
    QPolarChart* chart_;
    QChartView* view_;
    std::array<QLineSeries*, 3> vec_{};
    std::array<QGraphicsPathItem*, 3> head_{};
    std::array<PhasorLine, 3> lines_{};
};

}  // namespace waveform
