#pragma once
// The one link between gentest and the meter. Every window that talks to the
// meter has its own endpoint (link/endpoint.h); all of them go through this
// object, which runs one exchange at a time: an exchange asked for while
// another is on the wire is refused with LinkBusy, so frames never
// interleave. The serial port is opened by the first exchange and stays
// open, held by this program alone, while the port's device and its
// settings stay the same; it is closed after a failed exchange, when they
// change, when the link turns to the USB bridge, and at the end. Opening
// and closing a port costs more than an exchange (its lock file is written
// and removed each time). The wait pumps events (a nested event loop), so
// other handlers run meanwhile.
#include "link/frames.h"
#include "link/link_settings.h"

#include <QByteArray>
#include <functional>
#include <memory>
#include <optional>

class QSerialPort;
class UsbBridge;

namespace meter {

class LinkBusy : public LinkError {
public:
    LinkBusy();
};

// The state of an exchange: 0 waiting, 1 good reply, 2 bad reply (length,
// CRC, station or function wrong, an exception reply, a parity error, or
// some but not all bytes by the time-out), 3 no reply.
enum ReplyState : int { reply_waiting = 0, reply_good_state = 1, reply_bad = 2, reply_none = 3 };

struct SerialOutcome {
    int reply_state = reply_none;
    QByteArray reply;  // the bytes of the last attempt
    int attempts = 0;  // frames sent
};

class MeterLink {
public:
    explicit MeterLink(LinkSettingsSource source = {});
    ~MeterLink();
    MeterLink(const MeterLink&) = delete;
    MeterLink& operator=(const MeterLink&) = delete;

    void set_settings_source(LinkSettingsSource source) { source_ = std::move(source); }
    LinkSettings settings() const;
    // The device of serial port n: the setting Ports/<n>, read afresh from
    // the settings file each time (an exchange reads it when it opens the
    // port, so a changed setting applies without a restart).
    static QString port_device(int n);

    // The link's status line: the last failure, naming the port, its device
    // and the reason in Chinese ("通讯口1（/dev/ttyS4）无法打开：设备不存在");
    // emptied by the next good read. on_status hears every change.
    QString last_failure() const { return last_failure_; }
    std::function<void(const QString&)> on_status;
    void note_failure(const QString& text);
    void note_good_read();

    bool in_flight() const { return in_flight_; }
    bool port_open() const;
    // Closes the serial port; release_port does so unless an exchange is
    // on the wire (the main window's port and baud boxes, when changed).
    void close_port();
    void release_port();

    // Sends frame on the serial port named by the settings and waits for
    // expected bytes or timeout_ms, up to `attempts` times until a good
    // reply; pause_ms(k) (if given) pauses before attempt k (1-based), after
    // the port settings and before the port opens (when it is not open).
    // Throws LinkBusy, and
    // LinkError when the port cannot be set up (nothing sent then).
    SerialOutcome serial_exchange(const QByteArray& frame, int expected, int timeout_ms,
                                  int attempts = 1, const std::function<int(int)>& pause_ms = {},
                                  int* reply_state = nullptr);

    // One bridge transfer: frame out, exactly n_in bytes back (any other
    // count fails). The device is closed on every path after it opened.
    // Throws LinkBusy.
    std::optional<QByteArray> usb_transfer(const QByteArray& frame, int n_in);
    bool usb_open();   // device 0 of app().usb
    void usb_close();
    // Start-up: when the bridge backend loaded, opens device 0 and sets the
    // time-outs (1000 ms write, 2000 ms read). true when the device opened.
    bool usb_start_up();

    // The busy dialog's hide and show around the failure prompt: the busy
    // dialog (jobs/busy_dialog.h) sets them while it exists, so every
    // window's prompt gets it out of the way; an endpoint may override them.
    std::function<void()> hide_busy;
    std::function<void()> show_busy;

private:
    class Guard;
    LinkSettingsSource source_;
    std::unique_ptr<QSerialPort> port_;
    bool in_flight_ = false;
    QString open_path_, open_settings_;  // of the open port
    QString last_failure_;
};

// The program's link (AppState::meter_link); aborts when none is installed.
MeterLink& meter_link();

// A pause of more than ms milliseconds that keeps the windows alive.
void delay_ms(int ms);

}  // namespace meter
