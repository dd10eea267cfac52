/*
 * Reads one recorded phase at a time from the meter and keeps whole recordings in the data book.
 * fetch_phase_wave locks the phase's page and runs read_phase, which checks the page, then reads a
 * scale and 214 blocks for voltage and again for current. The result reaches the caller only when
 * the run is complete and every reply is vouched for. lb_store then writes that phase to its
 * column, and lb_restore rebuilds all three phases from the same cells, so the two must agree on
 * rows and columns.
 */
#include "waveform/recording_fetch.h"

#include "link/register_map.h"
#include "platform/app_state.h"
#include "platform/dialogs.h"
#include "platform/format.h"
#include "records/record_books.h"
#include "jobs/job_handle.h"
#include "jobs/vouched_reads.h"

#include <cmath>
#include <optional>

namespace waveform {

namespace {
constexpr int kSheet = records::kDataSheet;
namespace blocks = meter::blocks;
// Both channels must span exactly 214 x 120 = 25680 registers, or the block loop would stop short
// of the channel or run past its end.
static_assert(kLbBlock * kLbBlocks == blocks::lb_voltage.size && kLbBlock * kLbBlocks == blocks::lb_current.size);

// One channel: 214 blocks, samples beyond N become 0. false on Cancel.
bool read_channel(WaveLink& link, const meter::RegisterBlock& channel, float scale, int count, const QString& failure,
                  std::vector<float>& out, float& max)
{
    // Always full length, whatever the meter's count, because lb_store indexes all kLbSamples
    // entries.
    out.assign(kLbSamples, 0.0f);
    for (int k = 0; k < kLbBlocks; ++k) {
        const meter::ReadResult r =
            link.read_block(channel.address(0, kLbBlock * k), channel.tp, kLbBlock, kLbBlock, failure);
        // read_block repeats a bad block until it succeeds or the user cancels, so a result that
        // is not ok means Cancel.
        if (!r.ok) return false;
        for (int j = 0; j < kLbBlock; ++j) {
            const int i = kLbBlock * k + j;
            if (i > count) scale = 0;
            // Only the last block gets here: it starts at 25560, so its first 40 values are kept
            // and the other 80 dropped.
            if (i >= kLbSamples) continue;
            const float v = static_cast<float>(r[j]) * scale;
            // max is carried from the voltage channel into the current one. It starts at 0, so
            // negative samples never change it.
            if (v > max) max = v;
            out[static_cast<std::size_t>(i)] = v;
        }
    }
    return true;
}

// member 0 voltage, 1 current. A scale word of 0 keeps the raw values; a
// failed read gives none, since raw values would pass for scaled ones.
std::optional<float> scale_at(WaveLink& link, int member)
{
    const meter::ReadResult r = link.read(blocks::lb_scale.address(member), blocks::lb_scale.tp, blocks::lb_scale.size);
    if (!r.ok) return std::nullopt;
    return r.single(0) == 0.0f ? 1.0f : r.single(0);
}
// The reads of a locked phase; page is the page the meter names.
RecordingOutcome read_phase(WaveLink& link, int p, RecordingPhase& ph, int& page)
{
    const meter::ReadResult info = link.read(blocks::lb_info.reg, blocks::lb_info.tp, blocks::lb_info.size);
    // A failed read leaves page 0, which matches no phase because p + 2 is at least 2; it
    // therefore ends as WrongPage, with 0 in the message.
    page = info.ok ? (info.integer(0) & meter::codes::page_mask) : 0;
    if (page != p + 2) return RecordingOutcome::WrongPage;
    // Every run starts from an empty phase, so a maximum from an earlier, doubted run cannot carry
    // over.
    ph = RecordingPhase{};
    ph.phase = p;
    ph.divisor = lb_mode_divisor(info.integer(1));
    // Taken as a signed 16-bit number; a negative count makes read_channel zero every sample.
    ph.count = static_cast<std::int16_t>(info.integer(2));
    const std::optional<float> vscale = scale_at(link, 0);
    if (!vscale) return RecordingOutcome::ScaleFailed;
    if (!read_channel(link, blocks::lb_voltage, *vscale, ph.count,
                      QStringLiteral("召测电压录波波形曲线，失败！"), ph.voltage, ph.max))
        return RecordingOutcome::Cancelled;
    const std::optional<float> cscale = scale_at(link, 1);
    if (!cscale) return RecordingOutcome::ScaleFailed;
    if (!read_channel(link, blocks::lb_current, *cscale, ph.count,
                      QStringLiteral("召测电流录波波形曲线，失败！"), ph.current, ph.max))
        return RecordingOutcome::Cancelled;
    return RecordingOutcome::Done;
}
}  // namespace

int lb_countdown_seconds(int index)
{
    static constexpr int secs[] = {1, 2, 4, 8};
    return index >= 0 && index < 4 ? secs[index] : 1;
}

int lb_tick_ms(int secs)
{
    // The four countdowns of 1, 2, 4 and 8 seconds give ticks of 7, 13, 27 and 53 ms.
    return static_cast<int>(std::nearbyint(secs * 100.0 / 15.0));  // round-half-even default mode
}

int lb_mode_divisor(int mode)
{
    switch (mode) {
    case 2: return 2;
    case 3: return 4;
    case 4: return 8;
    default: return 1;
    }
}

int lb_column(int phase)
{
    return phase == 0 ? 9 : phase + 12;
}

// p is 0 to 2 and selects both the lock code and the page expected afterwards. The lock is not
// released here on any path; that is left to the caller.
RecordingOutcome fetch_phase_wave(WaveLink& link, int p, RecordingPhase& out)
{
    // A phase's failure is told once the fetch's job has ended, after the
    // other phases and the release.
    if (!link.write(meter::reg::command, meter::codes::lock_wave_a + p)) {
        meter::JobHandle::tell_at_end(QStringLiteral("锁定数据失败，请重试！"));
        return RecordingOutcome::LockFailed;
    }
    // The phase is kept once the link vouches for every reply: a run with
    // a reply in doubt is read again, and one that stays in doubt keeps
    // nothing (a block might hold another's samples).
    RecordingOutcome outcome = RecordingOutcome::Cancelled;
    int page = 0;
    RecordingPhase ph;
    // May run more than once, so it sets outcome, page and ph afresh through the captured
    // references. ReadsEnd merges a wrong page and a missing scale into Failed; outcome keeps them
    // apart for the code below.
    const auto reads = [&] {
        outcome = read_phase(link, p, ph, page);
        return outcome == RecordingOutcome::Done        ? meter::ReadsEnd::Done
               : outcome == RecordingOutcome::Cancelled ? meter::ReadsEnd::Stopped
                                                        : meter::ReadsEnd::Failed;
    };
    // Checked before outcome, since even a wrong page may come from a doubtful reply.
    if (!meter::read_vouched(link.endpoint(), reads).vouched) return RecordingOutcome::Doubted;
    if (outcome == RecordingOutcome::WrongPage)
        meter::JobHandle::tell_at_end(QStringLiteral("页面位置为第%1页，请重新定位！").arg(page));
    if (outcome == RecordingOutcome::Done) out = std::move(ph);
    return outcome;
}

// Expects a phase from a Done fetch: both vectors are indexed to kLbSamples without a check, and a
// default RecordingPhase has them empty.
void lb_store(Workbook& book, const RecordingPhase& ph, int list_index)
{
    const int col = lb_column(ph.phase);
    for (int i = 0; i < kLbSamples; ++i) {
        book.set_text(kSheet, i + 1, col, value_text(ph.voltage[static_cast<std::size_t>(i)]));
        book.set_text(kSheet, kLbCurrentRow + i, col,
                      value_text(ph.current[static_cast<std::size_t>(i)]));
    }
    // These three cells belong to the recording, not to a phase, so each call overwrites them.
    // They share column 9 with phase A but lie between its voltage, which ends at row 25600, and
    // its current, which starts at row 30011.
    book.set_text(kSheet, kLbRateRow, 9, QString::number(list_index));
    book.set_text(kSheet, kLbCountRow, 9, QString::number(ph.count));
    book.set_text(kSheet, kLbMaxRow, 9, value_text(ph.max));
}

RecordingData lb_restore(const Workbook& book)
{
    RecordingData d;
    const double stored = fmt::leading_number(book.text(kSheet, kLbRateRow, 9));
    const int idx = static_cast<int>(std::lround(stored));
    d.list_index = stored < 4 && idx >= 0 ? idx : 0;
    // A stored 2 gives 4 / 25.6 = 0.15625 ms. The comparison with idx rejects fractions, so 1.4
    // gives 0 although it rounds to a valid index.
    d.ms_per_sample = (idx >= 0 && idx <= 3 && stored == idx) ? (1 << idx) / 25.6 : 0.0;
    d.max_amplitude = static_cast<float>(fmt::leading_number(book.text(kSheet, kLbMaxRow, 9)));
    if (d.max_amplitude == 0) d.max_amplitude = 380;
    for (int p = 0; p < 3; ++p) {
        const int col = lb_column(p);
        auto& v = d.curves[static_cast<std::size_t>(p)];
        // Currents follow the three voltages: phase B is curve 1 for voltage and curve 4 for
        // current.
        auto& c = d.curves[static_cast<std::size_t>(p + 3)];
        v.assign(kLbSamples, 0.0f);
        c.assign(kLbSamples, 0.0f);
        for (int i = 0; i < kLbSamples; ++i) {
            v[static_cast<std::size_t>(i)] =
                static_cast<float>(fmt::leading_number(book.text(kSheet, i + 1, col)));
            c[static_cast<std::size_t>(i)] =
                static_cast<float>(fmt::leading_number(book.text(kSheet, kLbCurrentRow + i, col)));
        }
    }
    return d;
}

}  // namespace waveform
