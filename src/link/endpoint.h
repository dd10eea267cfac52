#pragma once
// A window's end of the meter link: its reply time-out, its form of the
// register read, its reply_state and the hooks the read drives (the busy
// dialog around the failure prompt, the main window's link lamp). Every
// exchange goes through the one MeterLink, one at a time.
#include "link/meter_link.h"

#include <QString>
#include <functional>
#include <vector>

namespace meter {

// How a window's register read behaves:
//  A: up to 3 serial attempts with 20, 40, 60 ms pauses; any error is a
//     failed read (counted);
//  B: report windows: a 20 ms pause first, one attempt, errors go to the
//     caller, and the data is released (code 0) after every read that was
//     not refused;
//  C: parameter window: as B without the release.
enum class ReadForm { A, B, C };

// The result of a read. On failure or refusal `values` is the old
// `empty_reply` (one element, 0) so callers that index it keep working, but
// success is told by `ok`, never by the size: a one-float read has that
// size too.
struct ReadResult {
    bool ok = false;
    bool refused = false;  // nothing was sent (user gave up, or link busy)
    std::vector<double> values{0.0};
    QString error;  // why it failed, where known

    explicit operator bool() const { return ok; }
    int size() const { return static_cast<int>(values.size()); }
    double operator[](int k) const { return k >= 0 && k < size() ? values[k] : 0.0; }
    float single(int k) const { return static_cast<float>((*this)[k]); }
    int integer(int k) const { return static_cast<int>((*this)[k]); }
};

class LinkEndpoint {
public:
    // A window's endpoint from its name ("frm_main", "frm_qt", ...), with the
    // time-out and read form the window has always had.
    static LinkEndpoint for_window(const QString& window, MeterLink* link = nullptr);
    LinkEndpoint(QString window, int timeout_ms, ReadForm form, MeterLink* link = nullptr);

    const QString& window() const { return window_; }
    int timeout_ms() const { return timeout_ms_; }
    ReadForm form() const { return form_; }
    int reply_state() const { return reply_state_; }

    // Register read of reg_c registers from cmd at station addr, decoded by
    // tp (1 byte, 2 int16, 3 int32, 4 float). Forms B and C throw LinkError
    // for a frame or port error (counter unchanged); form A counts it. A
    // float that is NaN or infinite fails the read (counted), as a damaged
    // reply does: no window gets a value the meter cannot have measured.
    ReadResult TX(std::uint8_t addr, std::int32_t cmd, std::uint8_t tp, std::uint8_t reg_c);

    // Register write of para to cmd at the station of the settings as tp 1,
    // 2 or 4, one attempt. true when the meter acknowledged it. Throws
    // LinkError when the frame cannot be built or the port not be used, and
    // LinkBusy while another exchange runs; nothing is sent then.
    bool para_set(std::int32_t cmd, double para, int tp);
    // The same write to a given station (the parallel run speaks to each
    // station in turn, whatever the station box shows).
    bool para_set_at(std::uint8_t addr, std::int32_t cmd, double para, int tp);
    // The parameter window's write: the same, then "<title>:设置成功！"
    // (not for "锁定数据") or "<title>:设置失败！", told as MeterLink::tell
    // tells (after the job).
    bool para_set(const QString& title, std::int32_t cmd, double para, int tp);

    // The main window's link lamp: lamp(state) gives it state value 1
    // (failure prompt) or 3 (read under way) and switches it on.
    std::function<void(int)> lamp;
    // Override the link's busy-dialog hooks for this window.
    std::function<void()> hide_busy;
    std::function<void()> show_busy;
    // The parallel-run report's writes show "<task_title>成功!" /
    // "<task_title>通讯失败!" after every USB transfer.
    bool usb_write_box = false;
    QString task_title;

    // The link given at construction, else the program's (looked up at use,
    // so a window can be built before the link is installed).
    MeterLink& link() const { return link_ ? *link_ : meter_link(); }

private:
    enum class Path { Serial, Usb };
    Path path() const;
    ReadResult failed(const QString& why, bool count);
    // The values of a good reply; a reply holding a NaN or an infinity is a
    // failed read, noted for port (the label the link's status line names).
    ReadResult decoded(const QByteArray& reply, int tp, int reg_c, const QString& port);
    bool prompt_allows();  // the refusal and the failure prompt
    bool write_frame_once(const QByteArray& frame);
    void light(int state);

    QString window_;
    int timeout_ms_;
    ReadForm form_;
    MeterLink* link_;
    int reply_state_ = reply_none;
};

}  // namespace meter
