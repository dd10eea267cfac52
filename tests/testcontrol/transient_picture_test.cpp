// The transient sheets' pictures: the curves in their colours, the time
// axis labelled with the points' times and the scale readable, on screen
// and on paper.
#include "workbook/sheet_paint.h"
#include "testcontrol/transient_chart.h"
#include "widgets/chart_probe.h"
#include "widgets/qt_print.h"

#include <QtMath>
#include <gtest/gtest.h>

using namespace testcontrol;

namespace {

// A sudden load on: 380 V dipping to about 300 V and recovering, one point
// every 10 ms; the phases a little apart so that each curve shows.
TransientCurves dip(int sheet, int points)
{
    TransientCurves c;
    c.sheet = sheet;
    c.points = points;
    for (int j = 0; j < points; ++j) {
        const double t = j * 0.01;
        const double v = t < 0.5 ? 380 : 380 - 80 * std::exp(-(t - 0.5) * 4) * std::cos((t - 0.5) * 6);
        for (int s = 0; s < 4; ++s) c.values[std::size_t(s)].push_back(float(v + (s - 1.5) * 12));
        c.labels.append(QString::number(t, 'f', 1));
    }
    c.axis_min = 0.65 * 380;
    c.axis_max = 1.35 * 380;
    return c;
}

struct PictureRow {
    const char* name;
    int sheet, style, points;  // points 0: the empty chart of a new record
    QStringList time;          // the time labels drawn
    std::vector<QColor> curves;
    bool then_new_record = false;  // a new record follows the curves
};

const QColor kYellow(255, 255, 0), kGreen(0, 255, 0), kRed(255, 0, 0), kBlue(0, 0, 255);

}  // namespace

class TransientPicture : public ::testing::TestWithParam<PictureRow> {};

TEST_P(TransientPicture, ShowsTheCurvesAndALabelledTimeAxis)
{
    const PictureRow& row = GetParam();
    TransientChart chart;
    Workbook tran, print;
    tran.set_sheet_count(8);
    print.set_sheet_count(8);
    chart.chart_init(tran, print);
    if (row.points > 0) chart.set_curves(dip(row.sheet, row.points));
    if (row.then_new_record) chart.chart_init(tran, print);
    QStringList labels;
    const QSizeF size(560, 300);
    const QImage img = chart.render(row.sheet, row.style, size, 2.0, &labels);
    chart_probe::save_shot(img, QStringLiteral("transient_%1").arg(row.name));
    ASSERT_EQ(img.size(), QSize(1120, 600));
    EXPECT_EQ(labels, row.time) << row.name;
    // Each curve runs across the picture in its colour (dotted ones in part).
    for (const QColor& c : row.curves)
        EXPECT_GT(chart_probe::columns_with(img, c, 200, 1050, 45), 400) << row.name << " " << c.name().toStdString();
    // Nothing is left of the curves of the record before.
    if (row.then_new_record)
        for (const QColor& c : {kYellow, kGreen, kRed, kBlue})
            EXPECT_EQ(chart_probe::count_colour(img, c, 45, QRect(110, 0, 1000, 470)), 0) << row.name << " " << c.name().toStdString();
    // The labels under the plot and beside it are drawn in black.
    EXPECT_GT(chart_probe::count_colour(img, Qt::black, 60, QRect(0, 480, 1120, 70)), 150) << row.name;
    EXPECT_GT(chart_probe::count_colour(img, Qt::black, 60, QRect(0, 0, 110, 480)), 150) << row.name;
}

const QStringList kOneToTwelve{"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12"};

INSTANTIATE_TEST_SUITE_P(
    Rows, TransientPicture,
    ::testing::Values(
        PictureRow{"new_record", 1, 0, 0, kOneToTwelve, {}},
        // The curves go; the time axis of the last drawing stays as it was,
        // without a whole number among its seconds.
        PictureRow{"new_record_after_a_curve", 1, 0, 400, {"0.0", "0.5", "1.0", "1.5", "2.0", "2.5", "3.0", "3.5"},
                   {}, true},
        PictureRow{"voltage_screen", 1, 0, 400, {"0.0", "0.5", "1.0", "1.5", "2.0", "2.5", "3.0", "3.5"},
                   {kYellow, kGreen, kRed, kBlue}},
        PictureRow{"voltage_print", 1, 1, 400, {"0.0", "0.5", "1.0", "1.5", "2.0", "2.5", "3.0", "3.5"},
                   {kYellow, kGreen, kRed, kBlue}},
        PictureRow{"frequency", 2, 1, 400, {"0.0", "0.5", "1.0", "1.5", "2.0", "2.5", "3.0", "3.5"},
                   {kYellow}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TransientPictureSheets, FollowTheSizeTheSheetShowsAndPrints)
{
    TransientChart chart;
    Workbook tran, print;
    tran.set_sheet_count(8);
    print.set_sheet_count(8);
    chart.chart_init(tran, print);
    chart.set_curves(dip(1, 300));
    chart.chart_fmt(1, 1, tran, print, false);
    // Columns 2 to 8 and rows 1 to 12 as the sheet shows them, drawn twice
    // as fine for the screen and three times for paper (rows 3 to 12 there).
    const QSizeF shown = wb::anchor_size_px(tran, 1, kTranPictureAnchor);
    const QSizeF printed = wb::anchor_size_px(print, 1, kPrintPictureAnchor);
    EXPECT_GT(shown.width(), 300);
    EXPECT_EQ(tran.pictures(1)[0].image.size(), (shown * 2).toSize());
    EXPECT_EQ(print.pictures(1)[0].image.size(), (printed * 3).toSize());
}

// A sheet's pictures are drawn when first looked at, from the curves the
// sheet had when they were placed, whatever the chart holds by then.
TEST(TransientPictureSheets, AreDrawnWhenFirstNeededFromTheirOwnCurves)
{
    TransientChart chart;
    Workbook tran, print;
    tran.set_sheet_count(8);
    print.set_sheet_count(8);
    chart.chart_init(tran, print);
    chart.chart_fmt(1, 6, tran, print, false);  // a new record: nothing drawn yet
    for (int s = 1; s <= 6; ++s) {
        EXPECT_FALSE(tran.pictures(s)[0].image.is_drawn()) << s;
        EXPECT_FALSE(print.pictures(s)[0].image.is_drawn()) << s;
    }
    chart.set_curves(dip(1, 400));
    chart.chart_fmt(1, 1, tran, print, false);
    const QImage expected = chart.render(1, 0, wb::anchor_size_px(tran, 1, kTranPictureAnchor));
    chart.set_curves(dip(1, 100));  // the next fetch's curves
    EXPECT_EQ(tran.pictures(1)[0].image.get(), expected);
    EXPECT_TRUE(tran.pictures(1)[0].image.is_drawn());
    EXPECT_FALSE(tran.pictures(2)[0].image.is_drawn());
    // A copy of the book shares the pictures and their drawing.
    const Workbook copy = print;
    EXPECT_EQ(copy.pictures(4)[0].image.size(), print.pictures(4)[0].image.size());
    EXPECT_TRUE(print.pictures(4)[0].image.is_drawn());
}
