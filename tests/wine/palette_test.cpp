// The palette driven as a user drives it: characters typed into the combo boxes, arrow keys,
// clicks on radio buttons; every check reads the parameter file the drawing command reads.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <utility>
#include <vector>

#include "os/Clock.h"
#include "tests/wine/Harness.h"

using namespace k318test;

namespace {

// Line n (1-based) of the parameter file.
std::string Line(const TempFolder& dir, int n) {
  auto lines = LinesOf(dir.Read(L"k318.dat"));
  return n <= static_cast<int>(lines.size()) ? lines[static_cast<std::size_t>(n - 1)] : "<none>";
}

class PaletteTest : public ::testing::Test {
 protected:
  void Start(const std::string& settings, const std::string& params) {
    if (!settings.empty()) dir.Write(L"k318z.dat", settings);
    if (!params.empty()) dir.Write(L"k318.dat", params);
    p = std::make_unique<Palette>(dir);
    ASSERT_TRUE(p->WaitShown());
  }
  TempFolder dir;
  std::unique_ptr<Palette> p;
};

}  // namespace

TEST_F(PaletteTest, TypingWritesEveryKeystrokeAndCompletesFromTheList) {
  Start(Settings(0, {{"150図寸mm", "30"}}), ParameterFile({"", kU, kU, kU, kU, kU, kU, kU}, 0, 0));
  p->Type("ComboBox1", "3");  // completes to "30"
  EXPECT_EQ(Line(dir, 2), "30");
  p->Type("ComboBox1", "5");  // replaces the completed part: no entry begins with "35"
  EXPECT_EQ(Line(dir, 2), "35");
  EXPECT_EQ(p->Text("ComboBox1"), "35");

  // Starting from nothing with an entry beginning with "1": the first key already writes it.
  SendMessageW(p->ComboEdit("ComboBox1"), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L""));
  p->Type("ComboBox1", "1");
  EXPECT_EQ(Line(dir, 2), "150図寸mm");
  auto sel = static_cast<DWORD>(SendMessageW(p->ComboEdit("ComboBox1"), EM_GETSEL, 0, 0));
  EXPECT_EQ(LOWORD(sel), 1);  // the completed rest is selected
  EXPECT_EQ(HIWORD(sel), SendMessageW(p->ComboEdit("ComboBox1"), WM_GETTEXTLENGTH, 0, 0));
  // Backspace removes the completed part and does not complete again.
  p->Type("ComboBox1", "\b");
  EXPECT_EQ(Line(dir, 2), "1");

  // In front of the text or inside it a typed character completes nothing, though an entry
  // begins with the result.
  struct NotAtTheEnd {
    const wchar_t* shown;
    int caret;
    const char* typed;
  };
  for (const NotAtTheEnd& c : {NotAtTheEnd{L"50", 0, "1"}, NotAtTheEnd{L"10", 1, "5"}}) {
    SCOPED_TRACE(c.caret);
    HWND edit = p->ComboEdit("ComboBox1");
    SendMessageW(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(c.shown));
    SendMessageW(edit, EM_SETSEL, c.caret, c.caret);
    p->Type("ComboBox1", c.typed);
    EXPECT_EQ(Line(dir, 2), "150");
    EXPECT_EQ(p->Text("ComboBox1"), "150");
  }
}

// Completion ignores letter case as the system's own string search does, full-width letters
// included, takes the first entry in list order byte for byte, and leaves the box's list unfilled.
TEST_F(PaletteTest, CompletionFoldsCaseAsTheSystemDoes) {
  Start(Settings(0, {{"xa", "Abc", "abd", "ａb", "Ａc"}}),
        ParameterFile({"", kU, kU, kU, kU, kU, kU, kU}, 0, 0));
  HWND edit = p->ComboEdit("ComboBox1");
  struct Case {
    const char* typed;
    const char* completed;
  };
  for (const Case& c : {Case{"a", "Abc"}, Case{"Ａ", "ａb"}, Case{"ABD", "abd"}}) {
    SCOPED_TRACE(c.typed);
    SendMessageW(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L""));
    p->PostChars(edit, c.typed);
    EXPECT_TRUE(WaitFor([&] { return Line(dir, 2) == c.completed; })) << Line(dir, 2);
    EXPECT_EQ(p->Text("ComboBox1"), c.completed);
  }
  // The list is filled before the first typed character, as one filled at once would be.
  EXPECT_EQ(SendMessageW(p->Control("ComboBox1"), CB_GETCOUNT, 0, 0), 6);
}

TEST_F(PaletteTest, TypingWithoutAMatchingEntryWritesEachPrefix) {
  Start(Settings(0, {{"250"}}), ParameterFile({"", kU, kU, kU, kU, kU, kU, kU}, 0, 0));
  p->Type("ComboBox1", "1");
  EXPECT_EQ(Line(dir, 2), "1");
  p->Type("ComboBox1", "2");
  EXPECT_EQ(Line(dir, 2), "12");
  EXPECT_EQ(Line(dir, 10), "0");  // X radius leaves both modes alone
  EXPECT_EQ(Line(dir, 11), "0");
}

TEST_F(PaletteTest, DeletingEverythingWritesAnEmptyTextNotThePlaceholder) {
  Start("", ParameterFile({"7", kU, kU, kU, kU, kU, kU, kU}, 0, 0));
  p->Key("ComboBox1", VK_END);
  p->Type("ComboBox1", "\b");
  EXPECT_EQ(Line(dir, 2), "");
}

TEST_F(PaletteTest, ArrowKeysThroughTheEndAngleListWriteEachEntryAndSwitchToThePair) {
  Start(Settings(0, {{}, {}, {}, {}, {"90", "180", "270"}}),
        ParameterFile({kU, kU, kU, "30", "45", "120", kU, kU}, 0, 1));
  ASSERT_TRUE(p->Checked("RadioButton4"));
  std::vector<std::string> seen;
  for (int i = 0; i < 3; ++i) {
    p->Key("ComboBox5", VK_DOWN);
    seen.push_back(Line(dir, 6));
    EXPECT_EQ(Line(dir, 11), "0");
    EXPECT_EQ(Line(dir, 5), "30");
  }
  // Each key passed one entry of the list, whichever entry the box started from.
  int first = -1;
  for (int i = 0; i < p->ComboCount("ComboBox5"); ++i) {
    if (p->ComboItem("ComboBox5", i) == seen[0]) first = i;
  }
  ASSERT_GE(first, 0);
  for (int i = 1; i < 3; ++i) EXPECT_EQ(seen[i], p->ComboItem("ComboBox5", first + i));
  EXPECT_TRUE(p->Checked("RadioButton3"));
  EXPECT_FALSE(p->Checked("RadioButton4"));
  EXPECT_EQ(Line(dir, 7), "120");  // the arc angle keeps its text
}

// Each edit in turn, from flatness and the end-angle pair in force: an edit of either alternative
// of a pair puts it in force and checks its button, and a further edit keeps it there. The
// arc-angle pair and the end-angle pair each bring their own start angle.
TEST_F(PaletteTest, EditingTheOtherAlternativePutsItInForce) {
  Start("", ParameterFile({"100", "0.5", "80", "10", "90", "180", "2", "0"}, 0, 0));
  struct Step {
    const char* combo;
    const char* typed;
    int modeLine;  // 10: radius mode, 11: angle mode
    const char* mode;
    int checked, unchecked;                          // of RadioButton1 to RadioButton4
    std::vector<std::pair<int, std::string>> lines;  // other lines of the file
  };
  // clang-format off
  const Step steps[] = {
      {.combo = "ComboBox3", .typed = "5", .modeLine = 10, .mode = "1", .checked = 2, .unchecked = 1, .lines = {{3, "0.5"}, {4, "805"}}},
      {.combo = "ComboBox3", .typed = "0", .modeLine = 10, .mode = "1", .checked = 2, .unchecked = 1, .lines = {{4, "8050"}}},
      {.combo = "ComboBox2", .typed = "1", .modeLine = 10, .mode = "0", .checked = 1, .unchecked = 2, .lines = {{3, "0.51"}, {4, "8050"}}},
      {.combo = "ComboBox2", .typed = "2", .modeLine = 10, .mode = "0", .checked = 1, .unchecked = 2, .lines = {{3, "0.512"}}},
      {.combo = "ComboBox4", .typed = "1", .modeLine = 11, .mode = "0", .checked = 3, .unchecked = 4, .lines = {{5, "101"}}},
      {.combo = "ComboBox7", .typed = "9", .modeLine = 11, .mode = "1", .checked = 4, .unchecked = 3, .lines = {{5, "10"}, {6, "90"}, {7, "1809"}}},
      {.combo = "ComboBox7", .typed = "0", .modeLine = 11, .mode = "1", .checked = 4, .unchecked = 3, .lines = {{5, "10"}, {7, "18090"}}},
      {.combo = "ComboBox5", .typed = "5", .modeLine = 11, .mode = "0", .checked = 3, .unchecked = 4, .lines = {{5, "101"}, {6, "905"}}},
      {.combo = "ComboBox6", .typed = "3", .modeLine = 11, .mode = "1", .checked = 4, .unchecked = 3, .lines = {{5, "103"}, {6, "905"}}},
      {.combo = "ComboBox4", .typed = "7", .modeLine = 11, .mode = "0", .checked = 3, .unchecked = 4, .lines = {{5, "1017"}, {7, "18090"}}},
  };
  // clang-format on
  for (auto c : {"ComboBox2", "ComboBox3", "ComboBox4", "ComboBox5", "ComboBox6", "ComboBox7"}) {
    p->Key(c, VK_END);  // caret after the text
  }
  for (const Step& s : steps) {
    SCOPED_TRACE(std::string(s.combo) + " '" + s.typed + "'");
    p->Type(s.combo, s.typed);
    EXPECT_EQ(Line(dir, s.modeLine), s.mode);
    EXPECT_TRUE(p->Checked("RadioButton" + std::to_string(s.checked)));
    EXPECT_FALSE(p->Checked("RadioButton" + std::to_string(s.unchecked)));
    for (const auto& [line, text] : s.lines) EXPECT_EQ(Line(dir, line), text) << "line " << line;
  }
}

TEST_F(PaletteTest, RadioButtonsSwitchTheStartAngleAndACheckedOneWritesNothing) {
  Start("", ParameterFile({"100", kU, kU, "10", kU, kU, kU, kU}, 0, 0));
  p->Key("ComboBox4", VK_END);
  p->Type("ComboBox4", "5");  // ComboBox4 "105", ComboBox6 still "10"
  p->Click("RadioButton4");
  EXPECT_EQ(Line(dir, 5), "10");
  EXPECT_EQ(Line(dir, 11), "1");
  EXPECT_FALSE(p->Checked("RadioButton3"));
  p->Click("RadioButton3");
  EXPECT_EQ(Line(dir, 5), "105");
  EXPECT_EQ(Line(dir, 11), "0");

  dir.Remove(L"k318.dat");
  p->Click("RadioButton3");
  p->Click("RadioButton1");
  EXPECT_FALSE(dir.Exists(L"k318.dat"));
  p->Click("RadioButton2");
  EXPECT_EQ(Line(dir, 10), "1");
  EXPECT_FALSE(p->Checked("RadioButton1"));
}

// An edit that switches a mode checks a radio button, whose own handler is an edit too: the
// file is written once per user edit, with the final texts and modes, never a new mode beside
// the other alternative's text.
TEST_F(PaletteTest, AModeSwitchingEditWritesTheFileOnceWithItsFinalContent) {
  Start("", ParameterFile({"1", "2", "3", "4", "5", "6", "7", "8"}, 1, 1));
  ASSERT_EQ(WaitForInputIdle(p->Process(), kPatienceMs), 0u);
  struct Step {
    const char* control;
    const char* typed;  // nullptr: a click
    std::string file;
  };
  // Each step switches a mode; the two start-angle boxes hold different texts from step 4 on.
  // clang-format off
  const Step steps[] = {
      {.control = "ComboBox2",    .typed = "9",     .file = ParameterFile({"1", "29", "3", "4", "5", "6", "7", "8"}, 0, 1)},
      {.control = "ComboBox3",    .typed = "9",     .file = ParameterFile({"1", "29", "39", "4", "5", "6", "7", "8"}, 1, 1)},
      {.control = "ComboBox4",    .typed = "9",     .file = ParameterFile({"1", "29", "39", "49", "5", "6", "7", "8"}, 1, 0)},
      {.control = "ComboBox6",    .typed = "8",     .file = ParameterFile({"1", "29", "39", "48", "5", "6", "7", "8"}, 1, 1)},
      {.control = "ComboBox5",    .typed = "9",     .file = ParameterFile({"1", "29", "39", "49", "59", "6", "7", "8"}, 1, 0)},
      {.control = "ComboBox7",    .typed = "9",     .file = ParameterFile({"1", "29", "39", "48", "59", "69", "7", "8"}, 1, 1)},
      {.control = "RadioButton3", .typed = nullptr, .file = ParameterFile({"1", "29", "39", "49", "59", "69", "7", "8"}, 1, 0)},
      {.control = "RadioButton4", .typed = nullptr, .file = ParameterFile({"1", "29", "39", "48", "59", "69", "7", "8"}, 1, 1)},
  };
  // clang-format on
  FolderWatch watch(dir);
  for (const Step& s : steps) {
    SCOPED_TRACE(s.control);
    if (s.typed) {
      p->Key(s.control, VK_END);  // caret after the text; moving it writes nothing
      p->Type(s.control, s.typed);
    } else {
      p->Click(s.control);
    }
    auto arrivals = watch.Arrivals();
    ASSERT_TRUE(arrivals) << "the folder's changes were not reported";
    EXPECT_EQ(std::count(arrivals->begin(), arrivals->end(), std::wstring(L"k318.dat")), 1);
    EXPECT_EQ(dir.Read(L"k318.dat"), s.file);
  }
}

TEST_F(PaletteTest, AfterStartTheFileHoldsWhatIsShown) {
  struct Case {
    const char* name;
    std::string file;
    std::string expected;
  };
  const std::string shown = ParameterFile({"1", "2", "3", "4", "5", "6", "7", "8"}, 1, 1);
  // clang-format off
  const Case cases[] = {
      {.name = "missing",       .file = "",                                                            .expected = ParameterFile({kU, kU, kU, kU, kU, kU, kU, kU}, 0, 0)},
      {.name = "wrong header",  .file = "[Dorun] k318：楕円(弧)の作図\r\n1\r\n",                       .expected = ParameterFile({kU, kU, kU, kU, kU, kU, kU, kU}, 0, 0)},
      {.name = "modes 2 and 5", .file = ParameterFile({"1", "2", "3", "4", "5", "6", "7", "8"}, 2, 5), .expected = shown},
      {.name = "header only",   .file = "\t[Dorun]k318：楕円(弧)の作図 \r\n",                          .expected = ParameterFile({"", "", "", "", "", "", "", ""}, 0, 0)},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder d;
    if (!c.file.empty()) d.Write(L"k318.dat", c.file);
    Palette pal(d);
    ASSERT_TRUE(pal.WaitShown());
    EXPECT_EQ(d.Read(L"k318.dat"), c.expected);
    auto lines = LinesOf(c.expected);
    EXPECT_EQ(pal.Text("ComboBox1"), lines[1]);
    EXPECT_EQ(pal.Text("ComboBox6"), lines[4]);
    EXPECT_EQ(pal.Checked("RadioButton2"), lines[9] == "1");
    EXPECT_EQ(pal.Checked("RadioButton4"), lines[10] == "1");
  }
}

TEST_F(PaletteTest, ArrangementsOnTheRealWindow) {
  struct Case {
    int screen;
    SIZE client;
    bool row;
  };
  const Case cases[] = {{.screen = 0, .client = {1038, 43}, .row = true},
                        {.screen = 1, .client = {201, 258}, .row = false},
                        {.screen = 5, .client = {201, 258}, .row = false},
                        {.screen = -1, .client = {201, 258}, .row = false}};
  const int widths[] = {129, 201, 185, 185, 169, 169};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.screen);
    TempFolder d;
    d.Write(L"k318z.dat", Settings(c.screen, {{"a", "b"}}));
    Palette pal(d);
    ASSERT_TRUE(pal.WaitShown());
    RECT r = pal.ClientRectOf(pal.Window());
    EXPECT_EQ(r.right, c.client.cx);
    EXPECT_EQ(r.bottom, c.client.cy);
    int x = 0, y = 0;
    for (int i = 0; i < 6; ++i) {
      HWND panel = pal.Control("Panel" + std::to_string(i + 1));
      POINT at = pal.PositionOf(panel);
      EXPECT_EQ(at.x, x) << "Panel" << i + 1;
      EXPECT_EQ(at.y, y) << "Panel" << i + 1;
      RECT pr = pal.ClientRectOf(panel);
      EXPECT_EQ(pr.right, widths[i]);
      EXPECT_EQ(pr.bottom, 43);
      (c.row ? x : y) += c.row ? widths[i] : 43;
    }
    // Lists: the placeholder, then the presets; ComboBox4 and ComboBox6 share kind 4.
    EXPECT_EQ(pal.ComboCount("ComboBox1"), 3);
    EXPECT_EQ(pal.ComboItem("ComboBox1", 0), kU);
    EXPECT_EQ(pal.ComboItem("ComboBox1", 2), "b");
    EXPECT_EQ(pal.ComboCount("ComboBox6"), 1);
  }
}

TEST_F(PaletteTest, ControlsStandWhereTheLayoutSays) {
  Start(Settings(1, {}), "");
  struct Where {
    const char* name;
    int left, top, width, height;
  };
  const Where where[] = {
      {.name = "ComboBox1", .left = 2, .top = 16, .width = 119, .height = 21},
      {.name = "RadioButton1", .left = 0, .top = 0, .width = 73, .height = 17},
      {.name = "ComboBox2", .left = 74, .top = 0, .width = 119, .height = 21},
      {.name = "RadioButton2", .left = 0, .top = 24, .width = 65, .height = 17},
      {.name = "ComboBox3", .left = 74, .top = 20, .width = 119, .height = 21},
      {.name = "ComboBox8", .left = 88, .top = 0, .width = 73, .height = 21},
      {.name = "ComboBox9", .left = 42, .top = 20, .width = 119, .height = 21},
      {.name = "Button1", .left = 0, .top = 4, .width = 73, .height = 33},
      {.name = "Button2", .left = 80, .top = 4, .width = 81, .height = 33},
  };
  for (const Where& w : where) {
    SCOPED_TRACE(w.name);
    HWND h = p->Control(w.name);
    ASSERT_NE(h, nullptr);
    POINT at = p->PositionOf(h);
    RECT r;
    GetWindowRect(h, &r);
    EXPECT_EQ(at.x, w.left);
    EXPECT_EQ(at.y, w.top);
    EXPECT_EQ(r.right - r.left, w.width);
    EXPECT_EQ(r.bottom - r.top, w.height);
  }
  EXPECT_EQ(p->Text("Button1"), "設定(&S)");
  EXPECT_EQ(p->Text("Label6"), "多重 分割数：");
}

TEST_F(PaletteTest, NewerFeedbackIsTakenOverAtTheNextTickOlderNever) {
  Start("", ParameterFile({"100", "0.5", "80", "10", "90", "180", "3", "0"}, 0, 0));
  auto feedback = [&](double stamp, std::string_view x) {
    dir.Write(L"k318.ini", FeedbackFile(stamp, {x, "0.7", "", "15", "95", "200", "5"}));
  };
  // Older than the start, and zero: read, ignored.
  feedback(os::Now() - 1.0, "1");
  ASSERT_TRUE(Tick(*p));
  EXPECT_EQ(p->Text("ComboBox1"), "100");
  dir.Write(L"k318.ini", Lines({"", "2", "0.7", "", "15", "95", "200", "5"}));
  ASSERT_TRUE(Tick(*p));
  EXPECT_EQ(p->Text("ComboBox1"), "100");

  feedback(os::Now() + 1.0 / 86400, "222");
  ASSERT_TRUE(Tick(*p));
  ASSERT_EQ(Line(dir, 2), "222");
  EXPECT_EQ(p->Text("ComboBox1"), "222");
  EXPECT_EQ(p->Text("ComboBox4"), "15");
  EXPECT_EQ(p->Text("ComboBox6"), "15");
  EXPECT_EQ(p->Text("ComboBox3"), "");  // an empty line empties its box
  EXPECT_EQ(p->Text("ComboBox8"), "3");
  EXPECT_EQ(LinesOf(dir.Read(L"k318.dat")),
            LinesOf(ParameterFile({"222", "0.7", "", "15", "95", "200", "3", "5"}, 0, 0)));
  EXPECT_TRUE(p->Checked("RadioButton1"));
  EXPECT_TRUE(p->Checked("RadioButton3"));

  // The same file is not taken over again after an edit.
  p->Key("ComboBox1", VK_END);
  p->Type("ComboBox1", "7");
  ASSERT_TRUE(Tick(*p));
  EXPECT_EQ(Line(dir, 2), "2227");

  // Nor is the same record written again: its stamp is not later than the take-over.
  const double stamp = os::Now();  // later than the take-over above, earlier than the next
  feedback(stamp, "333");
  ASSERT_TRUE(Tick(*p));
  ASSERT_EQ(Line(dir, 2), "333");
  p->Key("ComboBox1", VK_END);
  p->Type("ComboBox1", "4");
  feedback(stamp, "333");
  ASSERT_TRUE(Tick(*p));
  EXPECT_EQ(Line(dir, 2), "3334");
  EXPECT_EQ(p->Text("ComboBox1"), "3334");
}

TEST_F(PaletteTest, FeedbackIsTakenOverByThePalettesOwnTimer) {
  Start("", ParameterFile({"100", "0.5", "80", "10", "90", "180", "3", "0"}, 0, 0));
  // No tick from the test: each record, written just after the previous one was taken over,
  // comes at one of the palette's own polls. How soon is the benchmark's to show (the idle
  // timer against a bare once-a-second timer); the delays here are only reported.
  constexpr int kRecords = 5;
  std::vector<DWORD> delays;
  for (int n = 1; n <= kRecords; ++n) {
    const std::string x = std::to_string(n);
    const std::string record =
        FeedbackFile(os::Now() + 1.0 / 86400, {x, "0.7", "", "15", "95", "200", "5"});
    const DWORD written = GetTickCount();
    dir.Write(L"k318.ini", record);
    ASSERT_TRUE(WaitFor([&] { return p->Text("ComboBox1") == x; }))
        << "record " << n << " was not taken over";
    delays.push_back(GetTickCount() - written);
  }
  std::sort(delays.begin(), delays.end());
  RecordProperty("poll_delay_median_ms", static_cast<int>(delays[kRecords / 2]));
  std::printf("poll delays: fastest %lu ms, median %lu ms, slowest %lu ms\n", delays.front(),
              delays[kRecords / 2], delays.back());
}

TEST_F(PaletteTest, TabWalksTheControlsInOrderArrowsSwitchRadiosAndAltXCloses) {
  Start("", "");
  // As in any dialog, Tab reaches only the checked radio button of a group.
  const char* order[] = {"ComboBox1", "RadioButton1", "ComboBox2", "ComboBox3", "RadioButton3",
                         "ComboBox4", "ComboBox5",    "ComboBox6", "ComboBox7", "ComboBox8",
                         "ComboBox9", "Button1",      "Button2",   "ComboBox1", "RadioButton1"};
  auto owner = [&](HWND focus) {
    // A combo box has the focus in its edit field.
    HWND parent = GetParent(focus);
    wchar_t cls[32] = {};
    GetClassNameW(parent, cls, 32);
    return lstrcmpiW(cls, L"ComboBox") == 0 ? parent : focus;
  };
  SetForegroundWindow(p->Window());
  ASSERT_TRUE(WaitFor([&] { return owner(p->Focus()) == p->Control(order[0]); }));
  for (std::size_t i = 1; i < std::size(order); ++i) {
    SCOPED_TRACE(order[i]);
    HWND from = p->Focus();
    PostMessageW(from, WM_KEYDOWN, VK_TAB, 1);
    PostMessageW(from, WM_KEYUP, VK_TAB, 0xC0000001);
    EXPECT_TRUE(WaitFor([&] { return owner(p->Focus()) == p->Control(order[i]); }));
  }
  // The arrow keys reach the other radio button of the panel and check it.
  PostMessageW(p->Focus(), WM_KEYDOWN, VK_DOWN, 1);
  EXPECT_TRUE(WaitFor([&] { return p->Focus() == p->Control("RadioButton2"); }));
  EXPECT_TRUE(WaitFor([&] { return Line(dir, 10) == "1"; }));
  EXPECT_FALSE(p->Checked("RadioButton1"));

  PostMessageW(p->Focus(), WM_SYSCHAR, L'x', 1 << 29);
  EXPECT_TRUE(p->WaitExit());
  EXPECT_TRUE(dir.Exists(L"k318z.dat"));
}
