#pragma once
// The one link between gentest and the meter. Every window that talks to the
// meter has its own endpoint (link/endpoint.h); all of them go through this
// object, which runs one exchange at a time: an exchange asked for while
// another is on the wire is refused with LinkBusy, so frames never
// interleave. The serial port is opened by the first exchange and stays
// open, held by this program alone, while the port's device and its
// settings stay the same; a failed exchange has the next one open it
// afresh (the line is still heard in between, so that what the meter
// sends late is filed), and it is closed when they change, when the link
// turns to the USB bridge, and at the end. A reply
// is taken only when it can be the answer to the frame on the wire: while
// the meter still owes replies that could pass for its own, the next frame
// waits for them or for their time to pass, and every frame the line
// brings is filed under the request it answers (link/reply_ledger.h). A
// frame that no request is owed is proof that the link fell out of step:
// the reads taken before it are in doubt, and a job that took one of them
// reads again or fails (reads_in_doubt_after). Opening and closing a port
// costs more than an exchange (its lock file is written and removed each
// time). The wait pumps events (a nested event loop), so other handlers
// run meanwhile.
#include "link/frames.h"
#include "link/line.h"
#include "link/link_settings.h"
#include "link/reply_ledger.h"

#include <QByteArray>
#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class Dialogs;
class SettingsStore;
class UsbBridge;

namespace meter {

// The program's services the link works with (not owned; they outlive the
// link). The entry routine passes its own, tests theirs. Without settings
// port n is /dev/ttyS<n-1>; without a bridge every USB transfer fails.
struct LinkParts {
    UsbBridge* usb = nullptr;
    const SettingsStore* settings = nullptr;
    Dialogs* dialogs = nullptr;  // where the endpoints ask and tell the user
};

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
    // The serial line is the given one (a simulation's), else the port.
    explicit MeterLink(LinkSettingsSource source = {}, LinkParts parts = {},
                       std::unique_ptr<LinkLine> line = nullptr);
    ~MeterLink();
    MeterLink(const MeterLink&) = delete;
    MeterLink& operator=(const MeterLink&) = delete;

    void set_settings_source(LinkSettingsSource source) { source_ = std::move(source); }
    LinkSettings settings() const;
    // The device of serial port n: the setting Ports/<n>, read afresh from
    // the settings file each time (an exchange reads it when it opens the
    // port, so a changed setting applies without a restart).
    QString port_device(int n) const;

    // The user's boxes for every endpoint of this link; aborts when the
    // link was given none (a programming error, not a user's).
    Dialogs& dialogs() const;
    void set_dialogs(Dialogs* d) { parts_.dialogs = d; }
    void set_usb(UsbBridge* usb) { parts_.usb = usb; }

    // Failed reads of every window since a job last reset the count (one
    // count for all endpoints); a read asks whether to go on when it stands
    // at 5, 11, 17, ... -1 once the user said no: reads are refused until
    // a reset.
    int failure_count() const { return fail_count_; }
    void count_failure()
    {
        if (fail_count_ >= 0) ++fail_count_;
    }
    void reset_failures() { fail_count_ = 0; }
    void give_up() { fail_count_ = -1; }
    bool gave_up() const { return fail_count_ == -1; }
    void set_failure_count(int n) { fail_count_ = n; }  // tests: the count a case starts from

    // The link's status line: the last failure, naming the port, its device
    // and the reason in Chinese ("通讯口1（/dev/ttyS4）无法打开：设备不存在");
    // emptied by the next good read. on_status hears every change.
    QString last_failure() const { return last_failure_; }
    // How many failures have been noted since the link was made: a job
    // compares it at its start and end to know whether an exchange failed.
    std::uint64_t failures_noted() const { return failures_noted_; }
    std::function<void(const QString&)> on_status;
    void note_failure(const QString& text);
    void note_good_read();

    // Tests: every endpoint's reply time-out on the serial port scaled (a
    // window's real 6000 ms in a fraction of the time).
    void set_time_scale(double s);
    int scaled_ms(int ms) const { return std::max(1, static_cast<int>(ms * time_scale_ + 0.5)); }

    bool in_flight() const { return in_flight_; }
    bool port_open() const;
    // Closes the serial port; release_port does so unless an exchange is
    // on the wire (the main window's port and baud boxes, when changed).
    // Nothing is owed on the line opened next.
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
    bool usb_open();   // device 0 of the bridge in LinkParts
    void usb_close();
    // Start-up: when the bridge backend loaded, opens device 0 and sets the
    // time-outs (1000 ms write, 2000 ms read). true when the device opened.
    bool usb_start_up();

    // The busy dialog's hide and show around the failure prompt: the busy
    // dialog (jobs/busy_dialog.h) sets them while it exists, so every
    // window's prompt gets it out of the way; an endpoint may override them.
    std::function<void()> hide_busy;
    std::function<void()> show_busy;
    // How a write's or the clock's outcome box is told: once the job that
    // made it has ended (the job layer sets it), else at once.
    std::function<void(const QString&)> tell_after_job;
    void tell(const QString& text);

    // Replies owed by frames that timed out (tests: what is left after an
    // exchange).
    int replies_owed() const { return ledger_.owed(); }
    const ReplyLedger& ledger() const { return ledger_; }

    // ---- reads the link can vouch for ------------------------------------
    // Good serial reads taken since the link was made: a job notes the
    // count when it starts.
    std::uint64_t reads_taken() const { return reads_taken_; }
    // Whether a read taken after `mark` may hold another request's reply:
    // the line brought proof since that the link fell out of step with the
    // meter. First keeps the line for as long as a prompt answer takes after
    // the last frame went out or came, so that the reply a last read's
    // answer displaced still comes in time.
    bool reads_in_doubt_after(std::uint64_t mark);
    // Waits until the line has been quiet for ms (at most a few times as
    // long), taking what comes: before a job reads again what was in doubt.
    void quiet_line(int ms);

private:
    class Guard;
    // Closes the device after a failed exchange; what the meter owes still
    // comes on the same line once it is open again.
    void close_device();
    // Before a frame goes out: waits until the ledger lets it go (replies
    // that could pass for its own are in or given up, a quiet after a proof
    // is over). false when the device went away meanwhile.
    bool clear_line();
    // Waits until `until` (the link's clock) or until the port brings
    // bytes, whichever comes first; false when the device went away.
    bool wait_for_input(std::int64_t until);
    // A pause of ms on the line's clock; what comes meanwhile is filed.
    void pause(int ms);
    // Takes what is on the port, also bytes whose notification has not been
    // handled yet, into the ledger.
    void take_input();
    void note_proofs();

    LinkSettingsSource source_;
    LinkParts parts_;
    int fail_count_ = 0;
    std::unique_ptr<LinkLine> line_;
    bool in_flight_ = false;
    double time_scale_ = 1.0;
    QString open_path_, open_settings_;  // of the open port
    bool reopen_ = false;               // the last exchange failed: the next opens afresh
    QString last_failure_;
    std::uint64_t failures_noted_ = 0;
    ReplyLedger ledger_;
    std::uint64_t proofs_seen_ = 0;
    std::uint64_t reads_taken_ = 0;
    std::uint64_t doubted_through_ = 0;  // reads up to this count are in doubt
    std::int64_t last_sent_at_ = 0;
    bool gone_ = false;                 // the device went away in a wait
};

// The program's link, set by the entry routine (or a test) for the link's
// lifetime: every endpoint made without a link of its own uses it.
void set_program_link(MeterLink* link);
// The program's link, or null when none is set.
MeterLink* program_link();
// The program's link; aborts when none is set.
MeterLink& meter_link();

// A pause of more than ms milliseconds that keeps the windows alive.
void delay_ms(int ms);

}  // namespace meter
