/*
 * Checks how a comma-separated list of names arms test points, first through the two matching
 * functions alone, then through the K318_TEST_POINT macro with the list taken from the
 * environment.
 */
#include "os/TestPoint.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <stdexcept>
#include <string_view>

#include "tests/ScopedEnv.h"

namespace {

// Blanks around a name are ignored and case matters. An empty point never matches, not even the
// empty names in ",,".
TEST(TestPointTest, NamesMatchWholeAmongCommas) {
  struct Case {
    std::string_view names, point;
    bool armed;
  };
  const Case cases[] = {
      {.names = "save", .point = "save", .armed = true},
      {.names = "load,save,show", .point = "save", .armed = true},
      {.names = "load, save ,show", .point = "save", .armed = true},
      {.names = "load,show,save", .point = "save", .armed = true},
      {.names = "saved,unsave,sav", .point = "save", .armed = false},
      {.names = "save.file", .point = "save", .armed = false},
      {.names = "", .point = "save", .armed = false},
      {.names = ",,", .point = "", .armed = false},
      {.names = "load,", .point = "", .armed = false},
      {.names = "Save", .point = "save", .armed = false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(os::NamesTestPoint(c.names, c.point), c.armed)
        << "names \"" << c.names << "\", point \"" << c.point << "\"";
  }
}

// The plain name asks for OutOfMemory, the prefixed one for ProgrammingError. The prefix must
// start the name, so "xlogic:save" arms nothing, and "logic:" with no name after it does not arm
// an empty point.
TEST(TestPointTest, LogicPrefixAsksForAProgrammingError) {
  struct Case {
    std::string_view names, point;
    os::TestFault fault;
  };
  const Case cases[] = {
      {.names = "save", .point = "save", .fault = os::TestFault::OutOfMemory},
      {.names = "load,logic:save", .point = "save", .fault = os::TestFault::ProgrammingError},
      {.names = " logic:save ", .point = "save", .fault = os::TestFault::ProgrammingError},
      {.names = "logic:saved", .point = "save", .fault = os::TestFault::None},
      {.names = "logic:", .point = "", .fault = os::TestFault::None},
      {.names = "xlogic:save", .point = "save", .fault = os::TestFault::None},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(os::FaultNamed(c.names, c.point), c.fault)
        << "names \"" << c.names << "\", point \"" << c.point << "\"";
  }
}

// The variable is read at the first point reached; no other code of this program reaches one.
TEST(TestPointTest, ArmedPointThrowsItsFaultOthersPass) {
  // Has to be set before the first point below is reached, as a later change would not be seen.
  const testenv::ScopedEnv fail("K318_TEST_FAIL",
                                "testpoint.other,testpoint.armed,logic:testpoint.logic");
  EXPECT_THROW(K318_TEST_POINT("testpoint.armed"), std::bad_alloc);
  // Repeated on purpose: a point stays armed after it has thrown.
  EXPECT_THROW(K318_TEST_POINT("testpoint.armed"), std::bad_alloc);
  EXPECT_THROW(K318_TEST_POINT("testpoint.logic"), std::logic_error);
  EXPECT_NO_THROW(K318_TEST_POINT("testpoint.unarmed"));
}

}  // namespace
