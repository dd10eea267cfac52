#pragma once
// The printable page of the real-time chart: sheet 18 of print_book gets a
// picture of the chart over A1:L30 and a copy of the real-time log from
// row 32 down under the headings of row 31; printing and the record's
// export use that sheet. It prints one page wide, the headings on top of
// every page.
#include <QImage>
#include <QSizeF>

class QChartView;

namespace wb { class Workbook; }

namespace realtime {

constexpr int kChartSheet = 18;

// The chart as an 800 x 400 picture, rendered off-screen.
QImage chart_picture(QChartView* view);

// The size in pixels of the chart sheet's picture (A1:L30 of sheet 18).
QSizeF chart_picture_size(const wb::Workbook& print_book);

// Composes the chart sheet from picture (a null picture keeps the sheet's
// last one) and rt_log; with print, prints the sheet after the print
// dialog. The sheet that was active stays active. Never fails: a step
// that cannot be done is skipped.
void print_chart_sheet(wb::Workbook& print_book, const wb::Workbook& rt_log, const QImage& picture,
           bool print);

}  // namespace realtime
