#pragma once
// The one link between gentest and the meter. Every window that talks to the
// meter has its own endpoint (link/endpoint.h); all of them go through this
// object, which runs one exchange at a time: an exchange asked for while
// another is on the wire is refused with LinkBusy.
//
// A read reply names no register: a reply is known only by its shape
// (station, function and length; a write's echo by the register it names)
// and by the meter's turn. The link keeps one rule:
//
//   The link never has two frames on the line whose replies could be taken
//   for each other.
//
// - A frame is on the line from when it is sent until a reply of its shape
//   has come, or until two of its time-outs have passed: one to await its
//   reply, one more for a reply that still comes late. Nothing is kept
//   longer (link/frames_on_line.h).
// - Before a read goes out whose reply would have the shape of a frame on
//   the line, it takes a shape of its own: it reads one register more, or
//   one before (link/read_spans.h: only registers the meter's map holds),
//   and drops the extra values. Each attempt of a read is such a frame, so
//   whichever attempt's reply comes is known by its length: a lost request
//   costs its time-out and one answer, and nothing is left to take a later
//   read's reply. Only where no such span is left does the read wait.
// - A write waits until no write to its register is on the line: an echo
//   names no value, so a late echo of the one before would pass for its
//   own. A write is sent once (the meter may act on any frame it hears:
//   a start code heard twice starts a test twice); one whose echo does not
//   come in its time-out and a twentieth fails, and its frame stays on the
//   line one time-out more (two after it was sent), then leaves by itself.
//   The next write to that register sooner waits for it: at most one
//   time-out after the job that lost the echo.
// - A frame that comes is the reply of the frame on the line of its shape.
//   One of no shape on the line is proof that the link fell out of step (a
//   repeat of the reply taken last excepted, where that can be told). A
//   job's reads are vouched by the meter's turn, not by time: after the
//   last of them the link reads register 0 in a shape no frame on the line
//   has and none of the job's reads took (the least lately taken otherwise,
//   vouch()); when its reply has come, every reply owed before it has come
//   too, and the job's values count only when no proof came before it.
//   With a proof the job reads again or fails (jobs/vouched_reads.h).
// - An exception reply names no length: it answers the oldest frame of its
//   function on the line when all such frames are one exchange's attempts
//   (that attempt fails); where two exchanges could have it, it is proof.
// - No time is learnt from the meter's answers: what a slow answer costs
//   is its own slowness.
//
// What no rule can tell apart (the bytes and their order are the same):
// - A copy of an earlier reply (the line repeating a frame, or a reply
//   later than two time-outs) that comes while a frame of its shape is
//   awaited, when that frame's own reply is then lost: the copy is taken
//   for it. Likewise when the frame's own reply is taken in turn for the
//   next frame of its shape, and so on, and the last one's is lost. A
//   write so answered counts as acknowledged.
// - The same, when the frame's own reply comes only after the job's last
//   reply (out of turn): the proof comes after the job was vouched.
//
// The line and its clock are given (link/line.h): the serial port, whose
// waits pump events (a nested event loop), so other handlers run
// meanwhile; or a simulation's. The serial port is opened by the first
// exchange and stays open while its device and settings stay the same;
// it is closed when they change, when the link turns to the USB bridge,
// and at the end. The USB bridge takes one request and returns one reply
// per transfer; it pumps no events.
#include "link/frames.h"
#include "link/frames_on_line.h"
#include "link/line.h"
#include "link/link_settings.h"
#include "link/read_spans.h"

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
// CRC, station or function wrong, an exception reply, or some but not all
// bytes by the time-out), 3 no reply.
enum ReplyState : int { reply_waiting = 0, reply_good_state = 1, reply_bad = 2, reply_none = 3 };

struct SerialOutcome {
    int reply_state = reply_none;
    QByteArray reply;  // a good reply (a read's cut to the registers asked for)
    int attempts = 0;  // frames sent
};

// Where a job's reads begin, for vouch().
struct RunMark {
    std::uint64_t proofs = 0;
    std::uint64_t reads = 0;
    std::uint64_t takes = 0;  // replies filed before the run
};

enum class Vouch {
    Nothing,  // no read was taken since the mark
    Vouched,  // the reply after the last read came, no proof before it
    Doubted,  // a proof came: a reply taken may be another request's
    Unheard,  // the read after the last one got no reply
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
    // The status line's text for a reply the link cannot vouch for.
    void note_doubt();

    // Tests: every endpoint's reply time-out on the serial port scaled (a
    // window's real 6000 ms in a fraction of the time).
    void set_time_scale(double s) { time_scale_ = s; }
    int scaled_ms(int ms) const { return std::max(1, static_cast<int>(ms * time_scale_ + 0.5)); }

    bool in_flight() const { return in_flight_; }
    bool port_open() const;
    // Closes the serial port; release_port does so unless an exchange is
    // on the wire (the main window's port and baud boxes, when changed).
    // Nothing is owed on the line opened next.
    void close_port();
    void release_port();

    // A read of ask on the serial port named by the settings: up to
    // `attempts` requests, each awaited timeout_ms, until a good reply;
    // pause_ms(k) (if given) pauses before attempt k (1-based), after the
    // port settings and before the port opens (when it is not open). Throws
    // LinkBusy, and LinkError when the port cannot be set up (nothing sent).
    SerialOutcome read_serial(const ReadAsk& ask, int timeout_ms, int attempts = 1,
                              const std::function<int(int)>& pause_ms = {}, int* reply_state = nullptr);
    // A write (or the clock frame), sent once; its 8-byte echo is awaited
    // timeout_ms. Throws as read_serial does.
    SerialOutcome write_serial(const QByteArray& frame, int timeout_ms, int* reply_state = nullptr);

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

    // ---- reads the link vouches for --------------------------------------
    // Where a job's reads begin (what came before is filed first).
    RunMark mark();
    // The verdict on the reads taken since `mark`: the read after the last
    // of them goes out first (register 0 of the station last read, awaited
    // timeout_ms, up to three requests), unless a proof came already or no
    // read was taken; on the USB bridge, where the bridge pairs each reply
    // with its request, no proof comes and nothing is sent.
    Vouch vouch(const RunMark& mark, int timeout_ms);
    // Waits until the line has been quiet for ms (at most four times as
    // long), filing what comes: before a job reads again what was in doubt.
    void quiet_line(int ms);
    // A pause of ms on the line's clock, filing what comes; on the USB
    // bridge, a pause of the windows.
    void pause(int ms);

    // Tests: frames on the line now, and the proofs seen.
    int frames_on_line() const;
    // How long a write to the register of a write still on the line would
    // wait for it (0: none is on the line).
    int write_wait_ms() const;
    std::uint64_t proofs() const { return line_frames_.proofs(); }
    // Tests: what the link decides as it decides it, so that a simulation
    // can hold every reply taken against what the line really carried.
    struct Observer {
        std::function<void()> marked;  // a run of reads begins (mark())
        std::function<void(std::uint64_t sent, const QByteArray& reply)> took;  // the sent-th frame's reply
        std::function<void(Vouch)> verdict;  // vouch()'s
    };
    void set_observer(Observer o);

private:
    class Guard;
    // The port of the settings and its label in the user's words.
    struct Port {
        QString device, label, settings;
    };
    // A request a read may go out as: the read asked, the registers sent.
    struct ReadChoice {
        ReadAsk ask;
        ReadSpan span;
    };
    // The settings' port, closed first when it is not the open one (or the
    // last exchange failed); throws LinkError for no serial port.
    Port port_of_settings();
    // Opens it when it is not open; throws LinkError.
    void open_line(const Port& p);
    void close_device();
    // Waits until `until` or input, filing it; false when the device went away.
    bool wait_for_input(std::int64_t until);
    void take_input();
    // Sends one attempt and awaits it; the reply state it ended in.
    int attempt(const QByteArray& request, const FramesOnLine::Shape& shape, int timeout_ms, ReadSpan span);
    // A read sent as the first free choice of its shape (or, least_recent,
    // the free one whose shape was taken longest ago).
    SerialOutcome read_with(const std::vector<ReadChoice>& choices, bool least_recent, int timeout_ms,
                            int attempts, const std::function<int(int)>& pause_ms, int* reply_state);
    void end_exchange(const Port& p, int state);
    Vouch verdict(const RunMark& mark, int timeout_ms);
    std::int64_t now() const { return line_->now_ms(); }

    LinkSettingsSource source_;
    LinkParts parts_;
    std::unique_ptr<LinkLine> line_;
    FramesOnLine line_frames_;
    int fail_count_ = 0;
    bool in_flight_ = false;
    double time_scale_ = 1.0;
    QString open_device_, open_settings_;  // of the open port
    bool reopen_ = false;                  // the last exchange failed: the next opens afresh
    QString last_failure_;
    std::uint64_t failures_noted_ = 0;
    std::uint64_t reads_taken_ = 0;
    Observer observer_;
    std::uint8_t last_station_ = 1;  // of the last read taken
    bool gone_ = false;  // the device went away in a wait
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
