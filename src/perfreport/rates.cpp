/*
 * Turns cell texts and rated settings into percentage texts for the report. Readings are parsed to
 * doubles, the deviation or quotient is narrowed to float, and a result that is not finite becomes
 * kNoRate. regulation_rate() takes its readings from the report's active sheet, so the row must
 * hold them before the call.
 */
#include "perfreport/rates.h"

#include "platform/app_state.h"
#include "platform/format.h"

#include <cmath>

namespace perfreport {

double value_of(const QString& text)
{
    return fmt::leading_number(text);
}

double rated_value(float v)
{
    return fmt::single_text(v).toDouble();
}

float rated_voltage_in_rates(float rated_voltage)
{
    return rated_voltage == 0.0f ? 220.0f : rated_voltage;
}

float rated_frequency_in_rates(float rated_frequency)
{
    return rated_frequency == 0.0f ? 50.0f : rated_frequency;
}

namespace {

QString percent_of(double d, double base)
{
    // The sign is dropped, so a reading below the reference gives the same rate as one equally far
    // above it.
    const double q = std::fabs(d * 100.0 / base);
    if (!std::isfinite(q))
        return QString::fromLatin1(kNoRate);
    return fmt::number(q, QStringLiteral("######0.00"));
}

}  // namespace

QString voltage_rate(const QString& a, const QString& b, const QString& c, bool single_phase,
                     float rated_voltage)
{
    if (a.isEmpty())
        return {};
    rated_voltage = rated_voltage_in_rates(rated_voltage);
    // Phases 398, 399 and 400 average 399; with a rated voltage of 400 the deviation is -1 and the
    // rate 0.25.
    const double u = single_phase ? value_of(a) : ((value_of(a) + value_of(b)) + value_of(c)) / 3.0;
    const double un = rated_value(rated_voltage);
    const float d = float(u - un);
    return percent_of(d, un);
}

QString frequency_rate(const QString& f, const QString& full_load_text, float rated_frequency)
{
    if (f.isEmpty())
        return {};
    const double fv = value_of(f);
    double fb = value_of(full_load_text);
    if (fb == 0.0)
        fb = 50.0;
    // The full-load frequency is the reference, the rated one the divisor: 52 against 51 at a
    // rated 50 gives 2.00.
    const float d = float(fv - fb);
    return percent_of(d, rated_value(rated_frequency_in_rates(rated_frequency)));
}

QString fluctuation_rate(float low, float high)
{
    const double diff = double(high) - double(low);
    if (!(float(diff) > 0.0f))
        return QStringLiteral("0");
    // The sum is twice the mean, so this is half the span over the mean: 390 and 410 give 20 * 100
    // / 800 = 2.50.
    const float q = float(diff * 100.0 / (double(low) + double(high)));
    if (!std::isfinite(q))
        return QString::fromLatin1(kNoRate);  // a negative low with low + high = 0
    return fmt::number(q, QStringLiteral("######0.00"));
}

QString regulation_rate(int kind, const Workbook& report, int row, int /*spare*/,
                        bool single_phase, const QString& full_load_text)
{
    switch (kind) {
    case 1:
        return voltage_rate(report.text(row, 3), report.text(row, 4), report.text(row, 5),
                            single_phase, app().rated_voltage);
    case 2:
        return frequency_rate(report.text(row, 10), full_load_text, app().rated_frequency);
    default:
        return {};
    }
}

}  // namespace perfreport
