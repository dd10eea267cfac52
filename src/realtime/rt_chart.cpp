#include "realtime/rt_chart.h"

#include "platform/format.h"
#include "realtime/chart_page.h"
#include "realtime/patrol_rules.h"
#include "realtime/rt_traces.h"
#include "widgets/chart_axes.h"

#include <QAction>
#include <QChart>
#include <QClipboard>
#include <QGuiApplication>
#include <QChartView>
#include <QEvent>
#include <QGraphicsLayout>
#include <QGraphicsRectItem>
#include <QLineSeries>
#include <QMouseEvent>
#include <QVBoxLayout>
#include <QValueAxis>

namespace realtime {

bool inside_window(const QWidget* w)
{
    const QWidget* win = w->window();
    return win == w || win->rect().intersects(QRect(w->mapTo(win, QPoint(0, 0)), w->size()));
}

RtChart::RtChart(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Pego1"));
    subset_visible_.fill(true);
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
}

void RtChart::ensure_built() const
{
    if (!chart_)
        const_cast<RtChart*>(this)->build();
}

void RtChart::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    if (inside_window(this))
        ensure_built();
}

void RtChart::build()
{
    chart_ = new QChart;
    chart_->setTitle(QStringLiteral("实时曲线"));
    // The time axis names each tick by its point's time label; the value
    // axis prints through the chart's number pattern.
    ax_ = new LabelAxis([this](double gx) { return point_label(gx); }, true, 5, chart_);
    ay_ = new LabelAxis([](double v) { return fmt::number(v, QStringLiteral("000.000")); }, false, 5,
                        chart_);
    style_plot(chart_, {ax_, ay_});
    // Room on the right for the last time label, which sits on the edge.
    chart_->setMargins(QMargins(8, 8, 28, 8));
    keep_legend_fitted(chart_, Qt::AlignTop);
    chart_->addAxis(ax_, Qt::AlignBottom);
    chart_->addAxis(ay_, Qt::AlignLeft);
    set_axis_line_width(0);  // on the theme's pens, which the axes take when added
    ax_->fit_labels_to(chart_);
    ay_->fit_labels_to(chart_);
    // The axes' titles are empty: shown, the time axis' title item would
    // be laid out afresh at every tick, and the repaint would grow to take
    // in its place in the chart's corner. The grid is RtGrid's.
    for (LabelAxis* a : {ax_, ay_}) {
        a->setTitleVisible(false);
        a->setGridLineVisible(false);
    }
    const auto& subs = chart_subsets();
    for (std::size_t k = 0; k < series_.size(); ++k) {
        auto* s = new QLineSeries;
        s->setName(QString::fromUtf8(subs[k].label));
        // The three groups of three share a colour set and differ in dash.
        static const Qt::PenStyle dash[3] = {Qt::SolidLine, Qt::DashLine, Qt::DotLine};
        QPen pen(QColor::fromRgb(subs[k].rgb), 1.5, dash[k % 3]);
        s->setPen(pen);
        s->setUseOpenGL(false);
        chart_->addSeries(s);
        s->attachAxis(ax_);
        s->attachAxis(ay_);
        series_[k] = s;
    }
    // The chart's own background, a rounded rectangle behind everything,
    // is filled in spans the raster engine hands to its thread pool when
    // they are many: each tick's repaint of the plot woke those threads,
    // at more cost than the drawing. It is kept as a picture instead, drawn
    // afresh only when the chart's size or looks change.
    for (QGraphicsItem* i : chart_->childItems())
        if (i->type() == QGraphicsRectItem::Type && i->zValue() < 0)
            i->setCacheMode(QGraphicsItem::DeviceCoordinateCache);
    traces_ = new RtTraces(chart_, model_, ax_, ay_, series_);  // a child of the chart
    new RtGrid(chart_, ax_, ay_);
    view_ = new QChartView(chart_, this);
    view_->setMouseTracking(true);
    // A tick changes the plot and the time labels under it: one rectangle
    // around them is repainted with a plain clip, where the region of their
    // pieces made every line and text of the plot clip to a list of spans.
    view_->setViewportUpdateMode(QGraphicsView::BoundingRectViewportUpdate);
    // Nothing here draws past its bounds (the traces keep to the plot, the
    // plot is drawn aliased), so the rectangle is not grown by the two
    // pixels a view adds for antialiased edges: grown, it took in the title
    // and the value labels at the plot's side, drawn afresh at every tick.
    view_->setOptimizationFlag(QGraphicsView::DontAdjustForAntialiasing);
    view_->viewport()->setMouseTracking(true);
    view_->viewport()->installEventFilter(this);
    layout()->addWidget(view_);

    auto* copy = new QAction(QStringLiteral("复制图形"), view_);
    copy->setObjectName(QStringLiteral("copy_picture"));
    connect(copy, &QAction::triggered, this,
            [this] { QGuiApplication::clipboard()->setImage(chart_picture(view_)); });
    points_action_ = new QAction(QStringLiteral("显示数据点"), view_);
    points_action_->setObjectName(QStringLiteral("show_points"));
    points_action_->setCheckable(true);
    connect(points_action_, &QAction::toggled, this, [this](bool on) {
        for (QLineSeries* s : series_) s->setPointsVisible(on);
        traces_->changed();
    });
    view_->addActions({copy, points_action_});
    apply_expert_options();
    // The set-up, then what the chart was told before it was built.
    chart_->zoomReset();
    ay_->setRange(0, 500);
    if (y_max_ != 500)
        ay_->setMax(y_max_);
    for (std::size_t k = 0; k < series_.size(); ++k)
        series_[k]->setVisible(subset_visible_[k]);
    rebuild_view();
    if (isVisible()) {
        view_->show();
        layout()->activate();
    }
}

void RtChart::set_axis_line_width(qreal w) const
{
    // On the screen the grid, the ticks and the axis lines are hairlines:
    // one pixel as a line of width 1 is, but drawn and bounded without
    // stroking a path, a few dozen lines at every tick. A picture drawn
    // finer than the screen takes them at width 1, as wide as on paper.
    for (LabelAxis* a : {ax_, ay_}) {
        QPen grid = a->gridLinePen(), line = a->linePen();
        grid.setWidthF(w);
        line.setWidthF(w);
        a->setGridLinePen(grid);
        a->setLinePen(line);
    }
}

void RtChart::set_expert_options(bool on)
{
    expert_ = on;
    if (view_)
        apply_expert_options();
}

void RtChart::apply_expert_options()
{
    const bool on = expert_;
    view_->setRubberBand(on ? QChartView::RectangleRubberBand : QChartView::HorizontalRubberBand);
    view_->setContextMenuPolicy(on ? Qt::ActionsContextMenu : Qt::NoContextMenu);
    for (QAction* a : view_->actions()) a->setEnabled(on);
}

void RtChart::pego1_init()
{
    model_.clear();
    shown_ = kInitialPointsShown;
    y_max_ = 500;
    if (!chart_)
        return;
    chart_->zoomReset();
    ay_->setRange(0, 500);
    traces_->set_window(1, 0);
    ax_->setRange(1, shown_);
    ax_->relabel();
}

QString RtChart::point_label(double gx) const
{
    const int n = model_.count();
    if (n == 0)
        return {};
    const auto i = static_cast<std::int64_t>(std::llround(gx)) - model_.x_of(0);
    if (i < 0 || i >= n)
        return {};
    return model_.label(static_cast<int>(i));
}

void RtChart::append(const QString& label, const ChartPoint& y)
{
    model_.append(label, y);
    if (!chart_ || chart_->isZoomed())
        return;  // the zoomed view stays put; restore_100 catches up
    rebuild_view();
}

void RtChart::append_points(const std::vector<LabelledPoint>& points)
{
    for (const LabelledPoint& p : points)
        model_.append(p.label, p.y);
    if (chart_ && !chart_->isZoomed())
        rebuild_view();
}

void RtChart::rebuild_view()
{
    // The view holds the newest `shown` points; the traces draw them.
    const int n = model_.count();
    const std::int64_t last = n > 0 ? model_.x_of(n - 1) : 0;
    const std::int64_t first = std::max<std::int64_t>(n > 0 ? model_.x_of(0) : 1, last - shown_ + 1);
    traces_->set_window(first, last);
    const double from = std::max<double>(1.0, double(last) - shown_ + 1);
    ax_->set_view_range(from, from + shown_ - 1);  // relabels the new point where the range stays
    // On the screen, the new time labels are laid out now rather than at
    // the chart's next turn of the event loop: the plot and the labels are
    // repainted together, where the plot went first and the labels in a
    // second repaint around it.
    if (QGraphicsLayout* l = chart_->layout(); l && view_->isVisible())
        l->activate();
}

QImage RtChart::whole_run_picture(const QSizeF& size, qreal scale) const
{
    ensure_built();
    const double from = ax_->min(), to = ax_->max();
    const std::int64_t first = traces_->window_first(), last = traces_->window_last();
    const int n = model_.count();
    if (n > 0) {
        const std::int64_t a = model_.x_of(0), b = model_.x_of(n - 1);
        traces_->set_window(a, b);
        ax_->setRange(double(a), double(std::max(b, a + 1)));
    }
    // Laid out afresh at the picture's size, drawn, then put back.
    const QSizeF old = chart_->size();
    set_axis_line_width(1);
    QImage img = chart_picture(chart_, size, scale);
    set_axis_line_width(0);
    chart_->resize(old);
    traces_->set_window(first, last);
    ax_->setRange(from, to);
    settle_chart(chart_);
    return img;
}

int RtChart::points_in_view() const { return ensure_built(), traces_->window_size(); }

void RtChart::set_points_shown(int n)
{
    if (n <= 0)
        return;
    shown_ = n;
    if (chart_ && !chart_->isZoomed())
        rebuild_view();
}

void RtChart::restore_100()
{
    shown_ = kInitialPointsShown;
    if (!chart_)
        return;
    chart_->zoomReset();
    rebuild_view();
}

void RtChart::set_y_max(double v)
{
    y_max_ = v;
    if (ay_)
        ay_->setMax(v);
}
double RtChart::y_max() const { return ay_ ? ay_->max() : y_max_; }
void RtChart::set_subset_visible(int k, bool on)
{
    subset_visible_[static_cast<std::size_t>(k)] = on;
    if (chart_)
        series_[static_cast<std::size_t>(k)]->setVisible(on);
}
bool RtChart::is_zoomed() const { return chart_ && chart_->isZoomed(); }

double RtChart::graph_x(const QPoint& view_pos) const
{
    ensure_built();
    const QPointF scene = view_->mapToScene(view_pos);
    const QPointF item = chart_->mapFromScene(scene);
    return chart_->mapToValue(item, series_[0]).x();
}

bool RtChart::eventFilter(QObject* o, QEvent* e)
{
    if (view_ && o == view_->viewport() && e->type() == QEvent::MouseMove)
        Q_EMIT pointer_moved(graph_x(static_cast<QMouseEvent*>(e)->position().toPoint()));
    return QWidget::eventFilter(o, e);
}

WaveChart::WaveChart(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Pego2"));
    samples_.fill(std::vector<float>(512, 0.0f));
    visible_.fill(true);
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
}

void WaveChart::ensure_built() const
{
    if (!chart_)
        const_cast<WaveChart*>(this)->build();
}

void WaveChart::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    if (inside_window(this))
        ensure_built();
}

void WaveChart::build()
{
    chart_ = new QChart;
    chart_->setTitle(QStringLiteral("波形曲线"));
    chart_->setMargins(QMargins(6, 6, 6, 6));
    auto* ax = new LabelAxis({}, true, 8, chart_);
    ax->setRange(0, 511);
    au_ = new LabelAxis({}, false, 6, chart_);
    au_->setTitleText(QStringLiteral("电压波形"));
    ai_ = new LabelAxis({}, false, 6, chart_);
    ai_->setTitleText(QStringLiteral("电流波形"));
    style_plot(chart_, {ax, au_});
    ai_->setGridLineVisible(false);
    chart_->addAxis(ax, Qt::AlignBottom);
    chart_->addAxis(au_, Qt::AlignLeft);
    chart_->addAxis(ai_, Qt::AlignRight);
    for (LabelAxis* a : {ax, au_, ai_}) a->fit_labels_to(chart_);
    static const char* names[6] = {"Ua", "Ub", "Uc", "Ia", "Ib", "Ic"};
    static const QColor colors[6] = {QColor(255, 0, 0),   QColor(0, 255, 0),  QColor(255, 255, 0),
                                     QColor(198, 0, 0),   QColor(0, 198, 0),  QColor(198, 198, 0)};
    for (int k = 0; k < 6; ++k) {
        auto* s = new QLineSeries;
        s->setName(QString::fromLatin1(names[k]));
        s->setPen(QPen(colors[k], 1.2, k < 3 ? Qt::SolidLine : Qt::DashLine));
        const std::vector<float>& samples = samples_[static_cast<std::size_t>(k)];
        QList<QPointF> pts;
        pts.reserve(static_cast<qsizetype>(samples.size()));
        for (std::size_t i = 0; i < samples.size(); ++i)
            pts.append({double(i), samples[i]});
        s->replace(pts);
        s->setVisible(visible_[static_cast<std::size_t>(k)]);
        chart_->addSeries(s);
        s->attachAxis(ax);
        s->attachAxis(k < 3 ? au_ : ai_);
        series_[static_cast<std::size_t>(k)] = s;
    }
    keep_legend_fitted(chart_, Qt::AlignTop);
    fit_axes();
    view_ = new QChartView(chart_, this);
    view_->setRubberBand(QChartView::RectangleRubberBand);
    layout()->addWidget(view_);
    if (isVisible()) {
        view_->show();
        layout()->activate();
    }
}

void WaveChart::set_samples(int k, int first, const std::vector<float>& samples)
{
    std::vector<float>& kept = samples_[static_cast<std::size_t>(k)];
    for (std::size_t j = 0; j < samples.size(); ++j) {
        const std::size_t p = static_cast<std::size_t>(first) + j;
        if (p < kept.size()) kept[p] = samples[j];
    }
}

void WaveChart::redraw()
{
    if (!chart_)
        return;  // a chart built later draws what is kept
    for (std::size_t k = 0; k < samples_.size(); ++k) {
        const std::vector<float>& samples = samples_[k];
        QList<QPointF> pts;
        pts.reserve(static_cast<qsizetype>(samples.size()));
        for (std::size_t i = 0; i < samples.size(); ++i)
            pts.append({double(i), samples[i]});
        series_[k]->replace(pts);
    }
    fit_axes();
}

void WaveChart::fit_axes()
{
    // Each axis spans the samples of its three traces (the meter's raw
    // values, some thousands), with a little room; flat traces get +-1.
    for (int group = 0; group < 2; ++group) {
        double lo = 0, hi = 0;
        bool first = true;
        for (int k = 3 * group; k < 3 * group + 3; ++k)
            for (const QPointF& p : series_[static_cast<std::size_t>(k)]->points()) {
                if (first) { lo = hi = p.y(); first = false; }
                lo = std::min(lo, p.y());
                hi = std::max(hi, p.y());
            }
        const double pad = hi > lo ? (hi - lo) * 0.05 : 1.0;
        (group == 0 ? au_ : ai_)->setRange(lo - pad, hi + pad);
    }
}

void WaveChart::show_traces(const std::vector<int>& traces)
{
    for (std::size_t k = 0; k < 6; ++k) {
        visible_[k] = std::find(traces.begin(), traces.end(), int(k)) != traces.end();
        if (chart_)
            series_[k]->setVisible(visible_[k]);
    }
}

bool WaveChart::trace_visible(int k) const { return visible_[static_cast<std::size_t>(k)]; }

void WaveChart::restore_100()
{
    if (!chart_)
        return;  // a chart built later starts unzoomed and fitted
    chart_->zoomReset();
    fit_axes();
}

}  // namespace realtime
