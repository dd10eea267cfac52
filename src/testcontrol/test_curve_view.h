#pragma once
// Pego1 of the two test windows: the five curves of a setting or
// fluctuation test (A, B, C, average on the voltage axis, the frequency on
// its own axis), the time axis labelled with the points' labels, the axes
// in their colours, rubber-band zoom, and the read-out table under the
// pointer ("纵坐标：" the value, "时间：" the seconds). The same chart drawn
// off-screen gives the picture of the window's own sheet.
#include "testcontrol/curve_fetch.h"

#include <QImage>
#include <QSizeF>
#include <QWidget>
#include <array>

class QChart;
class QChartView;
class QLineSeries;
class LabelAxis;
class ReadoutTable;

namespace testcontrol {

class TestCurveView : public QWidget {
    Q_OBJECT
public:
    TestCurveView(TestWindow kind, QWidget* parent = nullptr);

    // Re-initialise and redraw with data (the full view, every point).
    void show_curves(const CurveChart& data);
    void set_shown(int subset, bool on);
    bool shown(int subset) const;
    void undo_zoom();

    // The chart at size (96 per inch) with scale times the pixels, as the
    // sheet's picture; every curve of the data, without the read-out.
    QImage picture(QSizeF size, qreal scale) const;

    // The read-out's cells 0 to 4, as shown.
    QString readout_cell(int k) const;

    QChart* chart() const { return chart_; }
    QChartView* view() const { return view_; }
    LabelAxis* time_axis() const { return ax_; }
    LabelAxis* voltage_axis() const { return au_; }
    LabelAxis* frequency_axis() const { return af_; }
    QLineSeries* series(int k) const { return series_[std::size_t(k)]; }

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void Pego1_MouseMove(QPointF view_pos);

    TestWindow kind_;
    CurveChart data_;
    QChart* chart_;
    QChartView* view_;
    LabelAxis* ax_ = nullptr;
    LabelAxis* au_ = nullptr;
    LabelAxis* af_ = nullptr;
    std::array<QLineSeries*, 5> series_{};
    ReadoutTable* readout_ = nullptr;
};

}  // namespace testcontrol
