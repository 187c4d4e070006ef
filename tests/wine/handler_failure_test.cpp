// A handler of either form that fails (out of memory, through the test points that the checked
// build runs every handler under) is cut short, and the windows still do their own duties: the
// palette and the dialog still show and close, the dialog gives the palette back, later edits are
// written, the poll goes on, the process ends with exit code 0, and no stored preset is lost.
// A programming error in a handler ends the checked build instead.
#include <gtest/gtest.h>
#include <windows.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "os/Clock.h"
#include "os/Text.h"
#include "tests/ScopedEnv.h"
#include "tests/wine/Harness.h"

using namespace k318test;

namespace {

DWORD ExitCodeOf(const Palette& p) {
  DWORD code = 1;
  GetExitCodeProcess(p.Process(), &code);
  return code;
}

// Two presets in every kind, so that each button of each tab has something to work on; none
// starts with "1", so that the digit typed into a box completes to nothing, and none is the
// parameter text of its kind, which the dialog's edit fields start with.
const std::vector<std::vector<std::string>> kPresets = {
    {"200", "250図寸mm"}, {"0.7", "2"}, {"30", "35"}, {"40", "45"},
    {"50", "55"},         {"80", "85"}, {"4", "5"},   {"60", "65"}};
const std::string kSettings = Settings(0, kPresets);
// The parameter texts by kind (1 to 8 at 0 to 7), both modes the second alternative.
const std::array<std::string, 8> kTexts = {"10", "0.5", "20", "30", "60", "90", "3", "15"};
std::string Parameters(const std::array<std::string, 8>& t, int radiusMode = 1, int angleMode = 1) {
  return ParameterFile({t[0], t[1], t[2], t[3], t[4], t[5], t[6], t[7]}, radiusMode, angleMode);
}

// The buttons of each kind tab, by kind.
const char* const kUp[] = {"Button3",  "Button28", "Button8",  "Button13",
                           "Button18", "Button23", "Button33", "Button38"};
const char* const kDown[] = {"Button4",  "Button29", "Button9",  "Button14",
                             "Button19", "Button24", "Button34", "Button39"};
const char* const kDelete[] = {"Button5",  "Button30", "Button10", "Button15",
                               "Button20", "Button25", "Button35", "Button40"};
const char* const kAdd[] = {"Button6",  "Button31", "Button11", "Button16",
                            "Button21", "Button26", "Button36", "Button41"};
const char* const kReplace[] = {"Button7",  "Button32", "Button12", "Button17",
                                "Button22", "Button27", "Button37", "Button42"};

// The test points of one row of buttons, on every tab.
std::wstring PointsOf(const char* const (&row)[8]) {
  std::wstring points;
  for (const char* button : row) {
    if (!points.empty()) points += L',';
    points += L"Form2." + os::Utf8ToWide(button);
  }
  return points;
}

// The dialog's controls.
HWND D(const Palette& p, std::string_view name) { return p.DialogControl(name); }
void ClickInDialog(const Palette& p, std::string_view button) {
  SendMessageW(D(p, button), BM_CLICK, 0, 0);
}
// Alt+digit, as the user presses it: the dialog's tab of that kind.
void ChooseTab(const Palette& p, int kind) {
  HWND f = p.Focus();
  PostMessageW(f ? f : p.Dialog(), WM_SYSCHAR, '0' + kind, 0x20000001);
  p.Drain();
}
void PostKeyTo(const Palette& p, HWND h, UINT vk) {
  PostMessageW(h, WM_KEYDOWN, vk, 1);
  PostMessageW(h, WM_KEYUP, vk, static_cast<LPARAM>(0xC0000001));
  p.Drain();
}
HWND ListOf(const Palette& p, int kind) { return D(p, "ListBox" + std::to_string(kind)); }
// Clicks one button on each kind tab, with the entry at index selected.
void ClickOnEveryTab(const Palette& p, const char* const (&buttons)[8], int index) {
  for (int k = 1; k <= 8; ++k) {
    ChooseTab(p, k);
    SendMessageW(ListOf(p, k), LB_SETCURSEL, index, 0);
    ClickInDialog(p, buttons[k - 1]);
  }
}
// Every list of the dialog holds its kind's presets as stored: no button changed one.
bool ListsAsStored(const Palette& p) {
  for (int k = 1; k <= 8; ++k) {
    std::vector<std::string> items;
    HWND list = ListOf(p, k);
    for (int i = 0, n = static_cast<int>(SendMessageW(list, LB_GETCOUNT, 0, 0)); i < n; ++i) {
      items.push_back(ListBoxItem(list, i));
    }
    if (items != kPresets[static_cast<std::size_t>(k - 1)]) return false;
  }
  return true;
}
int ListCount(const Palette& p, int kind) {
  return static_cast<int>(SendMessageW(ListOf(p, kind), LB_GETCOUNT, 0, 0));
}

struct HandlerCase {
  const char* name;   // of the test
  std::wstring fail;  // the test points armed
  // Reaches the failing handlers; may leave the dialog open.
  std::function<void(const Palette&)> reach;
  // Holds when what the handlers would have done is not done (where the checks below, on the
  // files, do not show it already).
  std::function<bool(const Palette&)> cutShort = [](const Palette&) { return true; };
  // The settings button opens the dialog (it is not the handler that fails).
  bool dialogOpens = true;
  // Each tick fails at its start: feedback written before the reach never comes in.
  bool pollFails = false;
  // The palette is closed while the dialog is up, at the end.
  bool closeWithDialogUp = false;
  // The box edited after the failure, and the kind it holds.
  const char* laterEdit = "ComboBox8";
  int laterKind = 7;
  // The modes the parameter file holds after that edit.
  int radiusMode = 1, angleMode = 1;
  // A kind whose text the reach itself wrote (0: none), and that text.
  int reachKind = 0;
  const char* reachText = "";
};

void Open(const Palette& p) { ASSERT_TRUE(p.OpenDialog()); }

// Newer feedback, every text the same, put in place at once as the drawing command does.
void WriteFeedback(const TempFolder& dir, std::string_view text) {
  dir.Write(L"k318.ini.new",
            FeedbackFile(os::Now() + 1.0 / 24, {text, text, text, text, text, text, text}));
  ASSERT_TRUE(MoveFileExW(dir.File(L"k318.ini.new").c_str(), dir.File(L"k318.ini").c_str(),
                          MOVEFILE_REPLACE_EXISTING));
}

void TypeInto(const Palette& p, const char* box) {
  p.Key(box, VK_END);
  p.Type(box, "1");
}

std::vector<HandlerCase> Cases() {
  auto openThenClick = [](const char* button) {
    return [button](const Palette& p) {
      Open(p);
      ClickInDialog(p, button);
    };
  };
  auto dialogUp = [](const Palette& p) { return IsWindowVisible(p.Dialog()) != FALSE; };
  // The lists were never filled; OK over them.
  auto showThenOk = [](const Palette& p) {
    Open(p);
    EXPECT_EQ(ListCount(p, 1), 0) << "the show handler was not reached, or ran on";
    ClickInDialog(p, "Button1");
    EXPECT_TRUE(p.WaitDialogClosed());
  };
  auto buttons = [](const char* const(&row)[8], int index) {
    return [&row, index](const Palette& p) {
      Open(p);
      ClickOnEveryTab(p, row, index);
    };
  };
  std::vector<HandlerCase> cases = {
      {.name = "PaletteShow",
       .fail = L"Form1.FormShow",
       .reach = [](const Palette&) {},
       .cutShort = [](const Palette& p) { return p.Text("ComboBox1").empty(); }},
      // Moved, so that the settings file would change if the close handler saved it.
      {.name = "PaletteClose",
       .fail = L"Form1.FormClose",
       .reach =
           [](const Palette& p) {
             SetWindowPos(p.Window(), nullptr, 320, 230, 0, 0,
                          SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
           }},
      {.name = "PaletteSettingsButton",
       .fail = L"Form1.Button1",
       .reach =
           [](const Palette& p) {
             PostMessageW(p.Control("Button1"), BM_CLICK, 0, 0);
             p.Drain();
           },
       .cutShort = [=](const Palette& p) { return !dialogUp(p); },
       .dialogOpens = false},
      {.name = "PaletteCloseButton",
       .fail = L"Form1.Button2",
       .reach = [](const Palette& p) { p.Click("Button2"); },
       .cutShort = [](const Palette& p) { return p.Running(); }},
      {.name = "PaletteTimer",
       .fail = L"Form1.Timer1",
       .reach = [](const Palette& p) { EXPECT_TRUE(Tick(p)); },
       .cutShort = [](const Palette& p) { return p.Text("ComboBox1") == "10"; },
       .pollFails = true},
      // An edit of the flatness checks its radio button, whose handler fails inside the edit:
      // the edit itself goes on and is written.
      {.name = "PaletteEditWhoseRadioButtonFails",
       .fail = L"Form1.RadioButton1",
       .reach = [](const Palette& p) { TypeInto(p, "ComboBox2"); },
       .cutShort = [](const Palette& p) { return p.Checked("RadioButton1"); },
       .radiusMode = 0,
       .reachKind = 2,
       .reachText = "0.51"},
      {.name = "DialogCreate",
       .fail = L"Form2.FormCreate",
       .reach = Open,
       .cutShort = [](const Palette& p) { return !D(p, "Button1"); }},
      {.name = "DialogShowThenOk",
       .fail = L"Form2.FormShow",
       .reach = showThenOk,
       .closeWithDialogUp = true},
      {.name = "DialogShowFillingItsListsThenOk", .fail = L"listbox.items", .reach = showThenOk},
      {.name = "DialogClose", .fail = L"Form2.FormClose", .reach = Open, .closeWithDialogUp = true},
      {.name = "DialogOk",
       .fail = L"Form2.Button1",
       .reach = openThenClick("Button1"),
       .cutShort = dialogUp},
      {.name = "DialogCancel",
       .fail = L"Form2.Button2",
       .reach = openThenClick("Button2"),
       .cutShort = dialogUp},
      // The header chooses the next tab, whose sheet is not shown.
      {.name = "DialogTabChosenOnItsHeader",
       .fail = L"Form2.PageControl1",
       .reach =
           [](const Palette& p) {
             Open(p);
             ChooseTab(p, 1);  // the header has the focus
             PostKeyTo(p, D(p, "PageControl1"), VK_RIGHT);
           },
       .cutShort =
           [](const Palette& p) {
             return IsWindowVisible(D(p, "TabSheet2")) && !IsWindowVisible(D(p, "TabSheet3"));
           }},
      // A selected entry would go into its tab's edit field.
      {.name = "DialogLists",
       .fail = L"Form2.ListBox1,Form2.ListBox2,Form2.ListBox3,Form2.ListBox4,Form2.ListBox5,"
               L"Form2.ListBox6,Form2.ListBox7,Form2.ListBox8",
       .reach =
           [](const Palette& p) {
             Open(p);
             for (int k = 1; k <= 8; ++k) PostKeyTo(p, ListOf(p, k), VK_DOWN);
           },
       .cutShort =
           [](const Palette& p) {
             for (int k = 1; k <= 8; ++k) {
               if (SendMessageW(ListOf(p, k), LB_GETCURSEL, 0, 0) < 0) return false;  // unreached
               if (p.Text(D(p, "Edit" + std::to_string(k))) == ListBoxItem(ListOf(p, k), 0)) {
                 return false;
               }
             }
             return true;
           }},
      {.name = "DialogUpButtons",
       .fail = PointsOf(kUp),
       .reach = buttons(kUp, 1),
       .cutShort = ListsAsStored},
      {.name = "DialogDownButtons",
       .fail = PointsOf(kDown),
       .reach = buttons(kDown, 0),
       .cutShort = ListsAsStored},
      {.name = "DialogDeleteButtons",
       .fail = PointsOf(kDelete),
       .reach = buttons(kDelete, 0),
       .cutShort = ListsAsStored},
      // The edit fields hold the palette's values, which each kind accepts.
      {.name = "DialogAddButtons",
       .fail = PointsOf(kAdd),
       .reach = buttons(kAdd, 0),
       .cutShort = ListsAsStored},
      {.name = "DialogReplaceButtons",
       .fail = PointsOf(kReplace),
       .reach = buttons(kReplace, 0),
       .cutShort = ListsAsStored},
  };
  // Every edit and mode handler of the palette: a box typed into, a radio button clicked.
  static const std::array<std::wstring, 13> points = [] {
    std::array<std::wstring, 13> n;
    for (int i = 0; i < 9; ++i) n[i] = L"Form1.ComboBox" + std::to_wstring(i + 1);
    for (int i = 0; i < 4; ++i) n[9 + i] = L"Form1.RadioButton" + std::to_wstring(i + 1);
    return n;
  }();
  static const std::array<std::string, 13> names = [] {
    std::array<std::string, 13> n;
    for (int i = 0; i < 9; ++i) n[i] = "PaletteComboBox" + std::to_string(i + 1);
    for (int i = 0; i < 4; ++i) n[9 + i] = "PaletteRadioButton" + std::to_string(i + 1);
    return n;
  }();
  static const std::array<std::string, 13> controls = [] {
    std::array<std::string, 13> n;
    for (int i = 0; i < 9; ++i) n[i] = "ComboBox" + std::to_string(i + 1);
    for (int i = 0; i < 4; ++i) n[9 + i] = "RadioButton" + std::to_string(i + 1);
    return n;
  }();
  for (std::size_t i = 0; i < points.size(); ++i) {
    HandlerCase c{.name = names[i].c_str(), .fail = points[i], .reach = {}};
    const std::string& control = controls[i];
    if (i < 9) {
      c.reach = [&control](const Palette& p) { TypeInto(p, control.c_str()); };
    } else {
      // The second button of each pair is checked at start: its partner is clicked first (its
      // mode is written), then the failing one, which leaves the mode as it was.
      const bool second = i % 2 == 0;
      static const char* const partners[] = {"RadioButton2", "RadioButton1", "RadioButton4",
                                             "RadioButton3"};
      const char* partner = partners[i - 9];
      c.reach = [&control, second, partner](const Palette& p) {
        if (second) p.Click(partner);
        p.Click(control);
      };
      if (second && i < 11) c.radiusMode = 0;
      if (second && i >= 11) c.angleMode = 0;
    }
    if (control == "ComboBox8") {
      c.laterEdit = "ComboBox1";
      c.laterKind = 1;
    }
    cases.push_back(c);
  }
  return cases;
}

class HandlerFailure : public ::testing::TestWithParam<HandlerCase> {};

TEST_P(HandlerFailure, IsCutShortAndTheWindowsStillDoTheirDuties) {
  const HandlerCase& c = GetParam();
  TempFolder dir;
  dir.Write(L"k318z.dat", kSettings);
  dir.Write(L"k318.dat", Parameters(kTexts));
  const testenv::ScopedEnv fail("K318_TEST_FAIL", os::WideToUtf8(c.fail));
  Palette p(dir);
  ASSERT_TRUE(p.WaitShown()) << "the palette still shows";

  if (c.pollFails) WriteFeedback(dir, "42");
  c.reach(p);
  ASSERT_TRUE(Responds(p)) << "the palette hangs";
  ASSERT_TRUE(p.Running()) << "the failure ended the program";
  EXPECT_TRUE(c.cutShort(p)) << "the handler was not reached, or ran on";
  // The dialog's close box closes it, and the palette comes back enabled.
  if (IsWindowVisible(p.Dialog())) {
    PostMessageW(p.Dialog(), WM_CLOSE, 0, 0);
    ASSERT_TRUE(p.WaitDialogClosed()) << "the dialog never closes";
  }
  EXPECT_TRUE(IsWindowEnabled(p.Window())) << "the palette stays disabled";
  if (c.dialogOpens) {
    ASSERT_TRUE(p.OpenDialog()) << "the settings button shows no dialog any more";
    PostMessageW(p.Dialog(), WM_CLOSE, 0, 0);
    ASSERT_TRUE(p.WaitDialogClosed());
    EXPECT_TRUE(IsWindowEnabled(p.Window()));
  }

  // A later edit is written, over what the parameter file held.
  std::array<std::string, 8> texts = kTexts;
  if (c.reachKind) texts[c.reachKind - 1] = c.reachText;
  texts[c.laterKind - 1] = p.Text(c.laterEdit) + "1";
  TypeInto(p, c.laterEdit);
  EXPECT_EQ(dir.Read(L"k318.dat"), Parameters(texts, c.radiusMode, c.angleMode))
      << "the edit is not written as it was made";
  // The poll goes on: the real timer takes over new feedback (the wait is only against a hang).
  if (!c.pollFails) {
    WriteFeedback(dir, "42");
    EXPECT_TRUE(WaitFor([&] { return p.Text("ComboBox1") == "42"; })) << "the poll stopped";
  }

  if (c.closeWithDialogUp) {
    ASSERT_TRUE(p.OpenDialog());
    PostMessageW(p.Window(), WM_CLOSE, 0, 0);
    EXPECT_TRUE(p.WaitExit()) << "closed with the dialog up, the process never ends";
  } else {
    EXPECT_TRUE(p.Close()) << "the palette never closes";
  }
  EXPECT_EQ(ExitCodeOf(p), 0u);
  EXPECT_EQ(dir.Read(L"k318z.dat"), kSettings) << "stored presets are lost";
}

INSTANTIATE_TEST_SUITE_P(EveryHandler, HandlerFailure, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<HandlerCase>& row) {
                           return std::string(row.param.name);
                         });

// The checked build stops a programming error where it happened: a logic_error in a handler
// aborts the program at once (nothing is saved), while running out of memory at the same place
// is cut short and the palette goes on.
TEST(HandlerFailureChecked, ProgrammingErrorTrapsOutOfMemoryIsCutShort) {
  struct Case {
    const wchar_t* fail;
    bool traps;
  };
  const Case cases[] = {{.fail = L"logic:Form1.ComboBox1", .traps = true},
                        {.fail = L"Form1.ComboBox1", .traps = false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.traps ? "logic_error" : "bad_alloc");
    TempFolder dir;
    dir.Write(L"k318z.dat", kSettings);
    dir.Write(L"k318.dat", Parameters(kTexts));
    const testenv::ScopedEnv fail("K318_TEST_FAIL", os::WideToUtf8(c.fail));
    Palette p(dir);
    ASSERT_TRUE(p.WaitShown());
    PostMessageW(p.ComboEdit("ComboBox1"), WM_CHAR, '1', 1);
    if (c.traps) {
      ASSERT_TRUE(p.WaitExit()) << "the programming error was swallowed";
      EXPECT_EQ(ExitCodeOf(p), 3u) << "std::abort's exit code";
    } else {
      ASSERT_TRUE(Responds(p));
      EXPECT_TRUE(p.Running());
      ASSERT_TRUE(p.Close());
      EXPECT_EQ(ExitCodeOf(p), 0u);
    }
    EXPECT_EQ(dir.Read(L"k318.dat"), Parameters(kTexts));
    EXPECT_EQ(dir.Read(L"k318z.dat"), kSettings);
  }
}

}  // namespace
