/*
 * Turns JSON entries into the register contents of one page of a MeterModel. Sines and curves fill
 * a shape from the entry, with defaults for what is absent, have it computed into points and write
 * those to consecutive registers. Their figures are worked out from the same shape and points, and
 * each goes through put to the register the entry names for it. Spans compute no points: they read
 * floats back from the model, so their curves must be drawn first.
 */
#include "metersim/scenario_shapes.h"

#include "metersim/meter_model.h"
#include "metersim/wave_shapes.h"

#include <QJsonArray>

#include <algorithm>
#include <cmath>

namespace metersim {

namespace {

double num(const QJsonObject& o, const char* key, double fallback)
{
    return o.value(QLatin1String(key)).toDouble(fallback);
}

// Writes a float where the figures name a register for it.
void put(MeterModel& m, int page, const QJsonObject& figures, const char* key, double v)
{
    // An absent key gives -1 and writes nothing, so an entry gets only the figures it asks for. A
    // float fills two registers, hence 65534 is the last start accepted.
    const int r = figures.value(QLatin1String(key)).toInt(-1);
    if (r >= 0 && r + 1 < 65536) m.set_float(page, r, static_cast<float>(v));
}

}  // namespace

void draw_sine(MeterModel& m, int page, const QJsonObject& s)
{
    SineShape shape;
    const int reg0 = s.value(QLatin1String("reg")).toInt();
    shape.count = s.value(QLatin1String("count")).toInt(512);
    shape.amplitude = num(s, "amplitude", 1000);
    shape.cycles = num(s, "cycles", 4);
    shape.phase_deg = num(s, "phase_deg", 0);
    shape.offset = num(s, "offset", 0);
    // [order, per cent] or [order, per cent, phase in degrees]
    for (const QJsonValue hv : s.value(QLatin1String("harmonics")).toArray()) {
        const QJsonArray h = hv.toArray();
        shape.harmonics.push_back({h.at(0).toInt(), h.at(1).toDouble(), h.at(2).toDouble(0)});
    }
    const std::vector<std::int16_t> samples = sine_samples(shape);
    for (int i = 0; i < static_cast<int>(samples.size()) && reg0 + i < 65536; ++i)
        m.set_reg(page, reg0 + i, static_cast<std::uint16_t>(samples[static_cast<std::size_t>(i)]));

    const QJsonObject fig = s.value(QLatin1String("figures")).toObject();
    if (fig.isEmpty()) return;
    const double unit = num(fig, "unit", 1);
    const SampleFigures f = figures_of(samples, shape.offset);
    put(m, page, fig, "coef", unit);
    put(m, page, fig, "peak", f.peak * unit);
    // A ratio of two counts, so unit cancels out; samples with no r.m.s. value give 0 instead of a
    // division by zero.
    put(m, page, fig, "crest", f.rms > 0 ? f.peak / f.rms : 0);
    put(m, page, fig, "max", f.max * unit);
    put(m, page, fig, "min", f.min * unit);
    const double thd = thd_percent(shape);
    // The amplitude is a peak in counts, so this is the r.m.s. value in the meter's units: 1000
    // counts at 0.1 give 70.7, and a thd of 5 per cent then makes thd_rms 3.54.
    const double fundamental = shape.amplitude * unit / std::sqrt(2.0);
    put(m, page, fig, "thd", thd);
    put(m, page, fig, "thd_rms", fundamental * thd / 100);
    const int spectrum = fig.value(QLatin1String("spectrum")).toInt(-1);
    if (spectrum >= 0) {
        const std::vector<double> content = content_percent(shape, 127);
        // Order k + 1 sits at spectrum + 2k: the fundamental at spectrum itself, order 3 four
        // registers on. The list stops where a float would pass register 65535.
        for (int k = 0; k < 127 && spectrum + 2 * k + 1 < 65536; ++k)
            m.set_float(page, spectrum + 2 * k, static_cast<float>(fundamental * content[static_cast<std::size_t>(k)] / 100));
    }
}

void draw_curve(MeterModel& m, int page, const QJsonObject& c)
{
    StepShape shape;
    const int reg0 = c.value(QLatin1String("reg")).toInt();
    const bool ints = c.value(QLatin1String("type")).toString() == QLatin1String("int");
    shape.count = c.value(QLatin1String("count")).toInt(800);
    shape.base = num(c, "base", 0);
    shape.at = c.value(QLatin1String("at")).toInt(-1);
    shape.peak = num(c, "peak", shape.base);
    shape.to = num(c, "to", shape.base);
    shape.fall = num(c, "fall", 1);
    shape.recovery = num(c, "recovery", 50);
    shape.period = num(c, "period", 0);
    shape.noise = num(c, "noise", 0);
    shape.wander = num(c, "wander", 0);
    // Without a seed, one is derived from page and start register, so it is the same on every run:
    // page 2, register 100 gives 131173.
    shape.seed = static_cast<std::uint32_t>(c.value(QLatin1String("seed")).toInt(page * 65536 + reg0 + 1));
    const std::vector<double> curve = step_curve(shape);
    const int width = ints ? 1 : 2;
    for (int n = 0; n < static_cast<int>(curve.size()) && reg0 + width * n + width <= 65536; ++n) {
        const double v = curve[static_cast<std::size_t>(n)];
        // Going through int16_t keeps the two's complement pattern of a negative point: -2.6
        // rounds to -3 and is stored as 65533.
        if (ints) m.set_reg(page, reg0 + n, static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(v))));
        else m.set_float(page, reg0 + 2 * n, static_cast<float>(v));
    }

    const QJsonObject fig = c.value(QLatin1String("figures")).toObject();
    if (fig.isEmpty()) return;
    const double rated = num(fig, "rated", shape.base);
    // Taken from the unrounded curve, even when the registers hold ints.
    const StepFigures f = figures_of(shape, curve, rated, num(fig, "band", 0), num(fig, "dt", 1));
    put(m, page, fig, "max", f.max);
    put(m, page, fig, "min", f.min);
    put(m, page, fig, "deviation", f.deviation);
    put(m, page, fig, "recovery", f.recovery);
}

void figure_span(MeterModel& m, int page, const QJsonObject& c)
{
    const int reg0 = c.value(QLatin1String("reg")).toInt();
    const int count = c.value(QLatin1String("count")).toInt(0);
    if (count < 1 || reg0 < 0 || reg0 + 2 * count > 65536) return;
    double hi = m.get_float(page, reg0), lo = hi;
    for (int n = 1; n < count; ++n) {
        const double v = m.get_float(page, reg0 + 2 * n);
        hi = std::max(hi, v);
        lo = std::min(lo, v);
    }
    const double rated = num(c, "rated", 1);
    const QJsonObject fig = c.value(QLatin1String("figures")).toObject();
    put(m, page, fig, "max", hi);
    put(m, page, fig, "min", lo);
    // With hi 410, lo 380 and rated 400: rise 10, fall 20, rise_pct 2.5, fall_pct 5, deviation
    // 3.75 and band 7.5.
    put(m, page, fig, "rise", hi - rated);
    put(m, page, fig, "fall", rated - lo);
    put(m, page, fig, "rise_pct", (hi - rated) / rated * 100);
    put(m, page, fig, "fall_pct", (rated - lo) / rated * 100);
    put(m, page, fig, "deviation", (hi - lo) / 2 / rated * 100);
    put(m, page, fig, "band", (hi - lo) / rated * 100);
}

}  // namespace metersim
