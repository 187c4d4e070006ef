// Test points: K318_TEST_POINT("name") marks a place where the test build can fail on request,
// as if memory had run out there: it throws std::bad_alloc when the environment variable
// K318_TEST_FAIL (read once, names separated by commas) names the point. The shipping build
// compiles every point to nothing.
#pragma once

#if K318_TEST_HOOKS
#include <new>
#include <string_view>

namespace os {
// True when K318_TEST_FAIL names point.
bool TestPointArmed(std::string_view point);
// True when names (comma-separated, blanks around a name ignored) holds point exactly.
bool NamesTestPoint(std::string_view names, std::string_view point);
}  // namespace os

#define K318_TEST_POINT(point)                                 \
  do {                                                         \
    if (::os::TestPointArmed(point)) throw ::std::bad_alloc(); \
  } while (0)
#else
#define K318_TEST_POINT(point) \
  do {                         \
  } while (0)
#endif
