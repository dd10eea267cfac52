#pragma once
// Pauses that keep the windows alive: the caller's handler waits in a nested
// event loop, so timers, port events and the user's commands run meanwhile.
// Measured on the monotonic clock to the nanosecond, so a pause ends at its
// time, never early, and never late because the wall clock moved (midnight,
// a clock change).

namespace platform {

// Returns once more than ms milliseconds have passed (ms <= 0: 1 ms).
void pump_wait(int ms);

}  // namespace platform
