#include "link/meter_link.h"

#include "link/port_problems.h"
#include "link/serial_line.h"
#include "platform/dialogs.h"
#include "platform/format.h"
#include "platform/settings_store.h"
#include "platform/usb_bridge.h"
#include "platform/wait.h"


#include <algorithm>
#include <chrono>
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
    open_path_.clear();
    open_settings_.clear();
}

void MeterLink::close_port()
{
    close_device();
    ledger_.forget();
}

void MeterLink::set_time_scale(double s)
{
    time_scale_ = s;
    ledger_.set_grace(std::max<std::int64_t>(1, std::llround(100 * s)));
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

}  // namespace

void MeterLink::take_input()
{
    for (const LineInput& in : line_->take()) ledger_.received(in.at, in.bytes);
    note_proofs();
}

void MeterLink::note_proofs()
{
    if (ledger_.proofs() == proofs_seen_) return;
    proofs_seen_ = ledger_.proofs();
    // Any read taken so far may hold the reply of the request before it.
    doubted_through_ = reads_taken_;
}

bool MeterLink::wait_for_input(std::int64_t until)
{
    if (!gone_) {
        line_->wait(until);
        gone_ = line_->gone();
    }
    if (!gone_) {
        // On a loaded machine the bytes can be on the device with their
        // notification not yet handled when the timer comes up: take them
        // before judging.
        take_input();
        ledger_.tick(line_->now_ms());
    }
    return !gone_;
}

bool MeterLink::clear_line()
{
    take_input();
    for (;;) {
        const std::int64_t now = line_->now_ms();
        const std::int64_t at = ledger_.clear_at(now);
        if (at <= now) return true;
        if (!wait_for_input(at)) return false;
    }
}

bool MeterLink::reads_in_doubt_after(std::uint64_t mark)
{
    if (line_->is_open() && !in_flight_) {
        Guard guard(*this);
        gone_ = false;
        const std::int64_t until = std::max(ledger_.last_input_at(), last_sent_at_) + ledger_.prompt_ms();
        while (line_->now_ms() < until && wait_for_input(until)) {
        }
        if (gone_) close_port();
    }
    note_proofs();
    return doubted_through_ > mark;
}

void MeterLink::pause(int ms)
{
    const std::int64_t until = line_->now_ms() + std::max(1, ms);
    while (line_->now_ms() < until && wait_for_input(until)) {
    }
}

void MeterLink::quiet_line(int ms)
{
    if (!line_->is_open() || in_flight_) return;
    Guard guard(*this);
    gone_ = false;
    const std::int64_t longest = line_->now_ms() + 4 * std::int64_t(ms);
    for (;;) {
        const std::int64_t until = std::min(longest, std::max(ledger_.last_input_at(), line_->now_ms() - ms) + ms);
        if (line_->now_ms() >= until || !wait_for_input(until)) break;
    }
    if (gone_) close_port();
}

SerialOutcome MeterLink::serial_exchange(const QByteArray& frame, int expected, int timeout_ms,
                                         int attempts, const std::function<int(int)>& pause_ms,
                                         int* reply_state)
{
    Guard guard(*this);
    const auto fail = [this](const QString& text) {
        note_failure(text);
        return LinkError(text);
    };
    const LinkSettings s = settings();
    const int n = port_number(s.port);
    if (n <= 0) throw fail(QStringLiteral("通讯口无效：“%1”").arg(s.port));
    const QString device = port_device(n);
    const QString label = port_label(n, device);
    const QString settings_text = serial_settings(s);

    const QString path = device_path(device);
    // The port stays open between exchanges while it is the same device with
    // the same settings; anything else, or a port in error, starts afresh.
    if (line_->is_open() && (path != open_path_ || settings_text != open_settings_))
        close_port();
    else if (line_->is_open() && (reopen_ || line_->in_error())) {
        take_input();  // what came since is filed before the port goes
        close_device();
    }

    SerialOutcome out;
    gone_ = false;
    int local_state = reply_none;
    int& state = reply_state ? *reply_state : local_state;
    ledger_.set_baud(baud_of(settings_text));
    ledger_.begin_exchange(frame, expected);
    const bool read = frame.size() > 1 && static_cast<std::uint8_t>(frame[1]) == fn_read;
    bool sent_again = false;
    for (int k = 1; k <= attempts; ++k) {
        if (pause_ms) pause(pause_ms(k));
        if (!line_->is_open()) {
            const int baud = baud_of(settings_text);
            if (baud == 0) {
                ledger_.end_exchange();
                throw fail(label + QStringLiteral("无法设置：“%1”不是有效的通讯设置").arg(settings_text));
            }
            if (const auto why = line_->open(device, baud)) {
                ledger_.end_exchange();
                throw fail(label + QStringLiteral("无法打开：") + *why);
            }
            open_path_ = path;
            open_settings_ = settings_text;
        }
        // A frame goes out only once nothing the meter still owes could be
        // taken for its reply, and never during the quiet after a proof.
        if (!clear_line()) {
            state = reply_bad;
            break;
        }
        out.reply.clear();
        line_->write(frame);
        ++out.attempts;
        const int wait_ms = std::max(1, static_cast<int>(std::lround(timeout_ms * time_scale_)));
        last_sent_at_ = line_->now_ms();
        ledger_.attempt_sent(last_sent_at_, wait_ms);
        state = reply_waiting;
        take_input();
        while (!gone_ && (ledger_.verdict() == ReplyLedger::Verdict::Waiting
                          || ledger_.verdict() == ReplyLedger::Verdict::Settling))
            if (!wait_for_input(ledger_.wake_at())) break;
        switch (gone_ ? ReplyLedger::Verdict::Bad : ledger_.verdict()) {
        case ReplyLedger::Verdict::Good:
            state = reply_good_state;
            out.reply = ledger_.taken();
            break;
        case ReplyLedger::Verdict::None: state = reply_none; break;
        default:
            state = reply_bad;
            out.reply = ledger_.judged();
            break;
        }
        if (gone_) break;
        if (state == reply_good_state) break;
        if (state == reply_bad && ledger_.echo_in_doubt() && !sent_again) {
            // The one echo may be an earlier write's of another value to
            // the register: the write goes once more (a write done twice
            // leaves the meter as done once), and its echo then is its own.
            sent_again = true;
            --k;
        }
    }
    ledger_.end_exchange();
    note_proofs();
    if (gone_) ledger_.forget();
    if (state == reply_good_state && read) ++reads_taken_;
    out.reply_state = state;
    // After a failed exchange the next one opens the port afresh; till then
    // the port stays open, so that a reply still on its way is heard and
    // the check of a job's reads (reads_in_doubt_after) can listen for it.
    if (gone_)
        close_device();
    else if (state != reply_good_state)
        reopen_ = true;
    if (state != reply_good_state)
        note_failure(label + QStringLiteral("通讯失败：")
                     + (gone_ ? QStringLiteral("设备已断开")
                              : state == reply_none ? QStringLiteral("仪表无应答")
                                                    : QStringLiteral("仪表应答有误")));
    return out;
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
