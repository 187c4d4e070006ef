#include "os/TestPoint.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <string_view>

#include "tests/ScopedEnv.h"

namespace {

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

// The variable is read at the first point reached; no other code of this program reaches one.
TEST(TestPointTest, ArmedPointThrowsBadAllocOthersPass) {
  const testenv::ScopedEnv fail("K318_TEST_FAIL", "testpoint.other,testpoint.armed");
  EXPECT_THROW(K318_TEST_POINT("testpoint.armed"), std::bad_alloc);
  EXPECT_THROW(K318_TEST_POINT("testpoint.armed"), std::bad_alloc);
  EXPECT_NO_THROW(K318_TEST_POINT("testpoint.unarmed"));
}

}  // namespace
