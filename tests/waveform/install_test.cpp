// The entry points on the real main window: the windows are made once,
// restore from the record's data book and go with unload.
#include "records/install.h"
#include "records/record_session.h"
#include "shell/main_window.h"
#include "support/fixtures.h"
#include "waveform/curve_chart.h"
#include "waveform/install.h"
#include "waveform/waveform_quality_window.h"
#include "waveform/wave_recording_window.h"
#include "waveform/modulation_window.h"

#include <QCoreApplication>
#include <QPushButton>

using namespace waveform;

class WaveEntry : public HomeTest {};

TEST_F(WaveEntry, EntryPointsShowRestoreAndUnloadTheWindows)
{
    MainWindow w;
    records::install(w);
    w.on_quit = [] {};
    QString error;
    ASSERT_TRUE(w.start_up(&error)) << qPrintable(error);
    Workbook& data = w.records()->books.data_book;
    // Both values must be stored before the windows are first shown, because a window restores
    // from the book when it is made.
    data.set_text(1, 1, 16, "230.00");
    data.set_text(1, 1, 12, "5");

    show_waveform_quality_window(&w);
    auto* bx = w.findChild<WaveformQualityWindow*>("frm_chartbx");
    ASSERT_NE(bx, nullptr);
    EXPECT_TRUE(w.picdesk()->isHidden());
    EXPECT_TRUE(w.picture2()->isHidden());
    EXPECT_EQ(bx->bx_report.text(1, 3, 3), "230.00");
    // The book now differs from what the window shows, so a second restore would be noticed.
    data.set_text(1, 1, 16, "1.00");
    show_waveform_quality_window(&w);  // shown as it was: no new restore
    EXPECT_EQ(w.findChild<WaveformQualityWindow*>("frm_chartbx"), bx);
    EXPECT_EQ(bx->bx_report.text(1, 3, 3), "230.00");

    show_modulation_window(&w);
    auto* tz = w.findChild<ModulationWindow*>("frm_charttz");
    ASSERT_NE(tz, nullptr);
    EXPECT_EQ(tz->tz_count, 5);
    // The recording window is opened from the modulation window's button here, not through an
    // entry point.
    tz->Command3->click();
    auto* lb = w.findChild<WaveRecordingWindow*>("frm_chartlb");
    ASSERT_NE(lb, nullptr);
    EXPECT_TRUE(lb->isVisible());
    // Closing the recording window brings the main window's desk picture back.
    lb->Command1->click();
    EXPECT_FALSE(w.picdesk()->isHidden());
    EXPECT_FALSE(lb->isVisible());

    unload_waveform_windows(&w);
    // Windows released with deleteLater go when their event is delivered. No event loop runs in
    // this test, so the events are sent by hand; without this line findChild could still find the
    // old windows.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(w.findChild<WaveformQualityWindow*>("frm_chartbx"), nullptr);
    EXPECT_EQ(w.findChild<ModulationWindow*>("frm_charttz"), nullptr);
    EXPECT_EQ(w.findChild<WaveRecordingWindow*>("frm_chartlb"), lb);  // only hidden, never unloaded
    show_waveform_quality_window(&w);
    // The window is made anew after the unload, so it now picks up the 1.00 stored earlier.
    EXPECT_EQ(w.findChild<WaveformQualityWindow*>("frm_chartbx")->bx_report.text(1, 3, 3), "1.00");
}
