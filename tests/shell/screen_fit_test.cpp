// The whole main window on common screens: in every display scheme, as it
// opens and maximised, each generator-parameter box shows its usual content
// whole, no control lies outside the window (which fits the screen), the
// toolbar does not overflow and the sheets show all their columns.
#include "app/entry.h"
#include "realtime/rt_chart.h"
#include "records/record_session.h"
#include "shell/book_fit.h"
#include "shell/main_window.h"
#include "support/cell_text.h"
#include "support/chart_labels.h"
#include "support/meter_sim_fixture.h"
#include "widgets/chart_axes.h"
#include "widgets/navigation_menu.h"
#include "widgets/text_room.h"
#include "widgets/window_placement.h"

#include <QAbstractScrollArea>
#include <QChart>
#include <QTime>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDockWidget>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTabBar>
#include <QToolBar>
#include <QToolButton>
#include <QWindow>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include "workbook/sheet_view.h"

namespace {

struct Screen {
    int width, height;
};
struct Row {
    Screen screen;
    int scheme;  // 0 start-up, 1..4 navigation items, 6 the automatic mode
};

std::ostream& operator<<(std::ostream& os, const Row& r)
{
    return os << r.screen.width << "x" << r.screen.height << " scheme " << r.scheme;
}

// A desktop panel and a window manager's frame, as a real desktop has them.
constexpr int k_panel = 32;
const QMargins k_frame(4, 30, 4, 4);

class MainWindowSimTest : public LinkSimTest {
protected:
    void SetUp() override
    {
        LinkSimTest::SetUp();
        w = std::make_unique<MainWindow>();
        w->on_quit = [] {};
        install_subsystems(*w);
        QString error;
        ASSERT_TRUE(w->start_up(&error)) << qPrintable(error);
        app().main_loaded = true;
    }
    void TearDown() override
    {
        w.reset();
        LinkSimTest::TearDown();
    }
    std::unique_ptr<MainWindow> w;
};

class ScreenFit : public MainWindowSimTest, public ::testing::WithParamInterface<Row> {
protected:
    void show_scheme(int scheme)
    {
        NavigationMenu* nav = w->menu_left();
        if (scheme >= 1 && scheme <= 3)
            nav->SetClickButton("CheckDnb1", QStringLiteral("wp_0%1").arg(scheme));
        else if (scheme == 4)
            nav->SetClickButton("CheckDnb2", "wp_04");
        else if (scheme == 6)
            w->findChild<QToolButton*>("Image3_0")->click();
        testing_support::pump(150);
    }
    // A pane in view: shown and not a tab behind another one.
    bool in_view(QDockWidget* d) const
    {
        return d && d->isVisible() && w->rect().intersects(d->geometry());
    }
    bool in_view(const QString& title) const { return in_view(w->pane_by_title(title)); }
    void check_layout(const QString& where);
    void check_boxes();
};

void ScreenFit::check_boxes()
{
    if (!in_view(w->pane(1)))
        return;
    for (int i = 0; i < 18; ++i) {
        QLineEdit* box = w->text2(i);
        const QString usual = MainWindow::usual_parameter_content(i);
        EXPECT_GE(text_room(box), box->fontMetrics().horizontalAdvance(usual))
            << box->objectName().toStdString() << " \"" << usual.toStdString() << "\"";
    }
}

void ScreenFit::check_layout(const QString& where)
{
    SCOPED_TRACE(where.toStdString());
    // Each parameter box shows its usual content whole.
    check_boxes();

    // No control lies outside the window, and none of a pane outside its pane.
    for (QWidget* c : w->findChildren<QWidget*>()) {
        if (c->window() != w.get() || !c->isVisible())
            continue;
        QDockWidget* dock = nullptr;
        bool skip = false;
        for (QWidget* p = c->parentWidget(); p && p != w.get(); p = p->parentWidget()) {
            if (auto* d = qobject_cast<QDockWidget*>(p); d && !dock)
                dock = d;
            // Inside scrolled content and tab strips, parts lie out of view by design.
            if (qobject_cast<QAbstractScrollArea*>(p) || qobject_cast<QTabBar*>(p)
                || qobject_cast<SheetView*>(p))
                skip = true;
        }
        if (skip || (dock && !in_view(dock)) || (qobject_cast<QDockWidget*>(c) && !in_view(qobject_cast<QDockWidget*>(c))))
            continue;
        const QRect r(c->mapTo(w.get(), QPoint(0, 0)), c->size());
        EXPECT_TRUE(w->rect().contains(r))
            << c->metaObject()->className() << " " << c->objectName().toStdString() << " at " << r.x()
            << "," << r.y() << " " << r.width() << "x" << r.height();
        if (dock && !qobject_cast<QDockWidget*>(c)) {
            const QRect in_dock(c->mapTo(dock, QPoint(0, 0)), c->size());
            EXPECT_TRUE(dock->rect().contains(in_dock))
                << c->objectName().toStdString() << " outside " << dock->windowTitle().toStdString();
        }
    }

    // The toolbar shows all it holds: no overflow button.
    auto* bar = w->findChild<QToolBar*>("Tb_ShortcutBar");
    for (QToolButton* b : bar->findChildren<QToolButton*>("qt_toolbar_ext_button"))
        EXPECT_FALSE(b->isVisible()) << "the toolbar overflows";

    // The steady sheet shows its Σ column whole, the alarm log its four
    // columns wide enough for their usual texts.
    if (in_view(QStringLiteral("稳态数据"))) {
        auto* v = w->findChild<SheetView*>("F1Book1_3");
        const QWidget* canvas = v->findChild<QWidget*>("sheet_canvas");
        const QRect sigma = v->cell_rect(1, 5);
        EXPECT_FALSE(sigma.isEmpty());
        EXPECT_LE(sigma.right(), canvas->geometry().right()) << "Σ column cut";
    }
    // Measured in the font the view draws the column with.
    if (in_view(QStringLiteral("报警记录"))) {
        auto* v = w->findChild<SheetView*>("F1Book1_4");
        const QWidget* canvas = v->findChild<QWidget*>("sheet_canvas");
        const char* usual[4] = {"2026-12-16 12:33:36", "Σ相电压超下限！", "1250.50", "1250.50"};
        for (int c = 1; c <= 4; ++c) {
            const QRect cell = v->cell_rect(1, c);
            EXPECT_LE(cell.right(), canvas->geometry().right()) << "alarm column " << c;
            EXPECT_TRUE(testing_support::shows_whole(v, 1, c, QString::fromUtf8(usual[c - 1])));
        }
    }
    // The transient pane says which curve it shows, the title down column 1
    // of each curve sheet in view and whole, and shows its result labels
    // whole beside values of their usual width.
    if (in_view(QStringLiteral("瞬态数据"))) {
        auto* v = w->findChild<SheetView*>("F1Book1_0");
        Workbook* book = v->workbook();
        ASSERT_NE(book, nullptr);
        const QWidget* canvas = v->findChild<QWidget*>("sheet_canvas");
        const int shown = book->active_sheet();
        const char* voltage[3] = {"δu%: -25.00", "432.5V", "10.0s"};
        const char* frequency[3] = {"δf%: -10.00", "47.50", "2.50s"};
        for (int s = 1; s <= 8; ++s) {
            book->set_active_sheet(s);  // as the curve-kind box shows it
            for (int r = 4; r <= 9; ++r) {
                const QRect cell = v->cell_rect(r, 1);
                EXPECT_FALSE(cell.isEmpty()) << "sheet " << s << " title row " << r << " out of view";
                EXPECT_LE(cell.bottom(), canvas->geometry().bottom()) << "sheet " << s << " title row " << r;
                EXPECT_TRUE(testing_support::shows_whole(v, r, 1, book->text(s, r, 1)));
            }
            for (int r = 13; r <= 16; ++r)
                for (int k = 0; k < 3; ++k) {
                    const int c = 2 + (k == 0 ? 0 : k == 1 ? 3 : 5);
                    if (book->text(s, r, c).isEmpty()) continue;
                    EXPECT_TRUE(testing_support::shows_whole(v, r, c, book->text(s, r, c))) << "sheet " << s;
                    EXPECT_TRUE(testing_support::shows_whole(
                        v, r, c + 1, QString::fromUtf8((s == 2 || s == 5 ? frequency : voltage)[k])))
                        << "sheet " << s;
                }
        }
        book->set_active_sheet(shown);
    }
    // The real-time chart draws its time labels whole ("23:21:05", never
    // "23:21:…").
    if (in_view(QStringLiteral("实时曲线"))) {
        auto* chart = w->findChild<realtime::RtChart*>("Pego1");
        settle_chart(chart->chart());
        const QStringList drawn = testing_support::labels_under_plot(chart->chart());
        EXPECT_FALSE(drawn.isEmpty());
        EXPECT_EQ(drawn, chart->time_axis()->shown_labels());
    }
}

TEST_P(ScreenFit, EveryBoxShowsItsContentAndNothingLiesOffTheScreen)
{
    const Row row = GetParam();
    const QRect free_area(0, 0, row.screen.width, row.screen.height - k_panel);
    const QSize opening = placement::opening_size(QSize(1360, 860), free_area, k_frame);
    const QSize maximised = free_area.marginsRemoved(QMargins(0, k_frame.top(), 0, 0)).size();
    // An inspection's worth of points in the real-time chart, late in the
    // evening (the widest times).
    auto* chart = w->findChild<realtime::RtChart*>("Pego1");
    ASSERT_NE(chart, nullptr);
    for (int i = 0; i < 25; ++i)
        chart->append(QTime(23, 20, 48).addSecs(i).toString(QStringLiteral("hh:mm:ss")), realtime::ChartPoint{});
    for (const QSize size : {opening, maximised}) {
        w->resize(size);
        w->show();
        testing_support::pump(100);
        show_scheme(row.scheme);
        EXPECT_LE(w->minimumSizeHint().width(), size.width());
        EXPECT_LE(w->minimumSizeHint().height(), size.height());
        EXPECT_EQ(w->size(), size) << "the window is not forced larger than the screen";
        check_layout(QStringLiteral("window %1x%2").arg(size.width()).arg(size.height()));
    }
    // Also with the parameter pane dragged as narrow as it goes.
    w->resizeDocks({w->pane(1)}, {40}, Qt::Horizontal);
    testing_support::pump(100);
    SCOPED_TRACE("parameter pane at its narrowest");
    check_boxes();
}

INSTANTIATE_TEST_SUITE_P(Screens, ScreenFit,
                         ::testing::Values(Row{{1366, 768}, 0}, Row{{1366, 768}, 1}, Row{{1366, 768}, 2},
                                           Row{{1366, 768}, 3}, Row{{1366, 768}, 4}, Row{{1366, 768}, 6},
                                           Row{{1920, 1080}, 0}, Row{{1920, 1080}, 1},
                                           Row{{1920, 1080}, 2}, Row{{1920, 1080}, 3},
                                           Row{{1920, 1080}, 4}, Row{{1920, 1080}, 6}));

// Maximised on a large screen, the spare width goes to the sheets and
// charts, not to the desk beside the navigation column.
TEST_F(MainWindowSimTest, SpareWidthGoesToThePanes)
{
    w->resize(1358, 700);
    w->show();
    testing_support::pump(150);
    const int steady_narrow = w->pane(2)->width();
    const int params_narrow = w->pane(1)->width();
    w->resize(1920, 1010);
    // The docks take their new widths over several passes of the event loop;
    // on a loaded machine that can take longer than any fixed pause.
    EXPECT_TRUE(QTest::qWaitFor([&] { return w->pane(2)->width() >= steady_narrow + 500; }, 5000))
        << w->pane(2)->width() << " after " << steady_narrow;
    testing_support::pump(50);
    EXPECT_EQ(w->pane(1)->width(), params_narrow);
    EXPECT_LE(w->centralWidget()->width(), 220) << "the desk takes no room beside the panes";
    EXPECT_FALSE(w->picdesk()->isHidden());

    // With every pane out of the way the desk has the room (as wide as its
    // rule makes it: the screen's width less the navigation column).
    for (int id = 1; id <= 6; ++id)
        w->pane(id)->hide();
    EXPECT_TRUE(QTest::qWaitFor([&] { return w->picdesk()->width() >= 400; }, 5000)) << w->picdesk()->width();
}

// During an inspection the navigation bar is disabled; a click on one of its
// display schemes says why, as the bar's other refusals do, and changes nothing.
TEST_F(MainWindowSimTest, SchemeClickDuringInspectionShowsTheRefusal)
{
    w->resize(1358, 700);
    w->show();
    testing_support::pump(50);
    w->findChild<QCheckBox*>("Check1")->setChecked(true);
    w->findChild<QPushButton*>("xpcmdbutton1_0")->click();
    ASSERT_TRUE(app().link_busy);
    ASSERT_FALSE(w->menu_left()->isEnabled());
    dialogs_.clear();
    QWidget* nodes = w->menu_left()->findChild<QWidget*>("PicCmd2");
    ASSERT_NE(nodes, nullptr);
    const QPointF second_item(55, 26 + 21 + 10);  // "显示方案二"
    QMouseEvent press(QEvent::MouseButtonPress, second_item, nodes->mapToGlobal(second_item),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, second_item, nodes->mapToGlobal(second_item),
                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(nodes, &press);
    QApplication::sendEvent(nodes, &release);
    ASSERT_EQ(dialogs_.messages().size(), 1u);
    EXPECT_EQ(dialogs_.messages()[0], w->task_title + ",进行中!请勿操做此项!");
    EXPECT_EQ(w->cur_item, 0) << "the scheme did not change";
    w->findChild<QPushButton*>("CurtButton3")->click();
    EXPECT_FALSE(app().link_busy);

    // Enabled again, the same click switches the scheme without a word.
    dialogs_.clear();
    QApplication::sendEvent(nodes, &press);
    QApplication::sendEvent(nodes, &release);
    EXPECT_TRUE(dialogs_.messages().empty());
    EXPECT_EQ(w->cur_item, 2);
}

// The meter-parameter window, the record browser and the test windows are
// owned by the main window, so that the window manager keeps them in front.
TEST_F(MainWindowSimTest, WindowsAreOwnedByTheMainWindow)
{
    w->show();
    testing_support::pump(50);
    w->toolbar_button(1)->trigger();
    w->toolbar_button(6)->trigger();
    w->menu_left()->SetClickButton("CheckDnb2", "wp_09");
    w->menu_left()->SetClickButton("CheckDnb2", "wp_06");
    testing_support::pump(50);
    int seen = 0;
    for (const char* name : {"frm_qt", "frm_rpt", "frm_chartbx", "frm_chartbd"}) {
        QWidget* win = nullptr;
        for (QWidget* c : w->findChildren<QWidget*>(QLatin1String(name)))
            if (c->isWindow() && c->isVisible())
                win = c;
        ASSERT_NE(win, nullptr) << name;
        ++seen;
        EXPECT_EQ(win->parentWidget(), w.get()) << name;
        ASSERT_NE(win->windowHandle(), nullptr);
        EXPECT_EQ(win->windowHandle()->transientParent(), w->windowHandle()) << name;
        win->close();
    }
    EXPECT_EQ(seen, 4);
}

}  // namespace

// ---- the placing rule, the fitting rule ---------------------------------------

struct PlaceRow {
    QRect wanted;
    QSize minimum;
    bool centre;
    QRect expected;
};

class PlaceOnScreen : public ::testing::TestWithParam<PlaceRow> {};

TEST_P(PlaceOnScreen, Rows)
{
    const PlaceRow r = GetParam();
    const QRect screen(0, 0, 1366, 736);
    const QRect owner(100, 50, 1000, 600);
    EXPECT_EQ(placement::on_screen(r.wanted, r.minimum, r.centre, owner, screen), r.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, PlaceOnScreen,
    ::testing::Values(
        // inside: kept
        PlaceRow{{10, 10, 400, 300}, {0, 0}, false, {10, 10, 400, 300}},
        // partly below and right: moved on
        PlaceRow{{1200, 600, 400, 300}, {0, 0}, false, {966, 436, 400, 300}},
        // taller than the screen: shrunk, top on the screen
        PlaceRow{{200, -40, 800, 900}, {0, 0}, false, {200, 0, 800, 736}},
        // the minimum wins over the screen; the top left stays visible
        PlaceRow{{0, 0, 800, 900}, {0, 800}, false, {0, 0, 800, 800}},
        // centred on the owner
        PlaceRow{{0, 0, 400, 200}, {0, 0}, true, {400, 250, 400, 200}}));

TEST(OpeningSize, DesignSizeOrTheFreeAreaLessTheFrame)
{
    EXPECT_EQ(placement::opening_size({1360, 860}, {0, 0, 1920, 1048}, k_frame), QSize(1360, 860));
    EXPECT_EQ(placement::opening_size({1360, 860}, {0, 0, 1366, 736}, k_frame), QSize(1358, 702));
}

TEST(BookFit, GroupFillsTheRoomInProportionAndNotBelowItsFloor)
{
    EXPECT_EQ(book_fit::fill({2500, 2500, 2500, 2500, 2500}, 10000, 0.5),
              std::vector<int>({2000, 2000, 2000, 2000, 2000}));
    EXPECT_EQ(book_fit::fill({1950, 1500, 800, 800}, 10100, 1.0),
              std::vector<int>({3900, 3000, 1600, 1600}));
    EXPECT_EQ(book_fit::fill({1000, 1000}, 1000, 0.8), std::vector<int>({800, 800}));
    EXPECT_EQ(book_fit::fill({1000, 1000, 1000}, 1000, 0.1), std::vector<int>({333, 334, 333}));
    EXPECT_EQ(book_fit::fill({1000}, 0, 0.1), std::vector<int>({1000})) << "a view not shown yet";
}

// The alarm log's columns: a floor each (its widest text), the template's
// widths above it where the pane has the room.
TEST(BookFit, ColumnsKeepTheirFloorsAndShareWhatIsAboveThem)
{
    const std::vector<int> base{1980, 1500, 850, 850}, floors{2200, 1400, 700, 700};
    EXPECT_EQ(book_fit::fill_with_floors(base, floors, 6000), std::vector<int>({2444, 1667, 945, 944}))
        << "room for all: in proportion to the larger of width and floor";
    EXPECT_EQ(book_fit::fill_with_floors(base, floors, 5200), std::vector<int>({2200, 1450, 775, 775}))
        << "less: each gives up what it has above its floor";
    EXPECT_EQ(book_fit::fill_with_floors(base, floors, 4000), floors) << "less still: the floors";
    EXPECT_EQ(book_fit::fill_with_floors(base, floors, 0), std::vector<int>({2200, 1500, 850, 850}))
        << "a view not shown yet";
}

// A window shown larger than the screen or off it comes back on it.
TEST(WindowKeeper, WindowsOpenOnTheScreen)
{
    placement::Keeper keeper;
    qApp->installEventFilter(&keeper);
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    QWidget big;
    big.resize(area.width() + 400, area.height() + 400);
    big.show();
    QWidget moved;
    moved.resize(200, 100);
    moved.move(area.right() + 50, area.bottom() + 50);
    moved.show();
    testing_support::pump(20);
    qApp->removeEventFilter(&keeper);
    EXPECT_LE(big.width(), area.width());
    EXPECT_LE(big.height(), area.height());
    EXPECT_TRUE(area.contains(QRect(moved.pos(), moved.size())));
}
