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
#include <QLineSeries>
#include <QMouseEvent>
#include <QVBoxLayout>
#include <QValueAxis>

namespace realtime {

RtChart::RtChart(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Pego1"));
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
    ax_->fit_labels_to(chart_);
    ay_->fit_labels_to(chart_);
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
    traces_ = new RtTraces(chart_, model_, ax_, ay_, series_);  // a child of the chart
    view_ = new QChartView(chart_, this);
    view_->setMouseTracking(true);
    view_->viewport()->setMouseTracking(true);
    view_->viewport()->installEventFilter(this);
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->addWidget(view_);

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
    set_expert_options(false);
    pego1_init();
}

void RtChart::set_expert_options(bool on)
{
    expert_ = on;
    view_->setRubberBand(on ? QChartView::RectangleRubberBand : QChartView::HorizontalRubberBand);
    view_->setContextMenuPolicy(on ? Qt::ActionsContextMenu : Qt::NoContextMenu);
    for (QAction* a : view_->actions()) a->setEnabled(on);
}

void RtChart::pego1_init()
{
    model_.clear();
    chart_->zoomReset();
    shown_ = kInitialPointsShown;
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
    if (chart_->isZoomed())
        return;  // the zoomed view stays put; restore_100 catches up
    rebuild_view();
}

void RtChart::append_points(const std::vector<LabelledPoint>& points)
{
    for (const LabelledPoint& p : points)
        model_.append(p.label, p.y);
    if (!chart_->isZoomed())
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
    ax_->setRange(from, from + shown_ - 1);
    ax_->relabel();  // the new point's label, where the range stayed
}

int RtChart::points_in_view() const { return traces_->window_size(); }

void RtChart::set_points_shown(int n)
{
    if (n <= 0)
        return;
    shown_ = n;
    if (!chart_->isZoomed())
        rebuild_view();
}

void RtChart::restore_100()
{
    chart_->zoomReset();
    shown_ = kInitialPointsShown;
    rebuild_view();
}

void RtChart::set_y_max(double v) { ay_->setMax(v); }
double RtChart::y_max() const { return ay_->max(); }
void RtChart::set_subset_visible(int k, bool on) { series_[static_cast<std::size_t>(k)]->setVisible(on); }
bool RtChart::is_zoomed() const { return chart_->isZoomed(); }

double RtChart::graph_x(const QPoint& view_pos) const
{
    const QPointF scene = view_->mapToScene(view_pos);
    const QPointF item = chart_->mapFromScene(scene);
    return chart_->mapToValue(item, series_[0]).x();
}

bool RtChart::eventFilter(QObject* o, QEvent* e)
{
    if (o == view_->viewport() && e->type() == QEvent::MouseMove)
        Q_EMIT pointer_moved(graph_x(static_cast<QMouseEvent*>(e)->position().toPoint()));
    return QWidget::eventFilter(o, e);
}

WaveChart::WaveChart(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Pego2"));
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
        QList<QPointF> zeros;
        zeros.reserve(512);
        for (int i = 0; i < 512; ++i)
            zeros.append({double(i), 0.0});
        s->replace(zeros);
        chart_->addSeries(s);
        s->attachAxis(ax);
        s->attachAxis(k < 3 ? au_ : ai_);
        series_[static_cast<std::size_t>(k)] = s;
    }
    keep_legend_fitted(chart_, Qt::AlignTop);
    fit_axes();
    view_ = new QChartView(chart_, this);
    view_->setRubberBand(QChartView::RectangleRubberBand);
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->addWidget(view_);
}

void WaveChart::set_trace(int k, const std::vector<float>& samples)
{
    QList<QPointF> pts;
    pts.reserve(static_cast<qsizetype>(samples.size()));
    for (std::size_t i = 0; i < samples.size(); ++i)
        pts.append({double(i), samples[i]});
    series_[static_cast<std::size_t>(k)]->replace(pts);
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
    for (int k = 0; k < 6; ++k)
        series_[static_cast<std::size_t>(k)]->setVisible(
            std::find(traces.begin(), traces.end(), k) != traces.end());
}

bool WaveChart::trace_visible(int k) const { return series_[static_cast<std::size_t>(k)]->isVisible(); }

void WaveChart::restore_100()
{
    chart_->zoomReset();
    fit_axes();
}

}  // namespace realtime
