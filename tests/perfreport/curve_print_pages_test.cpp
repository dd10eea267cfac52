// The curve prints as the user files them, printed from the record's own
// print book (its design sizes) with the transient pictures on it: one
// curve a page, or two, four or six composed on a page; every page
// carries its curves.
#include "perfreport/curve_print.h"
#include "perfreport/curve_print_picker.h"
#include "workbook/pdf_probe.h"
#include "support/fixtures.h"
#include "testcontrol/transient_chart.h"
#include "widgets/chart_probe.h"

#include <QCheckBox>
#include <algorithm>
#include <QDir>
#include <QPushButton>
#include <QRadioButton>
#include <QtMath>
#include <gtest/gtest.h>

using namespace perfreport;

namespace {

// Loads the factory books and has the chart format curves 1 to 6 into them, so that the tests
// print real pictures. Nothing is drawn here for sheets 7 and 8.
class CurvePrintPages : public HomeTest {
protected:
    void SetUp() override
    {
        HomeTest::SetUp();
        const QString design = QDir(testing_support::factory_dir()).filePath(QStringLiteral("design"));
        ASSERT_TRUE(tran_.load(QDir(design).filePath(QStringLiteral("tran_book.vts"))));
        ASSERT_TRUE(print_.load(QDir(design).filePath(QStringLiteral("print_book.vts"))));
        testcontrol::TransientChart chart;
        chart.chart_init(tran_, print_);
        for (int s = 1; s <= 6; ++s) {
            testcontrol::TransientCurves c;
            c.sheet = s;
            c.points = 300;
            // Trace p starts at 320 + 8p and climbs towards 380 + 8p, so the four traces lie
            // apart. The highest, p = 3, runs from 344 to just under 404, well inside the axis
            // limits of 247 and 513, which are 0.65 and 1.35 times 380.
            for (int j = 0; j < c.points; ++j) {
                for (int p = 0; p < 4; ++p)
                    c.values[std::size_t(p)].push_back(float(380 - 60 * std::exp(-j / 40.0) + 8 * p));
                c.labels.append(QString::number(j * 0.01, 'f', 1));
            }
            c.axis_min = 247;
            c.axis_max = 513;
            chart.set_curves(c);
            chart.chart_fmt(s, s, tran_, print_, false);
        }
        for (int s = 1; s <= 8; ++s) tran_.set_print_flag(s, false);  // as the toolbar leaves them
        app().print_pdf_dir = temp_path(QStringLiteral("pdf"));
        QDir().mkpath(app().print_pdf_dir);
    }
    QStringList pdfs() const { return pdf_probe::files(app().print_pdf_dir); }
    Workbook tran_, print_;
};

// One row of the table: what is ticked, the layout chosen and what the PDF must then hold. named
// needs one entry per printed page, because the test indexes it with page - 1. Its numbers count
// from zero, so curve i is sheet i + 1.
struct PickRow {
    const char* name;
    int layout;         // Option1 index: 0 one, 1 two, 2 four, 3 six per page
    std::vector<int> ticked;
    int pages;          // 0: nothing printed, no dialog
    int pictures;
    std::vector<std::vector<int>> named;  // the curves (Check1 index) each page names
};

// GoogleTest finds this overload by argument-dependent lookup and uses it to show the parameter,
// so a failing row is reported by name.
void PrintTo(const PickRow& r, std::ostream* os) { *os << r.name; }

// The order has to match Check1, as the test looks up index i of this array among the curve
// indexes in named.
const char* const kCurveNames[6] = {"突加电压", "突加频率", "突加电流", "突卸电压", "突卸频率", "突卸电流"};

class CurvePickerPages : public CurvePrintPages, public ::testing::WithParamInterface<PickRow> {};

}  // namespace

TEST_P(CurvePickerPages, PrintAsTheLayoutSays)
{
    NEED_POPPLER();
    const PickRow& r = GetParam();
    CurvePrintPicker d(print_);
    for (int i : r.ticked) d.Check1[std::size_t(i)]->setChecked(true);
    d.Option1[std::size_t(r.layout)]->setChecked(true);
    // The answer is queued before the click because a composed layout prints from the click
    // itself. A row that prints nothing queues none.
    if (r.pages > 0) dialogs_.push(true);  // the print dialog: print
    d.Command1->click();
    // Called for every row, though at most one of the two steps prints. With one curve a page the
    // click records a mask, 17 for curves 0 and 4, and this call prints it; a composed layout has
    // already printed and leaves these curves out of the mask.
    print_masked(tran_, print_, d.curve_print_mask(), CurvePrintInputs{QStringLiteral("试验站"), QStringLiteral("G-17"), {}});
    if (r.pages == 0) {
        EXPECT_TRUE(pdfs().isEmpty()) << r.name;
        EXPECT_TRUE(dialogs_.shown().empty()) << r.name;
        return;
    }
    ASSERT_EQ(pdfs().size(), 1) << r.name;
    EXPECT_EQ(pdf_probe::pages(pdfs()[0]), r.pages) << r.name;
    EXPECT_EQ(pdf_probe::images(pdfs()[0]), r.pictures) << r.name;
    for (int p = 1; p <= r.pages; ++p) {
        EXPECT_GE(pdf_probe::images(pdfs()[0], p), 1) << r.name << " page " << p;
        // Every picture on the page says which curve it is, and no other
        // curve is named there.
        const QString text = pdf_probe::text(pdfs()[0], p);
        const std::vector<int>& named = r.named[std::size_t(p - 1)];
        // Compared both ways: a listed name that is absent fails, and so does an unlisted one that
        // is present.
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(text.contains(QString::fromUtf8(kCurveNames[i])),
                      std::find(named.begin(), named.end(), i) != named.end())
                << r.name << " page " << p << " curve " << kCurveNames[i];
        chart_probe::save_shot(pdf_probe::page_image(pdfs()[0], p), QStringLiteral("pick_%1_%2").arg(r.name).arg(p));
    }
}

// The page count is the ticked curves divided by the curves per page, rounded up: three at two a
// page give 2 pages, the second holding just curve 2, and six at four a page give 2 with curves 4
// and 5 last.
INSTANTIATE_TEST_SUITE_P(
    Rows, CurvePickerPages,
    ::testing::Values(PickRow{"one_each", 0, {0, 4}, 2, 2, {{0}, {4}}},
                      PickRow{"two_of_three", 1, {0, 1, 2}, 2, 3, {{0, 1}, {2}}},
                      PickRow{"two_of_four", 1, {0, 1, 3, 4}, 2, 4, {{0, 1}, {3, 4}}},
                      PickRow{"four_of_four", 2, {0, 1, 3, 4}, 1, 4, {{0, 1, 3, 4}}},
                      PickRow{"four_of_six", 2, {0, 1, 2, 3, 4, 5}, 2, 6, {{0, 1, 2, 3}, {4, 5}}},
                      PickRow{"six_of_six", 3, {0, 1, 2, 3, 4, 5}, 1, 6, {{0, 1, 2, 3, 4, 5}}},
                      PickRow{"harmonics_only", 2, {}, 0, 0, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// Several curves one per page: each page names its own curve in the footer
// and carries the report title and its own results.
TEST_F(CurvePrintPages, EachPageOfSeveralCurvesNamesItsOwnCurveAndCarriesTheTitle)
{
    NEED_POPPLER();
    // Curves 0 and 4 are sheets 1 and 5, so distinct results in those sheets show which one a page
    // took its figures from.
    tran_.set_text(1, 13, 6, QStringLiteral("301.5"));
    tran_.set_text(5, 13, 6, QStringLiteral("51.25"));
    CurvePrintPicker d(print_);
    d.Check1[0]->setChecked(true);
    d.Check1[4]->setChecked(true);
    d.Command1->click();
    // Queued after the click: with one curve a page the picker shows no dialog, and the answer is
    // for print_masked.
    dialogs_.push(true);
    EXPECT_EQ(print_masked(tran_, print_, d.curve_print_mask(),
                           {QStringLiteral("试验站"), QStringLiteral("G-17"), {}}),
              2);
    ASSERT_EQ(pdfs().size(), 1);
    const struct {
        const char* curve;
        const char* result;
    } pages[] = {{"突加电压", "301.5"}, {"突卸频率", "51.25"}};
    for (int p = 1; p <= 2; ++p) {
        const QString text = pdf_probe::text(pdfs()[0], p);
        const auto& want = pages[p - 1];
        EXPECT_TRUE(text.contains(QStringLiteral("报表类型:") + QString::fromUtf8(want.curve))) << p << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("产品编号:G-17"))) << p;
        EXPECT_TRUE(text.contains(QStringLiteral("试验站"))) << p;
        EXPECT_TRUE(text.contains(QString::fromUtf8(want.result))) << p;
    }
    EXPECT_FALSE(pdf_probe::text(pdfs()[0], 2).contains(QStringLiteral("突加电压")));
}

TEST_F(CurvePrintPages, OneCurveSheetPrintsOnOnePageWithItsTitleAndResults)
{
    NEED_POPPLER();
    tran_.set_text(1, 13, 6, QStringLiteral("301.5"));
    tran_.set_active_sheet(1);  // selects that sheet for the print
    dialogs_.push(true);
    EXPECT_EQ(print_curve_sheets(tran_, print_, {QStringLiteral("试验站"), QStringLiteral("G-17"), {}}), 1);
    ASSERT_EQ(pdfs().size(), 1);
    const QString text = pdf_probe::text(pdfs()[0]);
    EXPECT_TRUE(text.contains(QStringLiteral("报表类型:突加电压"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("301.5")));
    // The test does not write this label itself, so it has to come from the print.
    EXPECT_TRUE(text.contains(QStringLiteral("恢复时间")));
    EXPECT_EQ(pdf_probe::images(pdfs()[0]), 1);
    chart_probe::save_shot(pdf_probe::page_image(pdfs()[0], 1), QStringLiteral("prnqx_sheet1"));
}
