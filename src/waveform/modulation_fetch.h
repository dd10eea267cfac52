#pragma once
// Modulation: nine figures (maximum, minimum and voltage modulation of the
// three lines), the point count and three curves of up to 72 points, read
// into tz_store (column 12 of the record's data book) and the print sheet.
#include "waveform/wave_link.h"

#include <array>
#include <vector>

namespace waveform {

constexpr int kTzCol = 12;
constexpr int kTzMaxPoints = 72;
constexpr int kTzCurveRow = 20;  // + 100 p + i

struct ModulationData {
    int count = 0;                         // points on the chart
    std::array<QString, 9> values;         // the nine figure texts
    std::array<std::vector<float>, 3> curves;  // scaled points, kTzMaxPoints each
    ModulationData();
};

// Sheet cell of figure k (0..8): rows 31-33, columns 3, 7, 11.
int tz_value_row(int k);
int tz_value_col(int k);
// The print sheet with its captions (rows 31-33).
Workbook make_tz_report();

// ValuesFailed: the figures or the point count could not be read.
// Doubted: a reply stayed in doubt through every run of the reads.
enum class ModulationOutcome { Done, LockFailed, ValuesFailed, Cancelled, Doubted };

// fetch_modulation. Only a complete fetch reaches the store and data;
// anything cut short leaves both as they were.
ModulationOutcome fetch_modulation(WaveLink& link, ModulationData& data);

void tz_store(Workbook& data_book, const ModulationData& d);
// The opening: a stored count outside 0..72 is taken as 0 (nothing drawn).
ModulationData tz_restore(const Workbook& data_book);

}  // namespace waveform
