#pragma once
// What a loaded record rebuilds of its sudden load results from data_book:
// the result cells of tran_book / print_book (the plain-text copies the
// tests keep in data_book) and the curve data of the six transient sheets.
#include "workbook/workbook.h"

#include <QStringList>
#include <array>
#include <vector>

namespace records {

constexpr int kTransientSheets = 6;
constexpr int kMaxCurvePoints = 800;

// One transient sheet's chart: four curves (phase A, B, C, average), the
// time labels ("#0.0") and the fixed Y axis.
struct TransientCurve {
    int sheet = 1;           // 1..6 of tran_book
    double rated = 0;        // the sheet's rated value, (1, 1, sheet) of data_book
    std::array<std::vector<double>, 4> y;
    QStringList labels;
    double y_min = 0, y_max = 1;
    int points() const { return int(labels.size()); }
};

// The curve of tran_book sheet 1..6 from data_book sheet 1. The point
// count is clamped to the 800 points the layout holds.
TransientCurve transient_curve(const Workbook& data_book, int sheet);

// The 30 result copies, text for text, into tran_book and print_book.
void rebuild_transient_results(const Workbook& data_book, Workbook& tran_book,
                               Workbook& print_book);

}  // namespace records
