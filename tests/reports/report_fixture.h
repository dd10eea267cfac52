#pragma once
// The report windows against the simulated meter (steady-state scenario).
#include "support/meter_sim_fixture.h"
#include "reports/report_host.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>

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

    reports::ReportHost host_;
    int dis_ = 0, en_ = 0;
};
