#pragma once
// The main window wired as the program wires it (every subsystem's install)
// through its load step, with the simulated meter on port 1.
#include "perfreport/install.h"
#include "realtime/install.h"
#include "shell/main_window.h"
#include "app/entry.h"
#include "support/meter_sim_fixture.h"
#include "testcontrol/test_chart_window.h"
#include "testcontrol/test_control.h"
#include "jobs/busy_dialog.h"
#include "waveform/harmonics_window.h"
#include "waveform/install.h"
#include "widgets/navigation_menu.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <memory>

using testcontrol::TestChartWindow;

// The sudden-load buttons' clock at a user's pace: each look is a minute
// after the one before, so no two presses of the buttons fall within a
// double click, however fast the test presses them; a test of double
// clicks drives the clock itself.
inline void press_at_a_users_pace(MainWindow& w)
{
    if (auto* tc = w.findChild<testcontrol::TestControl*>())
        tc->clock_ms = [now = std::make_shared<qint64>(0)] { return *now += 60000; };
}

class WiredMainTest : public LinkSimTest {
public:  // the rows of table tests reach the window through these
    void SetUp() override
    {
        LinkSimTest::SetUp();
        w = std::make_unique<MainWindow>();
        w->on_quit = [] {};
        install_subsystems(*w);
        QString error;
        ASSERT_TRUE(w->start_up(&error)) << qPrintable(error);
        press_at_a_users_pace(*w);
        dialogs_.clear();
    }
    void TearDown() override
    {
        if (BusyDialog* d = press_if_loaded()) d->unload();
        w.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        LinkSimTest::TearDown();
    }
    template <class T = QPushButton>
    T* find(const QString& name) const
    {
        T* c = w->findChild<T*>(name);
        EXPECT_NE(c, nullptr) << qPrintable(name);
        return c;
    }
    QString status() const { return w->status_panel(3)->text(); }
    // The codes written to register 0, in order.
    std::vector<int> codes()
    {
        std::vector<int> c;
        sim_.with_model([&](metersim::MeterModel& m) { c = m.codes(); });
        return c;
    }
    // The frames the meter received, compact: "W0=128", "R30x66".
    QStringList frames() const
    {
        QStringList out;
        for (const QByteArray& q : sim_.requests()) {
            const auto at = [&](int i) { return static_cast<int>(static_cast<std::uint8_t>(q[i])); };
            if (q.size() < 6) continue;
            const int reg = at(2) << 8 | at(3);
            if (q[1] == 0x03)
                out << QStringLiteral("R%1x%2").arg(reg).arg(at(4) << 8 | at(5));
            else if (q.size() >= 9)
                out << QStringLiteral("W%1=%2").arg(reg).arg(at(7) << 8 | at(8));
        }
        return out;
    }
    // The frames with every read of register 0 written "R0x*": the read
    // that vouches for a job's reads takes the shape least lately taken,
    // so its length depends on the jobs before.
    static QStringList any_closing_read(QStringList frames)
    {
        for (QString& f : frames)
            if (f == QLatin1String("R0x1") || f == QLatin1String("R0x2") || f == QLatin1String("R0x3"))
                f = QStringLiteral("R0x*");
        return frames;
    }
    bool last_frame_is_release() const
    {
        const auto r = sim_.requests();
        if (r.empty()) return false;
        const QByteArray& q = r.back();
        return q.size() == 11 && q[1] == 0x16 && q[2] == 0 && q[3] == 0 && q[7] == 0 && q[8] == 0;
    }
    // Every text the job panel of the status bar is given from now on is
    // also added to shown.
    static void gather_job_status(QStringList& shown)
    {
        app().show_job_status = [&shown, prev = app().show_job_status](const QString& t) {
            shown << t;
            prev(t);
        };
    }
    bool wait_for(const std::function<bool()>& cond, int ms = 10000)
    {
        QElapsedTimer t;
        t.start();
        while (!cond() && t.elapsed() < ms) testing_support::pump(5);
        return cond();
    }

    TestChartWindow* test_window(const char* key, const char* name, double scale = 0.01)
    {
        w->menu_left()->SetClickButton(QStringLiteral("CheckDnb2"), QLatin1String(key));
        auto* c = w->findChild<TestChartWindow*>(QLatin1String(name));
        EXPECT_NE(c, nullptr) << name;
        if (c) c->runner().time_scale = scale;
        return c;
    }
    QPushButton* in(const char* window, const char* button)
    {
        QWidget* win = w->findChild<QWidget*>(QLatin1String(window));
        if (!win && w->meter_params_window() && w->meter_params_window()->objectName() == QLatin1String(window))
            win = w->meter_params_window();
        QPushButton* b = win ? win->findChild<QPushButton*>(QLatin1String(button)) : nullptr;
        EXPECT_NE(b, nullptr) << window << " " << button;
        return b;
    }
    void open_xb()
    {
        auto* xb = new waveform::HarmonicsWindow(waveform::host_of_main(w.get()), w.get());
        xb->setObjectName(QStringLiteral("frm_xb"));
        xb->show();
    }
    int locked_page()
    {
        int p = -2;
        sim_.with_model([&](metersim::MeterModel& m) { p = m.locked_page(); });
        return p;
    }
    // Presses `press` once cond holds, from inside the waits of a running job
    // (the probe looks at every pass of the event loop, so even a short
    // exchange is seen).
    void when(const std::function<bool()>& cond, std::function<void()> press)
    {
        probe_.disconnect();
        probe_.setInterval(0);
        QObject::connect(&probe_, &QTimer::timeout, [this, cond, press = std::move(press)] {
            if (!cond()) return;
            probe_.stop();
            press();
        });
        probe_.start();
    }
    QTimer probe_;

    std::unique_ptr<MainWindow> w;
};
