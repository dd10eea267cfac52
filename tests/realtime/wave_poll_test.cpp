// The waveform poll against the simulated meter: thirty reads of 120
// registers, the raw samples into the six traces, Retry and Cancel.
#include "link/register_map.h"
#include "realtime/wave_poll.h"
#include "support/meter_sim_fixture.h"

#include <map>

class WavePollTest : public LinkSimTest {
protected:
    void SetUp() override
    {
        LinkSimTest::SetUp();
        // Sample p of channel ch reads ch * 1000 + p, negative for currents.
        sim_.with_model([](metersim::MeterModel& m) {
            for (int ch = 0; ch < 6; ++ch)
                for (int p = 0; p < 512; ++p) {
                    const int v = (ch < 3 ? 1 : -1) * (ch * 1000 + p);
                    m.set_reg(0, meter::reg::wave_block + 512 * ch + p, static_cast<std::uint16_t>(v));
                }
        });
        host.status = [this](const QString& t) { status = t; };
        host.set_trace = [this](int ch, const std::vector<float>& s) { traces[ch] = s; };
    }
    bool poll() { return realtime::poll_waves(ep, 1, host); }
    meter::LinkEndpoint ep{QStringLiteral("frm_main"), 200, meter::ReadForm::A};
    realtime::WavePollHost host;
    QString status;
    std::map<int, std::vector<float>> traces;
};

TEST_F(WavePollTest, ThirtyReadsFillTheSixTraces)
{
    ASSERT_TRUE(poll());
    EXPECT_EQ(sim_.requests().size(), 30u);
    ASSERT_EQ(traces.size(), 6u);
    EXPECT_EQ(traces[0][0], 0.0f);
    EXPECT_EQ(traces[0][511], 511.0f);
    EXPECT_EQ(traces[2][480], 2480.0f);
    EXPECT_EQ(traces[4][7], -4007.0f);  // signed raw samples, unscaled
    EXPECT_EQ(status, "召测波形曲线:成功!");
    EXPECT_EQ(meter::meter_link().failure_count(), 0);
    // The fifth read of a channel still asks for 120 registers.
    EXPECT_EQ(received()[4], meter::hex(meter::read_frame(1, meter::reg::wave_block + 480, 120)));
}

TEST_F(WavePollTest, RetryRepeatsTheFailedReadAndCancelEndsThePoll)
{
    // The first read of channel 3 fails all three of its attempts.
    for (int k = 16; k <= 18; ++k)
        sim_.fault_at(k, {metersim::Fault::BadCrc, 0});
    dialogs_.push(Answer::Retry);
    ASSERT_TRUE(poll());
    EXPECT_EQ(dialogs_.messages(), std::vector<QString>{"召测波形曲线，失败！"});
    EXPECT_EQ(traces.size(), 6u);

    traces.clear();
    const std::size_t before = sim_.requests().size();
    for (int k = 16; k <= 18; ++k)
        sim_.fault_at(k, {metersim::Fault::BadCrc, 0});
    dialogs_.push(Answer::Cancel);
    EXPECT_FALSE(poll());
    EXPECT_EQ(traces.size(), 3u);  // channels 0 to 2; channel 3 and on keep what they had
    EXPECT_EQ(status, "召测波形曲线:请等待!");
    EXPECT_EQ(sim_.requests().size() - before, 18u);
}
