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
        host.set_samples = [this](int ch, int first, const std::vector<float>& s) {
            std::vector<float>& t = traces[ch];
            t.resize(512, -1.0f);
            std::copy(s.begin(), s.end(), t.begin() + first);
        };
        host.redraw = [this] { ++redraws; };
        host.busy_finish = [this](const QString& t) { busy = "finish:" + t; };
        host.busy_stopped = [this](const QString& t) { busy = "stopped:" + t; };
    }
    bool poll() { return realtime::poll_waves(ep, 1, host); }
    meter::LinkEndpoint ep{QStringLiteral("frm_main"), 200, meter::ReadForm::A};
    realtime::WavePollHost host;
    QString status, busy;
    std::map<int, std::vector<float>> traces;  // -1: never set
    int redraws = 0;
};

TEST_F(WavePollTest, ThirtyReadsFillTheSixTraces)
{
    ASSERT_TRUE(poll());
    EXPECT_EQ(sim_.requests().size(), 30u + 1);  // and the read that vouches for them
    ASSERT_EQ(traces.size(), 6u);
    EXPECT_EQ(traces[0][0], 0.0f);
    EXPECT_EQ(traces[0][511], 511.0f);
    EXPECT_EQ(traces[2][480], 2480.0f);
    EXPECT_EQ(traces[4][7], -4007.0f);  // signed raw samples, unscaled
    EXPECT_EQ(traces[5][511], -5511.0f);
    EXPECT_EQ(status, "召测波形曲线:成功!");
    EXPECT_EQ(redraws, 1);
    EXPECT_EQ(busy, "finish:召测波形曲线:成功!");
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
    redraws = 0;
    // Cancel at channel 3's second read (all three attempts fail).
    const std::size_t before = sim_.requests().size();
    for (int k = 17; k <= 19; ++k)
        sim_.fault_at(k, {metersim::Fault::BadCrc, 0});
    dialogs_.push(Answer::Cancel);
    EXPECT_FALSE(poll());
    // Channels 0 to 2 and channel 3's first read are in the chart, which is
    // not redrawn; the rest keeps what it had.
    EXPECT_EQ(traces.size(), 4u);
    EXPECT_EQ(traces[2][511], 2511.0f);
    EXPECT_EQ(traces[3][119], -3119.0f);
    EXPECT_EQ(traces[3][120], -1.0f);
    EXPECT_EQ(redraws, 0);
    EXPECT_EQ(status, "召测波形曲线:请等待!");
    EXPECT_EQ(busy, "stopped:");  // the button on, no auto-close
    EXPECT_EQ(sim_.requests().size() - before, 19u + 1);  // and the read that vouches for them
}

#include "platform/beeper.h"
#include "realtime/install.h"
#include "realtime/rt_chart.h"
#include "records/install.h"
#include "shell/main_window.h"
#include "jobs/busy_dialog.h"

#include <QCheckBox>
#include <QLabel>
#include <QChart>
#include <QLineSeries>
#include <QPushButton>

// The poll button with "波形" ticked: the poll, then the waveform fetch into
// the virtual instrument's chart.
class WavePollButtonTest : public WavePollTest {
protected:
    void SetUp() override
    {
        WavePollTest::SetUp();
        app().beeper = &beeper_;
        main_ = std::make_unique<MainWindow>();  // after the fixture's fresh program state
        records::install(w());
        realtime::install(w());
        QString error;
        ASSERT_TRUE(w().start_up(&error)) << qPrintable(error);
        w().findChild<QCheckBox*>("Check2_6")->setChecked(true);
        chart = w().findChild<realtime::WaveChart*>("Pego2");
        ASSERT_NE(chart, nullptr);
    }
    void TearDown() override
    {
        if (BusyDialog* d = press_if_loaded()) d->unload();
        main_.reset();
        app().beeper = nullptr;
        WavePollTest::TearDown();
    }
    MainWindow& w() { return *main_; }
    void press_poll() { w().findChild<QPushButton*>("xpcmdbutton1_0")->click(); }
    // The points trace ch shows.
    std::vector<double> drawn(int ch) const
    {
        std::vector<double> y;
        for (const QPointF& p : static_cast<QLineSeries*>(chart->chart()->series()[ch])->points()) y.push_back(p.y());
        return y;
    }
    RecordingBeeper beeper_;
    std::unique_ptr<MainWindow> main_;
    realtime::WaveChart* chart = nullptr;
};

TEST_F(WavePollButtonTest, CancelKeepsTheReadSamplesUndrawnAndTheDialogUp)
{
    press_poll();
    ASSERT_EQ(drawn(3).size(), 512u);
    EXPECT_EQ(drawn(3)[200], -3200.0);
    EXPECT_EQ(w().status_panel(3)->text(), "召测波形曲线:成功!");

    // The meter's next waves differ by 10000; channel 3's second read fails.
    sim_.with_model([](metersim::MeterModel& m) {
        for (int ch = 0; ch < 6; ++ch)
            for (int p = 0; p < 512; ++p) {
                const int v = (ch < 3 ? 1 : -1) * (10000 + ch * 1000 + p);
                m.set_reg(0, meter::reg::wave_block + 512 * ch + p, static_cast<std::uint16_t>(v));
            }
    });
    sim_.fault_reads_of(meter::reg::wave_block + 512 * 3 + 120, {metersim::Fault::BadCrc, 0});
    dialogs_.clear();
    dialogs_.push(Answer::Cancel);
    press_poll();
    EXPECT_EQ(dialogs_.messages(), std::vector<QString>{"召测波形曲线，失败！"});
    // The picture is the previous fetch's: no redraw.
    EXPECT_EQ(drawn(0)[5], 5.0);
    EXPECT_EQ(drawn(3)[100], -3100.0);
    // The chart keeps the new samples of channels 0 to 2 and of channel 3's
    // first read; the others are the previous ones.
    EXPECT_EQ(chart->samples(0)[0], 10000.0f);
    EXPECT_EQ(chart->samples(2)[511], 12511.0f);
    EXPECT_EQ(chart->samples(3)[119], -13119.0f);
    EXPECT_EQ(chart->samples(3)[120], -3120.0f);
    EXPECT_EQ(chart->samples(5)[0], -5000.0f);
    // The job's end does not leave a "请等待!" standing.
    EXPECT_EQ(w().status_panel(3)->text(), "召测波形曲线:通讯失败!");
    // The dialog waits for its button: no auto-close.
    BusyDialog* d = press_if_loaded();
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(d->isVisible());
    EXPECT_EQ(d->Label2->text(), "");
    EXPECT_TRUE(d->Command1->isEnabled());
    EXPECT_FALSE(d->Timer1.isActive());
    EXPECT_FALSE(app().link_busy);

    // The next complete fetch draws all six.
    sim_.clear_faults();
    d->Command1->click();
    press_poll();
    EXPECT_EQ(drawn(3)[300], -13300.0);
    EXPECT_EQ(drawn(5)[0], -15000.0);
}
