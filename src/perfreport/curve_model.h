#pragma once
// What the curve viewer shows of one sudden-load curve, read from the data
// book's column of that curve: the four phase curves, the time labels, the
// Y range and the rated-value and tolerance lines.
#include "workbook/workbook.h"

#include <QColor>
#include <QString>
#include <array>
#include <vector>

namespace perfreport {

// The curve blocks of the data book hold 800 points each.
constexpr int kMaxCurvePoints = 800;

struct RefLine {
    double value = 0;
    QRgb color = 0;
    QString label;  // "|r" marks a label drawn at the line's right end
};

struct CurveModel {
    int sheet = 1;                          // tran_book curve sheet, 1..6
    QString title;                          // print_book's sheet name
    double rated = 0, band = 0;             // R and T (0.05 = +-5 %)
    float freq_f2 = 0;                      // the no-load rated value
    int points = 0;                         // N
    std::array<std::vector<double>, 4> y;   // A, B, C, average
    std::vector<QString> labels;            // time text of each point ("#0.0")
    std::vector<double> times;              // time of each point in seconds
    double y_min = 0, y_max = 1;
    std::vector<RefLine> lines;
    bool phases = true;                     // the four switches apply (not frequency)
};

// Sheet s (1..6) of the curve from data_sheet of data_book.
CurveModel load_curve(const Workbook& data_book, int data_sheet, const Workbook& print_book, int s);

// The read-out at graph position x (point i sits at x = i + 1): the time of
// the point at or left of the pointer, clamped to the curve's points.
double time_at(const CurveModel& m, double x);

// The line labels without their "|r" mark.
QString shown_label(const QString& label);

}  // namespace perfreport
