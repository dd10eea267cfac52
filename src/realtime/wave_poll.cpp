#include "realtime/wave_poll.h"

#include "link/endpoint.h"
#include "link/register_map.h"
#include "jobs/vouched_reads.h"
#include "platform/app_state.h"
#include "platform/dialogs.h"

#include <vector>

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

    // The failure exit: the status keeps its "请等待!", the dialog its
    // button for the user, and nothing is redrawn.
    auto stopped = [&](const QString& why) {
        if (!host.patrol && host.busy_stopped) host.busy_stopped(why);
        return false;
    };
    // The samples go to the pane once the link vouches for every block:
    // a block that may be another's is read again, and while it stays in
    // doubt none is shown. A cancelled poll leaves the blocks it read in
    // the chart, undrawn.
    struct Block {
        int ch, first;
        std::vector<float> samples;
    };
    std::vector<Block> blocks;
    const auto reads = [&] {
        blocks.clear();
        for (int ch = 0; ch < kWaves.members; ++ch) {
            for (int k = 0; k < 5; ++k) {
                meter::ReadResult r;
                for (;;) {
                    r = ep.TX(station, kWaves.address(ch, kPerRead * k), kWaves.tp, kPerRead);
                    ep.link().reset_failures();
                    if (r.ok && r.size() >= kPerRead)
                        break;
                    if (dialogs().message(QStringLiteral("召测波形曲线，失败！"), Buttons::RetryCancel,
                                          Icon::None, QStringLiteral("提示"))
                        != Answer::Retry)
                        return meter::ReadsEnd::Stopped;
                }
                Block b{ch, kPerRead * k, {}};
                for (int j = 0; j < kPerRead && b.first + j < kSamples; ++j)
                    b.samples.push_back(static_cast<float>(r.values[static_cast<std::size_t>(j)]));
                blocks.push_back(std::move(b));
            }
        }
        return meter::ReadsEnd::Done;
    };
    auto file_blocks = [&] {
        for (const Block& b : blocks)
            if (host.set_samples) host.set_samples(b.ch, b.first, b.samples);
    };
    try {
        const meter::VouchedRun run = meter::read_vouched(ep, reads);
        if (run.stopped) {
            if (run.vouched) file_blocks();
            return stopped(QString());
        }
        if (!run) {
            const QString failed = title + QStringLiteral("通讯失败!");
            if (host.status) host.status(failed);
            return stopped(failed);
        }
    } catch (const meter::LinkError& e) {
        stopped(e.text());
        dialogs().message(e.text());
        return false;
    }
    file_blocks();
    if (host.redraw) host.redraw();
    const QString done = title + QStringLiteral("成功!");
    if (host.status) host.status(done);
    if (!host.patrol && host.busy_finish) host.busy_finish(done);
    return true;
}

}  // namespace realtime
