// The USB path of the link through the fake bridge, and the path choice.
#include "link/endpoint.h"
#include "app/link_services.h"
#include "metersim/meter_model.h"
#include "platform/usb_bridge.h"
#include "support/fixtures.h"

#include <limits>

using namespace meter;

// Joins a link to a fake bridge whose replies come from a simulated meter. Tests replace the
// responder, or switch the bridge's flags, to produce one kind of failure at a time.
class UsbLinkTest : public HomeTest {
protected:
    void SetUp() override
    {
        HomeTest::SetUp();
        boxes_.port = QStringLiteral("usb");
        app().usb = &usb_;
        // The link gets its settings through a callback, so it reads boxes_ as it stands at the
        // time of the call.
        link_ = std::make_unique<MeterLink>([this] { return boxes_; },
                                            LinkParts{&usb_, settings_.get(), &dialogs_});
        set_program_link(link_.get());
        usb_.responder = [this](const QByteArray& q) -> std::optional<QByteArray> {
            return model_.handle(q);
        };
    }
    void TearDown() override
    {
        // The program-wide pointers refer to members of this fixture and must be cleared before
        // those are destroyed.
        app().usb = nullptr;
        set_program_link(nullptr);
        HomeTest::TearDown();
    }
    // Checked after failed exchanges as well as good ones: the bridge must be shut, with a close
    // for each open counted.
    void expect_closed() const
    {
        EXPECT_FALSE(usb_.is_open);
        EXPECT_EQ(usb_.opens, usb_.closes);
    }

    LinkSettings boxes_;
    std::unique_ptr<MeterLink> link_;
    FakeUsbBridge usb_;
    metersim::MeterModel model_;
};

TEST(LinkPath, PortBoxChoosesSerialOrUsb)
{
    // The leading whole number counts and surrounding blanks do not, so "2.7" gives 2. Text
    // without a positive number gives 0, as "usb" does.
    const std::pair<const char*, int> cases[] = {
        {"1 ", 1}, {"6 ", 6}, {" 3", 3}, {"usb", 0}, {"", 0}, {"abc", 0}, {"0", 0}, {"-1", 0}, {"2.7", 2}};
    for (auto [text, n] : cases) EXPECT_EQ(port_number(QString::fromLatin1(text)), n) << text;
    EXPECT_EQ(serial_settings(LinkSettings{}), QStringLiteral("9600,n,8,1"));
}

TEST_F(UsbLinkTest, WritesNeedExactlyAGoodEcho)
{
    LinkEndpoint ep = LinkEndpoint::for_window(QStringLiteral("frm_main"));
    EXPECT_TRUE(ep.para_set(0, 128, 2));
    ASSERT_EQ(usb_.written.size(), 1u);
    // The value 128 travels as 00 80, high byte first.
    EXPECT_EQ(hex(usb_.written[0]), QStringLiteral("01 16 00 00 00 01 02 00 80 27 DA"));
    EXPECT_EQ(usb_.write_timeout, 1000);
    EXPECT_EQ(usb_.read_timeout, 2000);
    EXPECT_EQ(model_.locked_page(), 0);
    expect_closed();

    // A good echo is the request's first six bytes plus a two-byte CRC, 8 in all. Cutting it to 7
    // or padding it to 9 must be reported as a length error naming the bytes received.
    for (int len : {7, 9}) {
        usb_.responder = [len](const QByteArray& q) -> std::optional<QByteArray> {
            QByteArray r = q.left(6);
            append_crc(r);
            return r.leftJustified(len, '\0', true);
        };
        EXPECT_FALSE(ep.para_set(0, 0, 2)) << len;
        EXPECT_EQ(link_->last_failure(),
                  QStringLiteral("USB通讯口通讯失败：应答长度有误（收到%1字节，应为8字节）").arg(len));
        expect_closed();
    }
    // The length is right, but the last two bytes are 02 00 from the request's body where the CRC
    // belongs, so the reply is judged wrong by content.
    usb_.responder = [](const QByteArray& q) -> std::optional<QByteArray> { return q.left(8); };
    EXPECT_FALSE(ep.para_set(0, 0, 2));  // 8 bytes, but not a valid echo
    EXPECT_EQ(link_->last_failure(), QStringLiteral("USB通讯口通讯失败：仪表应答有误"));
    usb_.responder = nullptr;            // the read fails
    EXPECT_FALSE(ep.para_set(0, 0, 2));
    EXPECT_EQ(link_->last_failure(), QStringLiteral("USB通讯口通讯失败：仪表无应答"));
    expect_closed();
    // A refused write fails before there is a reply to read, and the bridge must still be closed.
    usb_.accept_writes = false;
    EXPECT_FALSE(ep.para_set(0, 0, 2));
    expect_closed();
    // Failed writes leave this counter alone; the tests below show that failed reads raise it.
    EXPECT_EQ(meter::meter_link().failure_count(), 0);
}

TEST_F(UsbLinkTest, AbsentBridgeFailsAtOnce)
{
    LinkEndpoint ep = LinkEndpoint::for_window(QStringLiteral("frm_chartzd"));
    usb_.present = false;
    EXPECT_FALSE(ep.para_set(0, 128, 2));
    EXPECT_FALSE(ep.TX(1, 30, tp_single, 66).ok);
    // With no bridge present the link must give up before opening, so nothing is opened, closed or
    // written.
    EXPECT_EQ(usb_.opens, 0);
    EXPECT_EQ(usb_.closes, 0);
    EXPECT_TRUE(usb_.written.empty());
    // Two calls failed, but only the read counts.
    EXPECT_EQ(meter::meter_link().failure_count(), 1);
    EXPECT_EQ(link_->last_failure(), QStringLiteral("USB通讯口无法打开：USB驱动未能加载"));
    link_->set_usb(nullptr);  // no backend installed at all
    EXPECT_FALSE(ep.para_set(0, 128, 2));
    EXPECT_EQ(link_->last_failure(), QStringLiteral("USB通讯口无法打开：USB驱动未能加载"));
    link_->set_usb(&usb_);
    usb_.present = true;
    // The driver is there but the device is not, which has to give a different message from a
    // missing driver.
    usb_.device = false;
    EXPECT_FALSE(ep.para_set(0, 128, 2));
    EXPECT_EQ(link_->last_failure(), QStringLiteral("USB通讯口无法打开：找不到USB通讯设备"));
}

TEST_F(UsbLinkTest, ReadsGoOnceWithoutPauseAndAreJudgedLikeSerial)
{
    LinkEndpoint ep = LinkEndpoint::for_window(QStringLiteral("frm_main"));
    const ReadResult r = ep.TX(1, 10, tp_single, 2);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.single(0), 400.0f);
    expect_closed();

    usb_.written.clear();
    usb_.responder = [this](const QByteArray& q) -> std::optional<QByteArray> {
        QByteArray r = model_.handle(q);
        // Flipping one bit of the last byte spoils the CRC and leaves the length and the data
        // intact.
        r[r.size() - 1] = static_cast<char>(r.back() ^ 1);
        return r;
    };
    EXPECT_FALSE(ep.TX(1, 30, tp_single, 66).ok);
    // One request only: a bad reply is not followed by a second try.
    EXPECT_EQ(usb_.written.size(), 1u);
    EXPECT_EQ(meter::meter_link().failure_count(), 1);
    expect_closed();

    // A float the meter cannot have measured fails the read as well.
    usb_.responder = [this](const QByteArray& q) -> std::optional<QByteArray> { return model_.handle(q); };
    // The infinity sits at 12, so a read of 4 from 10 takes it in and fails, while the read of 2
    // from 10 below stops short of it and succeeds.
    model_.set_float(0, 12, std::numeric_limits<float>::infinity());
    const ReadResult inf = ep.TX(1, 10, tp_single, 4);
    EXPECT_FALSE(inf.ok);
    EXPECT_EQ(link_->last_failure(), QStringLiteral("USB通讯口通讯失败：仪表应答数值无效"));
    EXPECT_EQ(meter::meter_link().failure_count(), 2);
    EXPECT_TRUE(ep.TX(1, 10, tp_single, 2).ok);
    // A good read clears the text of the failure before it.
    EXPECT_EQ(link_->last_failure(), QString());
}

// An endpoint made for this window tells the user how each write went, so one success and one
// failure leave two messages in that order.
TEST_F(UsbLinkTest, ParallelRunWritesShowTheirOutcome)
{
    LinkEndpoint ep = LinkEndpoint::for_window(QStringLiteral("frm_bgbl"));
    EXPECT_TRUE(ep.para_set(0, 128, 2));
    usb_.device = false;
    EXPECT_FALSE(ep.para_set(0, 0, 2));
    EXPECT_EQ(dialogs_.messages(), (std::vector<QString>{QStringLiteral("成功!"), QStringLiteral("通讯失败!")}));
}

TEST(LibusbBridge, WithoutABridgeNothingOpens)
{
    LibusbBridge b;
    if (!b.loaded()) GTEST_SKIP() << "libusb did not initialise here";
    // A bench PC may have the bridge plugged in; a build machine has none.
    if (b.open_device(0)) {
        // The probe above really opened the device, so it is released before the test is skipped.
        b.close_device(0);
        GTEST_SKIP() << "a bridge is attached";
    }
    // On a bridge that was never opened, a write reports false and a read gives no value.
    EXPECT_FALSE(b.write_data(0, QByteArray(8, '\0')));
    EXPECT_FALSE(b.read_data(0).has_value());
}

TEST_F(UsbLinkTest, AMissingLibusbIsNamedWhereTheLinkReportsTheFailure)
{
    // A library name that should not exist forces the load failure even on a machine that has
    // libusb.
    LibusbBridge missing("libgentest-no-such-usb.so.0");
    EXPECT_FALSE(missing.loaded());
    EXPECT_FALSE(missing.open_device(0));
    // Only the start is compared, because the rest is the reason for the failure and may differ
    // between systems.
    EXPECT_TRUE(missing.load_error().startsWith("无法载入 libgentest-no-such-usb.so.0："))
        << qPrintable(missing.load_error());
    link_->set_usb(&missing);
    LinkEndpoint ep = LinkEndpoint::for_window(QStringLiteral("frm_main"));
    EXPECT_FALSE(ep.para_set(0, 128, 2));
    // Here the bridge has a load error of its own, and the link adds it in brackets to the text
    // used for an absent driver.
    EXPECT_EQ(link_->last_failure(),
              "USB通讯口无法打开：USB驱动未能加载（" + missing.load_error() + "）");
    // The local bridge is destroyed when the test returns, so the link must stop pointing at it
    // first.
    link_->set_usb(&usb_);
}

TEST(LinkServices, InstallAndRemoveTheProgramsLinkBridgeAndSpeaker)
{
    {
        // The inner block ends the object's life before the checks below, which expect its
        // destructor to have cleared the three program-wide pointers.
        meter::LinkServices services;
        EXPECT_EQ(program_link(), &services.link());
        EXPECT_NE(app().usb, nullptr);
        EXPECT_NE(app().beeper, nullptr);
        EXPECT_EQ(&meter::meter_link(), &services.link());
    }
    EXPECT_EQ(program_link(), nullptr);
    EXPECT_EQ(app().usb, nullptr);
    EXPECT_EQ(app().beeper, nullptr);
}
