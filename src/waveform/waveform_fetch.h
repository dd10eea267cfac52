#pragma once
// Waveform analysis: the 39 waveform-quality figures, the phase angles of
// B and C and the six raw sample waves of 512 points, read from the meter
// into the report sheet bx_report and the store bx_store (column 16 of the
// record's data book).
#include "waveform/wave_link.h"

#include <array>
#include <functional>
#include <vector>

namespace waveform {

constexpr int kBxCol = 16;
constexpr int kBxWaveRow = 1001;   // + 1000 ch + p
constexpr int kBxPoints = 512;
constexpr int kBxPrintOffset = 49;
// Rows 31-33 of the store hold the angles ("0", B, C) in place of the
// voltage harmonic factors, as every stored record does; the factors are
// kept beside them in rows 40-42.
constexpr int kBxAngleRow = 31;
constexpr int kBxFactorRow = 40;

struct WaveformItem {
    std::array<int, 3> regs;
    int row;                          // report row; the print copy is 49 lower
    std::array<const char*, 3> labels;  // columns 2, 5, 8
    const char* pattern;
    std::array<const char*, 3> print_labels;  // columns 5, 7, 9
};
// The 13 items in read order.
const std::array<WaveformItem, 13>& bx_items();
constexpr std::array<int, 3> kBxValueCols{3, 6, 9};
constexpr std::array<int, 3> kBxPrintCols{6, 8, 10};

// The sheet "波形曲线" with its labels, as the window opens it.
Workbook make_bx_report();

struct WaveformData {
    std::array<std::vector<float>, 6> waves;  // Ua Ub Uc Ia Ib Ic, raw samples
    double angle_b = 0, angle_c = 0;
    WaveformData();
};

// The window's part of a fetch: the phasor diagram, the redraw of the wave
// chart and the pictures into the sheet.
struct WaveformHooks {
    std::function<void(double b, double c)> creat_pepso;
    std::function<void()> waves_read;   // the chart takes data.waves
    std::function<void()> cr_chart;
};

// The fetch behind "召测数据": "ok" after a completed fetch (also when the
// wave part was cancelled), "cancel" after a failure, "" when the lock was
// refused (nothing read; the release follows the lock). A figure or angle
// whose read fails leaves its cells empty, and the fetch then ends with
// "召测波形数据:通讯失败!".
QString chart_call(WaveLink& link, Workbook& report, WaveformData& data, const WaveformHooks& hooks);
// The 30 wave requests; the waves are stored and shown only when all were
// read. false after Cancel or a failure.
bool fetch_waves(WaveLink& link, WaveformData& data, const WaveformHooks& hooks);

// The window's opening: figures from the store into the report and its
// print block, angles and samples into data.
void bx_restore(const Workbook& data_book, Workbook& report, WaveformData& data);

}  // namespace waveform
