// The curve picture of the pane "瞬态数据" as the user sees it after a
// sudden-load fetch, on a 1366 x 768 screen: it fills the cells it is
// anchored to with its shaded plot, the curves run across it and its axis
// labels read as text, also after a scheme switch or a window resize has
// given the cells other sizes.
#include "workbook/sheet_view.h"
#include "widgets/chart_axes.h"
#include "widgets/chart_probe.h"
#include "support/settle.h"
#include "waveform/install.h"
#include "wired_main.h"

#include <QAction>
#include <QComboBox>
#include <QValueAxis>
#include <algorithm>
#include <gtest/gtest.h>

namespace {

// A window maximised on 1366 x 768 beside a 32 pixel panel, and the same
// window made smaller.
const QSize kMaximised(1366, 706), kSmaller(1120, 600);

enum class Then { Nothing, WindowSmaller };

struct PaneRow {
    const char* name;
    bool fetch_in_view;  // fetched with the pane in view, else before
    Then then;           // what changes the picture's cells after a first look
};

void PrintTo(const PaneRow& r, std::ostream* os) { *os << r.name; }

// Bounds of the pixels of colour c within tol: the columns and rows in
// which at least `share` of the rectangle's width/height carries it.
QRect colour_span(const QImage& img, QColor c, int tol, double share)
{
    int top = -1, bottom = -1, left = -1, right = -1;
    for (int y = 0; y < img.height(); ++y)
        if (chart_probe::count_colour(img, c, tol, QRect(0, y, img.width(), 1)) >= share * img.width()) {
            if (top < 0) top = y;
            bottom = y;
        }
    for (int x = 0; x < img.width(); ++x)
        if (chart_probe::count_colour(img, c, tol, QRect(x, 0, 1, img.height())) >= share * img.height()) {
            if (left < 0) left = x;
            right = x;
        }
    return top < 0 || left < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

bool dark(QColor c) { return c.red() < 160 && c.green() < 160 && c.blue() < 160; }

// The labels of the first line of text in band: each label's width and
// the line's height, in pixels (glyphs less than 6 pixels apart are one
// label).
struct LabelLine {
    std::vector<int> widths;
    int height = 0;
    int ink = 0;
};

LabelLine first_label_line(const QImage& band)
{
    const QImage im = band.convertToFormat(QImage::Format_RGB32);
    auto row_ink = [&](int y) {
        int n = 0;
        for (int x = 0; x < im.width(); ++x)
            if (dark(im.pixelColor(x, y))) ++n;
        return n;
    };
    // Past the plot's edge and ticks: rows of lines, not text.
    int y0 = 0;
    while (y0 < im.height() && (row_ink(y0) == 0 || row_ink(y0) > im.width() / 2)) ++y0;
    int y1 = y0;
    while (y1 < im.height() && row_ink(y1) > 0) ++y1;
    LabelLine line;
    line.height = y1 - y0;
    int start = -1, last = -10;
    for (int x = 0; x < im.width(); ++x) {
        bool inked = false;
        for (int y = y0; y < y1; ++y)
            if (dark(im.pixelColor(x, y))) {
                inked = true;
                ++line.ink;
            }
        if (!inked) continue;
        if (x - last > 6) {
            if (start >= 0) line.widths.push_back(last - start + 1);
            start = x;
        }
        last = x;
    }
    if (start >= 0) line.widths.push_back(last - start + 1);
    return line;
}

int median(std::vector<int> v)
{
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

class TransientPanePicture : public WiredMainTest, public ::testing::WithParamInterface<PaneRow> {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(WiredMainTest::SetUp());
        app().main_loaded = true;  // the pane layouts size the books from here on
        // The demonstration meter: a sudden load with realistic curves.
        const QString path = testing_support::source_dir() + "/tools/metersim/scenarios/demo.json";
        QString error;
        bool ok = false;
        sim_.with_model([&](metersim::MeterModel& m) { ok = m.load_scenario(path, &error); });
        ASSERT_TRUE(ok) << qPrintable(error);
    }
    SheetView* pane() const { return w->findChild<SheetView*>(QStringLiteral("F1Book1_0")); }
    void show_scheme4()
    {
        w->menu_left()->SetClickButton(QStringLiteral("CheckDnb2"), QStringLiteral("wp_04"));
        ASSERT_TRUE(testing_support::settled());
    }
    void fetch()
    {
        find(QStringLiteral("xpcmdbutton1_6"))->click();
        ASSERT_TRUE(wait_for([] { return !app().link_busy; }, 30000));
        ASSERT_EQ(status(), QStringLiteral("召测瞬态曲线数据:成功!"));
        ASSERT_TRUE(testing_support::settled());
    }
};

}  // namespace

TEST_P(TransientPanePicture, FillsItsCellsWithReadableCurves)
{
    const PaneRow& row = GetParam();
    w->resize(kMaximised);
    w->show();
    ASSERT_TRUE(testing_support::settled());
    if (row.fetch_in_view) {
        ASSERT_NO_FATAL_FAILURE(show_scheme4());
        ASSERT_NO_FATAL_FAILURE(fetch());
    } else {
        ASSERT_NO_FATAL_FAILURE(fetch());
        ASSERT_NO_FATAL_FAILURE(show_scheme4());
    }
    SheetView* v = pane();
    ASSERT_TRUE(v && v->isVisible());
    v->grab();  // a first look, at the size the window had
    if (row.then == Then::WindowSmaller) {
        w->resize(kSmaller);
        ASSERT_TRUE(testing_support::settled());
    }

    // The picture's cells: columns B to H, rows 1 to 12, as far as the
    // view shows them.
    const QWidget* canvas = v->findChild<QWidget*>(QStringLiteral("sheet_canvas"));
    ASSERT_NE(canvas, nullptr);
    const QRect cells = QRect(v->cell_rect(1, 2).topLeft(), v->cell_rect(12, 8).bottomRight())
                            .intersected(canvas->geometry());
    ASSERT_GT(cells.width(), 300);
    ASSERT_GT(cells.height(), 200);
    const QImage seen = v->grab().toImage();
    chart_probe::save_shot(seen, QStringLiteral("pane_picture_%1").arg(row.name));
    const QImage pic = seen.copy(cells);

    // The shaded plot takes most of the cells, in both directions.
    const QRect plot = colour_span(pic, plot_background(), 12, 0.3);
    ASSERT_FALSE(plot.isEmpty()) << "no plot in the picture's cells";
    EXPECT_GE(plot.height(), 0.6 * cells.height()) << "plot " << plot.height() << " of " << cells.height();
    EXPECT_GE(plot.width(), 0.75 * cells.width()) << "plot " << plot.width() << " of " << cells.width();

    // The curves run across the plot: the average on top of the phases,
    // which show between its dashes. The phases lie within a volt of each
    // other, so where one hides another changes with the plot's height: they
    // show together in the gaps, each of them somewhere.
    const QImage inside = pic.copy(plot).convertToFormat(QImage::Format_RGB32);
    EXPECT_GE(chart_probe::columns_with(inside, QColor(0, 0, 255), 0, plot.width(), 45), 0.4 * plot.width());
    const QColor phases[2] = {QColor(0, 255, 0), QColor(255, 0, 0)};
    int phase_columns = 0;
    for (int x = 0; x < inside.width(); ++x) {
        bool seen_here = false;
        for (int y = 0; y < inside.height() && !seen_here; ++y)
            for (const QColor& c : phases)
                seen_here = seen_here || chart_probe::near(inside.pixelColor(x, y), c, 45);
        phase_columns += seen_here ? 1 : 0;
    }
    EXPECT_GE(phase_columns, 0.05 * plot.width());
    for (const QColor& c : phases)
        EXPECT_GT(chart_probe::columns_with(inside, c, 0, plot.width(), 45), 0) << c.name().toStdString();

    // The time labels under the plot read as text: a line of labels as
    // wide and high as their font draws them ("|||" when squeezed).
    const QImage under = pic.copy(QRect(plot.left(), plot.bottom() + 3, plot.width(), pic.height() - plot.bottom() - 3));
    const LabelLine time = first_label_line(under);
    EXPECT_GE(time.widths.size(), 4u);
    EXPECT_GE(time.ink, 60);
    const QRect natural = QFontMetrics(QValueAxis().labelsFont()).tightBoundingRect(QStringLiteral("0.5"));
    EXPECT_NEAR(time.height, natural.height(), 1) << "labels stretched or squashed";
    EXPECT_NEAR(median(time.widths), natural.width(), 3) << "labels stretched or squeezed";
    // The scale's labels beside the plot too.
    EXPECT_GE(chart_probe::count_colour(pic, Qt::black, 80, QRect(0, plot.top(), plot.left(), plot.height())), 60);
}

INSTANTIATE_TEST_SUITE_P(Looks, TransientPanePicture,
                         ::testing::Values(PaneRow{"fetched_then_shown", false, Then::Nothing},
                                           PaneRow{"fetched_in_view", true, Then::Nothing},
                                           PaneRow{"window_made_smaller", true, Then::WindowSmaller}),
                         [](const ::testing::TestParamInfo<PaneRow>& i) { return std::string(i.param.name); });

// "新建" shows the new, empty record in the pane at once, without the
// previous generator's curve and figures: as a switch of display scheme
// (which draws the pane afresh) would show it, its curve-kind box naming the
// sheet shown.
struct PaintCount : QObject {
    int n = 0;
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint) ++n;
        return false;
    }
};

class NewRecordPane : public WiredMainTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(WiredMainTest::SetUp());
        app().main_loaded = true;
        const QString path = testing_support::source_dir() + "/tools/metersim/scenarios/demo.json";
        QString error;
        bool ok = false;
        sim_.with_model([&](metersim::MeterModel& m) { ok = m.load_scenario(path, &error); });
        ASSERT_TRUE(ok) << qPrintable(error);
    }
    SheetView* pane() const { return w->findChild<SheetView*>(QStringLiteral("F1Book1_0")); }
    void show_scheme(const char* group, const char* item)
    {
        w->menu_left()->SetClickButton(QLatin1String(group), QLatin1String(item));
        ASSERT_TRUE(testing_support::settled());
    }
};

TEST_F(NewRecordPane, ShowsTheEmptyRecordAtOnce)
{
    w->resize(kMaximised);
    w->show();
    ASSERT_NO_FATAL_FAILURE(show_scheme("CheckDnb2", "wp_04"));
    ASSERT_TRUE(pane() && pane()->isVisible());
    const QImage at_start = pane()->grab().toImage();
    chart_probe::save_shot(at_start, QStringLiteral("pane_at_start"));

    find(QStringLiteral("xpcmdbutton1_6"))->click();
    ASSERT_TRUE(wait_for([] { return !app().link_busy; }, 30000));
    ASSERT_TRUE(testing_support::settled());
    ASSERT_EQ(status(), QStringLiteral("召测瞬态曲线数据:成功!"));
    w->combo5()->setCurrentIndex(3);  // the user looks at 突卸电压曲线
    w->Combo5_Click();
    ASSERT_TRUE(testing_support::settled());
    const QImage fetched = pane()->grab().toImage();

    // What the screen shows of the pane changes only where it is painted again.
    QWidget* canvas = pane()->findChild<QWidget*>(QStringLiteral("sheet_canvas"));
    ASSERT_NE(canvas, nullptr);
    PaintCount painted;
    canvas->installEventFilter(&painted);
    w->action(QStringLiteral("inew"))->trigger();
    ASSERT_TRUE(testing_support::settled());
    canvas->removeEventFilter(&painted);
    EXPECT_GT(painted.n, 0) << "the pane still shows the previous record";
    const QImage shown = pane()->grab().toImage();
    chart_probe::save_shot(shown, QStringLiteral("pane_new_record"));
    EXPECT_EQ(w->combo5()->currentIndex(), 0);
    EXPECT_NE(shown, fetched);
    ASSERT_NO_FATAL_FAILURE(show_scheme("CheckDnb1", "wp_01"));
    ASSERT_NO_FATAL_FAILURE(show_scheme("CheckDnb2", "wp_04"));
    EXPECT_EQ(pane()->grab().toImage(), shown) << "the pane showed what a redraw does not";
}
