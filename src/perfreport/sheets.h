#pragma once
// The four sheets of the performance report, filled from the record books
// into a report book read from its template: values only, always as cell
// text, on the report's active sheet (the caller makes the sheet active).
//   sheet 1 fill_summary_sheet: parameters, load steps with regulation and
//           fluctuation rates (rows 18-28), extremes, sudden-load row 34
//   sheet 2 fill_test_figures_sheet: load steps with the test figures (rows 20-30)
//   sheet 3 fill_voltage_band_sheet: as sheet 2, with the voltage band in (31, 5)
//   sheet 4 fill_setting_sheet: load steps with rates and setting figures
#include "workbook/workbook.h"

#include <QDateTime>
#include <QString>
#include <functional>

namespace perfreport {

struct ReportSources {
    const Workbook* steady = nullptr;  // one sheet per load step
    const Workbook* tran = nullptr;    // the curve sheets' result cells
    std::function<QString(int)> param = [](int) { return QString(); };  // Text2(k)
    QString title;                     // report_title
    QDateTime now = QDateTime::currentDateTime();
};

constexpr int kLoadSteps = 11;

void fill_summary_sheet(Workbook& report, const ReportSources& src, bool single_phase);  // sheet 1
void fill_test_figures_sheet(Workbook& report, const ReportSources& src, bool single_phase);  // sheet 2
void fill_voltage_band_sheet(Workbook& report, const ReportSources& src, bool single_phase);  // sheet 3
void fill_setting_sheet(Workbook& report, const ReportSources& src, bool single_phase);  // sheet 4

// Sheets 1 to 4 in turn, each made active first; sheet 1 active at the end.
void fill_report(Workbook& report, const ReportSources& src);

}  // namespace perfreport
