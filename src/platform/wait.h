#pragma once
// Pauses that keep the windows alive: the caller's handler waits in a nested
// event loop, so timers, port events and the user's commands run meanwhile.
// Measured on the monotonic clock, so a pause never ends early or late
// because the wall clock moved (midnight, a clock change).

namespace platform {

// Returns once more than ms milliseconds have passed (ms <= 0: at least 1).
void pump_wait(int ms);

}  // namespace platform
