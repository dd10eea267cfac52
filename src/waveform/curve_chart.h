#pragma once
// The waveform windows' curve chart (Pego1) on QtCharts: subsets of points
// at x = 1, 2, ... (point 0 at 1), a manual upper Y limit, a list of shown
// subsets, rubber-band zoom with its undo, a one-row read-out drawn on the
// chart and an off-screen picture of it for sheets and JPG files.
#include <QColor>
#include <QImage>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <vector>

class QBarSeries;
class QChart;
class QAction;
class QChartView;
class QGraphicsSimpleTextItem;
class QLineSeries;
class QValueAxis;
class LabelAxis;

namespace waveform {

class CurveChart : public QWidget {
    Q_OBJECT
public:
    explicit CurveChart(QWidget* parent = nullptr);

    void set_title(const QString& t);
    QString title() const;
    // Subsets afresh, with their labels and colours; every point 0.
    void set_subsets(const QStringList& labels, const std::vector<QColor>& colors, int points);
    void set_pen_style(int subset, Qt::PenStyle style);
    // Draw the subsets as bars side by side (a bar chart of orders) instead
    // of curves; takes effect at the next set_subsets.
    void set_bars(bool on);
    bool bars() const { return bars_ != nullptr; }
    int subset_count() const { return static_cast<int>(data_.size()); }
    int point_count() const { return points_; }
    void set_point_count(int n);
    void set_points(int subset, const std::vector<float>& values);
    const std::vector<float>& points(int subset) const { return data_[static_cast<std::size_t>(subset)]; }
    QString subset_label(int subset) const;
    QColor subset_color(int subset) const;

    // The shown-subset list; the other subsets keep their data.
    void set_shown(const std::vector<int>& subsets);
    const std::vector<int>& shown() const { return shown_; }

    void set_y_max(double v);
    double y_max() const { return y_max_; }
    // The points in view, from first (0-based) for count points.
    void set_view(int first, int count);
    int view_first() const;
    int view_last() const;
    // Takes the new data into the series; undo_zoom shows every point again.
    void reset();
    void undo_zoom();
    bool zoomed() const { return zoomed_; }

    // Graph coordinates of a position in the chart view (x = 1 at point 0).
    QPointF graph_at(const QPoint& view_pos) const;
    QPoint last_pointer() const { return last_pointer_; }

    // The read-out row: cells drawn in one line at the chart's top.
    void set_readout(const QStringList& cells, const QColor& color);
    void set_readout_cell(int k, const QString& t);
    QString readout_cell(int k) const { return readout_.value(k); }

    // The expert options, off unless switched on: zooming into the values as
    // well as into a range of points (a rectangle instead of a strip), and
    // the chart's own context actions (copy the picture, show the points).
    void set_expert_options(bool on);
    // An item of the window's own in the chart's pop-up menu, offered to
    // every user (the expert items show only with the expert options).
    QAction* add_menu_item(const QString& text, const QString& object_name);
    bool expert_options() const { return expert_; }
    double y_view_min() const;
    double y_view_max() const;

    // The chart drawn off-screen at size.
    // The chart laid out at size (96 per inch), drawn scale times as fine.
    QImage picture(const QSizeF& size, qreal scale = 1.0) const;
    QChartView* view() const { return view_; }

Q_SIGNALS:
    void pointer_moved();
    void zoom_changed();

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void refill();
    void make_bars(const std::vector<QColor>& colors);
    void update_readout();
    QChart* chart_;
    QChartView* view_;
    QValueAxis* ax_;
    LabelAxis* points_axis_;  // ax_, numbering the points
    QValueAxis* ay_;
    std::vector<QLineSeries*> series_;
    std::vector<std::vector<float>> data_;
    std::vector<int> shown_;
    int points_ = 0;
    double y_max_ = 0;
    bool zoomed_ = false;
    bool expert_ = false;
    QAction* points_action_ = nullptr;
    QList<QAction*> expert_actions_;
    QList<QAction*> own_items_;
    bool bar_mode_ = false;
    QBarSeries* bars_ = nullptr;
    QPoint last_pointer_;
    QStringList readout_;
    QGraphicsSimpleTextItem* readout_item_ = nullptr;
};

}  // namespace waveform
