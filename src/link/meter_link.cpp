#include "link/meter_link.h"

#include "link/port_problems.h"
#include "platform/dialogs.h"
#include "platform/format.h"
#include "platform/settings_store.h"
#include "platform/usb_bridge.h"
#include "platform/wait.h"

#include <QEventLoop>
#include <QSerialPort>
#include <QTimer>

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

MeterLink::MeterLink(LinkSettingsSource source, LinkParts parts)
    : source_(std::move(source)), parts_(parts)
{
}

MeterLink::~MeterLink() { close_port(); }

bool MeterLink::port_open() const { return port_ && port_->isOpen(); }

void MeterLink::close_device()
{
    if (port_ && port_->isOpen()) port_->close();
    open_path_.clear();
    open_settings_.clear();
}

void MeterLink::close_port()
{
    close_device();
    owed_.forget();
}

void MeterLink::set_time_scale(double s)
{
    time_scale_ = s;
    owed_.set_grace(std::max<std::int64_t>(1, std::llround(100 * s)));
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

std::int64_t now_ms()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

QByteArray MeterLink::read_waiting(QSerialPort& port)
{
    // Nothing there is no error.
    if (!port.waitForReadyRead(0) && port.error() == QSerialPort::TimeoutError) port.clearError();
    return port.readAll();
}

bool MeterLink::await_owed_replies(QSerialPort& port, int next_bytes)
{
    owed_.received(now_ms(), read_waiting(port));
    bool gone = false;
    while (!owed_.empty() && !gone) {
        const std::int64_t left = owed_.oldest_due(next_bytes) - now_ms();
        if (left <= 0) {
            owed_.give_up_oldest();
            continue;
        }
        QEventLoop loop;
        QTimer timer;
        timer.setSingleShot(true);
        timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&port, &QIODevice::readyRead, &loop, [&] {
            owed_.received(now_ms(), port.readAll());
            loop.quit();
        });
        QObject::connect(&port, &QSerialPort::errorOccurred, &loop, [&](QSerialPort::SerialPortError e) {
            if (e != QSerialPort::ResourceError) return;
            gone = true;
            loop.quit();
        });
        QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
        timer.start(static_cast<int>(std::min<std::int64_t>(left, 60000)));
        loop.exec();
    }
    if (gone) owed_.forget();
    return !gone;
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
    if (!port_) {
        port_ = std::make_unique<QSerialPort>();
        // The longest read reply (255 registers) must fit the input buffer.
        port_->setReadBufferSize(0);
    }
    QSerialPort& port = *port_;

    const QString path = device_path(device);
    // The port stays open between exchanges while it is the same device with
    // the same settings; anything else, or a port in error, starts afresh.
    if (port.isOpen() && (path != open_path_ || settings_text != open_settings_))
        close_port();
    else if (port.isOpen() && port.error() != QSerialPort::NoError)
        close_device();

    SerialOutcome out;
    bool gone = false;
    int local_state = reply_none;
    int& state = reply_state ? *reply_state : local_state;
    for (int k = 1; k <= attempts; ++k) {
        if (pause_ms) delay_ms(pause_ms(k));
        if (!port.isOpen()) {
            if (const auto why = device_problem(device))
                throw fail(label + QStringLiteral("无法打开：") + *why);
            const int baud = baud_of(settings_text);
            if (baud == 0)
                throw fail(label + QStringLiteral("无法设置：“%1”不是有效的通讯设置").arg(settings_text));
            port.setPortName(path);
            port.setBaudRate(baud);
            port.setDataBits(QSerialPort::Data8);
            port.setParity(QSerialPort::NoParity);
            port.setStopBits(QSerialPort::OneStop);
            port.setFlowControl(QSerialPort::NoFlowControl);
            if (!port.open(QIODevice::ReadWrite))
                throw fail(label + QStringLiteral("无法打开：") + serial_error_reason(port.error()));
            open_path_ = path;
            open_settings_ = settings_text;
        }
        // A frame goes out only once the replies owed to earlier exchanges
        // have come or can no longer come: the first reply after it is its
        // own. Replies owed to this exchange's earlier attempts answer the
        // same request and may be taken. Only a read's value can pass for
        // another read's (a write's echo names its frame), so only a read
        // waits for a quiet line after a read that heard nothing.
        const bool read = frame.size() > 1 && static_cast<std::uint8_t>(frame[1]) == fn_read;
        if (k == 1 && !await_owed_replies(port, read ? expected : 0)) {
            gone = true;
            state = reply_bad;
            break;
        }
        // Bytes that came between attempts or exchanges belong to nobody
        // waiting: they are counted against what is owed, then dropped.
        owed_.received(now_ms(), read_waiting(port));
        port.clear(QSerialPort::Input);
        out.reply.clear();

        QEventLoop loop;
        QTimer timer;
        timer.setSingleShot(true);
        timer.setTimerType(Qt::PreciseTimer);
        state = reply_waiting;
        auto finish = [&](int st) {
            if (state != reply_waiting) return;
            state = st;
            timer.stop();
            loop.quit();
        };
        auto take = [&] {
            const QByteArray got = port.readAll();
            owed_.received(now_ms(), got);
            out.reply += got;
            if (out.reply.size() >= expected)
                finish(reply_good(out.reply, frame, expected) ? reply_good_state : reply_bad);
            else if (is_exception_reply(out.reply, frame))
                finish(reply_bad);
        };
        const auto c1 = QObject::connect(&port, &QIODevice::readyRead, &loop, take);
        const auto c2 = QObject::connect(&port, &QSerialPort::errorOccurred, &loop,
                                         [&](QSerialPort::SerialPortError e) {
                                             // The device went away mid-wait.
                                             if (e == QSerialPort::ResourceError) {
                                                 gone = true;
                                                 finish(reply_bad);
                                             }
                                         });
        QObject::connect(&timer, &QTimer::timeout, &loop, [&] {
            // On a loaded machine the reply can be on the device with its
            // notification not yet handled when the time-out comes up: take
            // what is there before judging (nothing there is no error).
            if (!port.waitForReadyRead(0) && port.error() == QSerialPort::TimeoutError)
                port.clearError();
            take();
            finish(out.reply.isEmpty() ? reply_none : reply_bad);
        });
        port.write(frame);
        port.flush();
        ++out.attempts;
        const int wait_ms = std::max(1, static_cast<int>(std::lround(timeout_ms * time_scale_)));
        owed_.sent(now_ms(), expected, wait_ms);
        timer.start(wait_ms);
        if (port.bytesAvailable() > 0) take();
        if (state == reply_waiting) loop.exec();
        QObject::disconnect(c1);
        QObject::disconnect(c2);
        // A reply that stopped short is all the meter sends of it.
        if (state == reply_bad && !out.reply.isEmpty() && out.reply.size() < expected
            && !is_exception_reply(out.reply, frame))
            owed_.cut_short(now_ms());
        if (state == reply_none && read) owed_.nothing_heard();
        if (gone) owed_.forget();
        if (state == reply_good_state) break;
    }
    out.reply_state = state;
    // After a failed exchange the next one opens the port afresh.
    if (state != reply_good_state) close_device();
    if (state != reply_good_state)
        note_failure(label + QStringLiteral("通讯失败：")
                     + (gone ? QStringLiteral("设备已断开")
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
