// The settings dialog driven as a user drives it: the palette's settings button, typing into the
// edit fields, clicks on buttons, radio buttons and list items, Enter, Esc, Alt+digit and the
// close box. Each check reads the dialog's controls, the palette's combo lists or the files.
#include <windows.h>
// windows.h first: commctrl.h depends on it.
#include <commctrl.h>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "os/Clock.h"
#include "os/Text.h"
#include "tests/wine/Harness.h"

using namespace k318test;

namespace {

class Editor : public ::testing::Test {
 protected:
  void Start(const std::string& settings, const std::string& params = DefaultParameters()) {
    if (!settings.empty()) dir.Write(L"k318z.dat", settings);
    if (!params.empty()) dir.Write(L"k318.dat", params);
    p = std::make_unique<Palette>(dir);
    ASSERT_TRUE(p->WaitShown());
  }

  void Open() { ASSERT_TRUE(p->OpenDialog()); }
  void WaitClosed() { ASSERT_TRUE(p->WaitDialogClosed()); }
  void Ok() {
    Click("Button1");
    WaitClosed();
  }
  void Cancel() {
    Click("Button2");
    WaitClosed();
  }
  void Sync() const { Responds(*p); }

  HWND D(std::string_view name) const { return p->DialogControl(name); }
  HWND Focus() const { return p->Focus(); }
  // A key as the user presses it: posted to the focused control, where the dialog manager sees it.
  void PostKey(UINT msg, WPARAM key) const {
    HWND f = Focus();
    PostMessageW(f ? f : p->Dialog(), msg, key, msg == WM_SYSCHAR ? 0x20000001 : 1);
  }
  // Alt+digit selects the tab of that kind (0: the general tab).
  void Tab(int kind) {
    PostKey(WM_SYSCHAR, '0' + kind);
    // Handled before this returns: a key posted next is then sent to where Alt+digit left the
    // focus, even when the tab was already the chosen one.
    p->Drain();
    ASSERT_TRUE(WaitFor([&] {
      return IsWindowVisible(D("TabSheet" + std::to_string(kind + 1))) != FALSE;
    })) << kind;
  }
  void Click(std::string_view control) const { SendMessageW(D(control), BM_CLICK, 0, 0); }
  void ClickAt(HWND h, int x, int y) const {
    SendMessageW(h, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
    SendMessageW(h, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
  }
  // A mouse click on a list item.
  void ClickItem(std::string_view list, int index) const {
    HWND h = D(list);
    SendMessageW(h, LB_SETTOPINDEX, index, 0);
    RECT r{};
    SendMessageW(h, LB_GETITEMRECT, index, reinterpret_cast<LPARAM>(&r));
    ClickAt(h, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
  }
  // Replaces the text of an edit field by typing: select all, delete, then the characters, all
  // posted through the dialog's message loop as a user's keys are; returns once they are handled.
  void Type(std::string_view edit, std::string_view cp932) const {
    HWND h = D(edit);
    PostMessageW(h, EM_SETSEL, 0, -1);
    PostMessageW(h, WM_CHAR, VK_BACK, 1);
    p->PostChars(h, cp932);
    p->Drain();
  }
  std::string Text(std::string_view control) const { return p->Text(D(control)); }
  // The radio button of a radio group with that caption.
  HWND Radio(std::string_view group, std::string_view caption) const {
    for (HWND c = GetWindow(D(group), GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
      if (p->Text(c) == caption) return c;
    }
    return nullptr;
  }
  bool Checked(std::string_view group, std::string_view caption) const {
    return SendMessageW(Radio(group, caption), BM_GETCHECK, 0, 0) == BST_CHECKED;
  }
  void ClickRadio(std::string_view group, std::string_view caption) const {
    SendMessageW(Radio(group, caption), BM_CLICK, 0, 0);
  }
  int Count(std::string_view list) const {
    return static_cast<int>(SendMessageW(D(list), LB_GETCOUNT, 0, 0));
  }
  int Selected(std::string_view list) const {
    return static_cast<int>(SendMessageW(D(list), LB_GETCURSEL, 0, 0));
  }
  std::string Item(std::string_view list, int index) const { return ListBoxItem(D(list), index); }
  std::vector<std::string> Items(std::string_view list) const {
    std::vector<std::string> out;
    for (int i = 0, n = Count(list); i < n; ++i) out.push_back(Item(list, i));
    return out;
  }
  std::vector<std::string> ComboItems(std::string_view combo) const {
    std::vector<std::string> out;
    for (int i = 0, n = p->ComboCount(combo); i < n; ++i) out.push_back(p->ComboItem(combo, i));
    return out;
  }
  SIZE PaletteClient() const {
    RECT r = p->ClientRectOf(p->Window());
    return {r.right, r.bottom};
  }
  bool PaletteClientIs(int w, int h) const {
    SIZE s = PaletteClient();
    return s.cx == w && s.cy == h;
  }

  TempFolder dir;
  std::unique_ptr<Palette> p;
};

const std::vector<std::string> kUnits = {"実寸mm", "図寸mm", "実寸ｍ", "図寸ｍ"};

}  // namespace

TEST_F(Editor, FormLayoutHelpTextPrefillAndKeyboardOrder) {
  Start(Settings(0, {{}, {}, {"1", "2実寸ｍ"}}),
        ParameterFile({"50図寸mm", "0.5", kU, "10", "20", "30", "4", "abc"}, 0, 0));
  Open();
  HWND d = p->Dialog();
  EXPECT_EQ(p->Text(d), kCaption);
  EXPECT_EQ(GetWindow(d, GW_OWNER), p->Window());
  EXPECT_EQ(
      GetWindowLongW(d, GWL_STYLE) & (WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_THICKFRAME),
      WS_SYSMENU | WS_MINIMIZEBOX);
  RECT r;
  GetWindowRect(d, &r);
  EXPECT_EQ(r.left, 193);
  EXPECT_EQ(r.top, 115);
  r = p->ClientRectOf(d);
  EXPECT_EQ(r.right, 338);
  EXPECT_EQ(r.bottom, 283);
  EXPECT_EQ(SendMessageW(D("PageControl1"), TCM_GETITEMCOUNT, 0, 0), 9);
  EXPECT_TRUE(IsWindowVisible(D("TabSheet1"))) << "the first showing opens on the first tab";

  // The help text, line by line with its full-width spaces; read-only.
  EXPECT_EQ(
      Text("Memo1"),
      "※各値入力では数式表現は使えません。\r\n　\r\nX半径・Y半径・偏平率の値\r\n"
      "　0より大きい正の値で入力して下さい。\r\n　\r\n始角・終角・円弧角・傾き\r\n"
      "　値は［°］入力です。\r\n　度分秒で入力する場合は\r\n"
      "　CAD本体の基本機能と同様、\r\n　例：10°20’30”の場合\r\n　　　10@@20@30\r\n"
      "　又は\r\n　　　10**20*30\r\n　のような形式で入力して下さい。\r\n　\r\n円弧角\r\n"
      "　算出される終角は\r\n　正の値の場合には反時計回り方向、\r\n"
      "　負の値の場合には時計回り方向、\r\n　になります。\r\n"
      "　360°以上の場合、円として作図します。\r\n　\r\n多重指定の分割数\r\n"
      "　2以上の整数値で入力して下さい。\r\n　\r\n※分割数で大きな値を入れてしまった場合\r\n"
      "　処理時間がかなり掛かってしまって、\r\n　フリーズした？と思われる可能性があります。\r\n"
      "　それを回避するため、作図処理中に\r\n　[ESC]キーを押す事により中断出来るように\r\n"
      "　してあります。");
  EXPECT_TRUE(GetWindowLongW(D("Memo1"), GWL_STYLE) & ES_READONLY);
  EXPECT_EQ(Text("Button1"), "ＯＫ(&Y)");
  EXPECT_EQ(Text("Button2"), "キャンセル(&N)");

  // Each kind's controls where the layout puts them, found by their names.
  struct KindNames {
    const char *add, *replace, *remove;
    int editLeft, editWidth;
  };
  // clang-format off
  const KindNames kinds[9] = {
      {},
      {.add = "Button6",  .replace = "Button7",  .remove = "Button5",  .editLeft = 56, .editWidth = 121},
      {.add = "Button31", .replace = "Button32", .remove = "Button30", .editLeft = 64, .editWidth = 113},
      {.add = "Button11", .replace = "Button12", .remove = "Button10", .editLeft = 56, .editWidth = 121},
      {.add = "Button16", .replace = "Button17", .remove = "Button15", .editLeft = 56, .editWidth = 121},
      {.add = "Button21", .replace = "Button22", .remove = "Button20", .editLeft = 56, .editWidth = 121},
      {.add = "Button26", .replace = "Button27", .remove = "Button25", .editLeft = 64, .editWidth = 113},
      {.add = "Button36", .replace = "Button37", .remove = "Button35", .editLeft = 64, .editWidth = 113},
      {.add = "Button41", .replace = "Button42", .remove = "Button40", .editLeft = 56, .editWidth = 121},
  };
  // clang-format on
  for (int k = 1; k <= 8; ++k) {
    SCOPED_TRACE(k);
    std::string n = std::to_string(k);
    HWND list = D("ListBox" + n), edit = D("Edit" + n);
    ASSERT_TRUE(list && edit);
    EXPECT_EQ(p->PositionOf(list).x, 0);
    EXPECT_EQ(p->PositionOf(list).y, 16);
    EXPECT_EQ(p->PositionOf(edit).x, kinds[k].editLeft);
    EXPECT_EQ(p->PositionOf(edit).y, 8);
    GetWindowRect(edit, &r);
    EXPECT_EQ(r.right - r.left, kinds[k].editWidth);
    EXPECT_EQ(Text(kinds[k].add), "追加登録");
    EXPECT_EQ(Text(kinds[k].replace), "編集登録");
    EXPECT_EQ(Text(kinds[k].remove), "削除");
    EXPECT_EQ(p->PositionOf(D(kinds[k].add)).y, 184);
  }

  // The palette's values prefill the fields; length kinds split off their unit.
  EXPECT_EQ(Text("Edit1"), "50");
  EXPECT_TRUE(Checked("RadioGroup2", "図寸mm"));
  EXPECT_EQ(Text("Edit3"), kU);
  EXPECT_TRUE(Checked("RadioGroup3", "実寸mm"));
  EXPECT_EQ(Text("Edit2"), "0.5");
  EXPECT_EQ(Text("Edit8"), "abc");
  EXPECT_TRUE(Checked("RadioGroup1", "横型"));
  EXPECT_FALSE(Checked("RadioGroup1", "縦型"));
  // A click on a list item fills the fields, unit included.
  Tab(3);
  ClickItem("ListBox3", 1);
  EXPECT_EQ(Text("Edit3"), "2");
  EXPECT_TRUE(Checked("RadioGroup3", "実寸ｍ"));
  EXPECT_FALSE(Checked("RadioGroup3", "実寸mm"));

  // Tab walks the kind tab in its order, then the bottom strip, and comes back.
  ClickItem("ListBox3", 0);
  ASSERT_EQ(Focus(), D("ListBox3"));
  const std::vector<HWND> order = {
      D("Button8"),  D("Button9"),  D("Button10"), D("Edit3"),   Radio("RadioGroup3", "実寸mm"),
      D("Button11"), D("Button12"), D("Button1"),  D("Button2"), D("ListBox3")};
  for (std::size_t i = 0; i < order.size(); ++i) {
    HWND before = Focus();
    PostKey(WM_KEYDOWN, VK_TAB);
    EXPECT_TRUE(WaitFor([&] { return Focus() != before; })) << i;
    EXPECT_EQ(Focus(), order[i]) << i;
  }
  Cancel();
}

// What each kind's register buttons take in and what they store; nullopt: rejected.
struct EntryCase {
  int kind;
  const char* typed;
  int unit;  // length kinds only
  std::optional<std::string> stored;
};

const EntryCase kEntryCases[] = {
    {.kind = 1, .typed = "100", .unit = 1, .stored = "100図寸mm"},
    {.kind = 1, .typed = "100", .unit = 2, .stored = "100ｍ"},
    {.kind = 1, .typed = "100", .unit = 0, .stored = "100"},
    {.kind = 1, .typed = "7", .unit = 3, .stored = "7図寸ｍ"},
    {.kind = 1, .typed = " 100 ", .unit = 1, .stored = " 100 図寸mm"},
    {.kind = 1, .typed = "100mm", .unit = 1, .stored = "100mm図寸mm"},
    {.kind = 1, .typed = "0", .unit = 0, .stored = "0"},
    {.kind = 1, .typed = "-5", .unit = 0, .stored = "-5"},
    {.kind = 1, .typed = "abc", .unit = 1, .stored = std::nullopt},
    {.kind = 1, .typed = "１００", .unit = 0, .stored = std::nullopt},
    {.kind = 1, .typed = "", .unit = 0, .stored = std::nullopt},
    {.kind = 3, .typed = "25", .unit = 3, .stored = "25図寸ｍ"},
    {.kind = 3, .typed = "1 2", .unit = 0, .stored = "1 2"},
    {.kind = 3, .typed = "　", .unit = 1, .stored = std::nullopt},
    {.kind = 2, .typed = "0.5", .unit = 0, .stored = "0.5"},
    {.kind = 2, .typed = " 0. 5 ", .unit = 0, .stored = "0.5"},
    {.kind = 2, .typed = ".5", .unit = 0, .stored = ".5"},
    {.kind = 2, .typed = "1e-10", .unit = 0, .stored = "1e-10"},
    {.kind = 2, .typed = "1e10", .unit = 0, .stored = "1e10"},
    {.kind = 2, .typed = "10000000000", .unit = 0, .stored = "10000000000"},
    {.kind = 2, .typed = "0", .unit = 0, .stored = std::nullopt},
    {.kind = 2, .typed = "-0.5", .unit = 0, .stored = std::nullopt},
    {.kind = 2, .typed = "1e11", .unit = 0, .stored = std::nullopt},
    {.kind = 2, .typed = "10000000001", .unit = 0, .stored = std::nullopt},
    {.kind = 2, .typed = "9e-11", .unit = 0, .stored = std::nullopt},
    {.kind = 2, .typed = "1,5", .unit = 0, .stored = std::nullopt},
    {.kind = 2, .typed = "1/2", .unit = 0, .stored = std::nullopt},
    {.kind = 2, .typed = "0.5mm", .unit = 0, .stored = std::nullopt},
    {.kind = 2, .typed = "０．５", .unit = 0, .stored = std::nullopt},
    {.kind = 4, .typed = "1 0", .unit = 0, .stored = "10"},
    {.kind = 4, .typed = "10@@20@30", .unit = 0, .stored = "10@@20@30"},
    {.kind = 4, .typed = "10**20*30", .unit = 0, .stored = "10**20*30"},
    {.kind = 4, .typed = "１０", .unit = 0, .stored = std::nullopt},
    {.kind = 5, .typed = " -4　5 ", .unit = 0, .stored = "-45"},
    {.kind = 5, .typed = "x", .unit = 0, .stored = std::nullopt},
    {.kind = 6, .typed = "360", .unit = 0, .stored = "360"},
    {.kind = 6, .typed = "", .unit = 0, .stored = std::nullopt},
    {.kind = 7, .typed = "2", .unit = 0, .stored = "2"},
    {.kind = 7, .typed = "10000", .unit = 0, .stored = "10000"},
    {.kind = 7, .typed = "1 0", .unit = 0, .stored = "10"},
    {.kind = 7, .typed = "1", .unit = 0, .stored = std::nullopt},
    {.kind = 7, .typed = "0", .unit = 0, .stored = std::nullopt},
    {.kind = 7, .typed = "10001", .unit = 0, .stored = std::nullopt},
    {.kind = 7, .typed = "02", .unit = 0, .stored = std::nullopt},
    {.kind = 7, .typed = "+5", .unit = 0, .stored = std::nullopt},
    {.kind = 7, .typed = "5.0", .unit = 0, .stored = std::nullopt},
    {.kind = 7, .typed = "$10", .unit = 0, .stored = std::nullopt},
    {.kind = 7, .typed = "-3", .unit = 0, .stored = std::nullopt},
    {.kind = 7, .typed = "１０", .unit = 0, .stored = std::nullopt},
    {.kind = 8, .typed = "abc1", .unit = 0, .stored = "abc1"},
    {.kind = 8, .typed = "abc", .unit = 0, .stored = std::nullopt},
};

TEST_F(Editor, EachKindAcceptsByItsRuleOnAddAndReplace) {
  // One entry per kind to replace.
  Start(Settings(0, {{"1"}, {"1"}, {"1"}, {"1"}, {"1"}, {"1"}, {"2"}, {"1"}}));
  Open();
  const char* add[] = {"",         "Button6",  "Button31", "Button11", "Button16",
                       "Button21", "Button26", "Button36", "Button41"};
  const char* replace[] = {"",         "Button7",  "Button32", "Button12", "Button17",
                           "Button22", "Button27", "Button37", "Button42"};
  std::vector<std::vector<std::string>> expected(9);
  for (int k = 1; k <= 8; ++k) expected[static_cast<std::size_t>(k)] = {k == 7 ? "2" : "1"};
  for (const EntryCase& c : kEntryCases) {
    SCOPED_TRACE(std::to_string(c.kind) + " '" + c.typed + "'");
    const std::string n = std::to_string(c.kind);
    const std::string list = "ListBox" + n, edit = "Edit" + n;
    auto& items = expected[static_cast<std::size_t>(c.kind)];
    Tab(c.kind);
    ClickItem(list, 0);
    if (c.kind == 1 || c.kind == 3)
      ClickRadio(c.kind == 1 ? "RadioGroup2" : "RadioGroup3", kUnits[c.unit]);
    Type(edit, c.typed);
    ASSERT_EQ(Text(edit), c.typed);

    Click(replace[c.kind]);
    if (c.stored) items[0] = *c.stored;
    EXPECT_EQ(Items(list), items) << "replace";
    EXPECT_EQ(Selected(list), 0);
    EXPECT_EQ(Focus(), c.stored ? D(replace[c.kind]) : D(edit));

    Click(add[c.kind]);
    if (c.stored) items.push_back(*c.stored);
    EXPECT_EQ(Items(list), items) << "add";
    EXPECT_EQ(Selected(list), 0);
    EXPECT_EQ(Focus(), c.stored ? D(add[c.kind]) : D(edit));
    EXPECT_EQ(Text(edit), c.typed);
  }
  // The same text added twice stands twice.
  Tab(8);
  Type("Edit8", "abc1");
  Click("Button41");
  expected[8].push_back("abc1");
  EXPECT_EQ(Items("ListBox8"), expected[8]);

  // OK hands the lists to the store, which the palette's lists then show.
  Ok();
  auto withPlaceholder = [](std::vector<std::string> v) {
    v.insert(v.begin(), kU);
    return v;
  };
  EXPECT_EQ(ComboItems("ComboBox2"), withPlaceholder(expected[2]));
  EXPECT_EQ(ComboItems("ComboBox8"), withPlaceholder(expected[7]));
  ASSERT_TRUE(p->Close());
  EXPECT_EQ(dir.Read(L"k318z.dat"), Settings(0, {expected.begin() + 1, expected.end()}));
}

TEST_F(Editor, AddStopsAt32766AndReplaceNeedsASelection) {
  std::vector<std::string> big(32765, "5");
  Start(Settings(0, {{}, {}, {}, {"10", "20"}, {}, {}, {}, big}));
  Open();
  Tab(8);
  ASSERT_EQ(Count("ListBox8"), 32765);
  Type("Edit8", "7");
  Click("Button41");
  EXPECT_EQ(Count("ListBox8"), 32766);
  EXPECT_EQ(Item("ListBox8", 32765), "7");
  Type("Edit8", "8");
  Click("Button41");
  EXPECT_EQ(Count("ListBox8"), 32766);
  EXPECT_EQ(Item("ListBox8", 32765), "7");
  // Full: not even the test runs, so the focus stays on the button.
  Type("Edit8", "abc");
  Click("Button41");
  EXPECT_EQ(Count("ListBox8"), 32766);
  EXPECT_EQ(Focus(), D("Button41"));
  // Replace still works on a full list.
  ClickItem("ListBox8", 32765);
  Type("Edit8", "9");
  Click("Button42");
  EXPECT_EQ(Count("ListBox8"), 32766);
  EXPECT_EQ(Item("ListBox8", 32765), "9");

  // Items but no selection, and an empty list: replace does nothing, even for a bad text.
  Tab(4);
  ASSERT_EQ(Selected("ListBox4"), -1);
  for (const char* typed : {"abc", "30"}) {
    Type("Edit4", typed);
    Click("Button17");
    EXPECT_EQ(Items("ListBox4"), (std::vector<std::string>{"10", "20"}));
    EXPECT_EQ(Focus(), D("Button17"));
  }
  Tab(5);
  Type("Edit5", "abc");
  Click("Button22");
  EXPECT_EQ(Count("ListBox5"), 0);
  EXPECT_EQ(Focus(), D("Button22"));

  Ok();
  EXPECT_EQ(p->ComboCount("ComboBox9"), 32767);
  EXPECT_EQ(p->ComboItem("ComboBox9", 32766), "9");
}

TEST_F(Editor, MoveAndDeleteKeepTheEditFieldAndTheMovedEntrySelected) {
  Start(Settings(0, {{}, {"0.5"}, {}, {"10", "20", "30"}, {}, {"1", "2", "3"}}));
  Open();
  Tab(6);
  ClickItem("ListBox6", 1);
  EXPECT_EQ(Text("Edit6"), "2");
  Type("Edit6", "zz9");
  struct Step {
    const char* button;
    std::vector<std::string> items;
    int selected;
  };
  const Step steps[] = {
      {.button = "Button23", .items = {"2", "1", "3"}, .selected = 0},  // ▲
      {.button = "Button23", .items = {"2", "1", "3"}, .selected = 0},  // ▲ on the first: nothing
      {.button = "Button24", .items = {"1", "2", "3"}, .selected = 1},  // ▼
      {.button = "Button24", .items = {"1", "3", "2"}, .selected = 2},  // ▼
      {.button = "Button24", .items = {"1", "3", "2"}, .selected = 2},  // ▼ on the last: nothing
      {.button = "Button25", .items = {"1", "3"}, .selected = -1},  // 削除 leaves nothing selected
      {.button = "Button25", .items = {"1", "3"}, .selected = -1},  // so a second 削除 does nothing
      {.button = "Button23", .items = {"1", "3"}, .selected = -1},  // nor ▲ and ▼
      {.button = "Button24", .items = {"1", "3"}, .selected = -1},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.button);
    Click(s.button);
    EXPECT_EQ(Items("ListBox6"), s.items);
    EXPECT_EQ(Selected("ListBox6"), s.selected);
    EXPECT_EQ(Text("Edit6"), "zz9");
  }
  // A single entry moves nowhere.
  Tab(2);
  ClickItem("ListBox2", 0);
  Click("Button28");
  Click("Button29");
  EXPECT_EQ(Items("ListBox2"), (std::vector<std::string>{"0.5"}));
  EXPECT_EQ(Selected("ListBox2"), 0);

  // After a mouse click on ▼, Enter presses ▼ again, not OK.
  Tab(4);
  ClickItem("ListBox4", 0);
  ClickAt(D("Button14"), 5, 5);
  ASSERT_EQ(Focus(), D("Button14"));
  ASSERT_EQ(Items("ListBox4"), (std::vector<std::string>{"20", "10", "30"}));
  PostKey(WM_KEYDOWN, VK_RETURN);
  p->Drain();
  EXPECT_TRUE(IsWindowVisible(p->Dialog()));
  EXPECT_EQ(Items("ListBox4"), (std::vector<std::string>{"20", "30", "10"}));
  EXPECT_EQ(Selected("ListBox4"), 2);

  Ok();
  EXPECT_EQ(ComboItems("ComboBox7"), (std::vector<std::string>{kU, "1", "3"}));
}

TEST_F(Editor, OkRearrangesThePaletteAndRefillsItsListsKeepingTheShownTexts) {
  Start(Settings(0, {{"100"}, {"0.7"}}), ParameterFile({"77", kU, kU, kU, kU, kU, kU, kU}, 0, 0));
  ASSERT_TRUE(PaletteClientIs(1038, 43));
  // Two lists already filled before the dialog: one dropped down, one walked with a key.
  ASSERT_EQ(ComboItems("ComboBox1"), (std::vector<std::string>{kU, "100"}));
  p->Key("ComboBox2", VK_DOWN);
  ASSERT_EQ(SendMessageW(p->Control("ComboBox2"), CB_GETCOUNT, 0, 0), 2);
  ULONGLONG written = dir.WriteTime(L"k318.dat");
  Open();
  ClickRadio("RadioGroup1", "縦型");
  Tab(2);
  Type("Edit2", "0.3");
  Click("Button31");
  Tab(1);
  Type("Edit1", "200");
  ClickRadio("RadioGroup2", "図寸mm");
  Click("Button6");
  // The palette takes no input meanwhile: a click on its settings button opens no second dialog,
  // which would start again from the store and lose the edits above. The click on a list item
  // after it shows that both clicks have been handled.
  EXPECT_FALSE(IsWindowEnabled(p->Window()));
  MouseClick(p->Control("Button1"));
  const HWND list = D("ListBox1");
  SendMessageW(list, LB_SETTOPINDEX, 0, 0);
  RECT item{};
  SendMessageW(list, LB_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&item));
  MouseClick(list, {(item.left + item.right) / 2, (item.top + item.bottom) / 2});
  ASSERT_TRUE(WaitFor([&] { return Selected("ListBox1") == 1; }));
  EXPECT_TRUE(IsWindowVisible(p->Dialog()));
  Ok();
  EXPECT_TRUE(WaitFor([&] { return PaletteClientIs(201, 258); }))
      << PaletteClient().cx << "x" << PaletteClient().cy;
  EXPECT_EQ(ComboItems("ComboBox1"), (std::vector<std::string>{kU, "100", "200図寸mm"}));
  EXPECT_EQ(ComboItems("ComboBox2"), (std::vector<std::string>{kU, "0.7", "0.3"}));
  EXPECT_EQ(p->Text("ComboBox1"), "77");
  EXPECT_EQ(dir.WriteTime(L"k318.dat"), written);

  Open();
  EXPECT_TRUE(IsWindowVisible(D("TabSheet2"))) << "reopens on the tab it closed on";
  EXPECT_TRUE(Checked("RadioGroup1", "縦型"));
  ClickRadio("RadioGroup1", "横型");
  Ok();
  EXPECT_TRUE(WaitFor([&] { return PaletteClientIs(1038, 43); }));
  ASSERT_TRUE(p->Close());
  EXPECT_EQ(dir.Read(L"k318z.dat"), Settings(0, {{"100", "200図寸mm"}, {"0.7", "0.3"}}));
}

TEST_F(Editor, CancelEscAndTheCloseBoxChangeNothing) {
  const std::string settings = Settings(0, {{"100", "50図寸mm"}});
  Start(settings);
  enum How { kCancelButton, kEsc, kCloseBox, kEnterOnCancel };
  for (How how : {kCancelButton, kEsc, kCloseBox, kEnterOnCancel}) {
    SCOPED_TRACE(how);
    Open();
    ClickRadio("RadioGroup1", "縦型");
    Tab(1);
    ClickItem("ListBox1", 0);
    Click("Button5");
    Type("Edit1", "300");
    Click("Button6");
    ASSERT_EQ(Items("ListBox1"), (std::vector<std::string>{"50図寸mm", "300"}));
    if (how == kCancelButton) {
      Click("Button2");
    } else if (how == kEsc) {
      PostKey(WM_KEYDOWN, VK_ESCAPE);
    } else if (how == kCloseBox) {
      PostMessageW(p->Dialog(), WM_SYSCOMMAND, SC_CLOSE, 0);
    } else {
      // Tab from "追加登録" to the Cancel button: Enter then presses the focused button.
      for (int i = 0; i < 3; ++i) {
        HWND before = Focus();
        PostKey(WM_KEYDOWN, VK_TAB);
        ASSERT_TRUE(WaitFor([&] { return Focus() != before; }));
      }
      ASSERT_EQ(Focus(), D("Button2"));
      PostKey(WM_KEYDOWN, VK_RETURN);
    }
    WaitClosed();
    EXPECT_TRUE(PaletteClientIs(1038, 43));
    EXPECT_EQ(ComboItems("ComboBox1"), (std::vector<std::string>{kU, "100", "50図寸mm"}));
    // The next showing starts again from the store.
    Open();
    EXPECT_EQ(Items("ListBox1"), (std::vector<std::string>{"100", "50図寸mm"}));
    EXPECT_TRUE(Checked("RadioGroup1", "横型"));
    Cancel();
  }
  ASSERT_TRUE(p->Close());
  EXPECT_EQ(dir.Read(L"k318z.dat"), settings);
}

TEST_F(Editor, EnterInAnEditFieldIsOkAndRegistersNothing) {
  Start(Settings(0, {{"100"}}));
  Open();
  ClickRadio("RadioGroup1", "縦型");
  Tab(1);
  ClickAt(D("Edit1"), 5, 5);
  ASSERT_EQ(Focus(), D("Edit1"));
  Type("Edit1", "300");
  PostKey(WM_KEYDOWN, VK_RETURN);
  WaitClosed();
  EXPECT_TRUE(WaitFor([&] { return PaletteClientIs(201, 258); }));
  EXPECT_EQ(ComboItems("ComboBox1"), (std::vector<std::string>{kU, "100"}));
}

TEST_F(Editor, ScreenTypeOutOfRangeShowsItsNearestChoiceAndOkStoresTheChoice) {
  struct Case {
    int stored;
    bool horizontal, vertical;
    int afterOk;
  };
  for (const Case& c : {Case{5, false, true, 1}, Case{-3, false, false, -1}}) {
    SCOPED_TRACE(c.stored);
    dir.Write(L"k318z.dat", Settings(c.stored, {}));
    Palette palette(dir);
    ASSERT_TRUE(palette.WaitShown());
    ASSERT_TRUE(palette.OpenDialog());
    auto checked = [&](std::string_view caption) {
      for (HWND r = GetWindow(palette.DialogControl("RadioGroup1"), GW_CHILD); r;
           r = GetWindow(r, GW_HWNDNEXT)) {
        if (palette.Text(r) == caption) return SendMessageW(r, BM_GETCHECK, 0, 0) == BST_CHECKED;
      }
      return false;
    };
    EXPECT_EQ(checked("横型"), c.horizontal);
    EXPECT_EQ(checked("縦型"), c.vertical);
    SendMessageW(palette.DialogControl("Button1"), BM_CLICK, 0, 0);
    ASSERT_TRUE(palette.WaitDialogClosed());
    ASSERT_TRUE(palette.Close());
    EXPECT_EQ(dir.Read(L"k318z.dat"), Settings(c.afterOk, {}));
  }
}

TEST_F(Editor, EditsSurviveARestartWithTheirOrderAndPositionsByteForByte) {
  Positions at{300, 200, 250, 150};
  Start(Settings(1, {{" 5 "}, {}, {"1"}, {}, {"10", "20", "30"}, {}, {"4"}}, at));
  Open();
  RECT r;
  GetWindowRect(p->Dialog(), &r);
  EXPECT_EQ(r.left, 250);
  EXPECT_EQ(r.top, 150);
  EXPECT_TRUE(IsWindowVisible(D("TabSheet1")));
  Tab(3);
  Type("Edit3", "12");
  ClickRadio("RadioGroup3", "実寸ｍ");
  Click("Button11");
  Tab(5);
  ClickItem("ListBox5", 1);
  Click("Button20");  // 削除 "20"
  ClickItem("ListBox5", 1);
  Click("Button18");  // ▲ "30"
  Tab(7);
  Type("Edit7", "1 6");
  Click("Button36");
  SetWindowPos(p->Dialog(), nullptr, 260, 170, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  Ok();
  const std::string expected = Settings(
      1, {{" 5 "}, {}, {"1", "12ｍ"}, {}, {"30", "10"}, {}, {"4", "16"}}, {300, 200, 260, 170});
  ASSERT_TRUE(p->Close());
  EXPECT_EQ(dir.Read(L"k318z.dat"), expected);

  p = std::make_unique<Palette>(dir);
  ASSERT_TRUE(p->WaitShown());
  GetWindowRect(p->Window(), &r);
  EXPECT_EQ(r.left, 300);
  EXPECT_EQ(r.top, 200);
  Open();
  GetWindowRect(p->Dialog(), &r);
  EXPECT_EQ(r.left, 260);
  EXPECT_EQ(r.top, 170);
  EXPECT_TRUE(IsWindowVisible(D("TabSheet1"))) << "a new run opens on the first tab";
  EXPECT_EQ(Items("ListBox3"), (std::vector<std::string>{"1", "12ｍ"}));
  EXPECT_EQ(Items("ListBox5"), (std::vector<std::string>{"30", "10"}));
  EXPECT_EQ(Items("ListBox7"), (std::vector<std::string>{"4", "16"}));
  EXPECT_EQ(Items("ListBox1"), (std::vector<std::string>{" 5 "}));
  Ok();
  ASSERT_TRUE(p->Close());
  EXPECT_EQ(dir.Read(L"k318z.dat"), expected);
}

TEST_F(Editor, FeedbackWrittenWhileTheDialogIsOpenComesAtTheFirstTickAfterIt) {
  Start("");
  Open();
  dir.Write(L"k318.ini",
            FeedbackFile(os::Now() + 0.5 / 86400, {"321", "0.5", "", "1", "2", "3", "4"}));
  // The timer is stopped while the dialog is open: a tick now does nothing.
  ASSERT_TRUE(Tick(*p));
  EXPECT_EQ(p->Text("ComboBox1"), kU);
  Cancel();
  ASSERT_TRUE(Tick(*p));
  EXPECT_EQ(p->Text("ComboBox1"), "321");
}

// An entry field holds whatever is pasted or loaded into it, and still takes typed characters,
// well beyond the edit control's default limit of 30000.
TEST_F(Editor, EntryFieldsHaveNoLengthLimit) {
  const std::string loaded(40000, '7'), pasted(40000, '5');
  Start(Settings(0, {{}, {}, {}, {}, {}, {}, {}, {loaded}}));
  Open();
  Tab(8);
  HWND edit = D("Edit8");

  // The loaded entry takes one more character at its end.
  ClickItem("ListBox8", 0);
  ASSERT_EQ(SendMessageW(edit, WM_GETTEXTLENGTH, 0, 0), 40000);
  ClickAt(edit, 5, 5);
  SendMessageW(edit, EM_SETSEL, 40000, 40000);
  p->PostChars(edit, "8");
  EXPECT_TRUE(WaitFor([&] { return SendMessageW(edit, WM_GETTEXTLENGTH, 0, 0) == 40001; }));
  Click("Button42");  // 編集登録

  // A pasted text arrives whole and is registered whole.
  ASSERT_TRUE(PutOnClipboard(pasted));
  SendMessageW(edit, EM_SETSEL, 0, -1);
  PostMessageW(edit, WM_PASTE, 0, 0);
  EXPECT_TRUE(WaitFor([&] { return Text("Edit8") == pasted; }))
      << SendMessageW(edit, WM_GETTEXTLENGTH, 0, 0);
  Click("Button41");  // 追加登録

  Ok();
  ASSERT_TRUE(p->Close());
  // Compared as a flag: a failure would otherwise print 160 kB.
  EXPECT_TRUE(dir.Read(L"k318z.dat") ==
              Settings(0, {{}, {}, {}, {}, {}, {}, {}, {loaded + "8", pasted}}));
}

// Closing from an edit field and opening again finds the focus still there, on the same tab; the
// first showing of a run has it on the first control of the first tab.
TEST_F(Editor, TheFocusStaysWhereTheLastShowingLeftIt) {
  Start(Settings(0, {{}, {}, {}, {"10"}}));
  Open();
  EXPECT_EQ(Focus(), Radio("RadioGroup1", "横型"));
  Tab(4);
  ClickAt(D("Edit4"), 5, 5);
  ASSERT_EQ(Focus(), D("Edit4"));
  PostKey(WM_KEYDOWN, VK_ESCAPE);
  WaitClosed();
  Open();
  EXPECT_TRUE(IsWindowVisible(D("TabSheet5")));
  EXPECT_EQ(Focus(), D("Edit4"));
  // Closed by Enter from the list box: the list box has it the next time.
  ClickItem("ListBox4", 0);
  ASSERT_EQ(Focus(), D("ListBox4"));
  PostKey(WM_KEYDOWN, VK_RETURN);
  WaitClosed();
  Open();
  EXPECT_EQ(Focus(), D("ListBox4"));
  Cancel();
}

// A tab chosen on its header (by Alt+digit, an arrow key or a click) shows its sheet alone, and
// Tab from the header goes to the first control of that sheet, before the bottom strip's
// buttons; Shift+Tab goes back to the stop before the header.
TEST_F(Editor, TabFromATabHeaderEntersItsSheet) {
  Start(Settings(0, {{"1"}, {}, {}, {}, {}, {}, {}, {"2"}}));
  Open();
  enum How { kAltDigit, kRightFromThePreviousTab, kClickOnTheGeneralHeader };
  struct Case {
    How how;
    int kind;  // of the tab chosen; 0: the general tab
    std::function<HWND()> first;
  };
  // The click comes before Alt+8, which scrolls the general tab's header out of the strip, and
  // before the arrow key. Under Wine an arrow key leaves the pressed mark on the tab it leaves,
  // and a click on a marked tab that is not the selected one then selects nothing.
  const Case cases[] = {
      {.how = kAltDigit, .kind = 0, .first = [&] { return Radio("RadioGroup1", "横型"); }},
      {.how = kAltDigit, .kind = 1, .first = [&] { return D("ListBox1"); }},
      {.how = kClickOnTheGeneralHeader,
       .kind = 0,
       .first = [&] { return Radio("RadioGroup1", "縦型"); }},
      {.how = kRightFromThePreviousTab, .kind = 1, .first = [&] { return D("ListBox1"); }},
      {.how = kAltDigit, .kind = 8, .first = [&] { return D("ListBox8"); }},
  };
  auto shownSheets = [&] {
    std::vector<int> shown;
    for (int k = 0; k <= 8; ++k) {
      if (IsWindowVisible(D("TabSheet" + std::to_string(k + 1)))) shown.push_back(k);
    }
    return shown;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.how) + ", kind " + std::to_string(c.kind));
    if (c.how == kAltDigit) {
      Tab(c.kind);
    } else if (c.how == kRightFromThePreviousTab) {
      Tab(c.kind - 1);
      PostKey(WM_KEYDOWN, VK_RIGHT);
      p->Drain();
    } else {
      ClickRadio("RadioGroup1", "縦型");  // the group is entered at its checked button
      ClickAt(D("PageControl1"), 12, 8);  // the general tab's header, the first from the left
    }
    ASSERT_TRUE(WaitFor([&] { return Focus() == D("PageControl1"); }));
    EXPECT_EQ(shownSheets(), std::vector<int>{c.kind});
    PostKey(WM_KEYDOWN, VK_TAB);
    EXPECT_TRUE(WaitFor([&] { return Focus() != D("PageControl1"); }));
    EXPECT_EQ(Focus(), c.first());
  }

  // Shift+Tab, through the real input path (a posted key carries no Shift): the stop before the
  // page control is the last button of the bottom strip.
  SetForegroundWindow(p->Dialog());
  ASSERT_TRUE(WaitFor([&] { return GetForegroundWindow() == p->Dialog(); }));
  Tab(3);
  ASSERT_TRUE(WaitFor([&] { return Focus() == D("PageControl1"); }));
  PressKeys({VK_SHIFT, VK_TAB});
  EXPECT_TRUE(WaitFor([&] { return Focus() != D("PageControl1"); }));
  EXPECT_EQ(Focus(), D("Button2"));
  Cancel();
}

// Tab into the help text leaves its caret at the top, nothing selected and nothing scrolled.
TEST_F(Editor, TabIntoTheHelpTextNeitherSelectsNorScrolls) {
  Start("");
  Open();
  ASSERT_EQ(Focus(), Radio("RadioGroup1", "横型"));
  PostKey(WM_KEYDOWN, VK_TAB);
  ASSERT_TRUE(WaitFor([&] { return Focus() == D("Memo1"); }));
  auto sel = static_cast<DWORD>(SendMessageW(D("Memo1"), EM_GETSEL, 0, 0));
  EXPECT_EQ(LOWORD(sel), 0);
  EXPECT_EQ(HIWORD(sel), 0);
  EXPECT_EQ(SendMessageW(D("Memo1"), EM_GETFIRSTVISIBLELINE, 0, 0), 0);
  Cancel();
}

namespace {
// Keys pressed together as a user presses them, released in reverse order: through the system's
// input queue to the window in front, so that the program sees Ctrl and Shift held (posted
// messages carry no key state).
void Press(std::initializer_list<WORD> chord) {
  std::vector<INPUT> in;
  auto add = [&](WORD vk, DWORD up) {
    INPUT i{};
    i.type = INPUT_KEYBOARD;
    i.ki.wVk = vk;
    i.ki.wScan = static_cast<WORD>(MapVirtualKeyW(vk, MAPVK_VK_TO_VSC));
    i.ki.dwFlags = up | (vk == VK_PRIOR || vk == VK_NEXT ? KEYEVENTF_EXTENDEDKEY : 0);
    in.push_back(i);
  };
  for (WORD vk : chord) add(vk, 0);
  for (auto vk = std::rbegin(chord); vk != std::rend(chord); ++vk) add(*vk, KEYEVENTF_KEYUP);
  SendInput(static_cast<UINT>(in.size()), in.data(), sizeof(INPUT));
}
}  // namespace

// Ctrl+Tab / Ctrl+Page Down go to the next tab and Ctrl+Shift+Tab / Ctrl+Page Up to the previous,
// around the ends, wherever the focus is: on the header, in a list, an edit field, the help text or
// the buttons below the tabs. A focus on a control of the sheet that goes moves into the new sheet.
TEST_F(Editor, CtrlTabAndCtrlPageKeysStepThroughTheTabsFromAnywhere) {
  Start(Settings(0, {{"1"}, {"2"}, {}, {}, {}, {}, {}, {"8"}}));
  Open();
  SetForegroundWindow(p->Dialog());
  ASSERT_TRUE(WaitFor([&] { return GetForegroundWindow() == p->Dialog(); }));
  auto shown = [&] {
    return static_cast<int>(SendMessageW(D("PageControl1"), TCM_GETCURSEL, 0, 0));
  };
  auto sheet = [&](int index) { return D("TabSheet" + std::to_string(index + 1)); };
  struct Case {
    int from;           // the tab shown first (Alt+digit)
    const char* focus;  // where the focus is then; nullptr: the tab's header
    std::initializer_list<WORD> keys;
    int to;
  };
  const Case cases[] = {
      {.from = 0, .focus = nullptr, .keys = {VK_CONTROL, VK_TAB}, .to = 1},
      {.from = 1, .focus = "ListBox1", .keys = {VK_CONTROL, VK_NEXT}, .to = 2},
      {.from = 2, .focus = "Edit2", .keys = {VK_CONTROL, VK_SHIFT, VK_TAB}, .to = 1},
      {.from = 1, .focus = "Edit1", .keys = {VK_CONTROL, VK_PRIOR}, .to = 0},
      {.from = 0, .focus = "Memo1", .keys = {VK_CONTROL, VK_SHIFT, VK_TAB}, .to = 8},
      {.from = 8, .focus = "Button2", .keys = {VK_CONTROL, VK_TAB}, .to = 0},
      {.from = 0, .focus = nullptr, .keys = {VK_CONTROL, VK_PRIOR}, .to = 8},
      {.from = 8, .focus = "ListBox8", .keys = {VK_CONTROL, VK_NEXT}, .to = 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.from) + " -> " + std::to_string(c.to));
    Tab(c.from);
    ASSERT_TRUE(WaitFor([&] { return Focus() == D("PageControl1"); }));
    if (c.focus && std::string_view(c.focus) == "Button2") {
      // The Cancel button below the tabs: Shift+Tab from the header goes back to it.
      Press({VK_SHIFT, VK_TAB});
    } else if (c.focus) {
      ClickAt(D(c.focus), 5, 5);
    }
    HWND from = c.focus ? D(c.focus) : D("PageControl1");
    ASSERT_TRUE(WaitFor([&] { return Focus() == from; }));
    Press(c.keys);
    EXPECT_TRUE(WaitFor([&] { return shown() == c.to; }));
    Sync();
    EXPECT_EQ(shown(), c.to);
    EXPECT_TRUE(IsWindowVisible(sheet(c.to)));
    EXPECT_FALSE(IsWindowVisible(sheet(c.from)));
    if (c.focus && IsChild(sheet(c.from), from)) {
      EXPECT_TRUE(IsChild(sheet(c.to), Focus()));
    } else {
      EXPECT_EQ(Focus(), from);
    }
  }
  Cancel();
}

// A screen type outside the range checks neither radio button; Tab still enters the group, at its
// first button, whether from the header or back from the help text, so that the arrow keys can
// choose.
TEST_F(Editor, TabIntoARadioGroupWithNothingChosenLandsOnItsFirstButton) {
  Start(Settings(-3, {}));
  Open();
  ASSERT_FALSE(Checked("RadioGroup1", "横型"));
  ASSERT_FALSE(Checked("RadioGroup1", "縦型"));
  SetForegroundWindow(p->Dialog());
  ASSERT_TRUE(WaitFor([&] { return GetForegroundWindow() == p->Dialog(); }));
  Tab(0);
  ASSERT_TRUE(WaitFor([&] { return Focus() == D("PageControl1"); }));
  PostKey(WM_KEYDOWN, VK_TAB);
  EXPECT_TRUE(WaitFor([&] { return Focus() == Radio("RadioGroup1", "横型"); }));
  ClickAt(D("Memo1"), 5, 5);
  ASSERT_TRUE(WaitFor([&] { return Focus() == D("Memo1"); }));
  Press({VK_SHIFT, VK_TAB});
  EXPECT_TRUE(WaitFor([&] { return Focus() == Radio("RadioGroup1", "横型"); }));
  PostKey(WM_KEYDOWN, VK_DOWN);
  EXPECT_TRUE(WaitFor([&] { return Checked("RadioGroup1", "縦型"); }));
  Ok();
  ASSERT_TRUE(p->Close());
  EXPECT_EQ(dir.Read(L"k318z.dat"), Settings(1, {}));
}

// The ▲, ▼ and 削除 of each kind's tab act on that tab's list and leave the seven others alone,
// the last tab's (the tilt's) as well as the first's.
TEST_F(Editor, ListButtonsOfEveryTabActOnThatTabsListOnly) {
  struct TabButtons {
    int kind;
    const char *up, *down, *remove;
  };
  const TabButtons tabs[] = {
      {.kind = 1, .up = "Button3", .down = "Button4", .remove = "Button5"},
      {.kind = 2, .up = "Button28", .down = "Button29", .remove = "Button30"},
      {.kind = 3, .up = "Button8", .down = "Button9", .remove = "Button10"},
      {.kind = 4, .up = "Button13", .down = "Button14", .remove = "Button15"},
      {.kind = 5, .up = "Button18", .down = "Button19", .remove = "Button20"},
      {.kind = 6, .up = "Button23", .down = "Button24", .remove = "Button25"},
      {.kind = 7, .up = "Button33", .down = "Button34", .remove = "Button35"},
      {.kind = 8, .up = "Button38", .down = "Button39", .remove = "Button40"},
  };
  std::vector<std::vector<std::string>> lists;
  for (int k = 1; k <= 8; ++k) {
    const std::string n = std::to_string(k);
    lists.push_back({"a" + n, "b" + n, "c" + n});
  }
  Start(Settings(0, lists));
  Open();
  auto expectLists = [&](const char* after) {
    for (int k = 1; k <= 8; ++k) {
      EXPECT_EQ(Items("ListBox" + std::to_string(k)), lists[static_cast<std::size_t>(k - 1)])
          << "list " << k << " after " << after;
    }
  };
  for (const TabButtons& t : tabs) {
    SCOPED_TRACE("tab " + std::to_string(t.kind));
    const std::string list = "ListBox" + std::to_string(t.kind);
    auto& items = lists[static_cast<std::size_t>(t.kind - 1)];
    const std::string n = std::to_string(t.kind);
    Tab(t.kind);
    ClickItem(list, 1);
    ASSERT_EQ(Selected(list), 1);
    Click(t.up);
    items = {"b" + n, "a" + n, "c" + n};
    expectLists("▲");
    EXPECT_EQ(Selected(list), 0);
    Click(t.down);
    items = {"a" + n, "b" + n, "c" + n};
    expectLists("▼");
    EXPECT_EQ(Selected(list), 1);
    Click(t.remove);
    items = {"a" + n, "c" + n};
    expectLists("削除");
    EXPECT_EQ(Selected(list), -1);
  }
  Cancel();
}

// Completion after OK searches the new list: the entry that began with the typed text before is
// gone, and another stands where it stood.
TEST_F(Editor, CompletionAfterOkFindsTheNewList) {
  Start(Settings(0, {{"150"}}));
  HWND edit = p->ComboEdit("ComboBox1");
  SendMessageW(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L""));
  p->Type("ComboBox1", "1");
  ASSERT_EQ(p->Text("ComboBox1"), "150");
  Open();
  Tab(1);
  ClickItem("ListBox1", 0);
  Type("Edit1", "2");
  Click("Button7");  // 置換
  Type("Edit1", "17");
  Click("Button6");                                         // 追加登録
  const std::vector<std::string> list = Items("ListBox1");  // with the unit chosen, if any
  ASSERT_EQ(list.size(), 2U);
  ASSERT_EQ(list[0].rfind('2', 0), 0U);
  ASSERT_EQ(list[1].rfind("17", 0), 0U);
  Ok();
  ASSERT_EQ(ComboItems("ComboBox1"), (std::vector<std::string>{kU, list[0], list[1]}));
  SendMessageW(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L""));
  p->Type("ComboBox1", "1");
  EXPECT_EQ(p->Text("ComboBox1"), list[1]);
}
