#pragma once
// A wait for the windows to be done with what the test just did, so that a
// picture taken then shows them laid out and painted however loaded the
// machine is; a wait of a fixed time may end halfway through a chain of
// deferred layouts and repaints.
#include <gtest/gtest.h>

namespace testing_support {

// Runs the event loop until it has nothing left to do at once: no posted
// event (queued calls, zero-time timers, layout requests, repaints), no
// window-system event, no animation running. Timers due later are not
// waited for. Fails after limit_ms, naming what still ran.
::testing::AssertionResult settled(int limit_ms = 30000);

}  // namespace testing_support
