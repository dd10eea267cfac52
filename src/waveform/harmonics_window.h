#pragma once
// 谐波数据 window, object name frm_xb
// The harmonics window "谐波数据" (modal): the waveform and bar charts of
// the current sheet of xb_book, the fetch, the export and xb_store, which
// it reads when it opens and writes back when it closes.
#include "jobs/job_handle.h"
#include "waveform/harmonics_fetch.h"

#include <QDialog>
#include <array>
#include <memory>

class QCheckBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QRadioButton;
class SheetView;

namespace waveform {

class CurveChart;

class HarmonicsWindow : public QDialog {
    Q_OBJECT
public:
    HarmonicsWindow(WaveHost host, QWidget* parent = nullptr);
    ~HarmonicsWindow() override;

    QPushButton *Command1 = nullptr, *Command2 = nullptr, *Command3 = nullptr, *Command4 = nullptr;
    std::array<QCheckBox*, 3> Check2{};
    std::array<QRadioButton*, 2> Option1{};
    std::array<CurveChart*, 2> VtChart1{};
    std::array<QLabel*, 2> Label2{};  // " 128次谐波数据  " beside each chart's caption
    SheetView* F1Book1 = nullptr;
    QProgressBar* PBar1 = nullptr;

    Workbook xb_book;
    int xb_sheet_seen = 0;

    void chart_init();
    void re_chart();
    void Command1_Click();  // fetch
    void Command3_Click();  // export

protected:
    void done(int r) override;  // Form_Unload: xb_store

private:
    void check_click(int index);
    void option_click();
    void sheet_change();
    WaveHost host_;
    std::unique_ptr<WaveLink> link_;
    meter::JobHandle job_;  // the fetch; the window does not close under it
};

}  // namespace waveform
