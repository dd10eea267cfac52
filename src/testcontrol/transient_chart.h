#pragma once
// The transient chart (VtChart1): four subsets "A相", "B相", "C相", "平均相"
// of up to 804 points with a time label per point and one vertical axis per
// subset. It draws nothing on screen: chart_fmt gives the six transient
// sheets of tran_book and print_book pictures that render it off-screen
// when they are first needed.
#include "workbook/workbook.h"
#include "testcontrol/transient_fetch.h"

#include <QImage>
#include <QSizeF>
#include <QStringList>
#include <array>
#include <vector>

namespace testcontrol {

class TransientChart {
public:
    static constexpr int kPoints = 804;
    TransientChart();

    // Empty state: zero curves and the first result row's value and time
    // cells of both books emptied. The point count, scale and time labels
    // of the last drawing stay; without a drawing (or one without times)
    // the chart of start-up: 804 points labelled 1..12 at every 67th, the
    // scale 0 to 1.
    void chart_init(Workbook& tran, Workbook& print);
    // A sheet's curves, point count and scales (the fetch and the loader).
    void set_curves(const TransientCurves& c);
    // Pictures of sheets first..last onto both books; print_shading is the
    // menu option "底纹" (the print picture keeps the background).
    void chart_fmt(int first, int last, Workbook& tran, Workbook& print, bool print_shading);
    // The print picture of sheet's curves alone onto that sheet of a print
    // twin, as chart_fmt places print_book's (a stored record's page).
    void place_print_picture(int sheet, Workbook& print, bool print_shading) const;

    // One picture of sheet's curves: style 0 the screen look, 1 without the
    // background shading. size is the picture's size as the sheet shows it
    // (96 per inch); the image holds scale times as many pixels, so that a
    // print keeps fine lines and sharp texts. It reads only the chart's
    // state: callers may render whenever the picture is needed.
    // time_labels, when given, receives the time axis' labels as drawn.
    QImage render(int sheet, int style, QSizeF size = {640, 400}, qreal scale = 2.0,
                  QStringList* time_labels = nullptr) const;
    // Pixels per shown pixel of the pictures for paper.
    static constexpr qreal kPrintScale = 3.0;

    int points() const { return points_; }
    const std::array<std::vector<float>, 4>& values() const { return values_; }
    const std::vector<QString>& labels() const { return labels_; }
    double axis_min() const { return min_; }
    double axis_max() const { return max_; }

private:
    QString label_at(double x) const;
    std::vector<double> time_ticks(double lo, double hi, int target) const;
    int points_ = kPoints;
    std::array<std::vector<float>, 4> values_;
    std::vector<QString> labels_;
    double min_ = 0, max_ = 1;
};

// Where the pictures go (chart_rect; print_book two rows lower).
inline constexpr wb::Anchor kTranPictureAnchor{1.0, 0.0, 8.0, 12.0};
inline constexpr wb::Anchor kPrintPictureAnchor{1.0, 2.0, 8.0, 12.0};

}  // namespace testcontrol
