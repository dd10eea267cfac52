/*
 * Draws sampled sines and step responses from plain shape structs and derives the figures a meter
 * would report for them. The sampling side sums fundamental, harmonics and offset into 16-bit
 * counts; the step side joins a run-in, a decay and seeded noise. Both figures_of overloads work
 * on finished points, so rounding, clamping and noise show in their results, while thd_percent and
 * content_percent read the shape alone.
 */
#include "metersim/wave_shapes.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace metersim {

namespace {

constexpr double deg = std::numbers::pi / 180;

// A repeatable jitter in [-1, 1]: the same scenario gives the same curves.
class Jitter {
public:
    // Zero would map to itself under the shifts and xors and give -1 forever, so it becomes seed
    // 1.
    explicit Jitter(std::uint32_t seed) : x_(seed ? seed : 1) {}
    double next()
    {
        x_ ^= x_ << 13;
        x_ ^= x_ >> 17;
        x_ ^= x_ << 5;
        return static_cast<double>(x_) / 2147483647.5 - 1;
    }

private:
    std::uint32_t x_;
};

}  // namespace

std::vector<std::int16_t> sine_samples(const SineShape& s)
{
    std::vector<std::int16_t> out;
    out.reserve(static_cast<std::size_t>(std::max(0, s.count)));
    const double phase = s.phase_deg * std::numbers::pi / 180;
    for (int i = 0; i < s.count; ++i) {
        const double x = 2 * std::numbers::pi * s.cycles * i / s.count + phase;
        double v = s.amplitude * std::sin(x);
        for (const Harmonic& h : s.harmonics)
            v += s.amplitude * h.percent / 100 * std::sin(h.order * x + h.phase_deg * deg);
        v += s.offset;
        // Clamping before the cast keeps an overdriven wave flat at the limits; 40000 would
        // otherwise wrap to -25536.
        const long r = std::clamp(std::lround(v), -32768L, 32767L);
        out.push_back(static_cast<std::int16_t>(r));
    }
    return out;
}

double thd_percent(const SineShape& s)
{
    double sum = 0;
    for (const Harmonic& h : s.harmonics)
        if (h.order > 1) sum += h.percent * h.percent;
    return std::sqrt(sum);
}

std::vector<double> content_percent(const SineShape& s, int orders)
{
    std::vector<double> out(static_cast<std::size_t>(std::max(0, orders)), 0.0);
    if (!out.empty()) out[0] = 100;
    // Order n lands at index n - 1, and entries of the same order add up.
    for (const Harmonic& h : s.harmonics)
        if (h.order > 1 && h.order <= orders) out[static_cast<std::size_t>(h.order - 1)] += h.percent;
    return out;
}

SampleFigures figures_of(const std::vector<std::int16_t>& samples, double offset)
{
    SampleFigures f;
    if (samples.empty()) return f;
    // Starting from the first sample instead of 0 keeps max negative for a wave that is negative
    // throughout.
    f.max = f.min = samples.front();
    double sq = 0;
    for (const std::int16_t v : samples) {
        f.max = std::max<double>(f.max, v);
        f.min = std::min<double>(f.min, v);
        f.peak = std::max(f.peak, std::abs(v - offset));
        sq += (v - offset) * (v - offset);
    }
    f.rms = std::sqrt(sq / static_cast<double>(samples.size()));
    return f;
}

std::vector<double> step_curve(const StepShape& s)
{
    std::vector<double> out;
    out.reserve(static_cast<std::size_t>(std::max(0, s.count)));
    Jitter jitter(s.seed);
    // A jitter that wanders keeps the spread of the plain one.
    const double keep = s.wander > 0 ? std::exp(-1 / s.wander) : 0;
    double drift = jitter.next();
    // With fall 4 the step's own point and the next two cover 0.38, 0.71 and 0.92 of the way and
    // at + 3 is the peak; with fall 1 the step's own point is the peak.
    const double fall = std::max(1.0, s.fall);
    for (int n = 0; n < s.count; ++n) {
        double v = s.base;
        const int k = n - s.at;
        if (s.at >= 0 && k >= 0) {
            if (k + 1 < fall) {
                // The first few points run into the extreme along a quarter sine.
                v = s.base + (s.peak - s.base) * std::sin(std::numbers::pi / 2 * (k + 1) / fall);
            } else {
                const double j = k + 1 - fall;
                const double ring = s.period > 0 ? std::cos(2 * std::numbers::pi * j / s.period) : 1.0;
                v = s.to + (s.peak - s.to) * std::exp(-j / std::max(1e-9, s.recovery)) * ring;
            }
        }
        // The squares of the two weights add up to 1, which holds the variance steady; wander 10
        // gives weights of 0.905 and 0.426.
        drift = keep * drift + std::sqrt(1 - keep * keep) * jitter.next();
        out.push_back(v * (1 + s.noise * drift));
    }
    return out;
}

StepFigures figures_of(const StepShape& s, const std::vector<double>& curve, double rated, double band,
                       double dt)
{
    StepFigures f;
    if (curve.empty()) return f;
    f.max = *std::max_element(curve.begin(), curve.end());
    f.min = *std::min_element(curve.begin(), curve.end());
    const int first = std::max(0, s.at);
    double farthest = curve[static_cast<std::size_t>(first)];
    int last_out = -1;
    for (int n = first; n < static_cast<int>(curve.size()); ++n) {
        const double v = curve[static_cast<std::size_t>(n)];
        if (std::abs(v - rated) > std::abs(farthest - rated)) farthest = v;
        if (std::abs(v - s.to) > band) last_out = n;
    }
    if (rated != 0) f.deviation = (farthest - rated) / rated * 100;
    // The last point outside the band counts, so ringing that leaves it again extends the time: a
    // step at 100, last outside at 149 and dt 0.02 give 1 s.
    if (s.at >= 0 && last_out >= 0) f.recovery = (last_out + 1 - s.at) * dt;
    return f;
}

}  // namespace metersim
