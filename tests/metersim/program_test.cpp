// metersim as a program: it prints its pty, our link and an independent
// Modbus client both talk to it, and its log names every frame.
#include "link/endpoint.h"
#include "support/fixtures.h"

#include <QFile>
#include <QProcess>

#ifdef GENTEST_HAVE_LIBMODBUS
#include <modbus.h>
#endif

// Each test gets its own running simulator, reached over the device path it prints as its first
// line.
class MeterSimProgram : public HomeTest {
protected:
    void SetUp() override
    {
        HomeTest::SetUp();
        log_ = temp_path(QStringLiteral("metersim.log"));
        proc_.start(testing_support::bin_dir() + QStringLiteral("/metersim"),
                    {QStringLiteral("--log"), log_});
        ASSERT_TRUE(proc_.waitForStarted(5000));
        // waitForReadyRead can return on a partial line, so the loop goes on until canReadLine
        // sees a full one. At 50 waits of 100 ms it gives up after about 5 s, and the empty path
        // then fails the check below.
        for (int i = 0; i < 50 && !proc_.canReadLine(); ++i) proc_.waitForReadyRead(100);
        device_ = QString::fromLocal8Bit(proc_.readLine()).trimmed();
        ASSERT_TRUE(device_.startsWith(QStringLiteral("/dev/"))) << qPrintable(device_);
    }
    void TearDown() override
    {
        proc_.terminate();
        // A simulator still running 3 s after terminate is killed. The wait after that gives the
        // process time to end before the home fixture is torn down.
        if (!proc_.waitForFinished(3000)) proc_.kill();
        proc_.waitForFinished(1000);
        HomeTest::TearDown();
    }
    QString log_text() const
    {
        QFile f(log_);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    QProcess proc_;
    QString device_, log_;
};

TEST_F(MeterSimProgram, ServesTheLinkAndLogsIt)
{
    settings_->set_port_device(1, device_);
    meter::MeterLink link({}, {nullptr, settings_.get(), &dialogs_});
    // The program link points at a local object, so it is set back to null before this test
    // returns.
    meter::set_program_link(&link);
    meter::LinkEndpoint ep = meter::LinkEndpoint::for_window(QStringLiteral("frm_main"));
    EXPECT_TRUE(ep.para_set(0, 128, 2));
    EXPECT_TRUE(ep.TX(1, 30, meter::tp_single, 66).ok);
    meter::set_program_link(nullptr);
    const QString log = log_text();
    // The arguments show up in hex: 128 is 00 80 in the write, and in the read register 30 is 00
    // 1E and the count 66 is 00 42.
    EXPECT_TRUE(log.contains(QStringLiteral(" RX 01 16 00 00 00 01 02 00 80 27 DA\n")));
    EXPECT_TRUE(log.contains(QStringLiteral(" RX 01 03 00 1E 00 42 A5 FD\n")));
    EXPECT_EQ(log.count(QStringLiteral(" TX ")), 2);
}

TEST_F(MeterSimProgram, AnIndependentModbusClientReadsIt)
{
#ifndef GENTEST_HAVE_LIBMODBUS
    GTEST_SKIP() << "libmodbus is not installed (scripts/install-deps installs libmodbus-dev)";
#else
    modbus_t* ctx = modbus_new_rtu(device_.toLocal8Bit().constData(), 9600, 'N', 8, 1);
    ASSERT_NE(ctx, nullptr);
    modbus_set_slave(ctx, 1);
    modbus_set_response_timeout(ctx, 2, 0);
    ASSERT_EQ(modbus_connect(ctx), 0) << modbus_strerror(errno);
    std::uint16_t regs[4] = {};
    // libmodbus reads each register high byte first; the meter sends its
    // values low byte first, so the bytes come out swapped.
    const int n = modbus_read_registers(ctx, 30, 2, regs);
    EXPECT_EQ(n, 2) << modbus_strerror(errno);
    // 30.0f leaves the meter as the bytes 00 00 F0 41; taken in pairs, high byte first, they read
    // 0x0000 and 0xF041.
    EXPECT_EQ(regs[0], 0x0000);
    EXPECT_EQ(regs[1], 0xF041);  // 30.0f is 0x41F00000
    EXPECT_EQ(modbus_read_registers(ctx, 1, 1, regs), 1);
    EXPECT_EQ(regs[0], 0x0200);  // wiring 2
    modbus_close(ctx);
    modbus_free(ctx);
#endif
}
