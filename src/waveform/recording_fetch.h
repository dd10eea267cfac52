#pragma once
// Wave recording: the recording mode and start/stop codes, the fetch of one
// recorded phase (voltage and current, 25600 samples each) and the store
// lb_store in the record's data book (columns 9, 13, 14).
#include "waveform/wave_link.h"

#include <array>
#include <vector>

namespace waveform {

constexpr int kLbSamples = 25600;
constexpr int kLbBlocks = 214;      // 120 registers each; the last 80 samples are dropped
constexpr int kLbBlock = 120;
constexpr int kLbCurrentRow = 30011;
constexpr int kLbRateRow = 30005, kLbCountRow = 30006, kLbMaxRow = 30007;

// Countdown seconds of the four sample rates (list index 0..3).
int lb_countdown_seconds(int index);
// The countdown's tick interval: secs * 100 / 15 ms, halves to even.
int lb_tick_ms(int secs);
// Divisor of a meter mode word: 1, 2, 3, 4 -> 1, 2, 4, 8; other words 1.
int lb_mode_divisor(int mode);
// The data-book column of a phase: 9, 13, 14.
int lb_column(int phase);

// One phase as fetched. Complete only when both channels were read.
struct RecordingPhase {
    int phase = 0;
    int count = 0;    // valid samples N from the meter
    int divisor = 1;
    float max = 0;    // largest value of either channel
    std::vector<float> voltage, current;
};

// ScaleFailed: a scale could not be read, so no sample of the phase can be
// given in its unit; nothing of the phase is kept. Doubted: a reply stayed
// in doubt through every run of the reads; nothing is kept either.
enum class RecordingOutcome { Done, LockFailed, WrongPage, ScaleFailed, Cancelled, Doubted };

// fetch_phase_wave: locks page p + 2, checks it, reads the scales and the
// 428 blocks (Retry/Cancel "提示" on a block that cannot be read). Shows
// its own messages; the phase is only filled on Done.
RecordingOutcome fetch_phase_wave(WaveLink& link, int p, RecordingPhase& out);

// Writes a fetched phase into lb_store with the list index of the fetch.
void lb_store(Workbook& data_book, const RecordingPhase& ph, int list_index);

// The whole recording as the window draws it.
struct RecordingData {
    std::array<std::vector<float>, 6> curves;  // voltage A B C, current A B C
    int list_index = 0;
    double ms_per_sample = 1 / 25.6;  // 0 when the stored index fits no rate
    float max_amplitude = 380;
};
// Restore from lb_store: list index from row 30005 (0 when 4 or more),
// max from row 30007 (0 becomes 380), empty cells 0.
RecordingData lb_restore(const Workbook& data_book);

}  // namespace waveform
