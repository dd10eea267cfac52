/*
 * Compares twelve readings with their limits and prepares the log rows and the scaled display
 * values. evaluate_alarms walks the table from alarm_checks, whose order binds the rest: entry i
 * belongs to cell_texts[i], leds[i] and caption i. Readings and limits are both turned from
 * decimal text into numbers before they are compared.
 */
#include "realtime/alarms.h"

#include "platform/format.h"

#include <cmath>

namespace realtime {

const std::array<AlarmCheck, 12>& alarm_checks()
{
    // Limits come in pairs, the upper at the even index and the lower after it. The four voltage
    // checks share pair 0 and 1, the four currents 2 and 3, the two powers 4 and 5.
    static const std::array<AlarmCheck, 12> checks{{
        {1, 2, 0, 1, "A相电压超上限！", "A相电压超下限！", Scale::VoltAmp},
        {1, 3, 0, 1, "B相电压超上限！", "B相电压超下限！", Scale::VoltAmp},
        {1, 4, 0, 1, "C相电压超上限！", "C相电压超下限！", Scale::VoltAmp},
        {1, 5, 0, 1, "Σ相电压超上限！", "Σ相电压超下限！", Scale::VoltAmp},
        {3, 2, 2, 3, "A相电流超上限！", "A相电流超下限！", Scale::VoltAmp},
        {3, 3, 2, 3, "B相电流超上限！", "B相电流超下限！", Scale::VoltAmp},
        {3, 4, 2, 3, "C相电流超上限！", "C相电流超下限！", Scale::VoltAmp},
        {3, 5, 2, 3, "Σ相电流超上限！", "Σ相电流超下限！", Scale::VoltAmp},
        {4, 5, 4, 5, "有功功率超上限！", "有功功率超下限！", Scale::Power},
        {5, 5, 4, 5, "无功功率超上限！", "无功功率超下限！", Scale::Power},
        {7, 5, 6, 7, "功率因数超上限！", "功率因数超下限！", Scale::None},
        {11, 5, 8, 9, "频率超上限！", "频率超下限！", Scale::None},
    }};
    return checks;
}

const std::array<QString, 12>& led_captions()
{
    static const std::array<QString, 12> c{
        QStringLiteral("A相电压(V)"), QStringLiteral("B相电压(V)"), QStringLiteral("C相电压(V)"),
        QStringLiteral("Σ相电压(V)"), QStringLiteral("A相电流(A)"), QStringLiteral("B相电流(A)"),
        QStringLiteral("C相电流(A)"), QStringLiteral("Σ相电流(A)"), QStringLiteral("Σ相功率(W)"),
        QStringLiteral("Σ无功功率(Var)"), QStringLiteral("Σ功率因数"), QStringLiteral("Σ频率(Hz)")};
    return c;
}

QString limit_text(float limit) { return fmt::single_text(limit); }
// The float 0.95 widens to about 0.949999988, so a reading of 0.95 would count as above it; going
// by the text compares 0.95 with 0.95.
double limit_value(float limit) { return fmt::leading_number(fmt::single_text(limit)); }

AlarmOutcome evaluate_alarms(const std::array<QString, 12>& cell_texts,
                             const std::array<float, 10>& limits, bool enabled, bool flash,
                             const QString& stamp)
{
    AlarmOutcome out;
    const auto& checks = alarm_checks();
    for (std::size_t i = 0; i < checks.size(); ++i) {
        const AlarmCheck& c = checks[i];
        const double v = fmt::leading_number(cell_texts[i]);
        LedState& led = out.leds[i];
        const float up = limits[static_cast<std::size_t>(c.upper)];
        const float lo = limits[static_cast<std::size_t>(c.lower)];
        // An upper limit of 0 turns this test off. The lower test has no such exception: a lower
        // limit of 0 flags negative readings.
        if (enabled && up != 0.0f && v > limit_value(up)) {
            led.violated = true;
            out.rows.push_back({stamp, QString::fromUtf8(c.upper_msg), cell_texts[i], limit_text(up)});
        }
        if (enabled && v < limit_value(lo)) {
            led.violated = true;
            out.rows.push_back({stamp, QString::fromUtf8(c.lower_msg), cell_texts[i], limit_text(lo)});
        }
        led.blink = flash && led.violated;
        const double a = std::fabs(v);
        switch (c.scale) {
        case Scale::VoltAmp:
            // The tests are strict: 1000 stays 1000 without a prefix, while 1500 shows as 1.5 with
            // K.
            if (a > 1000000.0) { led.value = v / 1000000.0; led.prefix = QStringLiteral("M"); }
            else if (a > 1000.0) { led.value = v / 1000.0; led.prefix = QStringLiteral("K"); }
            else led.value = v;
            break;
        case Scale::Power:
            // The unscaled reading already counts in thousands: 800 shows as 800 with K, and 1500
            // as 1.5 with M.
            if (a > 1000.0) { led.value = v / 1000.0; led.prefix = QStringLiteral("M"); }
            else { led.value = v; led.prefix = QStringLiteral("K"); }
            break;
        case Scale::None:
            led.value = v;
            break;
        }
    }
    return out;
}

}  // namespace realtime
