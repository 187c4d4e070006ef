// Nothing a user stored is lost or replaced: long preset lists, a settings file that could not be
// read to its end, files held by another program at the moment of the start, a dialog position
// on a screen that is gone for one run, long texts in the combo boxes, and the arrow keys and the
// wheel in a combo box whose list is not filled yet.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <ostream>
#include <vector>

#include "os/Clock.h"
#include "os/Text.h"
#include "tests/wine/Harness.h"

using namespace k318test;

namespace {

// The refused opens of the next palette started, which its test build signals on an event: the
// holder lets go once the palette has met the refusal, never after a guessed time.
class RefusedOpens {
 public:
  RefusedOpens()
      : name_(L"k318-refused-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
              std::to_wstring(++serial_)),
        event_(CreateEventW(nullptr, FALSE, FALSE, name_.c_str())),
        env_("K318_TEST_REFUSED_OPEN", os::WideToUtf8(name_)) {}
  ~RefusedOpens() { CloseHandle(event_); }
  RefusedOpens(const RefusedOpens&) = delete;
  RefusedOpens& operator=(const RefusedOpens&) = delete;
  bool Seen(DWORD ms = kPatienceMs) const {
    return WaitForSingleObject(event_, ms) == WAIT_OBJECT_0;
  }

 private:
  inline static int serial_ = 0;
  std::wstring name_;
  HANDLE event_;
  ScopedEnv env_;  // the next palette started inherits it
};

std::string Stamp() {
  char stamp[32];
  snprintf(stamp, sizeof stamp, "%.10f", os::Now() + 0.5 / 86400);
  return stamp;
}

// The settings button, posted (the dialog's modal loop runs inside its click), then OK or
// Cancel; returns once the palette has finished the button.
void OpenAndClose(const Palette& p, const char* button) {
  PostMessageW(p.Control("Button1"), BM_CLICK, 0, 0);
  ASSERT_TRUE(WaitFor([&] { return IsWindowVisible(p.Dialog()) != FALSE; }));
  Responds(p);
  SendMessageW(p.DialogControl(button), BM_CLICK, 0, 0);
  ASSERT_TRUE(WaitFor([&] { return !IsWindowVisible(p.Dialog()); }));
  Responds(p);
}

}  // namespace

// Three times the entries the editor makes in one list: all offered in the palette and the
// dialog, none added there, and the file written back unchanged.
TEST(Keeping, LongListsAreOfferedAndComeBackByteForByte) {
  std::vector<std::string> longList;
  longList.reserve(100000);
  for (int i = 0; i < 100000; ++i) longList.push_back(std::to_string(i) + "図寸mm");
  const std::string file = Settings(
      0, {longList, {"0.5", "2"}, {"30"}, {"45", "-45"}, {"90"}, {"180"}, {"4"}, {"15", ""}});
  TempFolder dir;
  dir.Write(L"k318z.dat", file);
  Palette p(dir);
  ASSERT_TRUE(p.WaitShown());
  EXPECT_EQ(p.ComboCount("ComboBox1"), 100001);
  EXPECT_EQ(p.ComboItem("ComboBox1", 100000), "99999図寸mm");
  EXPECT_EQ(p.ComboCount("ComboBox6"), 3);
  EXPECT_EQ(p.ComboItem("ComboBox9", 1), "15");

  PostMessageW(p.Control("Button1"), BM_CLICK, 0, 0);
  ASSERT_TRUE(WaitFor([&] { return IsWindowVisible(p.Dialog()) != FALSE; }));
  HWND list = p.DialogControl("ListBox1");
  EXPECT_EQ(SendMessageW(list, LB_GETCOUNT, 0, 0), 100000);
  std::wstring last(32, L'\0');
  last.resize(static_cast<std::size_t>(
      SendMessageW(list, LB_GETTEXT, 99999, reinterpret_cast<LPARAM>(last.data()))));
  EXPECT_EQ(os::WideToCp932(last), "99999図寸mm");
  // "追加登録" adds nothing to a list at or beyond the editor's limit.
  SendMessageW(p.DialogControl("Edit1"), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"7"));
  SendMessageW(p.DialogControl("Button6"), BM_CLICK, 0, 0);
  EXPECT_EQ(SendMessageW(list, LB_GETCOUNT, 0, 0), 100000);
  SendMessageW(p.DialogControl("Button1"), BM_CLICK, 0, 0);  // OK
  ASSERT_TRUE(WaitFor([&] { return !IsWindowVisible(p.Dialog()); }));
  EXPECT_EQ(p.ComboCount("ComboBox1"), 100001);

  ASSERT_TRUE(p.Close());
  EXPECT_TRUE(dir.Read(L"k318z.dat") == file) << "compared as a flag: the file is 1.3 MB";
  EXPECT_FALSE(dir.Exists(L"k318z.dat.bak"));
}

// A file the reading stopped in is kept whole under k318z.dat.bak before the close replaces it;
// a later clean run leaves that backup alone.
TEST(Keeping, ASettingsFileNotReadToItsEndIsKeptUnderABackupName) {
  const std::string head = Lines({"196", "104", "193", "115", "0"});
  struct Case {
    const char* name;
    std::string file;
  };
  // clang-format off
  const Case cases[] = {
      {.name = "a negative count before later lists", .file = head + Lines({"1", "100", "-2", "0.5", "2", "30", "1", "45", "0", "0", "0", "0"})},
      {.name = "a count line damaged into letters",   .file = head + Lines({"2", "100", "50", "l", "0.5", "1", "30", "0", "0", "0", "0", "0", "0"})},
      {.name = "lines after the last list",           .file = Settings(0, {{"100"}}) + Lines({"kept", "too"})},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder dir;
    dir.Write(L"k318z.dat", c.file);
    {
      Palette p(dir);
      ASSERT_TRUE(p.WaitShown());
      ASSERT_TRUE(p.Close());
    }
    EXPECT_EQ(dir.Read(L"k318z.dat.bak"), c.file);
    const auto written = dir.Read(L"k318z.dat");
    ASSERT_TRUE(written);
    EXPECT_NE(*written, c.file);

    // The file the close wrote reads whole: the next run keeps no backup and touches none.
    Palette again(dir);
    ASSERT_TRUE(again.WaitShown());
    ASSERT_TRUE(again.Close());
    EXPECT_EQ(dir.Read(L"k318z.dat"), written);
    EXPECT_EQ(dir.Read(L"k318z.dat.bak"), c.file);
    EXPECT_FALSE(dir.Exists(L"k318z.dat.bak2"));
  }
}

// A program holding a file without sharing at the moment of the start is waited for: released
// within the tries, the palette reads the file as if nothing had happened.
TEST(Keeping, FilesHeldForAMomentAtTheStartAreReadOnceReleased) {
  const std::string settings =
      Settings(0, {{"100", "150"}, {"0.5"}, {}, {"45"}}, {300, 200, 40, 50});
  const std::string params = ParameterFile({"150", "0.5", "", "45", "90", "180", "3", "15"}, 1, 1);
  for (const wchar_t* held : {L"k318z.dat", L"k318.dat"}) {
    SCOPED_TRACE(os::WideToCp932(held));
    TempFolder dir;
    dir.Write(L"k318z.dat", settings);
    dir.Write(L"k318.dat", params);
    Holder holder(dir.File(held));
    ASSERT_TRUE(holder.Held());
    RefusedOpens refused;
    Palette p(dir);
    ASSERT_TRUE(refused.Seen()) << "the palette never met the held file";
    holder.Release();
    ASSERT_TRUE(p.WaitShown());
    Responds(p);
    EXPECT_EQ(p.Text("ComboBox1"), "150");
    EXPECT_EQ(p.Text("ComboBox9"), "15");
    EXPECT_EQ(p.ComboCount("ComboBox1"), 3);
    EXPECT_EQ(dir.Read(L"k318.dat"), params);
    ASSERT_TRUE(p.Close());
    EXPECT_EQ(dir.Read(L"k318z.dat"), settings);
    EXPECT_EQ(dir.Read(L"k318.dat"), params);
    EXPECT_FALSE(dir.Exists(L"k318z.dat.bak"));
  }
}

// A dialog position on a screen that is gone in this run (the display is 1600 x 1000) is kept
// as it was stored when the dialog is not shown.
TEST(Keeping, ADialogNeverShownKeepsItsStoredPositionByteForByte) {
  for (POINT at : {POINT{-3000, 10}, POINT{5000, 4000}, POINT{1700, -900}}) {
    SCOPED_TRACE(std::to_string(at.x) + "," + std::to_string(at.y));
    TempFolder dir;
    const std::string file = Settings(0, {{"100"}}, {196, 104, at.x, at.y});
    dir.Write(L"k318z.dat", file);
    Palette p(dir);
    ASSERT_TRUE(p.WaitShown());
    ASSERT_TRUE(p.Close());
    EXPECT_EQ(dir.Read(L"k318z.dat"), file);
  }
}

// The palette's boxes take texts longer than an edit control's default 30000 characters, pasted
// or typed onto a long text the parameter file gave.
TEST(Keeping, PaletteBoxesTakeTextsOfAnyLength) {
  const std::string loaded(40000, '7'), pasted(40000, '5');
  TempFolder dir;
  dir.Write(L"k318.dat", ParameterFile({"", kU, kU, kU, kU, kU, kU, loaded}, 0, 0));
  Palette p(dir);
  ASSERT_TRUE(p.WaitShown());
  auto line = [&](std::size_t n) {
    auto lines = LinesOf(dir.Read(L"k318.dat"));
    return n < lines.size() ? lines[n] : std::string("<none>");
  };

  HWND tilt = p.ComboEdit("ComboBox9");
  PostMessageW(tilt, EM_SETSEL, 40000, 40000);
  p.PostChars(tilt, "8");
  p.Drain();
  EXPECT_TRUE(line(8) == loaded + "8") << "typing at the end of 40000 characters";

  ASSERT_TRUE(PutOnClipboard(pasted));
  PostMessageW(p.ComboEdit("ComboBox1"), WM_PASTE, 0, 0);
  p.Drain();
  EXPECT_TRUE(p.Text("ComboBox1") == pasted) << p.Text("ComboBox1").size() << " characters";
  EXPECT_TRUE(line(1) == pasted);
}

namespace {

// What a combo box shows after a key: its text, the selected entry, whether its list is open,
// and the parameter file it has written.
struct Seen {
  std::string box, key, text;
  int selected;
  bool dropped;
  std::string file;
  bool operator==(const Seen&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Seen& s) {
  return os << s.box << " after " << s.key << ": \"" << s.text << "\" selected " << s.selected
            << (s.dropped ? " (open)" : "") << ", file " << testing::PrintToString(s.file);
}

enum class StartText { TypedCompleted, TypedNotListed, SetByProgram, SetByFeedback };

struct KeyCase {
  const char* name;
  UINT msg;
  WPARAM wp;
  LPARAM lp;
  bool toBox;  // to the combo box itself rather than its edit field
};

// One key per box, the boxes that feedback reaches; the wheel sent where a wheel arrives: to the
// focused field, or to the box under the pointer.
const char* const kBoxes[] = {"ComboBox1", "ComboBox2", "ComboBox3", "ComboBox4",
                              "ComboBox5", "ComboBox6", "ComboBox7", "ComboBox9"};
// clang-format off
const KeyCase kKeys[] = {
    {.name = "Down",       .msg = WM_KEYDOWN,    .wp = VK_DOWN,                                        .lp = 1,          .toBox = false},
    {.name = "Up",         .msg = WM_KEYDOWN,    .wp = VK_UP,                                          .lp = 1,          .toBox = false},
    {.name = "Page Down",  .msg = WM_KEYDOWN,    .wp = VK_NEXT,                                        .lp = 1,          .toBox = false},
    {.name = "Page Up",    .msg = WM_KEYDOWN,    .wp = VK_PRIOR,                                       .lp = 1,          .toBox = false},
    {.name = "wheel down", .msg = WM_MOUSEWHEEL, .wp = MAKEWPARAM(0, static_cast<WORD>(-WHEEL_DELTA)), .lp = 0,          .toBox = false},
    {.name = "wheel up",   .msg = WM_MOUSEWHEEL, .wp = MAKEWPARAM(0, WHEEL_DELTA),                     .lp = 0,          .toBox = true},
    {.name = "F4",         .msg = WM_KEYDOWN,    .wp = VK_F4,                                          .lp = 1,          .toBox = false},
    {.name = "Alt+Down",   .msg = WM_SYSKEYDOWN, .wp = VK_DOWN,                                        .lp = 0x20000001, .toBox = false},
};
// clang-format on

// The parameter file after its header line.
std::string BodyOf(const std::optional<std::string>& file) {
  if (!file) return "<none>";
  std::size_t lf = file->find('\n');
  return lf == std::string::npos ? *file : file->substr(lf + 1);
}

Seen Look(const Palette& p, const TempFolder& dir, const char* box, const char* key) {
  HWND h = p.Control(box);
  return Seen{box,
              key,
              p.Text(h),
              static_cast<int>(SendMessageW(h, CB_GETCURSEL, 0, 0)),
              SendMessageW(h, CB_GETDROPPEDSTATE, 0, 0) != 0,
              BodyOf(dir.Read(L"k318.dat"))};
}

// Runs the key table on a palette whose lists are filled when they are given (atOnce, a switch
// of the test build) or as the program fills them, and gives what each box showed. With oks,
// each round of keys comes after an OK of the settings dialog (which refills every list), the
// second one typing on where the first left the caret, in boxes whose lists it had filled.
std::vector<Seen> RunKeys(bool atOnce, StartText start, int oks) {
  const std::vector<std::string> list = {"100", "150", "200", "250", "300"};
  TempFolder dir;
  dir.Write(L"k318z.dat", Settings(0, {list, list, list, list, list, list, list, list}));
  const char* shown = start == StartText::SetByProgram ? "200" : "";
  dir.Write(L"k318.dat",
            ParameterFile({shown, shown, shown, shown, shown, shown, shown, shown}, 0, 0));
  std::vector<Seen> seen;
  std::optional<ScopedEnv> fill;
  if (atOnce) fill.emplace("K318_TEST_FILL_LISTS_AT_ONCE", "1");
  Palette p(dir);
  fill.reset();
  if (!p.WaitShown()) return seen;
  for (int round = 0; round < std::max(oks, 1); ++round) {
    if (start == StartText::SetByFeedback) {
      dir.Write(L"k318.ini", Lines({Stamp(), "200", "200", "200", "200", "200", "200", "200"}));
      if (!Tick(p) || p.Text("ComboBox9") != "200") return {};
    }
    if (oks > 0) OpenAndClose(p, "Button1");
    for (std::size_t i = 0; i < std::size(kBoxes); ++i) {
      const char* box = kBoxes[i];
      const KeyCase& key = kKeys[i];
      HWND edit = p.ComboEdit(box);
      if (round == 0) {  // the user's click into it; later rounds go on where the last one left
        PostMessageW(edit, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
        PostMessageW(edit, WM_LBUTTONUP, 0, MAKELPARAM(2, 2));
      }
      if (start == StartText::TypedCompleted) p.PostChars(edit, "2");  // "200" when empty
      if (start == StartText::TypedNotListed) p.PostChars(edit, "9");
      RECT r;
      GetWindowRect(p.Control(box), &r);
      LPARAM lp = key.msg == WM_MOUSEWHEEL ? MAKELPARAM(r.left + 5, r.top + 5) : key.lp;
      PostMessageW(key.toBox ? p.Control(box) : edit, key.msg, key.wp, lp);
      p.Drain();
      seen.push_back(Look(p, dir, box, key.name));
      if (seen.back().dropped) {
        // Enter takes what the open list shows.
        PostMessageW(edit, WM_KEYDOWN, VK_RETURN, 1);
        p.Drain();
        p.Drain();
        seen.push_back(Look(p, dir, box, "Enter"));
        SendMessageW(p.Control(box), CB_SHOWDROPDOWN, FALSE, 0);
      }
    }
  }
  p.Close();
  return seen;
}

}  // namespace

// The keys and the wheel that walk a closed list (and F4 and Alt+Down, which open it) pick in a
// box whose list is not filled yet exactly what they pick in one filled at once, whatever gave
// the box its text, and again after every OK of the settings dialog refilled the lists.
TEST(Keeping, KeysInAListNotFilledYetPickWhatAListFilledAtOnceDoes) {
  const std::pair<StartText, const char*> starts[] = {
      {StartText::TypedCompleted, "typed, completed from the list"},
      {StartText::TypedNotListed, "typed, not in the list"},
      {StartText::SetByProgram, "set by the program at the start"},
      {StartText::SetByFeedback, "set by feedback"},
  };
  for (const auto& [start, name] : starts) {
    for (int oks : {0, 2}) {
      SCOPED_TRACE(std::string(name) + (oks ? ", after each of two OKs" : ""));
      const std::vector<Seen> filled = RunKeys(true, start, oks);
      ASSERT_GE(filled.size(), std::size(kBoxes) * static_cast<std::size_t>(std::max(oks, 1)));
      EXPECT_EQ(RunKeys(false, start, oks), filled);
    }
  }
}

// An OK empties and refills every list, which leaves a box's edit field as it leaves one whose
// list was filled at once, also where the list was never filled: typing on after the OK, from
// where a click had put the caret, goes where it goes in a box filled at once.
TEST(Keeping, TypingOnAfterAnOkGoesWhereItGoesInABoxFilledAtOnce) {
  auto typedAfterOk = [](bool atOnce) {
    TempFolder dir;
    dir.Write(L"k318z.dat", Settings(0, {{"100", "200"}}));
    dir.Write(L"k318.dat", ParameterFile({"200", kU, kU, kU, kU, kU, kU, kU}, 0, 0));
    std::optional<ScopedEnv> fill;
    if (atOnce) fill.emplace("K318_TEST_FILL_LISTS_AT_ONCE", "1");
    Palette p(dir);
    fill.reset();
    if (!p.WaitShown()) return std::string("<not shown>");
    HWND edit = p.ComboEdit("ComboBox1");
    RECT r = p.ClientRectOf(edit);
    PostMessageW(edit, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(r.right - 2, 2));  // past the text
    PostMessageW(edit, WM_LBUTTONUP, 0, MAKELPARAM(r.right - 2, 2));
    p.Drain();
    OpenAndClose(p, "Button1");
    p.PostChars(edit, "5");
    p.Drain();
    return p.Text("ComboBox1") + " / " + BodyOf(dir.Read(L"k318.dat"));
  };
  EXPECT_EQ(typedAfterOk(false), typedAfterOk(true));
}
