#pragma once
// The curve fetch of the two test windows ("召测整定曲线" / "召测波动曲线"):
// lock, page check, point count, ten pages of 54 values per curve, stored
// as text in the data book (column 10 or 11, row 1 + 600 ch + k) and drawn
// in the window's chart.
//
// The pages are read into memory first; the chart and the data book change
// only when every page came in, so a cancelled fetch leaves the record as
// it was. Every exit after the lock releases the meter, whatever the lock's
// reply was.
#include "link/endpoint.h"
#include "workbook/workbook.h"

#include <QString>
#include <array>
#include <functional>
#include <vector>

namespace testcontrol {

enum class TestWindow { Setting, Fluctuation };  // frm_chartzd, frm_chartbd

constexpr int kCurvePoints = 540;

// The five curves of a test window's chart: A, B, C, average, frequency.
struct CurveChart {
    int points = kCurvePoints;  // points shown per subset
    std::array<std::vector<float>, 5> values;
    std::vector<QString> labels;
    CurveChart();
};

int data_column(TestWindow w);  // 10 or 11

class CurveFetch {
public:
    struct Host {
        std::function<QString()> station_text;
        // Re-initialise and redraw the chart, then its picture into the sheet.
        std::function<void()> redraw;
        QString* task_title = nullptr;  // the window's own, "召测波形曲线:"
    };
    CurveFetch(meter::LinkEndpoint& ep, TestWindow w, Workbook& data, CurveChart& chart, Host host);

    // One fetch to its end; true when every page was read and stored.
    bool run();

private:
    meter::ReadResult read(int reg, int tp, int count);

    meter::LinkEndpoint& ep_;
    TestWindow w_;
    Workbook& data_;
    CurveChart& chart_;
    Host host_;
};

}  // namespace testcontrol
