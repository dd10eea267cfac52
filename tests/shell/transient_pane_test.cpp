// The steady-state and transient books' column widths as the started
// window ends up with them, read from its panes: the pane layout's widths
// (2500 and 1700 at the book's design width of 13050, in proportion to the
// book's width), and every column the layout sized drawn whole in its view.
#include "app/entry.h"
#include "records/record_session.h"
#include "shell/main_window.h"
#include "shell/started_main.h"
#include "support/fixtures.h"
#include "support/settle.h"
#include "widgets/chart_probe.h"
#include "widgets/navigation_menu.h"
#include "workbook/sheet_view.h"

#include <QDockWidget>
#include <QTabBar>
#include <QtTest/QTest>
#include <cmath>
#include <gtest/gtest.h>

namespace {

struct Row {
    const char* name;
    QSize window;
    const char* scheme;  // a navigation item of "项目实验", or none
    const char* tab;     // a pane tab to click, or none
};

void PrintTo(const Row& r, std::ostream* os) { *os << r.name; }

// A book the layout sizes: its view, its pane frame, which columns of
// sheets 1..last_sheet, and their width at the design width.
struct Sized {
    const char* view;
    int frame;
    int last_sheet;
    int first_col, last_col;
    float design;
};
const Sized k_sized[2] = {
    {"F1Book1_3", 1, 11, 1, 5, 2500},
    {"F1Book1_0", 2, 8, 2, 8, 1700},
};

class PaneBooks : public InstalledMainTest, public ::testing::WithParamInterface<Row> {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(InstalledMainTest::SetUp());
        app().main_loaded = true;  // as the program's entry sets it after the load
    }
    void click_tab(const QString& title)
    {
        for (QTabBar* tabs : w->findChildren<QTabBar*>(Qt::FindDirectChildrenOnly))
            for (int i = 0; i < tabs->count(); ++i)
                if (tabs->tabText(i) == title) {
                    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(i).center());
                    ASSERT_TRUE(testing_support::settled());
                    return;
                }
        FAIL() << "no tab " << qPrintable(title);
    }
};

}  // namespace

TEST_P(PaneBooks, KeepTheLayoutsWidthsAndShowTheirColumnsWhole)
{
    const Row& row = GetParam();
    w->resize(row.window);
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    ASSERT_TRUE(testing_support::settled());
    if (row.scheme) {
        w->menu_left()->SetClickButton(QStringLiteral("CheckDnb2"), QLatin1String(row.scheme));
        ASSERT_TRUE(testing_support::settled());
    }
    if (row.tab)
        ASSERT_NO_FATAL_FAILURE(click_tab(QString::fromUtf8(row.tab)));

    const int tpp = w->twips_per_pixel();
    int in_view = 0;
    for (const Sized& b : k_sized) {
        SCOPED_TRACE(b.view);
        auto* v = w->findChild<SheetView*>(QLatin1String(b.view));
        ASSERT_TRUE(v && v->workbook());
        const Workbook& book = *v->workbook();
        const bool shown = v->isVisible() && !v->visibleRegion().isEmpty();
        if (shown)
            chart_probe::save_shot(v->grab().toImage(), QStringLiteral("%1_%2").arg(row.name, b.view));
        // The book is as wide as its frame; its columns are the design width
        // times the book's width over 13050, rounded half to even.
        EXPECT_EQ(v->width(), w->frame(b.frame)->width());
        const float book_w = float(w->frame(b.frame)->width() * tpp);
        const int expected = int(std::nearbyint(b.design * (book_w / 13050.0f)));
        ASSERT_EQ(book.sheet_count(), b.last_sheet);
        for (int s = 1; s <= b.last_sheet; ++s)
            for (int c = b.first_col; c <= b.last_col; ++c)
                ASSERT_EQ(book.col_width(s, c), expected) << "sheet " << s << " column " << c;
        if (!shown)
            continue;
        // On screen: the sized columns alike, the last one inside the view.
        ++in_view;
        const QWidget* canvas = v->findChild<QWidget*>(QStringLiteral("sheet_canvas"));
        ASSERT_NE(canvas, nullptr);
        const QRect first = v->cell_rect(1, b.first_col), last = v->cell_rect(1, b.last_col);
        ASSERT_FALSE(first.isEmpty());
        ASSERT_FALSE(last.isEmpty()) << "the last sized column out of view";
        EXPECT_NEAR(last.width(), first.width(), 1);
        EXPECT_LE(last.right(), canvas->geometry().right()) << "the last sized column cut";
    }
    EXPECT_GE(in_view, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Screens, PaneBooks,
    ::testing::Values(Row{"start_1366", {1366, 706}, nullptr, nullptr},
                      Row{"start_1920", {1920, 1018}, nullptr, nullptr},
                      Row{"sudden_load_1366", {1366, 706}, "wp_04", nullptr},
                      Row{"sudden_load_smaller", {1120, 600}, "wp_04", nullptr},
                      Row{"transient_tab_1920", {1920, 1018}, nullptr, "瞬态数据"}),
    [](const ::testing::TestParamInfo<Row>& i) { return std::string(i.param.name); });
