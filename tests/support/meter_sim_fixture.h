#pragma once
// A home, the simulated meter on a fresh pty as port 1 (sim_), and the link
// installed as the program's (link_), its settings taken from boxes_.
#include "link/endpoint.h"
#include "metersim/meter_sim.h"
#include "support/fixtures.h"

#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <ostream>

// Readable failure messages for texts.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

class LinkSimTest : public HomeTest {
protected:
    void SetUp() override
    {
        HomeTest::SetUp();
        QString error;
        ASSERT_TRUE(sim_.start(&error)) << qPrintable(error);
        settings_->set_port_device(1, sim_.device());
        link_ = std::make_unique<meter::MeterLink>(
            [this] { return boxes_; }, meter::LinkParts{nullptr, settings_.get(), &dialogs_});
        meter::set_program_link(link_.get());
    }
    void TearDown() override
    {
        // A failure that comes only now and then is read from the wire.
        if (HasFailure()) {
            const QStringList log = sim_.log();
            for (qsizetype k = std::max<qsizetype>(0, log.size() - 100); k < log.size(); ++k)
                std::fprintf(stderr, "meter: %s\n", qPrintable(log[k]));
        }
        meter::set_program_link(nullptr);
        link_.reset();
        sim_.stop();
        HomeTest::TearDown();
    }
    // The frames the meter received, as hex.
    QStringList received() const
    {
        QStringList out;
        for (const QByteArray& r : sim_.requests()) out << meter::hex(r);
        return out;
    }

    metersim::MeterSim sim_;
    meter::LinkSettings boxes_;  // what the main window's boxes show
    std::unique_ptr<meter::MeterLink> link_;
};
