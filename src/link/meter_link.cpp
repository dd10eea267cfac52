#include "link/meter_link.h"

#include "platform/app_state.h"
#include "platform/format.h"
#include "platform/settings_store.h"
#include "platform/usb_bridge.h"
#include "platform/wait.h"

#include <QEventLoop>
#include <QSerialPort>
#include <QTimer>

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

// Marks the link busy for one exchange and closes the port on every way out.
class MeterLink::Guard {
public:
    explicit Guard(MeterLink& l) : l_(l)
    {
        if (l_.in_flight_) throw LinkBusy();
        l_.in_flight_ = true;
    }
    ~Guard()
    {
        if (l_.port_ && l_.port_->isOpen()) l_.port_->close();
        l_.in_flight_ = false;
    }
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;

private:
    MeterLink& l_;
};

MeterLink::MeterLink(LinkSettingsSource source)
    : source_(std::move(source)), port_(std::make_unique<QSerialPort>())
{
    // The longest read reply (255 registers) must fit the input buffer.
    port_->setReadBufferSize(0);
}

MeterLink::~MeterLink() = default;

LinkSettings MeterLink::settings() const { return source_ ? source_() : LinkSettings{}; }

QString MeterLink::port_device(int n)
{
    if (app().settings) return app().settings->port_device(n);
    return QStringLiteral("/dev/ttyS%1").arg(n - 1);
}

namespace {

// Applies a settings text "baud,parity,data,stop" (only "n,8,1" is used).
void apply_settings(QSerialPort& port, const QString& text)
{
    const QStringList f = text.split(u',');
    bool ok = f.size() == 4;
    const int baud = ok ? f[0].trimmed().toInt(&ok) : 0;
    if (!ok || baud <= 0 || f[1].trimmed().compare(QLatin1String("n"), Qt::CaseInsensitive) != 0
        || f[2].trimmed() != QLatin1String("8") || f[3].trimmed() != QLatin1String("1"))
        throw LinkError(QStringLiteral("通讯口设置无效：“%1”").arg(text));
    port.setBaudRate(baud);
    port.setDataBits(QSerialPort::Data8);
    port.setParity(QSerialPort::NoParity);
    port.setStopBits(QSerialPort::OneStop);
    port.setFlowControl(QSerialPort::NoFlowControl);
}

}  // namespace

SerialOutcome MeterLink::serial_exchange(const QByteArray& frame, int expected, int timeout_ms,
                                         int attempts, const std::function<int(int)>& pause_ms,
                                         int* reply_state)
{
    Guard guard(*this);
    const LinkSettings s = settings();
    const int n = port_number(s.port);
    if (n <= 0) throw LinkError(QStringLiteral("通讯口无效：“%1”").arg(s.port));
    QSerialPort& port = *port_;
    port.setPortName(port_device(n));
    const QString settings_text = serial_settings(s);

    SerialOutcome out;
    int local_state = reply_none;
    int& state = reply_state ? *reply_state : local_state;
    for (int k = 1; k <= attempts; ++k) {
        if (pause_ms) delay_ms(pause_ms(k));
        if (!port.isOpen()) {
            apply_settings(port, settings_text);
            if (!port.open(QIODevice::ReadWrite))
                throw LinkError(QStringLiteral("无法打开通讯口%1（%2）：%3")
                                    .arg(n).arg(port.portName(), port.errorString()));
        }
        // Bytes that came between exchanges belong to nobody.
        port.clear(QSerialPort::Input);
        port.readAll();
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
            out.reply += port.readAll();
            if (out.reply.size() >= expected)
                finish(reply_good(out.reply, frame, expected) ? reply_good_state : reply_bad);
            else if (is_exception_reply(out.reply, frame))
                finish(reply_bad);
        };
        const auto c1 = QObject::connect(&port, &QSerialPort::readyRead, &loop, take);
        const auto c2 = QObject::connect(&port, &QSerialPort::errorOccurred, &loop,
                                         [&](QSerialPort::SerialPortError e) {
                                             // The device went away mid-wait.
                                             if (e == QSerialPort::ResourceError)
                                                 finish(reply_bad);
                                         });
        QObject::connect(&timer, &QTimer::timeout, &loop, [&] {
            out.reply += port.readAll();
            finish(out.reply.isEmpty() ? reply_none : reply_bad);
        });
        port.write(frame);
        port.flush();
        ++out.attempts;
        timer.start(timeout_ms);
        if (port.bytesAvailable() > 0) take();
        if (state == reply_waiting) loop.exec();
        QObject::disconnect(c1);
        QObject::disconnect(c2);
        if (state == reply_good_state) break;
    }
    out.reply_state = state;
    return out;
}

bool MeterLink::usb_open()
{
    UsbBridge* b = app().usb;
    return b && b->loaded() && b->open_device(0);
}

bool MeterLink::usb_start_up()
{
    if (!usb_open()) return false;
    app().usb->set_timeouts(0, UsbBridge::write_timeout_ms, UsbBridge::read_timeout_ms);
    return true;
}

void MeterLink::usb_close()
{
    if (UsbBridge* b = app().usb) b->close_device(0);
}

std::optional<QByteArray> MeterLink::usb_transfer(const QByteArray& frame, int n_in)
{
    Guard guard(*this);
    if (!usb_open()) return std::nullopt;
    UsbBridge& b = *app().usb;
    b.set_timeouts(0, UsbBridge::write_timeout_ms, UsbBridge::read_timeout_ms);
    std::optional<QByteArray> reply;
    if (b.write_data(0, frame)) {
        reply = b.read_data(0);
        if (reply && reply->size() != n_in) reply.reset();
    }
    b.close_device(0);
    return reply;
}

MeterLink& meter_link()
{
    // A window that talks to the meter before the entry routine or a test
    // installed the link is a programming error.
    if (!app().meter_link) std::abort();
    return *app().meter_link;
}

void delay_ms(int ms) { platform::pump_wait(ms); }

}  // namespace meter
