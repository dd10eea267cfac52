// The waveform-analysis window's pictures: the phasor diagram's angle
// scale reads "0" where phase A points, its phases A yellow, B green and C
// red, and the sheet's pictures carry the curves and vectors.
#include "workbook/pdf_probe.h"
#include "waveform/curve_chart.h"
#include "waveform/waveform_quality_window.h"
#include "waveform/harmonics_window.h"
#include "waveform/phasor_polar.h"
#include "wave_fixture.h"
#include "widgets/chart_axes.h"
#include "widgets/chart_probe.h"

#include <QChart>
#include <QDir>
#include <QPushButton>
#include <QtMath>
#include <QRegularExpression>
#include <map>
#include <gtest/gtest.h>

using namespace waveform;

TEST_F(WaveSimTest, PhasorScaleAndColoursAgreeWithTheWaveChart)
{
    data_.set_text(1, 32, 16, "120");
    data_.set_text(1, 33, 16, "240");
    for (int ch = 0; ch < 3; ++ch)
        for (int p = 0; p < 512; ++p)
            data_.set_text(1, 1001 + 1000 * ch + p, 16,
                           QString::number(2000 * std::sin(p / 512.0 * 4 * M_PI - ch * 2.0944)));
    WaveformQualityWindow w(host_, &main_);

    // The angle scale: "0" on top, where A points; 90 a quarter turn on.
    auto* scale = qobject_cast<LabelAxis*>(w.Pepso1->chart()->axes(Qt::Horizontal).value(0));
    ASSERT_TRUE(scale);
    ASSERT_FALSE(scale->tick_values().empty());
    EXPECT_EQ(scale->tick_values()[0], 0.0);
    EXPECT_EQ(scale->shown_labels()[0], QStringLiteral("0"));
    EXPECT_EQ(scale->shown_labels()[3], QStringLiteral("270"));  // a quarter turn clockwise
    EXPECT_EQ(scale->shown_labels()[9], QStringLiteral("90"));

    const QImage phasor = w.Pepso1->picture(QSizeF(300, 300), 2.0);
    chart_probe::save_shot(phasor, QStringLiteral("analysis_phasor"));
    // A yellow straight up from the centre, B green at 120 degrees on
    // (lower left), C red at 240 (lower right): the reverse of the wave
    // chart beside it, whose Ua is red and Uc yellow.
    EXPECT_EQ(w.Pego1->subset_color(0), QColor(255, 0, 0));
    EXPECT_EQ(w.Pego1->subset_color(2), QColor(255, 255, 0));
    const QPointF centre(phasor.width() / 2.0, phasor.height() * 0.597);
    const double half = phasor.width() * 0.12;  // halfway out along a vector
    struct Vector { double angle; QColor colour; const char* phase; };
    const Vector arrows[] = {{90, QColor(255, 255, 0), "A"}, {210, QColor(0, 255, 0), "B"}, {330, QColor(255, 0, 0), "C"}};
    for (const Vector& v : arrows) {
        const QPointF mid = centre + half * QPointF(std::cos(qDegreesToRadians(v.angle)), -std::sin(qDegreesToRadians(v.angle)));
        const QRect box(mid.toPoint() - QPoint(8, 8), QSize(16, 16));
        EXPECT_GT(chart_probe::count_colour(phasor, v.colour, 40, box), 10) << v.phase;
        for (const Vector& other : arrows)
            if (&other != &v) EXPECT_EQ(chart_probe::count_colour(phasor, other.colour, 40, box), 0) << v.phase << other.phase;
    }

    // The sheet's pictures: the wave chart with its curves, the phasor with its vectors.
    ASSERT_EQ(w.bx_report.pictures(1).size(), 2u);
    const QImage wave = w.bx_report.pictures(1)[0].image;
    chart_probe::save_shot(wave, QStringLiteral("analysis_wave_picture"));
    for (QColor c : {QColor(255, 0, 0), QColor(0, 255, 0), QColor(255, 255, 0)})
        EXPECT_GT(chart_probe::columns_with(wave, c, wave.width() / 5, wave.width() * 4 / 5, 40),
                  wave.width() * 3 / 5 * 9 / 10) << c.name().toStdString();
    const QImage vectors = w.bx_report.pictures(1)[1].image;
    for (QColor c : {QColor(255, 0, 0), QColor(0, 255, 0), QColor(255, 255, 0)})
        EXPECT_GT(chart_probe::count_colour(vectors, c, 40), 100) << c.name().toStdString();
}

TEST_F(WaveSimTest, HarmonicsBarChartDrawsBars)
{
    // Orders 2 to 5 of phase A at 40, 20, 10 and 5 per cent; B and C at half.
    for (int n = 2; n <= 5; ++n)
        for (int p = 0; p < 3; ++p)
            log_.set_text(1, 200 + n + 1000 * p, 15, QString::number((p == 0 ? 80.0 : 40.0) / (1 << (n - 1))));
    HarmonicsWindow w(host_, &main_);
    CurveChart* bars = w.VtChart1[1];
    EXPECT_TRUE(bars->bars());
    EXPECT_FALSE(w.VtChart1[0]->bars());
    const QImage img = bars->picture(QSizeF(640, 360), 2.0);
    chart_probe::save_shot(img, QStringLiteral("harmonics_bars"));
    // Filled bars, not lines: the A bar of order 2 is a solid yellow block.
    const int yellow = chart_probe::count_colour(img, QColor(255, 255, 0), 30);
    EXPECT_GT(yellow, 2000);
    EXPECT_GT(chart_probe::count_colour(img, QColor(0, 255, 0), 30), 800);
}

// The analysis print as the user files it: every figure's label whole on
// the page, ending before its value begins (the narrow columns between the
// screen's groups carry the print's second and third labels).
TEST_F(WaveSimTest, AnalysisPrintShowsEveryLabelWhole)
{
    NEED_POPPLER();
    for (int row = 1; row <= 42; ++row) data_.set_text(1, row, 16, QString::number(row + 0.39, 'f', 2));
    WaveformQualityWindow w(host_, &main_);
    const Workbook shown = w.bx_report;
    const QString dir = temp_path("pdf");
    QDir().mkpath(dir);
    app().print_pdf_dir = dir;
    w.Command1[1]->click();  // 打印
    ASSERT_EQ(pdf_probe::files(dir).size(), 1);
    const QString pdf = pdf_probe::files(dir)[0];
    EXPECT_EQ(pdf_probe::pages(pdf), 1);
    EXPECT_EQ(pdf_probe::images(pdf, 1), 2);  // the wave chart and the phasor diagram
    chart_probe::save_shot(pdf_probe::page_image(pdf, 1, 150), QStringLiteral("analysis_print"));
    for (int c = 1; c <= 11; ++c) EXPECT_EQ(w.bx_report.col_width(1, c), shown.col_width(1, c)) << c;  // the screen's sheet as it was

    struct Word { QRectF box; QString text; };
    std::vector<Word> words;
    const QString html = pdf_probe::run(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")}).value_or(QString());
    const QRegularExpression re(QStringLiteral(R"re(xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)<)re"));
    for (auto it = re.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        words.push_back({QRectF(QPointF(m.captured(1).toDouble(), m.captured(2).toDouble()),
                                QPointF(m.captured(3).toDouble(), m.captured(4).toDouble())),
                         m.captured(5)});
    }
    // Each label as often as the figures carry it (电压偏离系数 thrice, ...),
    // and nothing of its line starting before it ends.
    std::map<QString, int> wanted;
    for (const WaveformItem& item : bx_items())
        for (const char* text : item.print_labels) ++wanted[QString::fromUtf8(text)];
    for (const auto& [label, times] : wanted) {
        int whole = 0;
        for (const Word& found : words) {
            if (found.text != label)
                continue;
            ++whole;
            for (const Word& other : words)
                if (&other != &found && std::abs(other.box.top() - found.box.top()) < 2
                    && other.box.left() > found.box.left())
                    EXPECT_GE(other.box.left(), found.box.right())
                        << label.toStdString() << " runs under " << other.text.toStdString();
        }
        // A label run into its value comes out as one word with it.
        EXPECT_EQ(whole, times) << label.toStdString();
    }
}
