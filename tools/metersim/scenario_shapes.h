#pragma once
// The drawn parts of a scenario page: "sines" (sampled waves, with optional
// harmonics and the figures a meter derives from them), "curves" (level,
// step and settling of a test's response curve, with its results) and
// "spans" (the results a test derives from curves drawn before). See
// scenarios/demo.json for all three.
#include <QJsonObject>

namespace metersim {

class MeterModel;

// One entry of "sines": 16-bit samples from "reg" on, and any "figures"
// (floats) it names: "coef" gets "unit" (the value of one count), "peak",
// "crest", "max", "min" are taken from the samples, "spectrum" (orders
// 1..127, r.m.s. values), "thd" (per cent) and "thd_rms" from the harmonics.
void draw_sine(MeterModel& m, int page, const QJsonObject& entry);
// One entry of "curves": floats (or "type": "int") from "reg" on, and any
// "figures": "max", "min", "deviation" (per cent of "rated") and "recovery"
// (seconds until within "band" of the settled value, "dt" seconds a point).
void draw_curve(MeterModel& m, int page, const QJsonObject& entry);
// One entry of "spans": the figures of "count" floats already drawn from
// "reg" on, against "rated": "max", "min", "rise" (max - rated), "fall"
// (rated - min), "rise_pct" and "fall_pct" (the same in per cent of
// rated), "deviation" ((max - min) / 2 in per cent of rated) and "band"
// ((max - min) in per cent of rated).
void figure_span(MeterModel& m, int page, const QJsonObject& entry);

}  // namespace metersim
