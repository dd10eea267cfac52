// Construction, the books, the poll button and periodic inspection.
#include "realtime/realtime.h"

#include "link/register_map.h"
#include "platform/app_state.h"
#include "platform/dialogs.h"
#include "platform/format.h"
#include "workbook/workbook.h"
#include "realtime/displays.h"
#include "realtime/patrol_rules.h"
#include "realtime/panes.h"
#include "realtime/rt_chart.h"
#include "jobs/busy_dialog.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTime>
#include <cmath>

namespace realtime {

struct Realtime::OwnBooks {
    Workbook steady, alarm, rt;
    std::int32_t alarm_count = 0, tick_count = 0;
};

namespace {
// The cells periodic inspection logs, in the order of the log's columns 2-10.
constexpr std::array<std::array<int, 2>, 9> k_rt_cells{
    {{1, 2}, {1, 3}, {1, 4}, {3, 2}, {3, 3}, {3, 4}, {4, 5}, {7, 5}, {11, 5}}};
// How soon a tick kept out by another window's exchange tries again.
constexpr int kExchangeRetryMs = 20;
}

Realtime::Realtime(VirtualInstrumentPane* vi, RtChartPane* rt, TestControlPanel* panel, QObject* parent)
    : QObject(parent), vi_(vi), rt_(rt), panel_(panel), own_(std::make_unique<OwnBooks>()), chime_(this)
{
    books_ = {&own_->steady, &own_->alarm, &own_->rt, &own_->alarm_count, &own_->tick_count};
    timer2_.setObjectName(QStringLiteral("Timer2"));
    // Set afresh for each tick from the schedule, so that neither a tick's
    // work nor a coarse timer's slack moves the ticks after it.
    timer2_.setSingleShot(true);
    timer2_.setTimerType(Qt::PreciseTimer);
    connect(&timer2_, &QTimer::timeout, this, &Realtime::Timer2_Timer);
    if (panel_) {
        connect(panel_->xpcmdbutton1_0, &QPushButton::clicked, this, &Realtime::poll_button);
        connect(panel_->CurtButton3, &QPushButton::clicked, this, &Realtime::CurtButton3_Click);
    }
    if (rt_) {
        connect(rt_->CurtButton4_2, &QPushButton::clicked, this, [this] {
            if (dialogs().message(QStringLiteral("确定要清空实时数据吗？"), Buttons::OkCancel, Icon::None,
                                  QStringLiteral("提示"), Answer::Cancel) == Answer::Cancel)
                return;
            books_.rt->clear_range(1, {1, 1, wb::kMaxRow, 10}, wb::ClearWhat::All);
            books_.rt->set_row_count(1, wb::kMaxRow);
            *books_.tick_count = 0;
        });
    }
}

Realtime::~Realtime() = default;

void Realtime::set_books(const Books& b)
{
    books_ = b;
    if (!books_.steady) books_.steady = &own_->steady;
    if (!books_.alarm) books_.alarm = &own_->alarm;
    if (!books_.rt) books_.rt = &own_->rt;
    if (!books_.alarm_count) books_.alarm_count = &own_->alarm_count;
    if (!books_.tick_count) books_.tick_count = &own_->tick_count;
}

meter::LinkEndpoint& Realtime::endpoint()
{
    if (!ep_) {
        ep_ = std::make_unique<meter::LinkEndpoint>(meter::LinkEndpoint::for_window(QStringLiteral("frm_main")));
        ep_->lamp = [this](int s) { link_lamp(true, s); };
    }
    return *ep_;
}

void Realtime::set_endpoint(std::unique_ptr<meter::LinkEndpoint> ep)
{
    ep_ = std::move(ep);
    ep_->lamp = [this](int s) { link_lamp(true, s); };
}

QString Realtime::task_title() const { return host_.task_title ? host_.task_title() : task_title_; }

void Realtime::set_task_title(const QString& t)
{
    task_title_ = t;
    if (host_.set_task_title) host_.set_task_title(t);
    job_.set_title(t);  // refusals name the running poll
}

void Realtime::status(const QString& text)
{
    if (host_.status) host_.status(text);
}

int Realtime::active_sheet() const { return books_.steady->active_sheet(); }
bool Realtime::check1() const { return panel_ && panel_->Check1->isChecked(); }

void Realtime::busy_text(const QString& text)
{
    if (!check1())
        press().Label2->setText(text);
}

void Realtime::link_lamp(bool lit, int state)
{
    if (!panel_) return;
    panel_->GXLight2_1->set_state(state);
    panel_->GXLight2_1->set_lit(lit);
}

void Realtime::release()
{
    try {
        endpoint().para_set(meter::reg::command, meter::codes::release, 2);
    } catch (const std::exception&) {
        // The release is best effort; the next job's lock takes over.
    }
}

void Realtime::poll_button()
{
    // A typo in 延时 starts no inspection and sends nothing for it: refused
    // before the lock, naming the box and the text. A number above 65 s is
    // refused after the poll, as ever.
    if (check1()) {
        const IntervalChoice iv = interval_from_text(panel_->Text3->text());
        if (iv.kind == IntervalChoice::NotANumber) {
            dialogs().message(iv.refusal);
            return;
        }
    }
    const QString title = books_.steady->sheet_name(active_sheet()) + QStringLiteral("负载,召测稳态数据:");
    if (!job_.take(title))
        return;
    stop_pending_ = false;
    if (host_.show_desk) host_.show_desk();
    press().show();
    // A station box that names no station is the poll's own error, as when
    // the poll meets it: the error's box and the release, and no poll.
    try {
        (void)meter::station_byte(host_.station_text ? host_.station_text() : QString());
    } catch (const meter::LinkError& e) {
        poll_error(e.text());
        job_.end();
        return;
    }
    bool sent = false;
    bool locked = false;
    try {
        locked = endpoint().para_set(meter::reg::command, meter::codes::lock_page_0, 2);
        sent = true;
    } catch (const meter::LinkBusy&) {
        // Another window's exchange is on the wire: that is the busy refusal.
        meter::JobHandle::tell_at_end(meter::JobHandle::refusal());
        job_.end();
        return;
    } catch (const std::exception&) {
        locked = false;  // the port cannot be used: nothing went out
    }
    if (!locked) {
        // Told once the job is over: the release goes out first, under the
        // busy dialog, and the status bar has the poll's end by then.
        meter::JobHandle::tell_at_end(QStringLiteral("锁定数据失败，请重试！"));
        // A lock whose echo was lost may still have locked the meter.
        if (sent) release();
        job_.end();
        return;
    }
    poll_steady(active_sheet());
    if (panel_ && panel_->Check2_6->isChecked() && host_.poll_waves)
        host_.poll_waves();
    if (!check1() || stop_pending_) {
        stop_pending_ = false;
        release();
        job_.end();
        return;
    }
    // Read again: 巡检 may have been ticked, or 延时 edited, during the poll.
    const IntervalChoice iv = interval_from_text(panel_->Text3->text());
    if (iv.kind == IntervalChoice::TooLong || iv.kind == IntervalChoice::NotANumber) {
        // Refused: the program goes back to idle with the meter released,
        // and then says why.
        if (BusyDialog* d = press_if_loaded()) d->unload();
        meter::JobHandle::tell_at_end(iv.refusal);
        panel_->Check1->setChecked(false);
        release();
        job_.end();
        return;
    }
    // From here the job is the inspection: it holds the busy state until
    // "停止", which is also how the program's shut-down ends it.
    job_.set_close_stop([this] { CurtButton3_Click(); });
    failure_told_ = false;
    panel_->Check1->setEnabled(false);
    if (BusyDialog* d = press_if_loaded()) d->hide();
    inspecting_ = true;
    tick_ns_ = 0;
    if (iv.kind == IntervalChoice::Tick) {
        tick_ns_ = std::max<qint64>(1, std::llround(iv.ms * time_scale_)) * 1000000;
        logged_step_ms_ = iv.ms;
        tick_due_ = 0;
        schedule_start_ = QTime::currentTime();
        schedule_.start();
        arm_tick(1);
    }
    // An interval of 0 or below never ticks; inspection stands until "停止".
    if (rt_) rt_->GXLight2_0->set_lit(true);
}

void Realtime::arm_tick(qint64 tick)
{
    const qint64 left = tick * tick_ns_ - schedule_.nsecsElapsed();
    // Whole milliseconds rounded up: the timer never comes before the tick.
    timer2_.start(static_cast<int>(std::max<qint64>(0, (left + 999999) / 1000000)));
}

void Realtime::Timer2_Timer()
{
    if (!inspecting_ || tick_ns_ <= 0) return;
    const qint64 due = schedule_.nsecsElapsed() / tick_ns_;
    if (due <= tick_due_) {
        arm_tick(tick_due_ + 1);  // before its time: this tick was handled already
        return;
    }
    // One exchange at a time. A tick that falls due while the previous
    // tick's poll or waveform fetch still runs waits for its end, which
    // sets Timer2 again; one falling due while another window's exchange
    // runs tries again shortly. Either way it is not lost: it runs as the
    // newest tick on the schedule (ticks that fell due in between are not
    // made up for: only a tick's own exchanges take that long). The
    // chime's tones never wait, so they cost a tick nothing.
    if (ticking_) {
        arm_tick(due + 1);
        return;
    }
    if (polling_ || endpoint().link().in_flight() || (host_.waveform_running && host_.waveform_running())) {
        timer2_.start(kExchangeRetryMs);
        return;
    }
    tick_due_ = due;
    run_tick(due);
    if (inspecting_)
        arm_tick(tick_due_ + 1);  // at once if another fell due meanwhile
}

void Realtime::run_tick(qint64 due)
{
    const QTime at = schedule_start_.addMSecs(static_cast<int>(due * logged_step_ms_ % (24 * 3600 * 1000)));
    ticking_ = true;
    struct Done {
        bool& f;
        ~Done() { f = false; }
    } done{ticking_};
    // A box opened inside the tick would stop Timer2 until it closes: what
    // the tick has to tell waits for its end.
    job_.hold_refusals();
    // The sheet in front when the tick starts is the one its poll writes and
    // its row logs, whatever load-step tab is clicked while the poll waits.
    const int sheet = active_sheet();
    if (poll_steady(sheet)) {
        failure_told_ = false;
        log_tick(at, sheet);
        if (!stop_pending_ && panel_ && panel_->Check2_6->isChecked() && host_.poll_waves)
            host_.poll_waves();
    }
    tell_after_tick(job_.take_held_refusals());
    after_stop_exchange();
}

void Realtime::tell_after_tick(QStringList boxes)
{
    // A failing meter is told once, until a tick succeeds again; and every
    // box opens from the event loop, outside Timer2's tick, so the ticks
    // keep their pace while it stands and "停止" stays free to end them.
    if (!tick_failure_.isEmpty() && !failure_told_) {
        boxes.prepend(tick_failure_);
        failure_told_ = true;
    }
    tick_failure_.clear();
    if (boxes.isEmpty())
        return;
    QTimer::singleShot(0, this, [boxes] {
        for (const QString& text : boxes)
            dialogs().message(text);
    });
}

void Realtime::log_tick(const QTime& at, int n)
{
    std::int32_t& tick = *books_.tick_count;
    tick = next_tick_count(tick);
    const QString t = fmt::time_hms(at);
    const Workbook& sb = *books_.steady;
    Workbook& log = *books_.rt;
    ChartPoint y{};
    // Last column first, so that the row is allocated once at its width.
    for (std::size_t k = k_rt_cells.size(); k-- > 0;) {
        const QString text = sb.text(n, k_rt_cells[k][0], k_rt_cells[k][1]);
        y[k] = static_cast<float>(fmt::leading_number(text));
        log.set_text(1, tick, static_cast<int>(k) + 2, text);
    }
    log.set_text(1, tick, 1, t);
    if (rt_) {
        if (const int shown = points_shown_for_tick(tick)) rt_->Pego1->set_points_shown(shown);
        rt_->Pego1->append(t, y);
    }
    // The book's rows end at the row just written, after the wrap too (the
    // older rows below keep their content).
    log.set_row_count(1, tick);
    log.set_selection(1, {tick, 1, tick, 1});
    if (host_.rt_log_shown) host_.rt_log_shown(tick);
}

void Realtime::after_stop_exchange()
{
    if (!stop_pending_) return;
    stop_pending_ = false;
    release();
    job_.end();
}

void Realtime::CurtButton3_Click()
{
    // No refusal and no question: "停止" ends inspection, and with none
    // running it still releases the meter and hands the controls back. It
    // never touches another window's running job (nor joins its exchange on
    // the wire): that job's own end releases.
    const bool was_inspecting = inspecting_;
    if (!was_inspecting && !job_.held() && meter::JobHandle::busy())
        return;
    timer2_.stop();
    inspecting_ = false;
    if (panel_) {
        panel_->Check1->setEnabled(true);
        panel_->Check2_6->setEnabled(true);
    }
    if (rt_) rt_->GXLight2_0->set_lit(false);
    link_lamp(false);
    QCoreApplication::processEvents();
    if (job_.held() && (polling_ || ticking_ || !was_inspecting)) {
        // A poll (the button's, or a tick's with its waveform fetch) is under
        // way: it ends first, then the release follows, so the meter ends
        // released, no frames interleave, and the busy state stays held
        // until then.
        stop_pending_ = true;
        return;
    }
    release();
    if (job_.held())
        job_.end();
    else if (app().unlock_controls)
        app().unlock_controls();  // nothing holds the busy state: idle already
}

}  // namespace realtime
