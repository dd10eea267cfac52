#pragma once
// The waveform poll "召测波形曲线": the six waveforms the meter holds
// (voltages A, B, C, currents A, B, C; 512 raw samples each) into the
// virtual instrument's waveform chart. Runs after a steady-state poll when
// the box "波形" is ticked. It writes nothing to the meter.
#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

namespace meter { class LinkEndpoint; }

namespace realtime {

struct WavePollHost {
    std::function<void(const QString&)> status;       // the status bar's task text
    std::function<void(const QString&)> busy_text;    // the busy dialog's message
    std::function<void(const QString&)> busy_finish;  // message, button on, auto-close
    std::function<void(const QString&)> set_task_title;
    std::function<void(int ch, const std::vector<float>&)> set_trace;
    bool patrol = false;  // "巡检" ticked: the busy dialog is left alone
};

// true when all thirty reads succeeded and the chart shows them. A failed
// read asks "召测波形曲线，失败！" (Retry repeats that request, Cancel ends
// the poll). A channel is shown only when all its five reads succeeded, so
// a cancelled poll never leaves a trace made of two fetches.
bool poll_waves(meter::LinkEndpoint& ep, std::uint8_t station, const WavePollHost& host);

}  // namespace realtime
