#pragma once
// A waveform window's exchanges with the meter: its endpoint, the station of
// the main window's box read afresh for every request, and the block read
// of a long series that asks "提示" Retry/Cancel when a block cannot be
// read and resets the failure counter after every attempt, so the link's
// own failure prompt stays out of the series.
#include "link/endpoint.h"
#include "link/register_map.h"
#include "waveform/wave_host.h"

#include <QString>

namespace waveform {

class WaveLink {
public:
    WaveLink(const QString& window, WaveHost host);

    // The station from the box text; throws meter::LinkError when the text
    // is no number from 0 to 255.
    std::uint8_t station() const;

    meter::ReadResult read(int reg, int tp, int reg_c);
    // One block of a series: good when it holds at least `values` values.
    // nullopt-like result (ok false) when the user chose Cancel.
    meter::ReadResult read_block(int reg, int tp, int reg_c, int values, const QString& failure);
    // A 16-bit write (the only kind these windows make).
    bool write(int reg, int value);
    bool lock() { return write(meter::reg::command, meter::codes::lock_page_0); }
    bool release() { return write(meter::reg::command, meter::codes::release); }

    meter::LinkEndpoint& endpoint() { return ep_; }
    const WaveHost& host() const { return host_; }
    // The main window's status text: a fetch ends with title followed by
    // "成功!" or, whatever stopped it, "通讯失败!".
    void status(const QString& text) const;
    void end_status(const QString& title, bool ok) const;

private:
    meter::LinkEndpoint ep_;
    WaveHost host_;
};

// "提示" with Retry and Cancel; true for Retry.
bool ask_retry(const QString& text);

// The folder the export dialogs open at: export_path is the last export's
// full path (or a folder); the home folder when it is empty.
QString export_dir();
// name in the export folder, for the save dialog's proposal.
QString export_proposal(const QString& name);

// A sample or product as the stores keep it: the float's plain decimal
// text, "0" for zero (also a negative zero).
QString value_text(float v);

}  // namespace waveform
