// Start and stop of the real program under Wine: one palette, a refused second one, the
// settings file written at close and read at start.
#include <gtest/gtest.h>

#include "os/Text.h"
#include "store/ParameterFile.h"
#include "tests/wine/Harness.h"

using namespace k318test;

namespace {

const std::string kU = "(無指定)";

std::string DefaultParameters() { return ParameterFile({kU, kU, kU, kU, kU, kU, kU, kU}, 0, 0); }

// A window of this test process, as another program's would be.
class ForeignWindow {
 public:
  explicit ForeignWindow(const std::string& cp932Title) {
    const std::wstring title = os::Cp932ToWide(cp932Title);
    hwnd_ = CreateWindowExW(0, L"STATIC", title.c_str(), WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10,
                            200, 100, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
  }
  ~ForeignWindow() { DestroyWindow(hwnd_); }
  HWND hwnd_;
};

struct FileState {
  std::optional<std::string> bytes;
  ULONGLONG time;
};

FileState StateOf(const TempFolder& dir, const wchar_t* name) {
  return {dir.Read(name), dir.WriteTime(name)};
}

}  // namespace

TEST(Startup, AloneShowsOnePaletteWritesParametersAndSavesSettingsAtClose) {
  TempFolder dir;
  Palette p(dir);
  ASSERT_TRUE(p.WaitShown());
  EXPECT_EQ(p.Text(p.Window()), kCaption);
  EXPECT_EQ(GetWindowLongW(p.Window(), GWL_EXSTYLE) & WS_EX_TOPMOST, WS_EX_TOPMOST);
  EXPECT_EQ(dir.Read(L"k318.dat"), DefaultParameters());
  EXPECT_FALSE(dir.Exists(L"k318z.dat"));  // written at close, not before
  ASSERT_TRUE(p.Close());
  EXPECT_EQ(dir.Read(L"k318z.dat"), Settings(0, {}));
}

TEST(Startup, SecondInstanceEndsAtOnceTouchingNoFile) {
  TempFolder dir;
  dir.Write(L"k318z.dat",
            Lines({"300", "200", "50", "60", "0", "1", "100", "0", "0", "0", "0", "0", "0", "0"}));
  Palette first(dir);
  ASSERT_TRUE(first.WaitShown());
  FileState params = StateOf(dir, L"k318.dat"), settings = StateOf(dir, L"k318z.dat");
  Sleep(50);  // a later write would get a later time

  Palette second(dir);
  ASSERT_TRUE(second.WaitExit(10000));
  EXPECT_FALSE(second.WaitShown(0));
  EXPECT_TRUE(first.Running());
  EXPECT_EQ(StateOf(dir, L"k318.dat").bytes, params.bytes);
  EXPECT_EQ(StateOf(dir, L"k318.dat").time, params.time);
  EXPECT_EQ(StateOf(dir, L"k318z.dat").bytes, settings.bytes);
  EXPECT_EQ(StateOf(dir, L"k318z.dat").time, settings.time);

  ASSERT_TRUE(first.Close());
  EXPECT_EQ(dir.Read(L"k318z.dat"), settings.bytes) << "the first palette still saves at close";
}

TEST(Startup, MinimisedFirstPaletteStillRefusesASecond) {
  TempFolder dir;
  Palette first(dir);
  ASSERT_TRUE(first.WaitShown());
  ShowWindow(first.Window(), SW_MINIMIZE);
  TempFolder other;
  Palette second(other);
  EXPECT_TRUE(second.WaitExit(10000));
  EXPECT_FALSE(other.Exists(L"k318.dat"));
}

TEST(Startup, WindowOfAnotherProgramWithTheCaptionBlocksButNotTheHeaderTitle) {
  {
    ForeignWindow blocker(kCaption);
    TempFolder dir;
    Palette p(dir);
    EXPECT_TRUE(p.WaitExit(10000));
    EXPECT_FALSE(dir.Exists(L"k318.dat"));
    EXPECT_FALSE(dir.Exists(L"k318z.dat"));
  }
  {
    ForeignWindow notBlocker(std::string(Unit2z::kParameterHeader));
    TempFolder dir;
    Palette p(dir);
    EXPECT_TRUE(p.WaitShown());
    EXPECT_TRUE(p.Running());
  }
}

TEST(Startup, SettingsPositionsMoveBothWindowsAndComeBackUnchanged) {
  TempFolder dir;
  std::string settings = Lines(
      {"300", "210", "40", "50", "0", "2", "100", "50図寸mm", "0", "0", "0", "0", "0", "0", "0"});
  dir.Write(L"k318z.dat", settings);
  Palette p(dir);
  ASSERT_TRUE(p.WaitShown());
  RECT r;
  GetWindowRect(p.Window(), &r);
  EXPECT_EQ(r.left, 300);
  EXPECT_EQ(r.top, 210);
  GetWindowRect(p.Dialog(), &r);
  EXPECT_EQ(r.left, 40);
  EXPECT_EQ(r.top, 50);
  ASSERT_TRUE(p.Close());
  EXPECT_EQ(dir.Read(L"k318z.dat"), settings);
}

TEST(Startup, CloseButtonAndSystemMenuCloseLikeTheCloseBox) {
  for (int how = 0; how < 2; ++how) {
    SCOPED_TRACE(how);
    TempFolder dir;
    Palette p(dir);
    ASSERT_TRUE(p.WaitShown());
    if (how == 0) {
      PostMessageW(p.Control("Button2"), BM_CLICK, 0, 0);
    } else {
      PostMessageW(p.Window(), WM_SYSCOMMAND, SC_CLOSE, 0);
    }
    ASSERT_TRUE(p.WaitExit());
    EXPECT_EQ(dir.Read(L"k318z.dat"), Settings(0, {}));
  }
}

TEST(Startup, FolderNameOutsideCp932Works) {
  TempFolder dir(L"-\u00e9\u0416");  // é and Ж: no CP932 spelling for é
  Palette p(dir);
  ASSERT_TRUE(p.WaitShown());
  EXPECT_EQ(dir.Read(L"k318.dat"), DefaultParameters());
  ASSERT_TRUE(p.Close());
  EXPECT_TRUE(dir.Exists(L"k318z.dat"));
}

TEST(Startup, SettingsFileFollowsTheExecutableName) {
  TempFolder dir;
  Palette p(dir, L"palette.exe");
  ASSERT_TRUE(p.WaitShown());
  ASSERT_TRUE(p.Close());
  EXPECT_TRUE(dir.Exists(L"palette.dat"));
  EXPECT_TRUE(dir.Exists(L"k318.dat"));
  EXPECT_FALSE(dir.Exists(L"k318z.dat"));
}

TEST(Startup, EndOfSessionSavesTheSettings) {
  TempFolder dir;
  Palette p(dir);
  ASSERT_TRUE(p.WaitShown());
  SendMessageW(p.Window(), WM_ENDSESSION, TRUE, 0);
  EXPECT_EQ(dir.Read(L"k318z.dat"), Settings(0, {}));
}

TEST(Startup, OpenSettingsDialogAddsNothingToTheCountButStillRefusesASecond) {
  TempFolder dir;
  Palette first(dir);
  ASSERT_TRUE(first.WaitShown());
  PostMessageW(first.Control("Button1"), BM_CLICK, 0, 0);
  ASSERT_TRUE(WaitFor([&] { return IsWindowVisible(first.Dialog()) != FALSE; }));
  TempFolder other;
  Palette second(other);
  EXPECT_TRUE(second.WaitExit(10000));
  EXPECT_FALSE(other.Exists(L"k318.dat"));
  // Cancel, then close: the first palette was counted alone and saves its settings.
  SendMessageW(first.DialogControl("Button2"), BM_CLICK, 0, 0);
  ASSERT_TRUE(WaitFor([&] { return !IsWindowVisible(first.Dialog()); }));
  ASSERT_TRUE(first.Close());
  EXPECT_TRUE(dir.Exists(L"k318z.dat"));
}
