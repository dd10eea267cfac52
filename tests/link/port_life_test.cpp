// The serial port's life: opened by the first exchange and held by the link
// alone while its device and settings stay; after a failed exchange still
// held (the line is heard until the next exchange opens it afresh); let go
// when the device setting or the baud changes, when the link turns to the
// USB bridge, and when the link ends.
#include "link/register_map.h"
#include "support/meter_sim_fixture.h"

#include <QSerialPort>
#include <functional>

using namespace meter;
using metersim::Fault;

namespace {

// Whether someone holds the device: another open of it is refused.
bool held(const QString& device)
{
    QSerialPort probe(device);
    if (!probe.open(QIODevice::ReadWrite)) return true;
    probe.close();
    return false;
}

}  // namespace

TEST_F(LinkSimTest, ThePortIsHeldBetweenExchangesUntilSomethingChanges)
{
    metersim::MeterSim other;
    QString error;
    ASSERT_TRUE(other.start(&error)) << qPrintable(error);
    LinkEndpoint ep(QStringLiteral("frm_main"), 300, ReadForm::A);
    auto read = [&] { return ep.TX(1, reg::steady_block_a, tp_single, 66).ok; };
    struct Step {
        const char* what;
        std::function<bool()> act;  // true when it went as it should
        bool first_held, other_held;
    };
    const Step steps[] = {
        {"before any exchange", [] { return true; }, false, false},
        {"a good read opens it", read, true, false},
        {"another good read keeps it", read, true, false},
        {"a write keeps it", [&] { return ep.para_set(0, codes::release, 2); }, true, false},
        {"a read the meter does not answer keeps it, to hear a reply still coming",
         [&] {
             sim_.set_fault({Fault::NoReply});
             const bool failed = !read();
             sim_.clear_faults();
             return failed;
         },
         true, false},
        {"the next read opens it afresh", read, true, false},
        {"a changed baud reopens it", [&] { boxes_.baud = QStringLiteral("115200"); return read(); }, true, false},
        {"a changed device setting moves to the new device",
         [&] {
             settings_->set_port_device(1, other.device());
             return read();
         },
         false, true},
        {"the USB bridge lets the serial port go",
         [&] {
             boxes_.port = QStringLiteral("usb");
             return !read();  // no bridge in the tests
         },
         false, false},
        {"back to the serial port", [&] { boxes_.port = QStringLiteral("1 "); return read(); }, false, true},
        {"the link's end lets it go",
         [&] {
             link_.reset();
             meter::set_program_link(nullptr);
             return true;
         },
         false, false},
    };
    for (const Step& s : steps) {
        EXPECT_TRUE(s.act()) << s.what;
        EXPECT_EQ(held(sim_.device()), s.first_held) << s.what;
        EXPECT_EQ(held(other.device()), s.other_held) << s.what;
    }
    other.stop();
}
