#pragma once
// The shapes a scenario draws into the meter's registers, and the figures a
// meter derives from them: sampled waves (a sine with harmonics, or a slow
// envelope around an offset) and response curves (a level that jumps at a
// step, dips or overshoots to an extreme and settles, possibly ringing).
// Plain functions without registers, so the figures follow from the same
// numbers the waves are drawn from.
#include <cstdint>
#include <vector>

namespace metersim {

struct Harmonic {
    int order = 3;
    double percent = 0;     // of the fundamental's amplitude
    double phase_deg = 0;   // against the fundamental's own phase times the order
};

struct SineShape {
    int count = 512;
    double amplitude = 1000;  // counts
    double cycles = 4;        // of the fundamental over the count
    double phase_deg = 0;
    double offset = 0;
    std::vector<Harmonic> harmonics;
};

// The samples as the meter stores them (signed 16-bit counts).
std::vector<std::int16_t> sine_samples(const SineShape& s);
// Total harmonic distortion, in per cent of the fundamental.
double thd_percent(const SineShape& s);
// Content of orders 1..orders in per cent of the fundamental (order 1 is 100).
std::vector<double> content_percent(const SineShape& s, int orders);

struct SampleFigures {
    double peak = 0;   // largest magnitude
    double rms = 0;    // about the offset
    double max = 0, min = 0;
};
SampleFigures figures_of(const std::vector<std::int16_t>& samples, double offset);

struct StepShape {
    int count = 800;
    double base = 0;      // before the step, and throughout when at < 0
    int at = -1;          // index of the step
    double peak = 0;      // extreme reached `fall` points after the step
    double to = 0;        // where it settles
    double fall = 1;      // points from the step to the extreme
    double recovery = 50; // time constant of the settling, in points
    double period = 0;    // of the ringing while it settles, in points; 0: none
    double noise = 0;     // relative jitter of every point
    double wander = 0;    // points over which the jitter drifts; 0: each point on its own
    std::uint32_t seed = 1;
};

std::vector<double> step_curve(const StepShape& s);

struct StepFigures {
    double max = 0, min = 0;
    double deviation = 0;  // per cent of rated at the point farthest from rated after the step
    double recovery = 0;   // seconds from the step until the curve stays within band of `to`
};
// dt: seconds between points; band: absolute half-width of the settled band.
StepFigures figures_of(const StepShape& s, const std::vector<double>& curve, double rated, double band,
                       double dt);

}  // namespace metersim
