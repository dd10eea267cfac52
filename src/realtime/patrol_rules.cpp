/*
 * Holds the interval and row arithmetic of periodic inspection as functions without state, which
 * Realtime calls from its poll button and its ticks.
 */
#include "realtime/patrol_rules.h"

#include "platform/format.h"

#include <cmath>

namespace realtime {

IntervalChoice interval_from_text(const QString& text)
{
    const fmt::TypedFloat typed = fmt::typed_float(text);
    if (!typed.ok())
        return {IntervalChoice::NotANumber, 0, QStringLiteral("延时") + typed.reason + QStringLiteral("，未开始巡检！")};
    const double d = typed.value;
    if (d > kMaxIntervalSeconds)
        return {IntervalChoice::TooLong, 0, QStringLiteral("延时时间最大1分钟！")};
    // A negative number of any size ticks never (and must not reach the
    // conversion to int).
    if (!(d > 0))
        return {IntervalChoice::NoTick, 0};
    // Tiny positive numbers can round to 0 ms: 0.0004 s is 0.4 ms, so it ends as NoTick too.
    const auto ms = static_cast<int>(std::nearbyint(d * 1000.0));
    if (!(ms > 0))
        return {IntervalChoice::NoTick, 0};
    return {IntervalChoice::Tick, ms};
}

std::int32_t next_tick_count(std::int32_t count)
{
    // Count 65500 gives 65501; 65501 gives 1.
    if (count > kLogRows - 1)
        count = 0;
    return count + 1;
}

int points_shown_for_tick(std::int32_t count)
{
    if (count == 10000)
        return 1000;
    if (count == 1000)
        return 200;
    return 0;
}

}  // namespace realtime
