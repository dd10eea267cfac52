#include "link/meter_link.h"

#include "link/port_problems.h"
#include "link/serial_line.h"
#include "platform/dialogs.h"
#include "platform/format.h"
#include "platform/settings_store.h"
#include "platform/usb_bridge.h"
#include "platform/wait.h"


#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace meter {

LinkBusy::LinkBusy()
    : LinkError(QStringLiteral("另一次通讯正在进行，本次通讯被拒绝"))
{
}

int port_number(const QString& port_text)
{
    const double v = fmt::leading_number(port_text);
    if (!(v > 0) || v > 1e6) return 0;
    return static_cast<int>(std::floor(v));
}

// Marks the link busy for one exchange, on every way out.
class MeterLink::Guard {
public:
    explicit Guard(MeterLink& l) : l_(l)
    {
        if (l_.in_flight_) throw LinkBusy();
        l_.in_flight_ = true;
    }
    ~Guard() { l_.in_flight_ = false; }
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;

private:
    MeterLink& l_;
};

MeterLink::MeterLink(LinkSettingsSource source, LinkParts parts, std::unique_ptr<LinkLine> line)
    : source_(std::move(source)), parts_(parts),
      line_(line ? std::move(line) : std::make_unique<SerialLine>())
{
}

MeterLink::~MeterLink() { close_port(); }

bool MeterLink::port_open() const { return line_->is_open(); }

void MeterLink::close_device()
{
    if (line_->is_open()) line_->close();
    reopen_ = false;
    open_device_.clear();
    open_settings_.clear();
}

void MeterLink::close_port()
{
    close_device();
    line_frames_.forget();
}

void MeterLink::release_port()
{
    if (!in_flight_) close_port();
}

LinkSettings MeterLink::settings() const { return source_ ? source_() : LinkSettings{}; }

QString MeterLink::port_device(int n) const
{
    if (parts_.settings) return parts_.settings->port_device(n);
    return QStringLiteral("/dev/ttyS%1").arg(n - 1);
}

Dialogs& MeterLink::dialogs() const
{
    if (!parts_.dialogs) std::abort();
    return *parts_.dialogs;
}

void MeterLink::note_failure(const QString& text)
{
    ++failures_noted_;
    last_failure_ = text;
    if (on_status) on_status(text);
}

void MeterLink::note_doubt()
{
    const int n = port_number(settings().port);
    note_failure((n > 0 ? port_label(n, port_device(n)) : usb_label()) + QStringLiteral("通讯失败：仪表应答有误"));
}

void MeterLink::tell(const QString& text)
{
    if (tell_after_job)
        tell_after_job(text);
    else
        dialogs().message(text);
}

void MeterLink::note_good_read()
{
    if (last_failure_.isEmpty()) return;
    last_failure_.clear();
    if (on_status) on_status(QString());
}

int MeterLink::frames_on_line() const { return line_frames_.on_line(line_->now_ms()); }

int MeterLink::write_wait_ms() const
{
    const std::int64_t now = line_->now_ms();
    return static_cast<int>(line_frames_.writes_leave_by(now) - now);
}

namespace {

// The baud of a settings text "baud,parity,data,stop" (only "n,8,1" is
// used); 0 when the text is not one.
int baud_of(const QString& text)
{
    const QStringList f = text.split(u',');
    bool ok = f.size() == 4;
    const int baud = ok ? f[0].trimmed().toInt(&ok) : 0;
    if (!ok || baud <= 0 || f[1].trimmed().compare(QLatin1String("n"), Qt::CaseInsensitive) != 0
        || f[2].trimmed() != QLatin1String("8") || f[3].trimmed() != QLatin1String("1"))
        return 0;
    return baud;
}

// The registers read after a job's last read: register 0 holds the locked
// page on every page of the meter, and 0 to 2 are its map's on each.
constexpr int closing_counts[] = {1, 3, 2};

}  // namespace

void MeterLink::take_input()
{
    for (const LineInput& in : line_->take()) line_frames_.received(in.at, in.bytes);
}

bool MeterLink::wait_for_input(std::int64_t until)
{
    if (!gone_) {
        line_->wait(until);
        gone_ = line_->gone();
    }
    if (!gone_) take_input();
    return !gone_;
}

void MeterLink::pause(int ms)
{
    const std::int64_t until = now() + std::max(1, ms);
    while (now() < until && wait_for_input(until)) {
    }
}

void MeterLink::quiet_line(int ms)
{
    if (!line_->is_open() || in_flight_) return;
    Guard guard(*this);
    gone_ = false;
    const std::int64_t longest = now() + 4 * std::int64_t(ms);
    for (;;) {
        take_input();
        const std::int64_t until = std::min(longest, std::max(line_frames_.last_input_at(), now() - ms) + ms);
        if (now() >= until || !wait_for_input(until)) break;
    }
    if (gone_) close_port();
}

MeterLink::Port MeterLink::port_of_settings()
{
    const LinkSettings s = settings();
    const int n = port_number(s.port);
    if (n <= 0) {
        const QString text = QStringLiteral("通讯口无效：“%1”").arg(s.port);
        note_failure(text);
        throw LinkError(text);
    }
    Port p;
    p.device = port_device(n);
    p.label = port_label(n, p.device);
    p.settings = serial_settings(s);
    // The port stays open between exchanges while it is the same device with
    // the same settings; anything else, or a port in error, starts afresh.
    if (line_->is_open() && (p.device != open_device_ || p.settings != open_settings_)) {
        close_port();
    } else if (line_->is_open() && (reopen_ || line_->in_error())) {
        take_input();  // what came since is filed before the port goes
        close_device();
    }
    return p;
}

void MeterLink::open_line(const Port& p)
{
    if (line_->is_open()) return;
    const auto fail = [this](const QString& text) {
        note_failure(text);
        return LinkError(text);
    };
    const int baud = baud_of(p.settings);
    if (baud == 0) throw fail(p.label + QStringLiteral("无法设置：“%1”不是有效的通讯设置").arg(p.settings));
    if (const auto why = line_->open(p.device, baud)) throw fail(p.label + QStringLiteral("无法打开：") + *why);
    open_device_ = p.device;
    open_settings_ = p.settings;
}

int MeterLink::attempt(const QByteArray& request, const FramesOnLine::Shape& shape, int timeout_ms,
                       ReadSpan span)
{
    // A write is awaited a twentieth longer: its frame leaves the line when
    // the write ends (an echo can take no other shape), and an echo that
    // is only just late is still its own.
    const int wait_ms = shape.fn == fn_write ? scaled_ms(timeout_ms) * 21 / 20 : scaled_ms(timeout_ms);
    line_->write(request);
    const std::int64_t due = now() + wait_ms;
    line_frames_.sent(request, shape, now(), wait_ms, span);
    for (;;) {
        take_input();
        switch (line_frames_.state()) {
        case FramesOnLine::State::Answered: return reply_good_state;
        case FramesOnLine::State::Damaged: return reply_bad;
        case FramesOnLine::State::Waiting: break;
        }
        if (now() >= due) return line_frames_.attempt_timed_out() ? reply_bad : reply_none;
        if (!wait_for_input(due)) return reply_bad;
    }
}

void MeterLink::end_exchange(const Port& p, int state)
{
    line_frames_.end_exchange(now());
    if (state == reply_good_state) return;
    // The next exchange opens the port afresh; till then it stays open, so
    // that a reply still on its way is heard and filed by its shape.
    if (gone_)
        close_device();
    else
        reopen_ = true;
    note_failure(p.label + QStringLiteral("通讯失败：")
                 + (gone_ ? QStringLiteral("设备已断开")
                          : state == reply_none ? QStringLiteral("仪表无应答") : QStringLiteral("仪表应答有误")));
}

SerialOutcome MeterLink::read_with(const std::vector<ReadChoice>& choices, bool least_recent, int timeout_ms,
                                   int attempts, const std::function<int(int)>& pause_ms, int* reply_state)
{
    Guard guard(*this);
    gone_ = false;
    const Port port = port_of_settings();
    SerialOutcome out;
    int local_state = reply_none;
    int& state = reply_state ? *reply_state : local_state;
    state = reply_none;
    line_frames_.begin_exchange();
    try {
        for (int k = 1; k <= attempts && state != reply_good_state && !gone_; ++k) {
            if (pause_ms) pause(pause_ms(k));
            open_line(port);
            take_input();
            // An earlier attempt's reply that came meanwhile answers the read.
            if (line_frames_.state() == FramesOnLine::State::Answered) {
                state = reply_good_state;
                break;
            }
            const ReadChoice* pick = nullptr;
            FramesOnLine::Shape shape;
            while (!pick && !gone_) {
                std::optional<std::int64_t> free_at;
                const ReadChoice* again = nullptr;  // an attempt of this read, sent once more
                FramesOnLine::Shape again_shape;
                std::uint64_t best = 0;
                for (const ReadChoice& c : choices) {
                    const QByteArray request = span_request(c.ask, c.span);
                    const FramesOnLine::Shape s = FramesOnLine::reply_shape(request, span_reply_length(c.ask, c.span));
                    if (const auto until = line_frames_.occupied_until(s, now())) {
                        if (!again && line_frames_.only_this_request(s, request, now())) {
                            again = &c;
                            again_shape = s;
                        }
                        free_at = free_at ? std::min(*free_at, *until) : *until;
                        continue;
                    }
                    const std::uint64_t rank = least_recent ? line_frames_.last_taken(s) : 0;
                    if (!pick || rank < best) {
                        pick = &c;
                        shape = s;
                        best = rank;
                    }
                    if (!least_recent) break;
                }
                if (!pick && again) {
                    pick = again;
                    shape = again_shape;
                    break;
                }
                // Every shape is another request's on the line: the read
                // waits for the first to leave it (or for its reply).
                if (!pick && !wait_for_input(std::min(*free_at, now() + scaled_ms(timeout_ms)))) break;
            }
            if (!pick) {
                state = reply_bad;
                break;
            }
            if (line_frames_.state() == FramesOnLine::State::Answered) {
                state = reply_good_state;
                break;
            }
            ++out.attempts;
            state = attempt(span_request(pick->ask, pick->span), shape, timeout_ms, pick->span);
        }
    } catch (const LinkError&) {
        line_frames_.end_exchange(now());
        throw;
    }
    if (state == reply_good_state) {
        const ReadSpan span = line_frames_.reply_span();
        const ReadChoice& first = choices.front();
        out.reply = wanted_reply(first.ask, span, line_frames_.reply());
        ++reads_taken_;
        last_station_ = first.ask.station;
    }
    out.reply_state = state;
    end_exchange(port, state);
    return out;
}

SerialOutcome MeterLink::read_serial(const ReadAsk& ask, int timeout_ms, int attempts,
                                     const std::function<int(int)>& pause_ms, int* reply_state)
{
    span_request(ask, {});  // a request that cannot be built throws before anything is touched
    std::vector<ReadChoice> choices;
    for (const ReadSpan& s : read_spans(ask)) choices.push_back({ask, s});
    return read_with(choices, false, timeout_ms, attempts, pause_ms, reply_state);
}

SerialOutcome MeterLink::write_serial(const QByteArray& frame, int timeout_ms, int* reply_state)
{
    Guard guard(*this);
    gone_ = false;
    const Port port = port_of_settings();
    SerialOutcome out;
    int local_state = reply_none;
    int& state = reply_state ? *reply_state : local_state;
    state = reply_none;
    const FramesOnLine::Shape shape = FramesOnLine::reply_shape(frame, echo_length);
    line_frames_.begin_exchange();
    try {
        open_line(port);
    } catch (const LinkError&) {
        line_frames_.end_exchange(now());
        throw;
    }
    take_input();
    // An echo names no value: the write waits until no write to its
    // register is on the line.
    while (const auto until = line_frames_.occupied_until(shape, now()))
        if (!wait_for_input(*until)) break;
    if (gone_) {
        state = reply_bad;
    } else {
        ++out.attempts;
        state = attempt(frame, shape, timeout_ms, {});
    }
    if (state == reply_good_state) out.reply = line_frames_.reply();
    out.reply_state = state;
    end_exchange(port, state);
    return out;
}

void MeterLink::set_observer(Observer o)
{
    observer_ = std::move(o);
    line_frames_.on_take = observer_.took;
}

RunMark MeterLink::mark()
{
    if (!in_flight_) take_input();
    if (observer_.marked) observer_.marked();
    return {line_frames_.proofs(), reads_taken_, line_frames_.takes()};
}

Vouch MeterLink::vouch(const RunMark& mark, int timeout_ms)
{
    const Vouch v = verdict(mark, timeout_ms);
    if (observer_.verdict) observer_.verdict(v);
    return v;
}

Vouch MeterLink::verdict(const RunMark& mark, int timeout_ms)
{
    if (!in_flight_) take_input();
    if (reads_taken_ == mark.reads) return Vouch::Nothing;
    if (line_frames_.proofs() > mark.proofs) return Vouch::Doubted;
    // On the bridge a transfer's reply is its own.
    if (port_number(settings().port) <= 0) return Vouch::Vouched;
    // Not in a shape the run's reads took, while another is free: a read
    // of it answered by a copy would have its own reply still to come, and
    // the closing read must not take that for its own. Its attempts go
    // out in the other shapes, then as the same request again.
    std::vector<ReadChoice> choices, all;
    bool one_free = false;
    for (int c : closing_counts) {
        const ReadAsk ask{last_station_, 0, tp_integer, c};
        const QByteArray request = span_request(ask, {});
        const auto shape = FramesOnLine::reply_shape(request, span_reply_length(ask, {}));
        all.push_back({ask, {}});
        if (line_frames_.last_taken(shape) > mark.takes) continue;
        choices.push_back({ask, {}});
        one_free = one_free || !line_frames_.occupied_until(shape, now());
    }
    if (!one_free) choices = all;
    SerialOutcome out;
    try {
        out = read_with(choices, true, timeout_ms, 3, {}, nullptr);
    } catch (const LinkError&) {
        return Vouch::Unheard;
    }
    if (line_frames_.proofs() > mark.proofs) return Vouch::Doubted;
    return out.reply_state == reply_good_state ? Vouch::Vouched : Vouch::Unheard;
}

bool MeterLink::usb_open()
{
    UsbBridge* b = parts_.usb;
    return b && b->loaded() && b->open_device(0);
}

bool MeterLink::usb_start_up()
{
    if (!usb_open()) return false;
    parts_.usb->set_timeouts(0, UsbBridge::write_timeout_ms, UsbBridge::read_timeout_ms);
    return true;
}

void MeterLink::usb_close()
{
    if (UsbBridge* b = parts_.usb) b->close_device(0);
}

std::optional<QByteArray> MeterLink::usb_transfer(const QByteArray& frame, int n_in)
{
    Guard guard(*this);
    close_port();  // the meter is reached through the bridge now
    if (!usb_open()) {
        const UsbBridge* b = parts_.usb;
        const QString why = b ? b->load_error() : QString();
        note_failure(usb_label() + QStringLiteral("无法打开：")
                     + (b && b->loaded() ? QStringLiteral("找不到USB通讯设备")
                                         : QStringLiteral("USB驱动未能加载")
                                               + (why.isEmpty() ? QString() : QStringLiteral("（%1）").arg(why))));
        return std::nullopt;
    }
    UsbBridge& b = *parts_.usb;
    b.set_timeouts(0, UsbBridge::write_timeout_ms, UsbBridge::read_timeout_ms);
    std::optional<QByteArray> reply;
    QString why;
    if (!b.write_data(0, frame)) {
        why = QStringLiteral("发送失败");
    } else {
        reply = b.read_data(0);
        if (!reply) {
            why = QStringLiteral("仪表无应答");
        } else if (reply->size() != n_in) {
            why = QStringLiteral("应答长度有误（收到%1字节，应为%2字节）").arg(reply->size()).arg(n_in);
            reply.reset();
        }
    }
    b.close_device(0);
    if (!why.isEmpty()) note_failure(usb_label() + QStringLiteral("通讯失败：") + why);
    return reply;
}

namespace {
MeterLink* the_program_link = nullptr;
}

void set_program_link(MeterLink* link) { the_program_link = link; }

MeterLink* program_link() { return the_program_link; }

MeterLink& meter_link()
{
    // A window that talks to the meter before the entry routine or a test
    // installed the link is a programming error.
    if (!the_program_link) std::abort();
    return *the_program_link;
}

void delay_ms(int ms) { platform::pump_wait(ms); }

}  // namespace meter
