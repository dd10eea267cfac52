// The demonstration meter as the program fetches it: waves whose harmonic
// content is what the harmonics window lists, and sudden-load curves that
// dip (or rise), settle within about a second and carry their own results.
#include "link/register_map.h"
#include "platform/format.h"
#include "realtime/rt_fixture.h"
#include "testcontrol/tc_fixture.h"
#include "testcontrol/test_chart_window.h"
#include "testcontrol/transient_fetch.h"
#include "waveform/harmonics_fetch.h"
#include "waveform/wave_fixture.h"

#include <QPushButton>

#include <atomic>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>

namespace {

// The demonstration meter in place of the one a fixture started.
void load_demo(metersim::MeterSim& sim)
{
    QString error;
    bool ok = false;
    sim.with_model([&](metersim::MeterModel& m) {
        ok = m.load_scenario(QStringLiteral(GENTEST_SOURCE_DIR "/tools/metersim/scenarios/demo.json"), &error);
    });
    ASSERT_TRUE(ok) << qPrintable(error);
}

class DemoMeter : public WaveSimTest {
protected:
    void SetUp() override
    {
        WaveSimTest::SetUp();
        load_demo(sim_);
    }
};

// Amplitude of the component that runs `cycles` times over the samples.
double component(const std::vector<double>& x, int cycles)
{
    std::complex<double> sum;
    const double n = static_cast<double>(x.size());
    for (std::size_t i = 0; i < x.size(); ++i)
        sum += x[i] * std::polar(1.0, -2 * std::numbers::pi * cycles * static_cast<double>(i) / n);
    return 2 * std::abs(sum) / n;
}

double number(const QString& text) { return fmt::leading_number(text); }

}  // namespace

TEST_F(DemoMeter, HarmonicsWindowListsTheContentOfTheWavesItFetched)
{
    Workbook book = waveform::make_xb_book();
    waveform::WaveLink link(QStringLiteral("frm_xb"), host_);
    ASSERT_EQ(waveform::fetch_harmonics(link, book, {}), waveform::HarmonicsOutcome::Done);
    struct Row { int sheet, col; double rms, h3, h5, h7; };
    const Row rows[] = {{1, 2, 219.4, 3.0, 2.0, 1.0}, {1, 4, 219.1, 3.0, 2.0, 1.0}, {2, 3, 121.0, 2.4, 1.6, 0.8}};
    for (const Row& r : rows) {
        std::vector<double> wave;
        for (int i = 0; i < meter::reg::wave_points; ++i) wave.push_back(number(book.text(r.sheet, 401 + i, r.col)));
        // Four cycles of the fundamental over the 512 samples, in volts or amperes.
        const double fundamental = component(wave, 4);
        EXPECT_NEAR(fundamental / std::sqrt(2.0), r.rms, 0.01 * r.rms) << r.sheet << r.col;
        double distortion = 0;
        for (int order = 2; order < 64; ++order) {
            const double pct = component(wave, 4 * order) / fundamental * 100;
            distortion += pct * pct;
            // What the sheet lists for this order is what the wave holds.
            EXPECT_NEAR(number(book.text(r.sheet, 200 + order, r.col)), pct, 0.05) << r.sheet << r.col << " order " << order;
        }
        EXPECT_NEAR(component(wave, 12) / fundamental * 100, r.h3, 0.05);
        EXPECT_NEAR(component(wave, 20) / fundamental * 100, r.h5, 0.05);
        EXPECT_NEAR(component(wave, 28) / fundamental * 100, r.h7, 0.05);
        EXPECT_NEAR(number(book.text(r.sheet, 200, r.col)), std::sqrt(distortion), 0.05) << r.sheet << r.col;
        EXPECT_EQ(book.text(r.sheet, 201, r.col), QStringLiteral("100.00"));
    }
    // The waveform figures beside them agree with the same waves.
    EXPECT_EQ(book.text(3, 3, 3), book.text(1, 200, 2));
    EXPECT_EQ(book.text(3, 1 + 9 * 2 + 4, 3), book.text(2, 200, 4));
}

TEST_F(DemoMeter, SuddenLoadDipsAndRecoversWithinAboutASecondAndRemovalMirrorsIt)
{
    meter::LinkEndpoint ep(QStringLiteral("frm_test"), 600, meter::ReadForm::A);
    ASSERT_TRUE(ep.para_set(0, meter::codes::lock_transient, 2));
    testcontrol::TransientFetch fetch(ep, {}, {});
    struct Row {
        testcontrol::SuddenKind kind;
        int curve;                        // 0 voltage A, 4 frequency, 5 current A
        double rated, band;               // band: settled within this of the end value
        double least, most;               // excursion from rated, per cent (signed)
        double before, after;             // levels before the step and at the end
        int extreme, deviation, recovery; // result elements
    };
    using testcontrol::SuddenKind;
    const Row rows[] = {
        {SuddenKind::On, 0, 380, 3.8, -15, -10, 380, 378.5, 4, 8, 12},
        {SuddenKind::On, 4, 50, 0.25, -8, -3, 50, 49.9, 17, 18, 19},
        {SuddenKind::On, 5, 0, 1.5, 0, 0, 0, 120.5, -1, -1, -1},
        {SuddenKind::Off, 0, 380, 3.8, 10, 15, 378.5, 380, 0, 8, 12},
        {SuddenKind::Off, 4, 50, 0.25, 3, 8, 49.9, 50, 16, 18, 19},
        {SuddenKind::Off, 5, 0, 1.5, 0, 0, 120.5, 0, -1, -1, -1},
    };
    std::optional<testcontrol::SuddenLoadData> on = fetch.read(SuddenKind::On);
    std::optional<testcontrol::SuddenLoadData> off = fetch.read(SuddenKind::Off);
    ASSERT_TRUE(on && off);
    for (const Row& r : rows) {
        const testcontrol::SuddenLoadData& d = r.kind == SuddenKind::On ? *on : *off;
        const std::vector<float>& c = d.curves[static_cast<std::size_t>(r.curve)];
        ASSERT_EQ(c.size(), 800u);
        ASSERT_EQ(d.axis.size(), 800u);
        EXPECT_NEAR(d.axis.back(), 4.0, 1e-9);  // 5 ms a point
        const auto step = std::find_if(c.begin(), c.end(), [&](float v) { return std::abs(v - r.before) > r.band; });
        ASSERT_NE(step, c.end()) << r.curve;
        const std::size_t at = static_cast<std::size_t>(step - c.begin());
        EXPECT_NEAR(d.axis[at], 0.4, 0.05) << r.curve;
        EXPECT_NEAR(c.back(), r.after, r.band / 2) << r.curve;
        // The last point outside the settled band.
        std::size_t last = at;
        for (std::size_t n = at; n < c.size(); ++n)
            if (std::abs(c[n] - r.after) > r.band) last = n;
        const double settle = d.axis[last] - d.axis[at];
        if (r.rated == 0) {
            EXPECT_LT(settle, 1.5) << r.curve;  // the current takes its new level with the voltage
            continue;
        }
        EXPECT_GT(settle, 0.5) << r.curve;
        EXPECT_LT(settle, 1.5) << r.curve;
        const auto far = r.least < 0 ? std::min_element(c.begin(), c.end()) : std::max_element(c.begin(), c.end());
        const double excursion = (*far - r.rated) / r.rated * 100;
        EXPECT_GT(excursion, r.least) << r.curve;
        EXPECT_LT(excursion, r.most) << r.curve;
        // The meter's results describe the curve it serves.
        EXPECT_FLOAT_EQ(d.extreme[static_cast<std::size_t>(r.extreme)], *far) << r.curve;
        EXPECT_NEAR(d.extreme[static_cast<std::size_t>(r.deviation)], excursion, 0.01) << r.curve;
        EXPECT_NEAR(d.extreme[static_cast<std::size_t>(r.recovery)], settle, 0.02) << r.curve;
    }
}

TEST_F(DemoMeter, ServesNoValueThatNamesItsOwnPlace)
{
    QStringList named;
    sim_.with_model([&](metersim::MeterModel& m) {
        m.handle(meter::read_frame(1, meter::reg::run_time, 2));  // the counters start with the first request
        for (const meter::RegisterBlock& b : meter::register_map) {
            // The clock is set by the program and never read back.
            if (b.reg == meter::blocks::meter_clock.reg && b.page == 0) continue;
            for (int page = b.page; page <= (b.page == 2 ? 4 : b.page); ++page)
                for (int k = 0; k < b.members; ++k)
                    for (int r = b.address(k); r < std::min(65536, b.address(k, b.size)); r += b.tp == 2 ? 1 : 2) {
                        if (r == meter::reg::command) continue;  // it answers with the locked page
                        bool own = false;
                        // A sample may hit its own number by chance; a run of two may not.
                        if (b.tp == 2) own = m.reg(page, r) == r % 32768 && r + 1 < 65536 && m.reg(page, r + 1) == (r + 1) % 32768;
                        else if (b.tp == 3) own = (m.reg(page, r) | std::uint32_t(m.reg(page, r + 1)) << 16) == std::uint32_t(page * 100000 + r);
                        else own = m.get_float(page, r) == static_cast<float>(page * 100000 + r);
                        if (own) named << QStringLiteral("%1 p%2 r%3").arg(QLatin1String(b.name)).arg(page).arg(r);
                    }
        }
    });
    EXPECT_TRUE(named.isEmpty()) << named.size() << ": " << named.mid(0, 30).join(u' ').toStdString();
}

namespace {

// The setting and fluctuation windows on the demonstration meter.
class DemoTestWindows : public TcSimTest {
protected:
    void SetUp() override
    {
        TcSimTest::SetUp();
        load_demo(sim_);
        steady_.set_sheet_count(11);
    }
    void TearDown() override
    {
        win_.reset();
        TcSimTest::TearDown();
    }
    testcontrol::TestChartWindow& open(testcontrol::TestWindow k)
    {
        testcontrol::TestChartWindow::Context c;
        c.ep = &ep_;
        c.data = &data_;
        c.steady = &steady_;
        c.station_text = [] { return QStringLiteral(" 1"); };
        win_ = std::make_unique<testcontrol::TestChartWindow>(k, c);
        win_->runner().time_scale = 0.005;
        return *win_;
    }
    bool idle()
    {
        QElapsedTimer t;
        t.start();
        while (app().link_busy && t.elapsed() < 5000) testing_support::pump(5);
        return !app().link_busy;
    }
    Workbook steady_;
    std::unique_ptr<testcontrol::TestChartWindow> win_;
};

// A curve's figures as the meter states them, each a float.
struct Span {
    double hi, lo;
    Span(const std::vector<float>& v, std::size_t n) : hi(v[0]), lo(v[0])
    {
        for (std::size_t i = 1; i < n; ++i) {
            hi = std::max(hi, double(v[i]));
            lo = std::min(lo, double(v[i]));
        }
    }
};
QString one(double v) { return fmt::number(static_cast<float>(v), QStringLiteral("######0.0")); }
QString two(double v) { return fmt::number(static_cast<float>(v), QStringLiteral("######0.00")); }

}  // namespace

TEST_F(DemoTestWindows, SettingAndFluctuationResultsDescribeTheCurvesBesideThem)
{
    using testcontrol::TestWindow;
    const std::size_t n = testcontrol::kCurvePoints;
    {
        testcontrol::TestChartWindow& w = open(TestWindow::Setting);
        w.Command7->click();
        ASSERT_TRUE(idle());
        w.voltage_setting_test(4);
        ASSERT_TRUE(idle());
        w.frequency_setting_test(4);
        ASSERT_TRUE(idle());
        for (const QString& m : dialogs_.messages()) ADD_FAILURE() << qPrintable(m);
        // Per phase and the average: rise / fall against 380 V, in volts and
        // in per cent, then the maximum / minimum of the curve drawn beside.
        for (int ch = 0; ch < 5; ++ch) {
            const double rated = ch < 4 ? 380 : 50;
            const Span s(w.chart.values[std::size_t(ch)], n);
            const int row = ch < 4 ? 4 + 4 * ch : 20;
            EXPECT_EQ(w.own.text(row, 6), one(s.hi - rated) + u'/' + one(rated - s.lo)) << ch;
            EXPECT_EQ(w.own.text(row + 1, 6),
                      one((s.hi - rated) / rated * 100) + u'/' + one((rated - s.lo) / rated * 100)) << ch;
            EXPECT_EQ(w.own.text(row + 2, 6), one(s.hi) + u'/' + one(s.lo)) << ch;
        }
        // The demonstration's setting curves run from about 361 V to 399 V,
        // and 47.5 Hz to 52.5 Hz: five per cent either way.
        for (const int row : {5, 9, 13, 17, 21}) {
            const QStringList rel = w.own.text(row, 6).split(u'/');
            ASSERT_EQ(rel.size(), 2) << row;
            EXPECT_NEAR(number(rel[0]), 5.0, 0.3) << row;
            EXPECT_NEAR(number(rel[1]), 5.0, 0.3) << row;
        }
    }
    {
        testcontrol::TestChartWindow& w = open(TestWindow::Fluctuation);
        w.Command7->click();
        ASSERT_TRUE(idle());
        w.fluctuation_test(4);
        ASSERT_TRUE(idle());
        for (const QString& m : dialogs_.messages()) ADD_FAILURE() << qPrintable(m);
        // Maximum, minimum and steady deviation (half the spread in per cent
        // of 380 V) per phase and the average; the frequency's band is its
        // whole spread in per cent of 50 Hz.
        for (int ch = 0; ch < 5; ++ch) {
            const double rated = ch < 4 ? 380 : 50;
            const Span s(w.chart.values[std::size_t(ch)], n);
            const int row = ch < 4 ? 4 + 4 * ch : 20;
            EXPECT_EQ(w.own.text(row, 6), two(s.hi)) << ch;
            EXPECT_EQ(w.own.text(row + 1, 6), two(s.lo)) << ch;
            EXPECT_EQ(w.own.text(row + 2, 6), two(ch < 4 ? (s.hi - s.lo) / 2 / rated * 100 : (s.hi - s.lo) / rated * 100))
                << ch;
            EXPECT_NEAR(s.hi, rated, rated * 0.01) << ch;
        }
    }
}

namespace {

// The steady-state poll on the demonstration meter, with the bench's clock
// in the test's hands.
class DemoPoll : public RealtimeSimTest {
protected:
    void SetUp() override
    {
        RealtimeSimTest::SetUp();
        load_demo(sim_);
        sim_.with_model([this](metersim::MeterModel& m) { m.clock = [this] { return clock_ms_.load(); }; });
    }
    // A poll at the load step's sheet, `later_ms` after the one before.
    void poll(int step, std::int64_t later_ms)
    {
        clock_ms_ += later_ms;
        steady().set_active_sheet(step + 1);
        panel_->xpcmdbutton1_0->click();
    }
    std::atomic<std::int64_t> clock_ms_{0};
};

}  // namespace

TEST_F(DemoPoll, SteadyValuesFollowTheLoadLadder)
{
    const double fractions[] = {0, 0.25, 0.5, 0.75, 1, 1.1, 1, 0.75, 0.5, 0.25, 0};
    for (int step = 0; step < 11; ++step) {
        SCOPED_TRACE(step);
        poll(step, 6000);  // time enough to switch the load bank
        const int sheet = step + 1;
        const double x = fractions[step];
        // Currents of phase A and the average, total active power: rated 120.5 A
        // and 79.03 kW at full load, a few parts in ten thousand of wobble.
        EXPECT_NEAR(number(steady().text(sheet, 3, 2)), 120.5 * x, 0.06 * x);
        EXPECT_NEAR(number(steady().text(sheet, 3, 5)), 120.43 * x, 0.06 * x);
        EXPECT_NEAR(number(steady().text(sheet, 4, 5)), 79.031 * x, 0.04 * x);
        // The voltage holds, whatever the load.
        EXPECT_NEAR(number(steady().text(sheet, 1, 2)), 219.4, 0.1);
        if (x == 0) {
            EXPECT_EQ(steady().text(sheet, 3, 2), QStringLiteral("0.000"));
            EXPECT_EQ(steady().text(sheet, 7, 5), QStringLiteral("0.000"));  // no current, no power factor
        } else {
            EXPECT_NEAR(number(steady().text(sheet, 7, 5)), 0.997, 0.001);
        }
    }
    // Polls closer together, as an inspection's, find the load unchanged.
    poll(0, 1000);
    EXPECT_EQ(steady().text(1, 3, 2), QStringLiteral("0.000"));
    poll(0, 1000);
    EXPECT_EQ(steady().text(1, 3, 2), QStringLiteral("0.000"));
    // Then the ladder starts again.
    poll(0, 6000);
    EXPECT_EQ(steady().text(1, 3, 2), QStringLiteral("0.000"));
    poll(1, 6000);
    EXPECT_NEAR(number(steady().text(2, 3, 2)), 120.5 * 0.25, 0.02);
}
