// What the setting and fluctuation windows draw and print: the time axis
// labelled from the points' labels, the axes in their colours, the
// read-out under the pointer, the button that follows the sheet, the
// sheet's picture with its curves and the one-page print.
#include "workbook/sheet_view.h"
#include "workbook/pdf_probe.h"
#include "records/record_books.h"
#include "shell/icons.h"
#include "tc_fixture.h"
#include "testcontrol/test_chart_window.h"
#include "testcontrol/test_curve_view.h"
#include "widgets/chart_axes.h"
#include "widgets/chart_probe.h"

#include <QChart>
#include <QChartView>
#include <QCoreApplication>
#include <QDir>
#include <QLineSeries>
#include <QMouseEvent>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace testcontrol;

namespace {

class TestWindowChart : public TcSimTest {
protected:
    void SetUp() override
    {
        TcSimTest::SetUp();
        // Recorded curves: the three phases near 230 V, the frequency near 50 Hz.
        for (int i = 0; i < kCurvePoints; ++i) {
            for (int ch = 0; ch < 4; ++ch)
                data_.set_text(records::kDataSheet, 1 + 600 * ch + i, 10,
                               QString::number(220 + 4 * ch + 6 * std::sin(i / 40.0)));
            data_.set_text(records::kDataSheet, 2401 + i, 10, QString::number(50 + 0.4 * std::cos(i / 30.0)));
        }
    }
    void TearDown() override
    {
        win_.reset();
        TcSimTest::TearDown();
    }
    TestChartWindow& open(TestWindow k)
    {
        TestChartWindow::Context c;
        c.ep = &ep_;
        c.data = &data_;
        c.steady = &steady_;
        c.station_text = [] { return QStringLiteral("1"); };
        win_ = std::make_unique<TestChartWindow>(k, c);
        win_->resize(929, 568);  // the design size: 13935 x 8520 twips
        win_->findChild<QPushButton*>(QStringLiteral("BtnqxM"))->click();  // the chart view
        settle();
        return *win_;
    }
    void settle()
    {
        win_->grab();
        settle_chart(win_->Pego1->chart());
    }
    void move_to(double x)
    {
        TestCurveView* v = win_->Pego1;
        const QPointF item = v->chart()->mapToPosition(QPointF(x, 225), v->series(0));
        const QPointF scene = v->chart()->mapToScene(item);
        const QPoint whole = v->view()->mapFromScene(scene);
        const QPointF at = QPointF(whole) + (scene - v->view()->mapToScene(whole));
        QMouseEvent e(QEvent::MouseMove, at, v->view()->viewport()->mapToGlobal(at),
                      Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(v->view()->viewport(), &e);
    }
    Workbook steady_;
    std::unique_ptr<TestChartWindow> win_;
};

// The time labels must be the labels of the points they stand at.
void expect_labels_of_points(const TestCurveView& v, const CurveChart& data)
{
    const LabelAxis* ax = v.time_axis();
    ASSERT_FALSE(ax->shown_labels().isEmpty());
    for (std::size_t i = 0; i < ax->tick_values().size(); ++i)
        EXPECT_EQ(ax->shown_labels()[qsizetype(i)], data.labels[std::size_t(ax->tick_values()[i]) - 1]);
}

}  // namespace

TEST_F(TestWindowChart, TimeAxisCarriesThePointLabelsAndTheAxesTheirColours)
{
    TestChartWindow& w = open(TestWindow::Setting);
    // Two points a second: point 100 is at 50 s.
    EXPECT_EQ(w.Pego1->time_axis()->shown_labels(), (QStringList{"50", "100", "150", "200", "250"}));
    EXPECT_EQ(w.Pego1->voltage_axis()->labelsColor(), QColor(255, 255, 0));
    EXPECT_EQ(w.Pego1->voltage_axis()->titleText(), QStringLiteral("整定电压"));
    EXPECT_EQ(w.Pego1->frequency_axis()->labelsColor(), QColor(0, 255, 255));
    EXPECT_EQ(w.Pego1->frequency_axis()->titleText(), QStringLiteral("整定频率"));
    chart_probe::save_shot(w.grab().toImage(), QStringLiteral("test_window_chart"));

    // The curve fetch sets labels of its own; the axis shows them.
    w.Command7->click();
    settle();
    expect_labels_of_points(*w.Pego1, w.chart);
    EXPECT_EQ(w.chart.labels[0], QStringLiteral("1"));
}

TEST_F(TestWindowChart, ReadoutFollowsThePointer)
{
    TestChartWindow& w = open(TestWindow::Fluctuation);
    EXPECT_EQ(w.Pego1->readout_cell(1), QStringLiteral("纵坐标："));
    EXPECT_EQ(w.Pego1->readout_cell(3), QStringLiteral("时间："));
    move_to(12.7);  // point 11 carries the label 6
    EXPECT_EQ(w.Pego1->readout_cell(4), QStringLiteral("6.0秒"));
    EXPECT_EQ(w.Pego1->readout_cell(2), QStringLiteral("225.0"));
    move_to(0.4);  // left of the first point
    EXPECT_EQ(w.Pego1->readout_cell(2), QStringLiteral("        "));
    EXPECT_EQ(w.Pego1->readout_cell(4), QStringLiteral("        "));
}

TEST_F(TestWindowChart, ChartButtonFollowsTheSheetsScrolling)
{
    TestChartWindow& w = open(TestWindow::Setting);
    w.Command1->click();  // back to the table
    // Row 1 on top: 10780 twips down, below the window.
    EXPECT_GE(w.BtnqxM->y(), w.height());
    w.F1Book1->set_top_row(20);
    EXPECT_EQ(w.BtnqxM->y(), 5650 / 15);
    EXPECT_LT(w.BtnqxM->geometry().bottom(), w.height());
}

struct WindowPrintRow {
    const char* name;
    TestWindow kind;
    const char* title;
    const char* last_label;
    bool curves;  // the fixture's data draws all curves across the picture
};

class TestWindowPrint : public TestWindowChart, public ::testing::WithParamInterface<WindowPrintRow> {};

TEST_P(TestWindowPrint, SheetPictureHoldsTheCurvesAndPrintsWithTheTableOnOnePage)
{
    NEED_POPPLER();
    const WindowPrintRow& r = GetParam();
    TestChartWindow& w = open(r.kind);
    ASSERT_EQ(w.own.pictures(1).size(), 1u);
    const QImage& pic = w.own.pictures(1)[0].image;
    chart_probe::save_shot(pic, QStringLiteral("test_window_picture_%1").arg(r.name));
    const int x0 = pic.width() / 6, x1 = pic.width() * 5 / 6;
    for (QColor c : {QColor(255, 255, 0), QColor(0, 255, 0), QColor(255, 0, 0), QColor(0, 255, 255)})
        if (r.curves)
            EXPECT_GT(chart_probe::columns_with(pic, c, x0, x1, 40), (x1 - x0) * 9 / 10) << c.name().toStdString();
    // The time labels under the plot and the voltage scale beside it are drawn.
    const int pw = pic.width(), ph = pic.height();
    const QRect under_plot(pw / 20, ph * 73 / 100, pw * 9 / 10, ph / 12);
    const QRect beside_plot(0, ph / 10, pw / 20, ph * 6 / 10);
    EXPECT_GT(chart_probe::count_colour(pic, Qt::white, 60, under_plot), 800);
    EXPECT_GT(chart_probe::count_colour(pic, QColor(255, 255, 0), 60, beside_plot), 800);

    app().print_pdf_dir = temp_path(QStringLiteral("pdf"));
    QDir().mkpath(app().print_pdf_dir);
    dialogs_.push(true);  // the print dialog: print
    w.Command3->click();
    const QStringList pdfs = pdf_probe::files(app().print_pdf_dir);
    ASSERT_EQ(pdfs.size(), 1);
    EXPECT_EQ(pdf_probe::pages(pdfs[0]), 1);
    const QString text = pdf_probe::text(pdfs[0]);
    EXPECT_TRUE(text.contains(QString::fromUtf8(r.title))) << text.toStdString();
    EXPECT_TRUE(text.contains(QString::fromUtf8(r.last_label)));
    EXPECT_EQ(pdf_probe::images(pdfs[0]), 1);
    EXPECT_EQ(w.own.print_area(1), QStringLiteral("$a$1:$l$36"));
    EXPECT_TRUE(w.own.page_setup(1).header.isEmpty());
    EXPECT_TRUE(w.own.page_setup(1).footer.isEmpty());
    chart_probe::save_shot(pdf_probe::page_image(pdfs[0], 1), QStringLiteral("test_window_print_%1").arg(r.name));

    // A cancelled print dialog is no error to report.
    const std::size_t shown = dialogs_.shown().size();
    w.Command3->click();
    EXPECT_EQ(dialogs_.shown().size(), shown + 1);  // the print dialog only
}

INSTANTIATE_TEST_SUITE_P(
    Windows, TestWindowPrint,
    ::testing::Values(WindowPrintRow{"setting", TestWindow::Setting, "机组整定试验测定", "频率最大/最小", true},
                      WindowPrintRow{"fluctuation", TestWindow::Fluctuation, "机组波动试验测定", "稳态频率带", false}),
    [](const auto& info) { return std::string(info.param.name); });

struct WindowColoursRow {
    const char* name;
    TestWindow kind;
    QColor fetch_button;  // Command7
};

class TestWindowColours : public TestWindowChart, public ::testing::WithParamInterface<WindowColoursRow> {};

TEST_P(TestWindowColours, WindowPanelsAndButtonsInTheirColours)
{
    const WindowColoursRow& r = GetParam();
    TestChartWindow& w = open(r.kind);  // the chart view, with its own buttons
    const QImage chart_view = w.grab().toImage();
    chart_probe::save_shot(chart_view, QStringLiteral("test_window_colours_chart_%1").arg(r.name));
    w.Command1->click();  // the table view
    const QImage table_view = w.grab().toImage();
    chart_probe::save_shot(table_view, QStringLiteral("test_window_colours_table_%1").arg(r.name));

    auto* frame1 = w.findChild<QWidget*>(QStringLiteral("Frame1"));
    auto* shape1 = w.findChild<QWidget*>(QStringLiteral("Shape1"));
    ASSERT_TRUE(frame1 && shape1);
    // A point of a widget's own ground: just inside its top left corner.
    const auto ground = [&](const QImage& img, QWidget* part) {
        return img.pixelColor(part->mapTo(&w, QPoint(2, 2)));
    };
    EXPECT_EQ(table_view.pixelColor(2, 2), QColor(192, 192, 192)) << "the window";
    EXPECT_EQ(ground(table_view, shape1), QColor(133, 57, 106)) << "the band";
    EXPECT_EQ(ground(table_view, frame1), QColor(64, 64, 64)) << "the button panel";
    EXPECT_TRUE(shape1->geometry().contains(frame1->geometry().translated(shape1->pos())));
    for (QPushButton* b : {w.Command8, w.Command7, w.Command3})
        EXPECT_EQ(b->parentWidget(), frame1) << b->text().toStdString();

    // The faces: the button's colour in the middle of its left margin.
    struct Face { QPushButton* button; QColor colour; const QImage* seen; };
    const Face faces[] = {{w.Command7, r.fetch_button, &table_view},
                          {w.Command3, Qt::white, &table_view},
                          {w.Command1, QColor(255, 224, 192), &chart_view},
                          {w.Command2, Qt::white, &chart_view}};
    for (const Face& f : faces) {
        SCOPED_TRACE(f.button->text().toStdString());
        const QColor seen = f.seen->pixelColor(f.button->mapTo(&w, QPoint(4, f.button->height() / 2)));
        EXPECT_EQ(seen, f.colour) << seen.name().toStdString();
    }
    EXPECT_EQ(w.Command3->text(), QStringLiteral("打  印"));
    ASSERT_FALSE(w.Command3->icon().isNull());
    // Its picture is the printer of the tool bar's print button.
    const QImage icon = w.Command3->icon().pixmap(QSize(24, 24)).toImage();
    EXPECT_EQ(icon, icons::toolbar_icon(12).pixmap(QSize(24, 24)).toImage());
    // Drawn on the face: the printer's grey body beside the caption.
    EXPECT_GT(chart_probe::count_colour(table_view, QColor(150, 150, 150), 20,
                                        QRect(w.Command3->mapTo(&w, QPoint(0, 0)), w.Command3->size())), 10);
}

INSTANTIATE_TEST_SUITE_P(
    Windows, TestWindowColours,
    ::testing::Values(WindowColoursRow{"setting", TestWindow::Setting, QColor(255, 224, 192)},
                      WindowColoursRow{"fluctuation", TestWindow::Fluctuation, QColor(192, 192, 255)}),
    [](const auto& info) { return std::string(info.param.name); });
