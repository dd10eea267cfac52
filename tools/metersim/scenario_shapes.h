#pragma once
// The drawn parts of a scenario page: "sines" (sampled waves, with optional
// harmonics and the figures a meter derives from them) and "curves" (level,
// step and settling of a test's response curve, with its results). See
// scenarios/demo.json for both.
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

}  // namespace metersim
