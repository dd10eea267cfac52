#pragma once
// Pauses that keep the windows alive: the caller's handler waits in a nested
// event loop, so timers, port events and the user's commands run meanwhile.
// The thread sleeps on a precise timer until the pause is over, measured on
// the monotonic clock: a pause never ends early, ends about a millisecond
// late at most, and never late because the wall clock moved (midnight, a
// clock change).

namespace platform {

// Returns once more than ms milliseconds have passed (ms <= 0: 1 ms).
void pump_wait(int ms);

}  // namespace platform
