#pragma once
// The twelve limit checks of a steady-state poll and what the displays show
// for them. Pure: the poll feeds in the cell texts and the limits and writes
// out what comes back.
#include <QString>
#include <array>
#include <vector>

namespace realtime {

enum class Scale { VoltAmp, Power, None };

struct AlarmCheck {
    int row, col;           // tested cell of the poll's sheet
    int upper, lower;       // index into alarm_limits
    const char* upper_msg;  // UTF-8
    const char* lower_msg;
    Scale scale;
};
const std::array<AlarmCheck, 12>& alarm_checks();

// Captions of the twelve LED displays.
const std::array<QString, 12>& led_captions();

struct AlarmRow {
    QString stamp, message, cell_text, limit_text;
};

struct LedState {
    double value = 0;  // what the display shows (scaled)
    QString prefix;    // "", "K" or "M"; lights 0..9 only
    bool violated = false;
    bool blink = false;
};

struct AlarmOutcome {
    std::vector<AlarmRow> rows;  // in check order, upper before lower
    std::array<LedState, 12> leds;
};

// cell_texts: the texts of the twelve tested cells in check order. A value
// equal to its limit is no violation: the comparison is made against the
// limit's decimal value (the text the log shows), not the widened single.
AlarmOutcome evaluate_alarms(const std::array<QString, 12>& cell_texts,
                             const std::array<float, 10>& limits, bool enabled, bool flash,
                             const QString& stamp);

// The decimal value and text of a single-precision limit.
double limit_value(float limit);
QString limit_text(float limit);

// The unit light colour for a lit prefix.
constexpr unsigned kPrefixColor = 0xF4BD4A;  // red 244, green 189, blue 74

}  // namespace realtime
