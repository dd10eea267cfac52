/*
 * Carries a window's register reads and writes to the meter, by serial port or USB as the settings
 * say, and turns replies into numbers or a failure. A read passes the failure prompt, then the
 * exchange, the reply check and the decoding; in form B a release write follows. A write builds
 * its frame, sends it once and takes the echo as the acknowledgement. The failure count, the
 * failure text and the user's refusal live in the link, so endpoints on the same link share them,
 * while reply_state_ is the endpoint's own.
 */
#include "link/endpoint.h"

#include "link/port_problems.h"
#include "link/register_map.h"
#include "platform/dialogs.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>

namespace meter {

namespace {

struct WindowLink {
    const char* window;
    int timeout_ms;
    ReadForm form;
};

// Each window keeps the reply time-out and read form it has always had.
constexpr WindowLink window_links[] = {
    {"frm_main", 5000, ReadForm::A},    {"frm_qt", 6000, ReadForm::C},
    {"frm_xb", 6000, ReadForm::A},      {"frm_chartzd", 1000, ReadForm::A},
    {"frm_chartbd", 1000, ReadForm::A}, {"frm_chartbx", 1000, ReadForm::A},
    {"frm_chartlb", 2000, ReadForm::A}, {"frm_charttz", 2000, ReadForm::A},
    {"frm_bglx", 2000, ReadForm::B},    {"frm_bgbl", 2000, ReadForm::B},
    {"frm_jdcl", 2000, ReadForm::B},
};

ReadResult decode(const QByteArray& rx, int tp, int reg_c)
{
    ReadResult r;
    r.ok = true;
    // A new ReadResult already holds one 0; left in place it would shift every decoded value by
    // one.
    r.values.clear();
    switch (tp) {
    case tp_byte:
        for (int k = 0; k < reg_c; ++k)
            r.values.push_back(3 + k < rx.size() ? static_cast<std::uint8_t>(rx[3 + k]) : 0);
        break;
    case tp_integer:
        for (int k = 0; k < reg_c; ++k) r.values.push_back(rx_integer(rx, k));
        break;
    case tp_long:
        // A 32-bit value takes two registers: 4 registers give 2 values, from bytes 3 to 6 and 7
        // to 10.
        for (int k = 0; k < reg_c / 2; ++k) r.values.push_back(rx_long(rx, k));
        break;
    default:
        for (int k = 0; k < reg_c / 2; ++k) r.values.push_back(rx_single(rx, k));
        break;
    }
    return r;
}

// A NaN or an infinity is no value the meter can have measured.
bool all_finite(const ReadResult& r)
{
    // Integers are finite once stored as doubles, so only float reads can fail here.
    return std::all_of(r.values.begin(), r.values.end(), [](double v) { return std::isfinite(v); });
}

const QString lock_title = QStringLiteral("锁定数据");

}  // namespace

LinkEndpoint LinkEndpoint::for_window(const QString& window, MeterLink* link)
{
    for (const WindowLink& w : window_links)
        if (window == QLatin1String(w.window)) return LinkEndpoint(window, w.timeout_ms, w.form, link);
    // A name not in the table still gets a working endpoint, with 2000 ms and form A.
    return LinkEndpoint(window, 2000, ReadForm::A, link);
}

LinkEndpoint::LinkEndpoint(QString window, int timeout_ms, ReadForm form, MeterLink* link)
    : window_(std::move(window)), timeout_ms_(timeout_ms), form_(form),
      link_(link)
{
    usb_write_box = window_ == QLatin1String("frm_bgbl");
}

LinkEndpoint::Path LinkEndpoint::path() const
{
    // Asked anew for each exchange, so the port setting is not fixed when the endpoint is built.
    return port_number(link().settings().port) > 0 ? Path::Serial : Path::Usb;
}

void LinkEndpoint::light(int state)
{
    if (!lamp) return;
    lamp(state);
    // Lets the lamp repaint before the exchange or prompt holds the thread; other pending events
    // run here too.
    QCoreApplication::processEvents();
}

ReadResult LinkEndpoint::failed(const QString& why, bool count)
{
    // Callers have the link note the reason first or pass the text of the error; values keeps its
    // single 0.
    if (count) link().count_failure();
    ReadResult r;
    r.error = why;
    return r;
}

ReadResult LinkEndpoint::decoded(const QByteArray& reply, int tp, int reg_c, const QString& port)
{
    ReadResult r = decode(reply, tp, reg_c);
    if (!all_finite(r)) {
        // Every window takes values from here: a value that cannot be a
        // measurement fails the read as a damaged reply does, so it is
        // never stored or shown, and the job ends as after a failed read.
        reply_state_ = reply_bad;
        link().note_failure(port + QStringLiteral("通讯失败：仪表应答数值无效"));
        return failed(link().last_failure(), true);
    }
    // Reached only after the finite check, so a reply with a NaN is not noted as a good read.
    link().note_good_read();
    return r;
}

bool LinkEndpoint::prompt_allows()
{
    MeterLink& l = link();
    if (l.gave_up()) return false;
    // Asks at 5, 11, 17 failures and so on; in between, reads go on without a question.
    if (const int count = l.failure_count(); count % 6 == 5) {
        // The endpoint's own hook wins over the link's. The busy dialog is hidden before the
        // question and shown again after either answer.
        if (auto& hide = hide_busy ? hide_busy : l.hide_busy) hide();
        light(1);
        const Answer a = l.dialogs().message(
            QStringLiteral("通讯失败：%1次,继续吗？").arg(count), Buttons::OkCancel, Icon::None);
        if (a == Answer::Cancel) l.give_up();
        if (auto& show = show_busy ? show_busy : l.show_busy) show();
    }
    return !l.gave_up();
}

ReadResult LinkEndpoint::TX(std::uint8_t addr, std::int32_t cmd, std::uint8_t tp, std::uint8_t reg_c)
{
    // The report and parameter windows' pause before a read, on the line's
    // clock (it files what comes meanwhile).
    if (form_ != ReadForm::A) link().pause(20);
    // A refusal returns before the exchange and the release, so nothing is sent and no failure is
    // counted.
    if (!prompt_allows()) {
        ReadResult r;
        r.refused = true;
        r.error = QStringLiteral("通讯已被用户取消");
        return r;
    }
    if (form_ == ReadForm::A) light(3);

    auto read_once = [&]() -> ReadResult {
        // Built before the path is chosen, so a register outside 0 to 65535 throws on the serial
        // path too, before read_serial is called.
        const QByteArray frame = read_frame(addr, cmd, reg_c);
        const int n = read_reply_length(tp, reg_c);
        if (path() == Path::Serial) {
            const bool a = form_ == ReadForm::A;
            // Form A gets three attempts with a growing pause; the other forms get one and pass an
            // empty pause function.
            const SerialOutcome out = link().read_serial(
                ReadAsk{addr, cmd, tp, reg_c}, timeout_ms_, a ? 3 : 1,
                a ? std::function<int(int)>([](int k) { return 20 * k; }) : std::function<int(int)>(),
                &reply_state_);
            if (out.reply_state != reply_good_state) return failed(link().last_failure(), true);
            const int port = port_number(link().settings().port);
            return decoded(out.reply, tp, reg_c, port_label(port, link().port_device(port)));
        }
        const auto reply = link().usb_transfer(frame, n);
        const bool good = reply && reply_good(*reply, frame, n);
        // A reply that came but failed the check is told apart from silence. Only the former gets
        // its text noted here; for silence the link's last failure is used as it stands.
        reply_state_ = good ? reply_good_state : (reply ? reply_bad : reply_none);
        if (reply && !good) link().note_failure(usb_label() + QStringLiteral("通讯失败：仪表应答有误"));
        if (!good) return failed(link().last_failure(), true);
        return decoded(*reply, tp, reg_c, usb_label());
    };

    ReadResult r;
    try {
        r = read_once();
    } catch (const LinkBusy& e) {
        // Another exchange holds the line: this counts as a refusal, and returning here keeps the
        // form B release from being sent as well.
        r.refused = true;
        r.error = e.text();
        return r;
    } catch (const LinkError& e) {
        // Forms B and C hand the error to the caller uncounted, and the rethrow skips the release.
        if (form_ != ReadForm::A) throw;
        return failed(e.text(), true);
    }
    // Also reached when the read failed without throwing, since the meter may hold its data locked
    // all the same. An error from the release is swallowed so that the read's result still reaches
    // the caller.
    if (form_ == ReadForm::B) {
        // The release after every report read goes to the meter that was
        // read; its outcome changes nothing.
        try {
            para_set_at(addr, reg::command, codes::release, tp_integer);
        } catch (const LinkError&) {
        }
    }
    return r;
}

bool LinkEndpoint::write_frame_once(const QByteArray& frame)
{
    if (path() == Path::Serial) {
        const SerialOutcome out = link().write_serial(frame, timeout_ms_, &reply_state_);
        return out.reply_state == reply_good_state;
    }
    const auto reply = link().usb_transfer(frame, echo_length);
    const bool ok = reply && reply_good(*reply, frame, echo_length);
    reply_state_ = ok ? reply_good_state : (reply ? reply_bad : reply_none);
    if (reply && !ok) link().note_failure(usb_label() + QStringLiteral("通讯失败：仪表应答有误"));
    // The serial path has returned by now, so this box belongs to USB writes alone, good or
    // failed.
    if (usb_write_box)
        link().dialogs().message(task_title
                                 + (ok ? QStringLiteral("成功!") : QStringLiteral("通讯失败!")));
    return ok;
}

bool LinkEndpoint::para_set(std::int32_t cmd, double para, int tp)
{
    // station_byte throws on a station text that is no byte, before a frame exists.
    return para_set_at(station_byte(link().settings().station), cmd, para, tp);
}

bool LinkEndpoint::para_set_at(std::uint8_t addr, std::int32_t cmd, double para, int tp)
{
    // write_frame throws on a value or type it cannot carry, so the link is not touched then.
    return write_frame_once(write_frame(addr, cmd, para, tp));
}

bool LinkEndpoint::para_set(const QString& title, std::int32_t cmd, double para, int tp)
{
    // An exception passes straight through, and neither message is told; the caller has to report
    // it.
    const bool ok = para_set(cmd, para, tp);
    // Told once the write's job has ended, so that no box stands while the
    // job's status still asks to wait.
    if (!ok)
        link().tell(title + QStringLiteral(":设置失败！"));
    else if (title != lock_title)
        link().tell(title + QStringLiteral(":设置成功！"));
    return ok;
}

}  // namespace meter
