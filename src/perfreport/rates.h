#pragma once
// The rates of the performance report: the steady-state regulation rate of
// voltage and of frequency (deviation from the reference in percent of the
// rated value) and the fluctuation rate of a pair (half the span relative to
// the mean, in percent). Results are report texts ("######0.00").
#include "workbook/workbook.h"

#include <QString>

namespace perfreport {

// Shown where a rate would divide by zero, instead of "inf" or "nan".
inline constexpr const char* kNoRate = "--";

// The numeric value of a cell text: its leading number, 0 for none.
double value_of(const QString& text);
// A single-precision setting as the user sees it (7 significant digits), so
// a rated 230.1 counts as 230.1 and not as the nearest double of the float.
double rated_value(float v);

// The rated voltage and frequency the rates divide by: a setting of 0 is
// computed as 220 / 50; the setting itself stays the user's (a report
// never changes it).
float rated_voltage_in_rates(float rated_voltage);
float rated_frequency_in_rates(float rated_frequency);

// Voltage regulation rate of phase texts a, b, c; an empty a gives "". A
// rated voltage of 0 is computed as 220.
QString voltage_rate(const QString& a, const QString& b, const QString& c, bool single_phase,
                     float rated_voltage);
// Frequency regulation rate: deviation of f from the full-load frequency
// (its field text; 0 or empty means 50) in percent of rated_frequency (0 is
// computed as 50). An empty f gives "".
QString frequency_rate(const QString& f, const QString& full_load_text, float rated_frequency);

// Fluctuation rate of a pair; "0" unless high > low.
QString fluctuation_rate(float low, float high);

// The regulation rate of report row `row` of the active sheet of `report`:
// kind 1 voltage from columns 3-5, kind 2 frequency from column 10, any
// other kind "". Reads app().rated_voltage / rated_frequency.
QString regulation_rate(int kind, const Workbook& report, int row, int spare, bool single_phase,
                        const QString& full_load_text);

}  // namespace perfreport
