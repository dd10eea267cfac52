// The genset tests in the main window: the transient pictures of a new
// record, the sudden-load buttons and "召测瞬态数据" end to end.
#include "records/record_session.h"
#include "app/entry.h"
#include "realtime/panes.h"
#include "shell/main_window.h"
#include "support/meter_sim_fixture.h"
#include "testcontrol/test_chart_window.h"
#include "wired_main.h"
#include "jobs/busy_dialog.h"
#include "widgets/chart_axes.h"
#include "widgets/navigation_menu.h"

#include <QCoreApplication>
#include "testcontrol/transient_chart.h"

#include <QAction>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace testcontrol;

class GensetMainWindow : public LinkSimTest {};

TEST_F(GensetMainWindow, ChartInitAndFmtKeepOnePicturePerSheet)
{
    Workbook tran, print;
    tran.set_sheet_count(8);
    print.set_sheet_count(8);
    tran.set_text(4, 13, 6, QStringLiteral("x"));
    tran.set_text(4, 13, 3, QStringLiteral("keep"));
    TransientChart c;
    c.chart_init(tran, print);
    EXPECT_TRUE(tran.text(4, 13, 6).isEmpty());
    EXPECT_EQ(tran.text(4, 13, 3), QStringLiteral("keep"));
    EXPECT_EQ(c.labels()[66], QStringLiteral("1"));
    EXPECT_EQ(c.labels()[803], QStringLiteral("12"));
    c.chart_fmt(4, 4, tran, print, false);
    c.chart_fmt(4, 4, tran, print, false);
    ASSERT_EQ(tran.pictures(4).size(), 1u);
    ASSERT_EQ(print.pictures(4).size(), 1u);
    EXPECT_EQ(print.pictures(4)[0].anchor.y1, 2.0);
    EXPECT_NE(tran.pictures(4)[0].image, print.pictures(4)[0].image);  // no shading in print
    EXPECT_TRUE(tran.pictures(3).empty());
    EXPECT_EQ(tran.active_sheet(), 4);
    c.chart_fmt(2, 2, tran, print, true);
    // With 底纹 the paper gets the screen look: the shaded plot.
    const QImage& shaded = print.pictures(2)[0].image;
    EXPECT_EQ(shaded.pixelColor(shaded.width() / 2, shaded.height() / 3), plot_background());
    const QImage& plain = print.pictures(4)[0].image;
    EXPECT_EQ(plain.pixelColor(plain.width() / 2, plain.height() / 3), QColor(Qt::white));
    c.chart_fmt(3, 1, tran, print, true);
    EXPECT_TRUE(tran.pictures(1).empty());
}

TEST_F(GensetMainWindow, SuddenLoadButtonsAndTransientFetch)
{
    {
        MainWindow w;
        install_subsystems(w);
        QString error;
        ASSERT_TRUE(w.start_up(&error)) << qPrintable(error);
        press_at_a_users_pace(w);  // the stop below is no double click's second press
        records::RecordBooks& rb = w.records()->books;
        // The new record put a picture of the empty chart on every transient sheet.
        for (int s = 1; s <= 6; ++s) EXPECT_EQ(rb.tran_book.pictures(s).size(), 1u) << s;

        auto* on = w.findChild<QPushButton*>(QStringLiteral("Btntjtx_0"));
        auto* off = w.findChild<QPushButton*>(QStringLiteral("Btntjtx_1"));
        ASSERT_TRUE(on && off);
        EXPECT_TRUE(w.frame(2)->isAncestorOf(on)) << "in the pane 瞬态数据";
        EXPECT_TRUE(w.frame(2)->isAncestorOf(off));
        on->click();
        EXPECT_EQ(on->text(), QStringLiteral("停止"));
        EXPECT_TRUE(off->isHidden());
        EXPECT_TRUE(app().link_busy);
        on->click();  // stop
        EXPECT_EQ(on->text(), QStringLiteral("突加"));
        EXPECT_FALSE(off->isHidden());
        EXPECT_FALSE(app().link_busy);

        w.findChild<QPushButton*>(QStringLiteral("xpcmdbutton1_6"))->click();
        EXPECT_EQ(w.task_title, QStringLiteral("召测瞬态曲线数据:"));
        EXPECT_EQ(w.text2(2)->text(), QStringLiteral("400."));  // the meter's rated voltage
        EXPECT_EQ(w.text2(3)->text(), QStringLiteral("50."));
        EXPECT_FALSE(rb.data_book.text(records::kDataSheet, 51, 1).isEmpty());
        EXPECT_EQ(rb.tran_book.pictures(1).size(), 1u);
        EXPECT_FALSE(app().link_busy);
        std::vector<int> c;
        sim_.with_model([&](metersim::MeterModel& m) { c = m.codes(); });
        ASSERT_GE(c.size(), 4u);
        EXPECT_EQ((std::vector<int>{c[0], c[1], c[2]}), (std::vector<int>{36, 32, 0}));
        EXPECT_EQ(c.back(), 0);

        // "2.整定实验" and "1.波动实验" open the test windows; a new test after a save unloads them.
        w.menu_left()->SetClickButton(QStringLiteral("CheckDnb2"), QStringLiteral("wp_07"));
        EXPECT_NE(w.findChild<TestChartWindow*>(QStringLiteral("frm_chartzd")), nullptr);
        w.menu_left()->SetClickButton(QStringLiteral("CheckDnb2"), QStringLiteral("wp_06"));
        auto* bd = w.findChild<TestChartWindow*>(QStringLiteral("frm_chartbd"));
        ASSERT_NE(bd, nullptr);
        EXPECT_TRUE(bd->isVisible());
        w.records()->lifecycle.hooks.unload_test_windows();
        testing_support::pump(10);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(w.findChild<TestChartWindow*>(QStringLiteral("frm_chartbd")), nullptr);
        if (BusyDialog* d = press_if_loaded()) d->unload();
    }
}

TEST_F(GensetMainWindow, InspectionStopDuringACountdownLeavesThatTestToItsOwnEnd)
{
    // Only the job that took the busy state gives it back: "停止" without an
    // inspection neither releases the countdown's job nor writes to the
    // meter under it; "返回静态" (the test's own stop) ends it.
    MainWindow w;
    install_subsystems(w);
    QString error;
    ASSERT_TRUE(w.start_up(&error)) << qPrintable(error);
    auto* panel = w.findChild<realtime::TestControlPanel*>();
    ASSERT_NE(panel, nullptr);
    auto* poll = panel->xpcmdbutton1_0;
    w.findChild<QPushButton*>(QStringLiteral("Btntjtx_0"))->click();
    ASSERT_TRUE(app().link_busy);
    ASSERT_TRUE(press().counting());
    EXPECT_FALSE(poll->isEnabled());

    panel->CurtButton3->click();  // "停止": no inspection runs
    std::vector<int> c;
    sim_.with_model([&](metersim::MeterModel& m) { c = m.codes(); });
    EXPECT_EQ(c, (std::vector<int>{36}));
    EXPECT_TRUE(app().link_busy);
    EXPECT_FALSE(poll->isEnabled());
    EXPECT_TRUE(press().counting());

    w.findChild<QPushButton*>(QStringLiteral("CurtButton4_4"))->click();  // "返回静态" ends the countdown
    EXPECT_FALSE(press().counting());
    sim_.with_model([&](metersim::MeterModel& m) { c = m.codes(); });
    EXPECT_EQ(c, (std::vector<int>{36, 32, 0}));
    EXPECT_FALSE(app().link_busy);
    EXPECT_TRUE(poll->isEnabled());
    if (BusyDialog* d = press_if_loaded()) d->unload();
}
