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
    std::function<void(const QString&)> busy_stopped; // message, button on; stays until closed
    std::function<void(const QString&)> set_task_title;
    // Samples of channel ch from point `first` on into the waveform chart,
    // which keeps them without drawing; redraw draws what it keeps.
    std::function<void(int ch, int first, const std::vector<float>&)> set_samples;
    std::function<void()> redraw;
    bool patrol = false;  // "巡检" ticked: the busy dialog is left alone
};

// true when all thirty reads succeeded and the chart shows them. A failed
// read asks "召测波形曲线，失败！" (Retry repeats that request, Cancel ends
// the poll). Every good read goes into the chart at once; the chart is
// redrawn only after the last one, so a cancelled poll leaves the picture
// as it was and the samples read so far kept for the next redraw.
bool poll_waves(meter::LinkEndpoint& ep, std::uint8_t station, const WavePollHost& host);

}  // namespace realtime
