#pragma once
// Harmonics: the window's three-sheet book xb_book (voltage and current
// spectra with waveforms, power-quality figures), its fetch from the meter
// and xb_store, the part of it kept in column 15 of the real-time log.
#include "waveform/wave_link.h"

#include <functional>

namespace waveform {

constexpr int kXbThdRow = 200;      // total harmonic distortion, columns 2-4
constexpr int kXbSpectrumRow = 201; // + k, k 0..127
constexpr int kXbWaveRow = 401;     // + i, i 0..511
constexpr int kXbStoreFirst = 68, kXbStoreLast = 999;
constexpr int kXbStoreCol = 15;

// The book as the window opens it: sheet titles, phase headers, the order
// labels of the display tables and the labels of sheet 3; sheet 1 active.
Workbook make_xb_book();

// Incomplete: read to the end, but a quality figure could not be read; its
// cell is empty and the rest of the fetch is in the book.
enum class HarmonicsOutcome { Done, Incomplete, Failed, Cancelled };

// The fetch into book: lock, page 0, distortion, spectra, factors, waves,
// quality figures, display tables, release. Messages as the window shows
// them, the last one its end: "召测波形曲线:成功!", or "…通讯失败!" when
// a quality figure failed; a fetch that does not reach the end leaves book
// as it was.
// progress(0..100) after every step; redraw runs once the new data is in.
HarmonicsOutcome fetch_harmonics(WaveLink& link, Workbook& book, const std::function<void(int)>& progress,
                   const std::function<void()>& redraw = {});

// Rows 68-999 of sheets 1 and 2 (columns 2-4) to and from column 15 of
// sheet 1 of the log book: block k (voltage A B C, current A B C) at
// row r + 1000 k.
void xb_store(const Workbook& xb_book, Workbook& rt_log);
void xb_restore(const Workbook& rt_log, Workbook& xb_book);

}  // namespace waveform
