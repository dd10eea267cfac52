#pragma once
// Sets the meter's clock to the PC's (the parameter window's "校准时间"):
// one clock frame from one reading of the clock, one attempt, an 8-byte
// echo as the acknowledgement, the outcome in a message box (once the
// clock's job has ended, where the job layer tells it so: MeterLink::tell).
#include "link/endpoint.h"

#include <QDateTime>
#include <functional>

namespace meter {

using Clock = std::function<QDateTime()>;

// Returns whether the meter acknowledged. `now` defaults to the local clock.
bool set_meter_clock(LinkEndpoint& ep, const Clock& now = {});

}  // namespace meter
