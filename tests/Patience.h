// The one patience of the tests: how long a wait for something that must happen lasts before the
// test counts it as a hang. It is a guard against a hang, never a speed limit: long enough for a
// machine twenty times slower than a quiet one, and free when the event comes at once (every wait
// returns as soon as what it waits for has happened). CTest's time-out of a test lies above it.
#pragma once

namespace testpatience {

inline constexpr int kPatienceMs = 5 * 60 * 1000;

}  // namespace testpatience
