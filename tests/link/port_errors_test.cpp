// What the link tells the user when it cannot reach the meter: the port, its
// device and the reason, in Chinese, and the device setting read afresh at
// every exchange.
#include "link/port_problems.h"
#include "support/meter_sim_fixture.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

using namespace meter;
using metersim::Fault;

namespace {

// A text of ours may quote the device path and the settings text; apart
// from those it holds no Latin letter (no English library text).
bool chinese_apart_from(QString text, const QStringList& quoted)
{
    for (const QString& q : quoted)
        text.remove(q);
    return !text.contains(QRegularExpression(QStringLiteral("[A-Za-z]")));
}

}  // namespace

TEST_F(LinkSimTest, EveryPortFailureNamesThePortTheDeviceAndTheReason)
{
    const QString missing = temp_path(QStringLiteral("no-such-tty"));
    const QString folder = temp_path(QStringLiteral("a-folder"));
    const QString plain = temp_path(QStringLiteral("plain-file"));
    ASSERT_TRUE(QDir().mkpath(folder));
    {
        QFile f(plain);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    struct Row {
        QString device, baud;
        Fault fault;
        QString expected;  // the status text; thrown too when the port cannot be used
        bool thrown;
    };
    const QString pty = sim_.device();
    const std::vector<Row> rows = {
        {"", "9600", {}, "通讯口1（未设置设备）无法打开：未设置串口设备", true},
        {missing, "9600", {}, "通讯口1（" + missing + "）无法打开：设备不存在", true},
        {folder, "9600", {}, "通讯口1（" + folder + "）无法打开：这是一个文件夹，不是串口设备", true},
        {plain, "9600", {}, "通讯口1（" + plain + "）无法打开：不是串口设备", true},
        {pty, "96x", {}, "通讯口1（" + pty + "）无法设置：“96x,n,8,1”不是有效的通讯设置", true},
        {pty, "9600", {Fault::NoReply}, "通讯口1（" + pty + "）通讯失败：仪表无应答", false},
        {pty, "9600", {Fault::BadCrc}, "通讯口1（" + pty + "）通讯失败：仪表应答有误", false},
    };
    QStringList heard;
    link_->on_status = [&](const QString& t) { heard << t; };
    LinkEndpoint qt(QStringLiteral("frm_qt"), 150, ReadForm::C);
    for (const Row& r : rows) {
        settings_->set_port_device(1, r.device);
        boxes_.baud = r.baud;
        sim_.set_fault(r.fault);
        heard.clear();
        QString thrown;
        try {
            const ReadResult got = qt.TX(1, 30, tp_single, 2);
            EXPECT_FALSE(got.ok) << qPrintable(r.expected);
            EXPECT_EQ(got.error, r.expected);
        } catch (const LinkError& e) {
            thrown = e.text();
        }
        EXPECT_EQ(thrown, r.thrown ? r.expected : QString());
        EXPECT_EQ(link_->last_failure(), r.expected);
        EXPECT_EQ(heard, QStringList{r.expected});
        EXPECT_TRUE(chinese_apart_from(r.expected, {r.device, r.baud + ",n,8,1"}))
            << qPrintable(r.expected);
        // A write reports the same way as a read.
        if (r.thrown)
            EXPECT_THROW(qt.para_set(0, 128, 2), LinkError);
        else
            EXPECT_FALSE(qt.para_set(0, 128, 2));
        EXPECT_EQ(link_->last_failure(), r.expected);
    }

    // The next good read clears the status line; a good write leaves it.
    settings_->set_port_device(1, pty);
    boxes_.baud = QStringLiteral("9600");
    sim_.clear_faults();
    heard.clear();
    EXPECT_TRUE(qt.para_set(0, 0, 2));
    EXPECT_TRUE(heard.isEmpty());
    EXPECT_TRUE(qt.TX(1, 30, tp_single, 2).ok);
    EXPECT_EQ(link_->last_failure(), QString());
    EXPECT_EQ(heard, QStringList{QString()});
}

TEST_F(LinkSimTest, AChangedDeviceSettingAppliesAtTheNextExchange)
{
    // The settings file is rewritten behind the program's back, as a user
    // or the simulator's --set-port does while the program runs.
    settings_->sync();
    const QString ini = settings_->file_name();
    auto rewrite = [&](const QString& device, int pad) {
        QFile f(ini);
        return f.open(QIODevice::WriteOnly | QIODevice::Truncate)
               && f.write(QStringLiteral("[Ports]\n1=%1\n[Padding]\nx=%2\n")
                              .arg(device, QString(pad, u'x'))
                              .toUtf8())
                      > 0;
    };
    const QString missing = temp_path(QStringLiteral("gone-tty"));
    LinkEndpoint ep(QStringLiteral("frm_main"), 150, ReadForm::A);
    ASSERT_TRUE(rewrite(missing, 1));
    EXPECT_FALSE(ep.TX(1, 30, tp_single, 2).ok);
    EXPECT_EQ(link_->last_failure(), "通讯口1（" + missing + "）无法打开：设备不存在");
    EXPECT_TRUE(sim_.requests().empty());
    ASSERT_TRUE(rewrite(sim_.device(), 20));
    EXPECT_TRUE(ep.TX(1, 30, tp_single, 2).ok);
    EXPECT_EQ(sim_.requests().size(), 1u);
}

TEST(PortProblems, LabelsAndLibraryCodesReadAsChinese)
{
    EXPECT_EQ(port_label(4, "/dev/ttyS3"), "通讯口4（/dev/ttyS3）");
    EXPECT_EQ(device_path("ttyUSB0"), "/dev/ttyUSB0");
    EXPECT_EQ(device_path("/dev/pts/3"), "/dev/pts/3");
    for (int e = QSerialPort::NoError; e <= QSerialPort::NotOpenError; ++e) {
        const QString why = serial_error_reason(QSerialPort::SerialPortError(e));
        EXPECT_FALSE(why.isEmpty()) << e;
        EXPECT_FALSE(why.contains(QRegularExpression(QStringLiteral("[A-Za-z]")))) << e;
    }
}
