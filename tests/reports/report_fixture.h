#pragma once
// The report windows against the simulated meter (steady-state scenario).
#include "support/meter_sim_fixture.h"
#include "reports/report_host.h"
#include "workbook/sheet_view.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QTabBar>
#include <QTimer>
#include <QtTest/QTest>
#include <functional>

class ReportSimTest : public LinkSimTest {
protected:
    void SetUp() override
    {
        LinkSimTest::SetUp();
        const QString path = testing_support::source_dir() + "/tools/metersim/scenarios/steady.json";
        QString error;
        bool ok = false;
        sim_.with_model([&](metersim::MeterModel& m) { ok = m.load_scenario(path, &error); });
        ASSERT_TRUE(ok) << qPrintable(error);
        host_.station_text = [this] { return boxes_.station; };
        host_.gen_param = [](int k) { return QStringLiteral("p%1").arg(k); };
        // The main window's controls, as the job handles lock and unlock them.
        app().lock_controls = [this] { ++dis_; };
        app().unlock_controls = [this] { ++en_; };
        app().report_title = QStringLiteral("测试厂");
        app().print_pdf_dir = temp_path("pdf");
        QDir().mkpath(app().print_pdf_dir);
    }
    int pdf_count() const
    {
        return int(QDir(app().print_pdf_dir).entryList({"*.pdf"}, QDir::Files).size());
    }
    // A quicker reply time-out for the reads that find no meter.
    template <class W>
    void quick(W& w)
    {
        w.endpoint() = meter::LinkEndpoint(w.objectName(), 300, meter::ReadForm::B);
    }

    // What the window system sends when the window comes to the front.
    static void activate(QObject& w)
    {
        QEvent e(QEvent::WindowActivate);
        QCoreApplication::sendEvent(&w, &e);
    }

    // The pointer on a shown sheet: the canvas point of cell (r, c) in the
    // view's coordinates mapped to the canvas; c = 0 is the row's heading.
    static QWidget* canvas(SheetView* v) { return v->findChild<QWidget*>(QStringLiteral("sheet_canvas")); }
    static QPoint view_point(SheetView* v, int r, int c)
    {
        const QRect cell = v->cell_rect(r, c < 1 ? 1 : c);
        EXPECT_FALSE(cell.isEmpty()) << "row " << r << " column " << c << " is not shown";
        return c < 1 ? QPoint(cell.left() - 4, cell.center().y()) : cell.center();
    }
    static void click_cell(SheetView* v, int r, int c)
    {
        QTest::mouseClick(canvas(v), Qt::LeftButton, {}, canvas(v)->mapFrom(v, view_point(v, r, c)));
    }
    static void move_to(SheetView* v, int r, int c)
    {
        QTest::mouseMove(canvas(v), canvas(v)->mapFrom(v, view_point(v, r, c)));
    }
    static QTabBar* tabs(SheetView* v) { return v->findChild<QTabBar*>(); }
    static void click_tab(SheetView* v, int index)
    {
        QTest::mouseClick(tabs(v), Qt::LeftButton, {}, tabs(v)->tabRect(index).center());
    }
    // Runs act once, at the first turn of the event loop (a wait for the
    // meter's reply) at which cond holds; the timer goes with owner.
    static void once_when(QObject* owner, std::function<bool()> cond, std::function<void()> act)
    {
        auto* t = new QTimer(owner);
        t->setInterval(1);
        QObject::connect(t, &QTimer::timeout, owner, [t, cond = std::move(cond), act = std::move(act)] {
            if (!cond())
                return;
            t->stop();
            act();
        });
        t->start();
    }

    reports::ReportHost host_;
    int dis_ = 0, en_ = 0;
};
