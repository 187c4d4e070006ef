// Window positions anywhere in the range a settings line holds: the checked build starts, shows
// both windows and closes cleanly, whatever the frame adds to them.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "tests/wine/Harness.h"

using namespace k318test;

namespace {

DWORD ExitCode(const Palette& p) {
  DWORD code = STILL_ACTIVE;
  GetExitCodeProcess(p.Process(), &code);
  return code;
}

// True when a stored top-left corner, or a window's rectangle, is on the screen.
SIZE SizeOf(HWND window) {
  RECT r;
  GetWindowRect(window, &r);
  return SIZE{r.right - r.left, r.bottom - r.top};
}

bool OnTheScreen(const RECT& r) {
  const RECT screen{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  RECT common;
  return IntersectRect(&common, &r, &screen) != FALSE;
}

bool CornerOnTheScreen(const std::string& left, const std::string& top) {
  const long long x = std::stoll(left), y = std::stoll(top);
  return x >= 0 && y >= 0 && x < GetSystemMetrics(SM_CXSCREEN) && y < GetSystemMetrics(SM_CYSCREEN);
}

}  // namespace

// Positions at and near both ends of the int range, for the palette and the dialog: the start,
// the show and the close end with exit code 0; a dialog never shown keeps its stored position
// byte for byte, a shown one comes onto the screen, and so does the palette.
TEST(Positions, AnyStoredPositionStartsShowsAndClosesCleanly) {
  struct Case {
    const char* name;
    Positions at;
  };
  // clang-format off
  const Case cases[] = {
      {.name = "near the top of the range",  .at = {.paletteLeft = 2147483600, .paletteTop = 2147483600, .dialogLeft = 2147483647, .dialogTop = 2147483647}},
      {.name = "at the top of the range",    .at = {.paletteLeft = INT_MAX,    .paletteTop = INT_MAX,    .dialogLeft = INT_MAX - 1, .dialogTop = INT_MAX}},
      {.name = "at the bottom of the range", .at = {.paletteLeft = INT_MIN,    .paletteTop = INT_MIN,    .dialogLeft = INT_MIN,     .dialogTop = INT_MIN + 1}},
      {.name = "mixed ends",                 .at = {.paletteLeft = INT_MIN,    .paletteTop = INT_MAX,    .dialogLeft = INT_MAX,     .dialogTop = INT_MIN}},
  };
  // clang-format on
  // The windows' sizes, from a palette with the designed positions.
  SIZE paletteSize, dialogSize;
  {
    TempFolder dir;
    dir.Write(L"k318z.dat", Settings(0, {{"100"}}));
    Palette p(dir);
    ASSERT_TRUE(p.WaitShown());
    paletteSize = SizeOf(p.Window());
    ASSERT_TRUE(p.OpenDialog());
    dialogSize = SizeOf(p.Dialog());
    SendMessageW(p.DialogControl("Button2"), BM_CLICK, 0, 0);
    ASSERT_TRUE(p.WaitDialogClosed());
    ASSERT_TRUE(p.Close());
  }
  for (const Case& c : cases) {
    for (bool showDialog : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (showDialog ? ", dialog shown" : ", dialog not shown"));
      TempFolder dir;
      const std::string file = Settings(0, {{"100"}}, c.at);
      dir.Write(L"k318z.dat", file);
      Palette p(dir);
      ASSERT_TRUE(p.WaitShown());
      RECT palette;
      GetWindowRect(p.Window(), &palette);
      EXPECT_TRUE(OnTheScreen(palette));
      EXPECT_EQ(SizeOf(p.Window()).cx, paletteSize.cx);
      EXPECT_EQ(SizeOf(p.Window()).cy, paletteSize.cy);
      if (showDialog) {
        ASSERT_TRUE(p.OpenDialog());
        RECT dialog;
        GetWindowRect(p.Dialog(), &dialog);
        EXPECT_TRUE(OnTheScreen(dialog));
        EXPECT_EQ(SizeOf(p.Dialog()).cx, dialogSize.cx);
        EXPECT_EQ(SizeOf(p.Dialog()).cy, dialogSize.cy);
        SendMessageW(p.DialogControl("Button2"), BM_CLICK, 0, 0);  // Cancel
        ASSERT_TRUE(p.WaitDialogClosed());
      }
      ASSERT_TRUE(p.Close());
      EXPECT_EQ(ExitCode(p), 0u);
      const auto written = dir.Read(L"k318z.dat");
      ASSERT_TRUE(written);
      const std::vector<std::string> lines = LinesOf(*written);
      ASSERT_GE(lines.size(), 4u);
      if (!showDialog) {
        EXPECT_EQ(lines[2], std::to_string(c.at.dialogLeft));
        EXPECT_EQ(lines[3], std::to_string(c.at.dialogTop));
      } else {
        EXPECT_TRUE(CornerOnTheScreen(lines[2], lines[3])) << lines[2] << "," << lines[3];
      }
      EXPECT_TRUE(CornerOnTheScreen(lines[0], lines[1])) << lines[0] << "," << lines[1];
    }
  }
}
