#pragma once
// Pego1, the real-time chart: nine curves of the inspection ticks. The
// points live in an RtChartModel; the view is the newest `points shown` of
// them, which RtTraces draws straight from the model, so a tick costs the
// chart the same whatever is shown or logged. A drag zooms into a range of
// points (with the expert options into the values too); "恢复100%" undoes it.
//
// Both charts here are built when first needed: shown inside their window,
// asked for their view, chart, axes or series, or told to by ensure_built()
// (their pane comes to the front). Until then they keep only their settings
// and data, so that a pane behind another pane's tab costs the start-up
// nothing of the dearest part of a window, the charts' layout.
#include "realtime/rt_chart_model.h"

#include <QImage>
#include <QWidget>
#include <array>
#include <vector>

class QAction;
class QChart;
class QChartView;
class QLineSeries;
class QValueAxis;
class LabelAxis;

namespace realtime {

class RtTraces;

class RtChart : public QWidget {
    Q_OBJECT
public:
    explicit RtChart(QWidget* parent = nullptr);
    void ensure_built() const;

    // Set-up afresh: nine subsets, no points, 20 in view, Y 0..500.
    void pego1_init();
    void append(const QString& label, const ChartPoint& y);
    // Many points at once (a loaded record's log): the view is rebuilt once.
    struct LabelledPoint {
        QString label;
        ChartPoint y;
    };
    void append_points(const std::vector<LabelledPoint>& points);

    RtChartModel& model() { return model_; }
    const RtChartModel& model() const { return model_; }
    int points_shown() const { return shown_; }
    int points_in_view() const;  // the points the view holds (at most points_shown)
    void set_points_shown(int n);
    // "恢复100%": undo the zoom, 20 points in view.
    void restore_100();
    void set_y_max(double v);
    double y_max() const;
    void set_subset_visible(int subset, bool on);
    bool is_zoomed() const;
    // The expert options, off until the lower-case super-user logs in:
    // zooming into the values as well as into a range of points (a rectangle
    // instead of a strip), and the chart's own context actions (copy the
    // picture, show the points).
    void set_expert_options(bool on);
    bool expert_options() const { return expert_; }

    // The whole logged run drawn off-screen at size (scale times as fine),
    // whatever the view shows or how it is zoomed; the view stays as it is.
    QImage whole_run_picture(const QSizeF& size, qreal scale = 1.0) const;

    // The graph x under a widget position of the view (1 at the first
    // point, one unit per point).
    double graph_x(const QPoint& view_pos) const;
    QChartView* view() const { return ensure_built(), view_; }
    QChart* chart() const { return ensure_built(), chart_; }
    // The subset's series: its name, pen and visibility (its points are drawn
    // from the model).
    QLineSeries* series(int k) const { return ensure_built(), series_[static_cast<std::size_t>(k)]; }
    LabelAxis* time_axis() const { return ensure_built(), ax_; }
    LabelAxis* value_axis() const { return ensure_built(), ay_; }

Q_SIGNALS:
    void pointer_moved(double gx);

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    void build();
    void apply_expert_options();
    void set_axis_line_width(qreal w) const;
    void rebuild_view();
    QString point_label(double gx) const;
    RtChartModel model_;
    QChart* chart_ = nullptr;  // nullptr until built
    QChartView* view_ = nullptr;
    LabelAxis* ax_ = nullptr;
    LabelAxis* ay_ = nullptr;
    std::array<QLineSeries*, kChartSubsets> series_{};  // legend, pens, visibility; no points
    RtTraces* traces_ = nullptr;
    int shown_ = 20;
    bool expert_ = false;
    QAction* points_action_ = nullptr;
    // What an unbuilt chart keeps for its build.
    double y_max_ = 500;
    std::array<bool, kChartSubsets> subset_visible_;
};

// Pego2, the waveform chart of the virtual instrument: six traces of 512
// samples, voltages on the left axis, currents on the right; each axis
// follows the samples of its traces.
class WaveChart : public QWidget {
    Q_OBJECT
public:
    explicit WaveChart(QWidget* parent = nullptr);
    void ensure_built() const;
    // Samples into trace k from point `first` on (points past 511 are
    // dropped). The chart keeps them; they are drawn by redraw().
    void set_samples(int k, int first, const std::vector<float>& samples);
    // The chart takes the samples it keeps: every trace drawn anew, the
    // axes fitted to them.
    void redraw();
    // The samples trace k keeps (drawn or not yet).
    const std::vector<float>& samples(int k) const { return samples_[static_cast<std::size_t>(k)]; }
    // The traces of the ticked boxes (indexes 0..5, in order).
    void show_traces(const std::vector<int>& traces);
    bool trace_visible(int k) const;
    void restore_100();
    QChart* chart() const { return ensure_built(), chart_; }
    LabelAxis* voltage_axis() const { return ensure_built(), au_; }
    LabelAxis* current_axis() const { return ensure_built(), ai_; }

protected:
    void showEvent(QShowEvent* e) override;

private:
    void build();
    void fit_axes();
    QChart* chart_ = nullptr;  // nullptr until built
    QChartView* view_ = nullptr;
    LabelAxis* au_ = nullptr;
    LabelAxis* ai_ = nullptr;
    std::array<QLineSeries*, 6> series_{};
    // The traces' samples and visibility, kept also before the build.
    std::array<std::vector<float>, 6> samples_;
    std::array<bool, 6> visible_;
};

// True when w lies inside its window's area (not moved off it, as a pane
// behind another pane's tab is).
bool inside_window(const QWidget* w);

}  // namespace realtime
