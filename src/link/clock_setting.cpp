#include "link/clock_setting.h"

#include "platform/dialogs.h"

namespace meter {

bool set_meter_clock(LinkEndpoint& ep, const Clock& now)
{
    ep.task_title = QStringLiteral("校准时间:");
    MeterLink& link = ep.link();
    const bool usb = port_number(link.settings().port) <= 0;
    bool ok = false;
    try {
        const QByteArray frame = clock_frame(station_byte(link.settings().station),
                                             now ? now() : QDateTime::currentDateTime());
        if (!usb) {
            const SerialOutcome out = link.write_serial(frame, ep.timeout_ms());
            ok = out.reply_state == reply_good_state;
        } else {
            const auto reply = link.usb_transfer(frame, echo_length);
            ok = reply && reply_good(*reply, frame, echo_length);
        }
    } catch (const LinkError& e) {
        // The port and the bridge are already closed: the link closes them
        // on every way out of an exchange.
        link.tell(e.text());
        return false;
    }
    // Told once the clock's job has ended.
    const QString failure = usb ? QStringLiteral("失败!") : QStringLiteral("通讯失败!");
    link.tell(ep.task_title + (ok ? QStringLiteral("成功!") : failure));
    return ok;
}

}  // namespace meter
