/*
 * Keeps rows of float values and draws them on a QtCharts chart as curves or grouped bars.
 * set_subsets builds the series and zeroed rows; set_points changes the rows alone, and reset()
 * copies them into the series, so new values stay unseen until then. Point i stands at x = i + 1,
 * which is why axis limits and 0-based point numbers differ by one. zoomed_ turns true when the x
 * axis moves, by mouse or by set_view, and undo_zoom clears it.
 */
#include "waveform/curve_chart.h"

#include "widgets/chart_axes.h"

#include <QAction>
#include <QChart>
#include <QClipboard>
#include <QGuiApplication>
#include <QBarSeries>
#include <QBarSet>
#include <QChartView>
#include <QLegend>
#include <QLegendMarker>
#include <QGraphicsSimpleTextItem>
#include <QLineSeries>
#include <QMouseEvent>
#include <QPainter>
#include <QValueAxis>
#include <QVBoxLayout>
#include <algorithm>

namespace waveform {

CurveChart::CurveChart(QWidget* parent) : QWidget(parent)
{
    chart_ = new QChart();
    chart_->legend()->setAlignment(Qt::AlignBottom);
    view_ = new QChartView(chart_, this);
    view_->setRenderHint(QPainter::Antialiasing, false);
    view_->setMouseTracking(true);
    view_->viewport()->setMouseTracking(true);
    // Mouse moves go to the viewport, not to this widget, so eventFilter has to catch them there;
    // tracking makes them come without a pressed button.
    view_->viewport()->installEventFilter(this);
    // The points are numbered by whole, round ticks as on the other charts,
    // from the first point even before there are any.
    points_axis_ = new LabelAxis({}, true, 8, chart_);
    points_axis_->setRange(1, 2);
    ax_ = points_axis_;
    ay_ = new QValueAxis(chart_);
    chart_->addAxis(ax_, Qt::AlignBottom);
    chart_->addAxis(ay_, Qt::AlignLeft);
    points_axis_->fit_labels_to(chart_);
    // A dark plot: the yellow, light green and pale curves show on it.
    style_plot(chart_, {ax_, ay_});
    // Connected after the first setRange, so that one does not count as a zoom. set_view and
    // undo_zoom block this signal and set zoomed_ themselves.
    connect(ax_, &QValueAxis::rangeChanged, this, [this] {
        zoomed_ = true;
        Q_EMIT zoom_changed();
    });
    readout_item_ = new QGraphicsSimpleTextItem(chart_);
    readout_item_->setPos(60, 4);
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->addWidget(view_);

    auto* copy = new QAction(QStringLiteral("复制图形"), view_);
    copy->setObjectName(QStringLiteral("copy_picture"));
    connect(copy, &QAction::triggered, this,
            [this] { QGuiApplication::clipboard()->setImage(picture(QSize(800, 400))); });
    auto* points = points_action_ = new QAction(QStringLiteral("显示数据点"), view_);
    points->setObjectName(QStringLiteral("show_points"));
    points->setCheckable(true);
    // Reaches the series that exist at the moment of the toggle; set_subsets gives later ones the
    // same state.
    connect(points, &QAction::toggled, this, [this](bool on) {
        for (QLineSeries* s : series_) s->setPointsVisible(on);
    });
    view_->addActions({copy, points});
    expert_actions_ = {copy, points};
    set_expert_options(false);
}

void CurveChart::set_expert_options(bool on)
{
    expert_ = on;
    view_->setRubberBand(on ? QChartView::RectangleRubberBand : QChartView::HorizontalRubberBand);
    // The menu must stay reachable for the window's own items: with the expert options off and one
    // own item, it opens with that item alone, since the expert actions are hidden below.
    view_->setContextMenuPolicy(on || !own_items_.isEmpty() ? Qt::ActionsContextMenu : Qt::NoContextMenu);
    for (QAction* a : std::as_const(expert_actions_)) {
        a->setEnabled(on);
        a->setVisible(on);
    }
}

QAction* CurveChart::add_menu_item(const QString& text, const QString& object_name)
{
    auto* a = new QAction(text, view_);
    a->setObjectName(object_name);
    view_->addAction(a);
    own_items_.append(a);
    // The menu policy depends on own_items_, so it is worked out again with the flag unchanged;
    // otherwise the first own item would have no menu to appear in while the expert options are
    // off.
    set_expert_options(expert_);
    return a;
}

double CurveChart::y_view_min() const { return ay_->min(); }
double CurveChart::y_view_max() const { return ay_->max(); }

void CurveChart::set_title(const QString& t) { chart_->setTitle(t); }
QString CurveChart::title() const { return chart_->title(); }

// Needs at least as many colours as labels, since colors is indexed unchecked, and points of 0 or
// more. All subsets are shown again, and pen styles set earlier go with the old series.
void CurveChart::set_subsets(const QStringList& labels, const std::vector<QColor>& colors, int points)
{
    for (QLineSeries* s : series_) {
        // removeSeries hands the series back to the caller, so it is deleted here.
        chart_->removeSeries(s);
        delete s;
    }
    series_.clear();
    data_.assign(static_cast<std::size_t>(labels.size()), std::vector<float>(static_cast<std::size_t>(points), 0.0f));
    points_ = points;
    shown_.clear();
    for (int k = 0; k < labels.size(); ++k) {
        auto* s = new QLineSeries(chart_);
        s->setName(labels[k]);
        s->setColor(colors[static_cast<std::size_t>(k)]);
        s->setPointsVisible(points_action_ && points_action_->isChecked());
        chart_->addSeries(s);
        s->attachAxis(ax_);
        s->attachAxis(ay_);
        series_.push_back(s);
        shown_.push_back(k);
    }
    if (bars_) {
        chart_->removeSeries(bars_);
        delete bars_;
        bars_ = nullptr;
    }
    if (bar_mode_) make_bars(colors);
}

void CurveChart::set_bars(bool on)
{
    bar_mode_ = on;
}

// Relies on series_ being filled already: each bar set takes its name from the line series of the
// same index. The sets belong to bars_ and are deleted with it.
void CurveChart::make_bars(const std::vector<QColor>& colors)
{
    // Bars of every subset side by side at each point; the line series keep
    // the data but draw nothing.
    bars_ = new QBarSeries(chart_);
    for (std::size_t k = 0; k < series_.size(); ++k) {
        auto* set = new QBarSet(series_[k]->name(), bars_);
        set->setColor(colors[k]);
        set->setBorderColor(colors[k]);
        bars_->append(set);
        // Without this the legend would name every subset twice, once for the line and once for
        // the bars.
        for (QLegendMarker* m : chart_->legend()->markers(series_[k])) m->setVisible(false);
    }
    // The width is that of the whole group at one point: with 4 subsets each bar is 0.2 wide, and
    // a gap of 0.2 stays between groups.
    bars_->setBarWidth(0.8);
    chart_->addSeries(bars_);
    bars_->attachAxis(ax_);
    bars_->attachAxis(ay_);
}

void CurveChart::set_pen_style(int subset, Qt::PenStyle style)
{
    QPen p = series_[static_cast<std::size_t>(subset)]->pen();
    p.setStyle(style);
    series_[static_cast<std::size_t>(subset)]->setPen(p);
}

// Cuts every row or pads it with zeros. Call it before set_points when the rows grow, because
// set_points trims to this count.
void CurveChart::set_point_count(int n)
{
    points_ = std::max(0, n);
    for (auto& d : data_) d.resize(static_cast<std::size_t>(points_), 0.0f);
}

void CurveChart::set_points(int subset, const std::vector<float>& values)
{
    auto& d = data_[static_cast<std::size_t>(subset)];
    d = values;
    // Keeps every row exactly points_ long: with points_ = 5, three values get two zeros, and
    // seven lose their last two.
    d.resize(static_cast<std::size_t>(points_), 0.0f);
}

QString CurveChart::subset_label(int subset) const { return series_[static_cast<std::size_t>(subset)]->name(); }
QColor CurveChart::subset_color(int subset) const { return series_[static_cast<std::size_t>(subset)]->color(); }

void CurveChart::set_shown(const std::vector<int>& subsets)
{
    shown_ = subsets;
    for (std::size_t k = 0; k < series_.size(); ++k)
        series_[k]->setVisible(std::find(shown_.begin(), shown_.end(), static_cast<int>(k)) != shown_.end());
}

void CurveChart::set_y_max(double v)
{
    y_max_ = v;
    // Starting from 0 keeps the zero line in view for a positive limit. With v = 100 and a
    // smallest value of -20 the axis runs from -20 to 100; hidden subsets count too.
    double lo = 0;
    for (const auto& d : data_)
        for (float x : d) lo = std::min(lo, static_cast<double>(x));
    ay_->setRange(std::min(lo, v), v);
}

void CurveChart::set_view(int first, int count)
{
    {
        const QSignalBlocker b(ax_);
        // first = 10 and count = 50 give the axis 11 to 60, which view_first and view_last turn
        // back into points 10 and 59. A count below 1 is taken as 1.
        ax_->setRange(first + 1, first + std::max(1, count));
    }
    points_axis_->relabel();  // its own signal was blocked with the rest
    zoomed_ = true;
}

int CurveChart::view_first() const { return std::max(0, static_cast<int>(ax_->min()) - 1); }
int CurveChart::view_last() const
{
    // A mouse zoom can leave a fractional limit, which is cut down: 59.4 gives point 58, at x =
    // 59. With no points the result is 0.
    return std::clamp(static_cast<int>(ax_->max()) - 1, 0, std::max(0, points_ - 1));
}

void CurveChart::refill()
{
    if (bars_) {
        // Bar i stands at x = i + 1 like point i of a curve: position 0 stays empty.
        const QList<QBarSet*> sets = bars_->barSets();
        for (std::size_t k = 0; k < series_.size() && k < std::size_t(sets.size()); ++k) {
            QBarSet* set = sets[qsizetype(k)];
            set->remove(0, set->count());
            QList<qreal> v{0.0};
            for (float x : data_[k]) v.append(x);
            set->append(v);
            series_[k]->clear();
        }
        return;
    }
    for (std::size_t k = 0; k < series_.size(); ++k) {
        QList<QPointF> pts;
        pts.reserve(static_cast<qsizetype>(data_[k].size()));
        for (std::size_t i = 0; i < data_[k].size(); ++i)
            pts.append(QPointF(static_cast<double>(i + 1), data_[k][i]));
        // Swaps all points in one call, so the chart is not updated point by point.
        series_[k]->replace(pts);
    }
}

// Works out the lower Y limit again from the new data under the same upper one. The x range, and
// with it a zoom, stays.
void CurveChart::reset()
{
    refill();
    set_y_max(y_max_);
}

void CurveChart::undo_zoom()
{
    chart_->zoomReset();
    {
        const QSignalBlocker b(ax_);
        // Set explicitly, since the point count may have changed since the zoom began. At least 2
        // keeps the axis from having no width with 0 or 1 points.
        ax_->setRange(1, std::max(2, points_));
    }
    points_axis_->relabel();  // its own signal was blocked with the rest
    set_y_max(y_max_);
    // Must come last: zoomReset above can move the x axis with its signal live, and that handler
    // sets the flag to true.
    zoomed_ = false;
}

QPointF CurveChart::graph_at(const QPoint& view_pos) const
{
    // The position passes from viewport to scene to chart before it becomes axis values;
    // last_pointer() is already in viewport coordinates and fits as it is.
    const QPointF scene = view_->mapToScene(view_pos);
    const QPointF local = chart_->mapFromScene(scene);
    return chart_->mapToValue(local, series_.empty() ? nullptr : series_.front());
}

void CurveChart::set_readout(const QStringList& cells, const QColor& color)
{
    readout_ = cells;
    readout_item_->setBrush(color);
    update_readout();
}

// Blank cells fill the gap up to k: with two cells, k = 4 makes the row five long. k must not be
// negative.
void CurveChart::set_readout_cell(int k, const QString& t)
{
    while (readout_.size() <= k) readout_.append(QString());
    readout_[k] = t;
    update_readout();
}

void CurveChart::update_readout() { readout_item_->setText(readout_.join(QStringLiteral(" "))); }

QImage CurveChart::picture(const QSizeF& size, qreal scale) const
{
    // Drawn at the picture's size, then put back.
    const QSizeF old = chart_->size();
    // This works on the live chart, not on a copy, so the old size has to be read before this
    // call.
    QImage img = chart_picture(chart_, size, scale);
    chart_->resize(old);
    settle_chart(chart_);
    return img;
}

bool CurveChart::eventFilter(QObject* o, QEvent* e)
{
    if (o == view_->viewport() && e->type() == QEvent::MouseMove) {
        // Stored before the signal, so that a slot can read last_pointer() at once. The event is
        // then passed on, and the view's rubber band still gets it.
        last_pointer_ = static_cast<QMouseEvent*>(e)->position().toPoint();
        Q_EMIT pointer_moved();
    }
    return QWidget::eventFilter(o, e);
}

}  // namespace waveform
