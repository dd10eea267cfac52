#pragma once
// The rules of periodic inspection that do not need a window: the interval
// box, the row counter of the real-time log and the chart's view width.
#include <QString>
#include <cstdint>

namespace realtime {

struct IntervalChoice {
    enum Kind { Tick, NoTick, TooLong, NotANumber } kind = NoTick;
    int ms = 0;         // for Tick
    QString refusal;    // for TooLong and NotANumber: the box that says so
};

// The interval box 延时 (Text3), read as every number box reads its text
// (fmt::typed_float): "1" and "１" tick every 1000 ms; more than 65 s is
// refused; 0 or a negative number gives no tick at all (a 0 ms Qt timer
// would fire without pause instead of never); a text that is no number
// ("2s", "1,5", "1e39") is refused, naming the box and the text.
IntervalChoice interval_from_text(const QString& text);
constexpr double kMaxIntervalSeconds = 65.0;

// The log keeps rows 1..65501; the counter after 65501 starts at 1 again.
constexpr std::int32_t kLogRows = 65501;
std::int32_t next_tick_count(std::int32_t count);

// Points in view: 20 after set-up, widened at the 1000th and 10000th tick;
// 0 means "leave it".
constexpr int kInitialPointsShown = 20;
int points_shown_for_tick(std::int32_t count);

}  // namespace realtime
