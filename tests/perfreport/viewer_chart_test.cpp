// The curve viewer's chart as the user reads it: the time axis names the
// points' times ("#0.0"), the value axis the scale, the curves and the
// rated-value lines show, and the print carries the picture of the curves.
#include "perfreport/curve_viewer.h"
#include "workbook/pdf_probe.h"
#include "support/fixtures.h"
#include "widgets/chart_axes.h"
#include "widgets/chart_probe.h"

#include <QChart>
#include <QChartView>
#include <QDir>
#include <QGraphicsSimpleTextItem>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace perfreport;

namespace {

struct ViewerRow {
    const char* name;
    int sheet;          // 1 voltage, 2 frequency, 3 current
    int points;
    double step;        // seconds between points
    QStringList time;   // time-axis labels
    QStringList value;  // value-axis labels
};

class ViewerChartTest : public HomeTest, public ::testing::WithParamInterface<ViewerRow> {
protected:
    void fill(const ViewerRow& r)
    {
        tran_.set_sheet_count(8);
        print_.set_sheet_count(8);
        for (int s = 1; s <= 6; ++s) print_.set_sheet_name(s, QStringLiteral("曲线%1").arg(s));
        const double rated = r.sheet == 1 ? 380 : r.sheet == 2 ? 50 : 0;
        if (rated > 0) {
            data_.set_text(1, 1, r.sheet, QString::number(rated));
            data_.set_text(1, 2, r.sheet, QStringLiteral("0.05"));
        }
        data_.set_text(1, 1, 8, QString::number(r.points));
        const double base = rated > 0 ? rated : 40;
        for (int i = 0; i < r.points; ++i) {
            for (int p = 0; p < 4; ++p)
                data_.set_text(1, 51 + 800 * p + i, r.sheet, QString::number(base * (1.04 - 0.04 * p) + std::sin(i / 9.0)));
            data_.set_text(1, 1 + i, 7, QString::number(i * r.step, 'f', 3));
        }
        tran_.set_active_sheet(r.sheet);
    }
    Workbook tran_, print_, data_;
};

}  // namespace

TEST_P(ViewerChartTest, AxesCarryTimesAndScaleAndTheCurvesShow)
{
    const ViewerRow& r = GetParam();
    fill(r);
    CurveViewer w({&tran_, &print_, &data_, 1, QStringLiteral("G-17")});
    w.resize(1000, 620);
    w.grab();
    settle_chart(w.chart());
    const QImage shot = w.Pego1->grab().toImage();
    chart_probe::save_shot(shot, QStringLiteral("viewer_%1").arg(r.name));
    EXPECT_EQ(w.parts().ax->shown_labels(), r.time) << r.name;
    EXPECT_EQ(w.parts().ay->shown_labels(), r.value) << r.name;
    const int x0 = shot.width() / 5, x1 = shot.width() * 4 / 5;
    EXPECT_GT(chart_probe::columns_with(shot, QColor(255, 255, 0), x0, x1, 40), (x1 - x0) * 9 / 10) << r.name;
    if (r.sheet != 2)
        EXPECT_GT(chart_probe::columns_with(shot, QColor(0, 255, 0), x0, x1, 40), (x1 - x0) * 9 / 10) << r.name;
    // The rated-value line's label stands inside the chart.
    if (r.sheet == 1) {
        ASSERT_FALSE(w.parts().line_labels.isEmpty());
        EXPECT_EQ(w.parts().line_labels[0]->text(), QStringLiteral("额定值:380"));
        EXPECT_TRUE(w.chart()->plotArea().contains(w.parts().line_labels[0]->pos()));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Rows, ViewerChartTest,
    ::testing::Values(
        ViewerRow{"voltage", 1, 100, 0.05,
                  {"0.5", "1.0", "1.5", "2.0", "2.5", "3.0", "3.5", "4.0", "4.5", "5.0"},
                  {"250.0", "300.0", "350.0", "400.0", "450.0", "500.0"}},
        ViewerRow{"frequency", 2, 400, 0.01, {"0.5", "1.0", "1.5", "2.0", "2.5", "3.0", "3.5", "4.0"},
                  {"35.0", "40.0", "45.0", "50.0", "55.0", "60.0", "65.0"}},
        ViewerRow{"current", 3, 60, 0.1, {"0.9", "1.9", "2.9", "3.9", "4.9", "5.9"},
                  {"0.0", "10.0", "20.0", "30.0", "40.0"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ViewerChartTest, PrintCarriesThePictureOfTheCurves)
{
    NEED_POPPLER();
    fill({"print", 1, 100, 0.05, {}, {}});
    CurveViewer w({&tran_, &print_, &data_, 1, QStringLiteral("G-17")});
    const Workbook b = w.print_book_for(1);
    ASSERT_EQ(b.pictures(1).size(), 1u);
    const QImage& pic = b.pictures(1)[0].image;
    chart_probe::save_shot(pic, QStringLiteral("viewer_picture"));
    const int x0 = pic.width() / 5, x1 = pic.width() * 4 / 5;
    EXPECT_GT(chart_probe::columns_with(pic, QColor(255, 255, 0), x0, x1, 40), (x1 - x0) * 9 / 10);

    app().print_pdf_dir = temp_path(QStringLiteral("pdf"));
    QDir().mkpath(app().print_pdf_dir);
    dialogs_.push(true);
    w.Command1->click();
    const QStringList pdfs = pdf_probe::files(app().print_pdf_dir);
    ASSERT_EQ(pdfs.size(), 1);
    EXPECT_EQ(pdf_probe::pages(pdfs[0]), 1);
    EXPECT_EQ(pdf_probe::images(pdfs[0]), 1);
    EXPECT_TRUE(pdf_probe::text(pdfs[0]).contains(QStringLiteral("产品编号:G-17")));
    chart_probe::save_shot(pdf_probe::page_image(pdfs[0], 1), QStringLiteral("viewer_print"));
}

// A narrow tolerance puts the rated-value lines a few pixels apart, and a
// no-load value equal to the rated one puts two lines on each other: their
// labels still stand apart, each readable, inside the plot, in the order of
// their lines, as the user sees the chart.
TEST_F(ViewerChartTest, LineLabelsStandApart)
{
    fill({"narrow", 2, 100, 0.05, {}, {}});
    data_.set_text(1, 2, 2, QStringLiteral("0.005"));
    data_.set_text(1, 3, 2, QStringLiteral("50"));
    CurveViewer w({&tran_, &print_, &data_, 1, QStringLiteral("G-17")});
    w.resize(1000, 620);
    w.grab();
    settle_chart(w.chart());
    chart_probe::save_shot(w.Pego1->grab().toImage(), QStringLiteral("viewer_labels_apart"));
    const QList<QGraphicsSimpleTextItem*>& labels = w.parts().line_labels;
    QStringList texts;
    for (const auto* t : labels) texts << t->text();
    EXPECT_EQ(texts, (QStringList{"额定值:50", "+0.5%", "-0.5%", "空载额定值:50", "+0.5%", "-0.5%"}));
    const QRectF plot = w.chart()->plotArea();
    for (qsizetype i = 0; i < labels.size(); ++i) {
        const QRectF a = labels[i]->sceneBoundingRect();
        EXPECT_TRUE(plot.contains(a)) << i;
        for (qsizetype j = i + 1; j < labels.size(); ++j)
            EXPECT_FALSE(a.intersects(labels[j]->sceneBoundingRect())) << i << " and " << j;
    }
    // The upper line's label above the rated one's, the lower one's below.
    EXPECT_LT(labels[1]->pos().y(), labels[0]->pos().y());
    EXPECT_GT(labels[2]->pos().y(), labels[0]->pos().y());
}
