#pragma once
// Chart axes whose labels the program writes: a point's own label (the
// time "10:00:05" of an inspection tick, the seconds of a test curve) or a
// number through a picture pattern such as "000.000". QtCharts' value axis
// only prints numbers through printf formats; a category axis carries any
// text, so LabelAxis puts its categories on round tick values of its current
// range and asks a function for each tick's text. It relabels itself
// whenever its range changes (zoom, a scrolling view), so the labels always
// name what lies under them.
#include <QCategoryAxis>
#include <QImage>
#include <QPen>
#include <QStringList>
#include <functional>
#include <initializer_list>
#include <vector>

class QAbstractAxis;
class QChart;
class QLineSeries;

// Round tick values covering lo..hi, about `target` of them, at steps of 1,
// 2 or 5 times a power of ten; with `whole` only whole numbers (the points
// of a curve), at least one apart.
std::vector<double> nice_ticks(double lo, double hi, int target, bool whole);

// Tops for labels of one height that want to stand at `tops` (in any
// order): labels that would overlap are moved apart, each group as little
// as it can around where its labels want to be, and all kept between lo
// and hi (as far as they fit). The result is in the order of `tops`.
std::vector<double> spread_labels(const std::vector<double>& tops, double height, double lo,
                                  double hi);

class LabelAxis : public QCategoryAxis {
    Q_OBJECT
public:
    // The text at a tick value; an empty text leaves that tick unlabelled.
    // Without a labeler the ticks show plain numbers with as many decimals
    // as their step needs.
    using Labeler = std::function<QString(double)>;
    // The tick values of a range for about `target` labels; nice_ticks
    // unless set.
    using Ticker = std::function<std::vector<double>(double lo, double hi, int target)>;

    explicit LabelAxis(Labeler labeler, bool whole = false, int ticks = 6,
                       QObject* parent = nullptr);

    void set_labeler(Labeler labeler);
    void set_ticker(Ticker ticker);
    void set_tick_target(int ticks);
    // Fewer ticks when the plot of chart (the chart the axis is added to)
    // is too small for the target number of labels side by side, so that
    // no label is cut short: the labels are measured as they are made.
    void fit_labels_to(QChart* chart);
    // Labels the ticks of the current range afresh (the data behind the
    // labeler changed while the range stayed).
    void relabel();
    // setRange for a view that moves often (a scrolling time axis): the
    // labels of lo..hi are in place when the chart takes the range, so the
    // chart is not laid out again for them.
    void set_view_range(double lo, double hi);

    // The texts shown, in axis order, and their values.
    const QStringList& shown_labels() const { return shown_; }
    const std::vector<double>& tick_values() const { return ticks_; }

private:
    void label_range(double lo, double hi);
    bool labels_fit(const QStringList& texts) const;
    Labeler labeler_;
    Ticker ticker_;
    bool whole_;
    int target_;
    QChart* fit_to_ = nullptr;   // fit_labels_to's chart
    double fitted_extent_ = 0;   // its plot's width (height up the side); 0 = not known yet
    bool relabelling_ = false;
    QStringList shown_;
    std::vector<double> ticks_;
};

// The plot behind curves whose colours are fixed (yellow, bright green, red,
// blue, white reference circles): a dark plot area with grey grid lines
// shows each of them, where a white one hides the yellow and the green. The
// chart around it stays light so that titles and labels read as on paper.
void style_plot(QChart* chart, std::initializer_list<QAbstractAxis*> axes);
QColor plot_background();

// The legend in one row at `row` (top or bottom) when every entry fits the
// chart's width, else as a column at the right, so that no name is cut
// short. keep_legend_fitted does so whenever the chart's size changes.
void fit_legend(QChart* chart, Qt::Alignment row);
void keep_legend_fitted(QChart* chart, Qt::Alignment row);

// Lays the chart out now rather than at the next turn of the event loop, so
// that a picture taken right away shows the labels and legend just set.
void settle_chart(QChart* chart);

// The chart laid out afresh at `size` (texts keep their point size, the plot
// takes the room) and drawn `scale` times as fine on white. The chart is
// left at that size: the caller puts its own size back.
QImage chart_picture(QChart* chart, const QSizeF& size, qreal scale);

// A curve's pen of width w with dashes of the given pixel lengths (empty:
// solid); flat ends, so that a curve and its edge dash alike.
QPen curve_pen(const QColor& c, qreal w, const QList<qreal>& dashes = {});

// A curve on a light plot: a dark edge under the coloured line keeps a
// yellow or bright green curve visible on white paper. Both series are
// added to chart (the edge first, without a legend entry); attach both to
// the axes and give both the points.
struct EdgedCurve {
    QLineSeries* edge = nullptr;  // nullptr when not edged
    QLineSeries* curve = nullptr;
    void attach(QAbstractAxis* axis) const;
    void replace(const QList<QPointF>& points) const;
    void set_visible(bool on) const;
};
EdgedCurve add_curve(QChart* chart, const QString& name, const QColor& colour, qreal width,
                     const QList<qreal>& dashes, bool edged);
