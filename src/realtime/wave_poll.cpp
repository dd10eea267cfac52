#include "realtime/wave_poll.h"

#include "link/endpoint.h"
#include "link/register_map.h"
#include "platform/app_state.h"
#include "platform/dialogs.h"

namespace realtime {

namespace {
constexpr const meter::RegisterBlock& kWaves = meter::blocks::wave_block;
constexpr int kSamples = kWaves.size;
constexpr int kPerRead = 120;  // five reads a channel; the fifth reads past it
}

bool poll_waves(meter::LinkEndpoint& ep, std::uint8_t station, const WavePollHost& host)
{
    const QString title = QStringLiteral("召测波形曲线:");
    auto say = [&](const QString& t) {
        if (host.status) host.status(t);
        if (!host.patrol && host.busy_text) host.busy_text(t);
    };
    if (host.set_task_title) host.set_task_title(title);
    say(title + QStringLiteral("请等待!"));

    std::array<std::vector<float>, 6> traces;
    try {
        for (int ch = 0; ch < kWaves.members; ++ch) {
            std::vector<float>& t = traces[static_cast<std::size_t>(ch)];
            t.assign(kSamples, 0.0f);
            for (int k = 0; k < 5; ++k) {
                meter::ReadResult r;
                for (;;) {
                    r = ep.TX(station, kWaves.address(ch, kPerRead * k), kWaves.tp, kPerRead);
                    ep.link().reset_failures();
                    if (r.ok && r.size() >= kPerRead)
                        break;
                    if (dialogs().message(QStringLiteral("召测波形曲线，失败！"), Buttons::RetryCancel,
                                          Icon::None, QStringLiteral("提示"))
                        != Answer::Retry) {
                        if (!host.patrol && host.busy_finish) host.busy_finish(QString());
                        return false;
                    }
                }
                for (int j = 0; j < kPerRead; ++j) {
                    const int p = kPerRead * k + j;
                    if (p < kSamples) t[static_cast<std::size_t>(p)] = static_cast<float>(r.values[static_cast<std::size_t>(j)]);
                }
            }
            if (host.set_trace) host.set_trace(ch, t);
        }
    } catch (const meter::LinkError& e) {
        if (!host.patrol && host.busy_finish) host.busy_finish(e.text());
        dialogs().message(e.text());
        return false;
    }
    const QString done = title + QStringLiteral("成功!");
    if (host.status) host.status(done);
    if (!host.patrol && host.busy_finish) host.busy_finish(done);
    return true;
}

}  // namespace realtime
