#pragma once
// The main window wired as the program wires it (every subsystem's install)
// through its load step, with the simulated meter on port 1.
#include "perfreport/install.h"
#include "realtime/install.h"
#include "shell/frm_main.h"
#include "shell/window_wiring.h"
#include "support/meter_sim_fixture.h"
#include "testcontrol/frm_press.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <memory>

class WiredMainTest : public LinkSimTest {
public:  // the rows of table tests reach the window through these
    void SetUp() override
    {
        LinkSimTest::SetUp();
        w = std::make_unique<frm_main>();
        w->on_quit = [] {};
        realtime::install(*w);
        wire_windows(*w);
        perfreport::install(*w);
        QString error;
        ASSERT_TRUE(w->start_up(&error)) << qPrintable(error);
        dialogs_.clear();
    }
    void TearDown() override
    {
        if (frm_press* d = press_if_loaded()) d->unload();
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
    bool last_frame_is_release() const
    {
        const auto r = sim_.requests();
        if (r.empty()) return false;
        const QByteArray& q = r.back();
        return q.size() == 11 && q[1] == 0x16 && q[2] == 0 && q[3] == 0 && q[7] == 0 && q[8] == 0;
    }
    bool wait_for(const std::function<bool()>& cond, int ms = 10000)
    {
        QElapsedTimer t;
        t.start();
        while (!cond() && t.elapsed() < ms) testing_support::pump(5);
        return cond();
    }

    std::unique_ptr<frm_main> w;
};
