// The demonstration meter as the program fetches it: waves whose harmonic
// content is what the harmonics window lists, and sudden-load curves that
// dip (or rise), settle within about a second and carry their own results.
#include "link/register_map.h"
#include "platform/format.h"
#include "testcontrol/transient_fetch.h"
#include "waveform/harmonics_fetch.h"
#include "waveform/wave_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>

namespace {

class DemoMeter : public WaveSimTest {
protected:
    void SetUp() override
    {
        WaveSimTest::SetUp();
        QString error;
        bool ok = false;
        sim_.with_model([&](metersim::MeterModel& m) {
            ok = m.load_scenario(QStringLiteral(GENTEST_SOURCE_DIR "/tools/metersim/scenarios/demo.json"), &error);
        });
        ASSERT_TRUE(ok) << qPrintable(error);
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
