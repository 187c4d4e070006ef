// Start and stop of the real program under Wine: one palette, a refused second one, the
// settings file written at close and read at start.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "os/Text.h"
#include "store/ParameterFile.h"
#include "tests/wine/Harness.h"

using namespace k318test;

namespace {

// A window of this test process, as another program's would be.
class ForeignWindow {
 public:
  // The title comes in as CP932 bytes and is widened for CreateWindowExW. STATIC is a class the
  // system itself provides, so no class has to be registered first.
  explicit ForeignWindow(const std::string& cp932Title) {
    const std::wstring title = os::Cp932ToWide(cp932Title);
    hwnd_ = CreateWindowExW(0, L"STATIC", title.c_str(), WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10,
                            200, 100, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
  }
  // DestroyWindow works only on the thread that created the window, so the object must end on the
  // thread that made it.
  ~ForeignWindow() { DestroyWindow(hwnd_); }
  HWND hwnd_;
};

// The time is kept beside the bytes because a file rewritten with the same content differs only in
// its time.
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
  // The mask leaves one bit of the extended style, so the other style bits cannot affect the
  // comparison.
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
  // Taken only once the first palette is shown: its own start writes k318.dat, and an earlier
  // snapshot would blame that write on the second palette.
  FileState params = StateOf(dir, L"k318.dat"), settings = StateOf(dir, L"k318z.dat");
  Sleep(50);  // a later write would get a later time

  Palette second(dir, Palette::InPlace{});  // the same program started again
  ASSERT_TRUE(second.WaitExit()) << "the second palette did not end";
  EXPECT_FALSE(second.WaitShown(0));
  EXPECT_TRUE(first.Running());
  EXPECT_EQ(StateOf(dir, L"k318.dat").bytes, params.bytes);
  EXPECT_EQ(StateOf(dir, L"k318.dat").time, params.time);
  EXPECT_EQ(StateOf(dir, L"k318z.dat").bytes, settings.bytes);
  EXPECT_EQ(StateOf(dir, L"k318z.dat").time, settings.time);

  ASSERT_TRUE(first.Close());
  EXPECT_EQ(dir.Read(L"k318z.dat"), settings.bytes) << "the first palette still saves at close";
}

// The second palette gets a folder of its own, so a k318.dat there could come only from it. Its
// absence shows that the refusal comes before the start's first write.
TEST(Startup, MinimisedFirstPaletteStillRefusesASecond) {
  TempFolder dir;
  Palette first(dir);
  ASSERT_TRUE(first.WaitShown());
  ShowWindow(first.Window(), SW_MINIMIZE);
  TempFolder other;
  Palette second(other);
  EXPECT_TRUE(second.WaitExit());
  EXPECT_FALSE(other.Exists(L"k318.dat"));
}

// Each half has its own block, so the blocking window is destroyed before the second half starts a
// palette. Within a block the window is declared first and therefore destroyed last, which keeps
// its title up for the palette's whole life.
TEST(Startup, WindowOfAnotherProgramWithTheCaptionBlocksButNotTheHeaderTitle) {
  {
    ForeignWindow blocker(kCaption);
    TempFolder dir;
    Palette p(dir);
    EXPECT_TRUE(p.WaitExit());
    EXPECT_FALSE(dir.Exists(L"k318.dat"));
    EXPECT_FALSE(dir.Exists(L"k318z.dat"));
  }
  {
    ForeignWindow notBlocker{std::string(Unit2z::kParameterHeader)};
    TempFolder dir;
    Palette p(dir);
    EXPECT_TRUE(p.WaitShown());
    EXPECT_TRUE(p.Running());
  }
}

TEST(Startup, SettingsPositionsMoveThePaletteAndComeBackUnchanged) {
  TempFolder dir;
  // The first four lines are the palette's left and top and the dialog's left and top. The sixth,
  // 2, counts the two entries after it. One of these holds Japanese text, so the byte comparison
  // at the end covers more than digits.
  std::string settings = Lines(
      {"300", "210", "40", "50", "0", "2", "100", "50図寸mm", "0", "0", "0", "0", "0", "0", "0"});
  dir.Write(L"k318z.dat", settings);
  Palette p(dir);
  ASSERT_TRUE(p.WaitShown());
  RECT r;
  GetWindowRect(p.Window(), &r);
  EXPECT_EQ(r.left, 300);
  EXPECT_EQ(r.top, 210);
  // The settings dialog's window is made at its first showing; a run that never shows it
  // writes back the position it read.
  EXPECT_EQ(p.Dialog(), nullptr);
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
      // Posting returns without waiting for the handler in either branch; the wait for the process
      // below is what waits for the close.
      PostMessageW(p.Control("Button2"), BM_CLICK, 0, 0);
    } else {
      PostMessageW(p.Window(), WM_SYSCOMMAND, SC_CLOSE, 0);
    }
    ASSERT_TRUE(p.WaitExit());
    EXPECT_EQ(dir.Read(L"k318z.dat"), Settings(0, {}));
  }
}

TEST(Startup, FolderNameOutsideCp932Works) {
  // A path passed through CP932 would lose the é and name a different folder, so finding both
  // files here shows that the name survives.
  TempFolder dir(L"-\u00e9\u0416");  // é and Ж: no CP932 spelling for é
  Palette p(dir);
  ASSERT_TRUE(p.WaitShown());
  EXPECT_EQ(dir.Read(L"k318.dat"), DefaultParameters());
  ASSERT_TRUE(p.Close());
  EXPECT_TRUE(dir.Exists(L"k318z.dat"));
}

// Only the settings file takes its name from the program: palette.exe gives palette.dat, while the
// parameter file stays k318.dat.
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
  // TRUE says that the session really is ending. SendMessageW returns after the window has handled
  // the message, so the file can be read on the next line without a wait.
  SendMessageW(p.Window(), WM_ENDSESSION, TRUE, 0);
  EXPECT_EQ(dir.Read(L"k318z.dat"), Settings(0, {}));
}

TEST(Startup, OpenSettingsDialogAddsNothingToTheCountButStillRefusesASecond) {
  TempFolder dir;
  Palette first(dir);
  ASSERT_TRUE(first.WaitShown());
  ASSERT_TRUE(first.OpenDialog());
  TempFolder other;
  Palette second(other);
  EXPECT_TRUE(second.WaitExit());
  EXPECT_FALSE(other.Exists(L"k318.dat"));
  // Cancel, then close: the first palette was counted alone and saves its settings.
  SendMessageW(first.DialogControl("Button2"), BM_CLICK, 0, 0);
  ASSERT_TRUE(first.WaitDialogClosed());
  ASSERT_TRUE(first.Close());
  EXPECT_TRUE(dir.Exists(L"k318z.dat"));
}

TEST(Startup, TwoPalettesStartedInTheSameMomentGiveOneEveryTime) {
  // From one folder (a double double-click) and from two folders; each pair released at once.
  for (int pair = 0; pair < 24; ++pair) {
    // Even pairs share a folder and odd ones do not, giving twelve of each; pair / 2 numbers them
    // 0 to 11 within their kind.
    const bool oneFolder = pair % 2 == 0;
    SCOPED_TRACE(std::string(oneFolder ? "one folder, pair " : "two folders, pair ") +
                 std::to_string(pair / 2));
    TempFolder a, b;
    Palette first(a, L"k318z.exe", true);
    // In a shared folder the second program has another file name, so its settings would go to
    // k318z2.dat and not to k318z.dat. The refusal therefore cannot depend on equal program names.
    Palette second(oneFolder ? a : b, oneFolder ? L"k318z2.exe" : L"k318z.exe", true);
    first.Resume();
    second.Resume();
    HANDLE both[] = {first.Process(), second.Process()};
    // With FALSE the wait ends at the first exit, and the result gives the index of the ended
    // process: WAIT_OBJECT_0 + 1 means the second was refused. A timeout matches neither value and
    // fails the assertion. If both have ended, the lower index is reported and the WaitShown below
    // fails.
    const DWORD ended = WaitForMultipleObjects(2, both, FALSE, kPatienceMs);
    ASSERT_TRUE(ended == WAIT_OBJECT_0 || ended == WAIT_OBJECT_0 + 1) << "both palettes run";
    Palette& refused = ended == WAIT_OBJECT_0 ? first : second;
    Palette& running = ended == WAIT_OBJECT_0 ? second : first;
    ASSERT_TRUE(running.WaitShown()) << "neither palette runs";
    EXPECT_TRUE(running.Running());
    // In a shared folder the running palette writes these files itself, so their absence can be
    // checked only with two folders.
    if (!oneFolder) {
      const TempFolder& refusedDir = &refused == &first ? a : b;
      EXPECT_FALSE(refusedDir.Exists(L"k318.dat"));
      EXPECT_FALSE(refusedDir.Exists(L"k318z.dat"));
    }
    ASSERT_TRUE(running.Close());
  }
}

TEST(Startup, WindowsSavedOffEveryScreenOpenOnItAndPartlyOffStayExactly) {
  // The display is 1600 x 1000.
  struct Case {
    const char* name;
    int left, top;
    bool stays;
  };
  // A window stays if any part of it is on the screen: at 1590, 990 just 10 x 10 pixels of the
  // palette are visible on 1600 x 1000, and that is enough.
  const Case cases[] = {{.name = "far off", .left = 5000, .top = 4000, .stays = false},
                        {.name = "left of the screen", .left = -3000, .top = 10, .stays = false},
                        {.name = "partly off", .left = -50, .top = 10, .stays = true},
                        {.name = "one corner on", .left = 1590, .top = 990, .stays = true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder dir;
    // The dialog's offset of 3 and 11 keeps its position distinct from the palette's, so mixing
    // the two up would show. For "partly off" the dialog is stored at -53, -1.
    dir.Write(L"k318z.dat", Settings(0, {}, {c.left, c.top, c.left - 3, c.top - 11}));
    Palette p(dir);
    ASSERT_TRUE(p.WaitShown());
    RECT palette, dialog,
        screen{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    GetWindowRect(p.Window(), &palette);
    // The dialog is made at its first showing: open it to see where it stands, then cancel.
    ASSERT_TRUE(p.OpenDialog());
    GetWindowRect(p.Dialog(), &dialog);
    SendMessageW(p.DialogControl("Button2"), BM_CLICK, 0, 0);
    ASSERT_TRUE(p.WaitDialogClosed());
    if (c.stays) {
      EXPECT_EQ(palette.left, c.left);
      EXPECT_EQ(palette.top, c.top);
      EXPECT_EQ(dialog.left, c.left - 3);
      EXPECT_EQ(dialog.top, c.top - 11);
    } else {
      // A window that had to be moved must lie wholly on the screen, not merely overlap it.
      for (const RECT& r : {palette, dialog}) {
        EXPECT_GE(r.left, screen.left);
        EXPECT_GE(r.top, screen.top);
        EXPECT_LE(r.right, screen.right);
        EXPECT_LE(r.bottom, screen.bottom);
      }
    }
    // The settings keep their format and get the position the windows really have.
    ASSERT_TRUE(p.Close());
    // The expected positions were measured before the close. For "far off" the file must therefore
    // hold the new corners, not 5000, 4000, while "partly off" gets back -50, 10, -53, -1.
    EXPECT_EQ(dir.Read(L"k318z.dat"),
              Settings(0, {}, {palette.left, palette.top, dialog.left, dialog.top}));
  }
}

// The start writes the parameter file once, with both modes as the radio buttons show them.
TEST(Startup, StartWritesTheParameterFileOnce) {
  TempFolder dir;
  dir.Write(L"k318.dat", ParameterFile({"10", kU, kU, "30", kU, kU, kU, kU}, 2, 2));
  // The watch begins after the test's own write of k318.dat and before the palette starts, so that
  // the count covers the palette's writes alone.
  FolderWatch watch(dir);
  Palette p(dir);
  ASSERT_TRUE(p.WaitShown());
  // Waits until the program has no input pending, so that a second write late in the start would
  // still be counted.
  ASSERT_EQ(WaitForInputIdle(p.Process(), kPatienceMs), 0u);
  auto arrivals = watch.Arrivals();
  ASSERT_TRUE(arrivals) << "the folder's changes were not reported";
  EXPECT_EQ(std::count(arrivals->begin(), arrivals->end(), std::wstring(L"k318.dat")), 1);
  // The stored modes 2 and 2 come back as 1 and 1, matching the checked RadioButton2 and
  // RadioButton4, while the values 10 and 30 are kept.
  EXPECT_EQ(dir.Read(L"k318.dat"), ParameterFile({"10", kU, kU, "30", kU, kU, kU, kU}, 1, 1));
  EXPECT_TRUE(p.Checked("RadioButton2"));
  EXPECT_TRUE(p.Checked("RadioButton4"));
}
