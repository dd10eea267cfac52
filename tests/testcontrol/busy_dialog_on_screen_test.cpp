// The busy dialog over a test window's 60 s countdown, and over a test
// window beside the main window during the main window's 突加 countdown, on
// a real display under a window manager: whatever the user clicks in the
// window (its sheet, the panel of its buttons), the window manager keeps the
// dialog with its countdown and "OK,知道了" in front of the window, as the X
// server stacks them, and a box of the program in front of the dialog.
// Skipped offscreen, where no window manager stacks anything.
#include "app/qt_dialogs.h"
#include "support/placed.h"
#include "support/real_click.h"
#include "widgets/chart_probe.h"
#include "widgets/screen_capture.h"
#include "widgets/window_stacking.h"
#include "wired_main.h"
#include "workbook/sheet_view.h"

#include <QApplication>
#include <QDialog>
#include <QFrame>
#include <QMenu>
#include <QScreen>
#include <QTimer>
#include <QtTest/QTest>
#include <gtest/gtest.h>

namespace {

struct Row {
    const char* name;
    const char* item;    // the navigation item that opens the window
    const char* window;  // its object name
};

void PrintTo(const Row& r, std::ostream* os) { *os << r.name; }

const Row kRows[] = {
    {"voltage_setting", "wp_07", "frm_chartzd"},
    {"fluctuation", "wp_06", "frm_chartbd"},
};

class BusyDialogOnScreen : public WiredMainTest, public ::testing::WithParamInterface<Row> {};

// What the user sees after one click: the dialog in front of the window,
// still shown, still counting.
struct AfterClick {
    std::string where;
    bool clicked = false, in_front = false, shown = false, counting = false;
};

// As the program runs: the busy dialog is the main window's when no other
// window's job names it (for the test's length).
struct MainWindowOwnsTheDialog {
    explicit MainWindowOwnsTheDialog(QWidget* main) { app().press_parent = main; }
    ~MainWindowOwnsTheDialog() { app().press_parent = nullptr; }
};

bool in_front_of(const QWidget* dialog, const QWidget* window)
{
    const QList<QWidget*> order = screen_capture::stacking_order();
    return order.indexOf(const_cast<QWidget*>(dialog)) > order.indexOf(const_cast<QWidget*>(window));
}

}  // namespace

TEST_P(BusyDialogOnScreen, StaysInFrontOfTheTestWindowWhateverTheUserClicks)
{
    const MainWindowOwnsTheDialog as_the_program_runs(w.get());
    w->show();
    ASSERT_TRUE(testing_support::placed(w.get()));
    if (window_stacking::system_order().empty() || !testing_support::real_clicks())
        GTEST_SKIP() << "needs an X display under a window manager, with XTEST: stacking "
                     << window_stacking::system_order().size() << ", clicks " << testing_support::real_clicks();
    TestChartWindow* tw = test_window(GetParam().item, GetParam().window, 1);  // the whole 60 s
    ASSERT_NE(tw, nullptr);
    ASSERT_TRUE(testing_support::placed(tw));

    bool counted = false, in_front_at_start = false;
    std::vector<AfterClick> clicks;
    when([] { BusyDialog* d = press_if_loaded(); return d && d->counting() && d->isVisible(); }, [&] {
        counted = true;
        BusyDialog* d = press_if_loaded();
        if (!testing_support::placed(d)) return;
        in_front_at_start = wait_for([&] { return in_front_of(d, tw); }, 5000);
        QWidget* sheet = tw->F1Book1->findChild<QWidget*>(QStringLiteral("sheet_canvas"));
        // Points well away from the dialog, which stands in the middle.
        const std::pair<const char*, std::pair<QWidget*, QPoint>> targets[] = {
            {"the sheet", {sheet, QPoint(60, 40)}},
            {"the sheet again", {sheet, QPoint(120, 60)}},
            {"the button panel", {tw->Frame1, QPoint(tw->Frame1->width() - 8, tw->Frame1->height() / 2)}},
        };
        for (const auto& [where, target] : targets) {
            AfterClick a;
            a.where = where;
            // The window manager has acted on the press (focused and raised
            // the window clicked) before it lets the program have it.
            a.clicked = testing_support::real_click(target.first, target.second);
            a.in_front = in_front_of(d, tw);
            a.shown = d->isVisible();
            a.counting = d->counting();
            clicks.push_back(a);
        }
        // The screen as the X server holds it.
        chart_probe::save_shot(tw->screen()->grabWindow(0).toImage(),
                               QStringLiteral("busy_dialog_over_%1").arg(QLatin1String(GetParam().window)));
        tw->Command8->click();  // 停止试验 / 停止波动
    });
    tw->Command8->click();
    QMenu* steps = tw->step_menu[0];
    ASSERT_TRUE(steps->isVisible());
    QTest::mouseClick(steps, Qt::LeftButton, {}, steps->actionGeometry(steps->actions().value(0)).center());
    // The test has run and been stopped.
    ASSERT_TRUE(counted) << "no countdown";
    EXPECT_TRUE(in_front_at_start);
    ASSERT_EQ(clicks.size(), 3u);
    for (const AfterClick& a : clicks) {
        EXPECT_TRUE(a.clicked) << a.where << ": the click did not reach the window";
        EXPECT_TRUE(a.in_front) << "after a click on " << a.where << " the window stands over the busy dialog";
        EXPECT_TRUE(a.shown) << a.where;
        EXPECT_TRUE(a.counting) << a.where;
    }
    ASSERT_TRUE(wait_for([] { return !app().link_busy; }));
}

TEST_P(BusyDialogOnScreen, MainWindowsCountdownStaysInFrontOfATestWindowBesideIt)
{
    const MainWindowOwnsTheDialog as_the_program_runs(w.get());
    w->show();
    ASSERT_TRUE(testing_support::placed(w.get()));
    if (window_stacking::system_order().empty() || !testing_support::real_clicks())
        GTEST_SKIP() << "needs an X display under a window manager, with XTEST: stacking "
                     << window_stacking::system_order().size() << ", clicks " << testing_support::real_clicks();
    TestChartWindow* tw = test_window(GetParam().item, GetParam().window);
    ASSERT_NE(tw, nullptr);
    ASSERT_TRUE(testing_support::placed(tw));
    // 突加 in the main window, its countdown the main window's; the test
    // window stays open beside it.
    w->findChild<testcontrol::TestControl*>()->dispatcher().routine().time_scale = 1;  // outlasts the clicks
    find(QStringLiteral("Btntjtx_0"))->click();
    BusyDialog* d = press_if_loaded();
    ASSERT_TRUE(d && d->counting());
    ASSERT_TRUE(testing_support::placed(d));
    EXPECT_EQ(d->parentWidget(), w.get()) << "the main window's job";
    EXPECT_TRUE(wait_for([&] { return in_front_of(d, tw); }, 5000)) << "at the start";

    QWidget* sheet = tw->F1Book1->findChild<QWidget*>(QStringLiteral("sheet_canvas"));
    const std::pair<const char*, std::pair<QWidget*, QPoint>> targets[] = {
        {"the sheet", {sheet, QPoint(60, 40)}},
        {"the sheet again", {sheet, QPoint(120, 60)}},
        {"the button panel", {tw->Frame1, QPoint(tw->Frame1->width() - 8, tw->Frame1->height() / 2)}},
    };
    for (const auto& [where, target] : targets) {
        // The window manager has raised the window clicked before the
        // program has the click.
        EXPECT_TRUE(testing_support::real_click(target.first, target.second)) << where;
        EXPECT_TRUE(in_front_of(d, tw)) << "after a click on " << where << " the test window covers the countdown";
        EXPECT_TRUE(d->isVisible()) << where;
        EXPECT_TRUE(d->counting()) << where;
    }
    chart_probe::save_shot(tw->screen()->grabWindow(0).toImage(),
                           QStringLiteral("countdown_beside_%1").arg(QLatin1String(GetParam().window)));

    // A box of the program stands above the dialog, which comes back in
    // front once the box is closed.
    QtDialogs boxes;
    boxes.set_parent(w.get());
    app().dialogs = &boxes;
    bool box_in_front = false, box_seen = false;
    QTimer answer;
    answer.setInterval(10);
    QObject::connect(&answer, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!box || !testing_support::placed_now(box)) return;
        answer.stop();
        box_seen = true;
        box_in_front = wait_for([&] { return in_front_of(box, d); }, 5000);
        box->reject();
    });
    answer.start();
    boxes.message(QStringLiteral("至少应选择一条曲线！"), tw);
    app().dialogs = &dialogs_;
    ASSERT_TRUE(box_seen);
    EXPECT_TRUE(box_in_front) << "the countdown covers the box";
    EXPECT_TRUE(wait_for([&] { return in_front_of(d, tw); }, 5000)) << "after the box";
    EXPECT_TRUE(testing_support::real_click(sheet, QPoint(60, 40)));
    EXPECT_TRUE(in_front_of(d, tw)) << "after a click on the sheet once the box has gone";

    find(QStringLiteral("Btntjtx_0"))->click();  // 停止
    ASSERT_TRUE(wait_for([] { return !app().link_busy; }));
}

INSTANTIATE_TEST_SUITE_P(Windows, BusyDialogOnScreen, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<Row>& i) { return std::string(i.param.name); });
