// The test build's test points (os/TestPoint.h); empty in the shipping build.
#include "os/TestPoint.h"

#if K318_TEST_HOOKS
#include <cstdlib>
#include <string>

namespace os {

bool NamesTestPoint(std::string_view names, std::string_view point) {
  constexpr std::string_view kBlank = " \t";
  if (point.empty()) return false;
  while (!names.empty()) {
    std::size_t comma = names.find(',');
    std::string_view name = names.substr(0, comma);
    std::size_t first = name.find_first_not_of(kBlank);
    if (first != std::string_view::npos) {
      name = name.substr(first, name.find_last_not_of(kBlank) - first + 1);
      if (name == point) return true;
    }
    if (comma == std::string_view::npos) break;
    names.remove_prefix(comma + 1);
  }
  return false;
}

TestFault FaultNamed(std::string_view names, std::string_view point) {
  if (names.empty() || point.empty()) return TestFault::None;
  if (NamesTestPoint(names, point)) return TestFault::OutOfMemory;
  if (names.find("logic:") != std::string_view::npos &&
      NamesTestPoint(names, std::string("logic:").append(point))) {
    return TestFault::ProgrammingError;
  }
  return TestFault::None;
}

TestFault TestPointFault(std::string_view point) {
  // Read once: a point may sit on a path that runs many times a second.
  static const std::string names = [] {
    const char* value = std::getenv("K318_TEST_FAIL");
    return std::string(value ? value : "");
  }();
  return FaultNamed(names, point);
}

}  // namespace os
#endif
