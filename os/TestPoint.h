// Test points: K318_TEST_POINT("name") marks a place where the test build can fail on request,
// as if memory had run out there: it throws std::bad_alloc when the environment variable
// K318_TEST_FAIL (read once, names separated by commas) names the point. Named with "logic:" in
// front ("logic:name"), the point throws std::logic_error instead, as a programming error would.
// The shipping build compiles every point to nothing.
#pragma once

#if K318_TEST_HOOKS
#include <new>
#include <stdexcept>
#include <string_view>

namespace os {
enum class TestFault { None, OutOfMemory, ProgrammingError };
// What K318_TEST_FAIL asks of point.
TestFault TestPointFault(std::string_view point);
// True when names (comma-separated, blanks around a name ignored) holds point exactly.
bool NamesTestPoint(std::string_view names, std::string_view point);
// The fault that names asks of point: a name "logic:point" asks for a programming error.
TestFault FaultNamed(std::string_view names, std::string_view point);
}  // namespace os

#define K318_TEST_POINT(point)                  \
  do {                                          \
    switch (::os::TestPointFault(point)) {      \
      case ::os::TestFault::OutOfMemory:        \
        throw ::std::bad_alloc();               \
      case ::os::TestFault::ProgrammingError:   \
        throw ::std::logic_error("test point"); \
      case ::os::TestFault::None:               \
        break;                                  \
    }                                           \
  } while (0)
#else
#define K318_TEST_POINT(point) \
  do {                         \
  } while (0)
#endif
