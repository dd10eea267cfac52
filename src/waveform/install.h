#pragma once
// Joins the waveform windows to the main window, and how it opens them. Each window is a child of
// the main window, found again by its object name, so that showing it a
// second time shows it as it was (no new restore) until it is unloaded.
#include "waveform/wave_host.h"

#include <QString>

class MainWindow;
class QWidget;

namespace waveform {

// Navigation items 9 and 10, the harmonics window of the transient pane
// and the record life cycle's unloads. Call once, after the test control's
// install and before MainWindow::start_up.
void install(MainWindow& w);

// The host of MainWindow's controls and record books (main must be a
// MainWindow whose load step made its record session).
WaveHost host_of_main(QWidget* main);

// "4.波形分析" (wp_09): hides Picture2 and Picdesk, shows WaveformQualityWindow
// (made and restored when not loaded).
void show_waveform_quality_window(QWidget* main);
// "5.录波/调制" (wp_10): hides Picdesk, shows ModulationWindow likewise.
void show_modulation_window(QWidget* main);
// The wave-recording window, modeless; restores only when first made.
void show_wave_recording_window(QWidget* main);
// The harmonics window, modal, in front of owner (the window that opens
// it: the main window's CurtButton4(0) on a harmonics sheet, or the
// waveform-analysis window), which is active again when it closes.
void show_harmonics_window(QWidget* main, QWidget* owner = nullptr);
// After a save with a new test and after a record load: WaveformQualityWindow and
// ModulationWindow go, so their next opening restores the current record.
void unload_waveform_windows(QWidget* main);

}  // namespace waveform
