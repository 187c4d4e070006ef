// The lists as another program reads them (a screen reader, a macro tool): every combo box of the
// palette, a moment after the start and after every OK of the settings dialog, and every list box
// of the dialog as soon as it shows, answer as boxes filled at once do; a key that reaches a box
// whose list is still being filled picks what it picks in a filled one.
#include <gtest/gtest.h>
#include <windows.h>

#include <ostream>
#include <vector>

#include "os/Text.h"
#include "tests/wine/Harness.h"

using namespace k318test;

namespace {

// An environment variable the next palette started inherits, removed again afterwards.
class Environment {
 public:
  Environment(const wchar_t* name, const wchar_t* value) : name_(name) {
    SetEnvironmentVariableW(name_, value);
  }
  ~Environment() { SetEnvironmentVariableW(name_, nullptr); }
  Environment(const Environment&) = delete;
  Environment& operator=(const Environment&) = delete;

 private:
  const wchar_t* name_;
};

// The combo boxes and the kind each one offers.
struct Box {
  const char* name;
  std::size_t kind;
};
constexpr Box kBoxes[] = {{"ComboBox1", 1}, {"ComboBox2", 2}, {"ComboBox3", 3},
                          {"ComboBox4", 4}, {"ComboBox5", 5}, {"ComboBox6", 4},
                          {"ComboBox7", 6}, {"ComboBox8", 7}, {"ComboBox9", 8}};

// What a box answers another program: its entries, the selected one, the text, the edit field's
// selection (the caret) and the first entry its list shows.
struct Answers {
  std::string box;
  std::vector<std::string> entries;
  LRESULT selected, top;
  std::string text;
  LRESULT editSelection;
  bool operator==(const Answers&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Answers& a) {
  os << a.box << ": " << a.entries.size() << " entries";
  if (!a.entries.empty())
    os << " (first \"" << a.entries.front() << "\", last \"" << a.entries.back() << "\")";
  return os << ", selected " << a.selected << ", top " << a.top << ", text \"" << a.text
            << "\", edit selection " << LOWORD(a.editSelection) << "-" << HIWORD(a.editSelection);
}

std::string Entry(HWND h, UINT lenMsg, UINT textMsg, LRESULT i) {
  auto n = SendMessageW(h, lenMsg, static_cast<WPARAM>(i), 0);
  if (n < 0) return "<error>";
  std::wstring w(static_cast<std::size_t>(n) + 1, L'\0');
  n = SendMessageW(h, textMsg, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(w.data()));
  w.resize(static_cast<std::size_t>(n < 0 ? 0 : n));
  return os::WideToCp932(w);
}

// Read with messages alone, as another program reads it; nothing is dropped down or typed.
Answers Read(const Palette& p, const char* name) {
  HWND h = p.Control(name);
  Answers a{name,
            {},
            SendMessageW(h, CB_GETCURSEL, 0, 0),
            SendMessageW(h, CB_GETTOPINDEX, 0, 0),
            p.Text(h),
            SendMessageW(p.ComboEdit(name), EM_GETSEL, 0, 0)};
  const LRESULT n = SendMessageW(h, CB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < n; ++i) a.entries.push_back(Entry(h, CB_GETLBTEXTLEN, CB_GETLBTEXT, i));
  return a;
}

std::vector<std::string> ReadList(HWND list) {
  std::vector<std::string> items;
  const LRESULT n = SendMessageW(list, LB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < n; ++i) items.push_back(Entry(list, LB_GETTEXTLEN, LB_GETTEXT, i));
  return items;
}

// Waits (against a hang only) until every box holds as many entries as its kind's list and the
// placeholder, then reads them all.
std::vector<Answers> ReadAll(const Palette& p, const std::vector<std::vector<std::string>>& kinds) {
  WaitFor(
      [&] {
        for (const Box& b : kBoxes) {
          if (SendMessageW(p.Control(b.name), CB_GETCOUNT, 0, 0) !=
              static_cast<LRESULT>(kinds[b.kind - 1].size()) + 1) {
            return false;
          }
        }
        return true;
      },
      120000);
  std::vector<Answers> all;
  for (const Box& b : kBoxes) all.push_back(Read(p, b.name));
  return all;
}

std::vector<std::string> Numbered(int count, const char* unit) {
  std::vector<std::string> v;
  v.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) v.push_back(std::to_string(i) + unit);
  return v;
}

// What another program reads from a palette whose lists are filled when they are given (atOnce,
// a switch of the test build) or as the program fills them: the boxes after the start, the
// dialog's list boxes as soon as it shows, and the boxes after each of two OKs (the first adding
// an entry to the flatness list). Each list box read must hold its kind's list.
std::vector<Answers> ReadThrough(bool atOnce) {
  std::vector<std::vector<std::string>> kinds = {
      Numbered(1200, "図寸mm"), {"0.5", "2"}, {},         Numbered(400, ""),
      {"90", "１８０"},         {"180"},      {"4", "8"}, {"15", "", "15"}};
  TempFolder dir;
  dir.Write(L"k318z.dat", Settings(0, kinds));
  dir.Write(L"k318.dat",
            ParameterFile({"1199図寸mm", "2", kU, "45", "90", "180", "8", "15"}, 0, 1));
  std::unique_ptr<Environment> fill;
  if (atOnce) fill = std::make_unique<Environment>(L"K318_TEST_FILL_LISTS_AT_ONCE", L"1");
  Palette p(dir);
  fill.reset();
  std::vector<Answers> seen;
  if (!p.WaitShown()) return seen;
  for (Answers& a : ReadAll(p, kinds)) seen.push_back(std::move(a));
  for (int ok = 0; ok < 2; ++ok) {
    SCOPED_TRACE(atOnce ? "filled at once" : "filled as the program fills them");
    PostMessageW(p.Control("Button1"), BM_CLICK, 0, 0);
    if (!WaitFor([&] { return IsWindowVisible(p.Dialog()) != FALSE; })) return {};
    for (std::size_t k = 1; k <= kinds.size(); ++k) {
      EXPECT_EQ(ReadList(p.DialogControl("ListBox" + std::to_string(k))), kinds[k - 1])
          << "ListBox" << k << " right after the dialog showed";
    }
    if (ok == 0) {
      SendMessageW(p.DialogControl("Edit2"), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"7"));
      SendMessageW(p.DialogControl("Button31"), BM_CLICK, 0, 0);  // 追加登録, flatness
      kinds[1].push_back("7");
    }
    SendMessageW(p.DialogControl("Button1"), BM_CLICK, 0, 0);  // OK
    if (!p.WaitDialogClosed()) return {};
    for (Answers& a : ReadAll(p, kinds)) seen.push_back(std::move(a));
  }
  return seen;
}

}  // namespace

// A moment after the start and after every OK, each combo box answers another program as a box
// filled at once does: the same entries, selection, text and caret.
TEST(Lists, EveryBoxAnswersAnotherProgramAsABoxFilledAtOnce) {
  const std::vector<Answers> filled = ReadThrough(true);
  ASSERT_EQ(filled.size(), 3 * std::size(kBoxes));
  EXPECT_EQ(filled[0].entries.size(), 1201u);
  EXPECT_EQ(filled[0].entries.back(), "1199図寸mm");
  EXPECT_EQ(filled[2 * std::size(kBoxes) - 1].entries.size(), 4u);
  EXPECT_EQ(ReadThrough(false), filled);
}

// Typing and keys reach the box the palette fills last while the boxes before it are still being
// filled: the rest of its list is put in first, so that the typed text moves the list's caret and
// each key steps on from there, as in a list filled at once.
TEST(Lists, KeysWhileTheListsAreStillBeingFilledPickWhatAFilledListPicks) {
  auto keys = [](bool atOnce) {
    const std::vector<std::string> list = Numbered(30000, "");
    TempFolder dir;
    dir.Write(L"k318z.dat", Settings(0, {list, list, list, list, list, list, list, list}));
    std::unique_ptr<Environment> fill;
    if (atOnce) fill = std::make_unique<Environment>(L"K318_TEST_FILL_LISTS_AT_ONCE", L"1");
    Palette p(dir);
    fill.reset();
    std::vector<std::string> seen;
    if (!p.WaitShown()) return seen;
    HWND edit = p.ComboEdit("ComboBox9");
    PostMessageW(edit, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));  // the user's click into it
    PostMessageW(edit, WM_LBUTTONUP, 0, MAKELPARAM(2, 2));
    PostMessageW(edit, EM_SETSEL, 0, -1);
    p.PostChars(edit, "2999");  // in place of the placeholder; completes to the entry "2999"
    p.Drain();
    seen.push_back(p.Text("ComboBox9"));
    for (UINT vk : {VK_DOWN, VK_DOWN, VK_UP, VK_NEXT}) {
      PostMessageW(edit, WM_KEYDOWN, vk, 1);
      p.Drain();
      seen.push_back(p.Text("ComboBox9") + " selected " +
                     std::to_string(SendMessageW(p.Control("ComboBox9"), CB_GETCURSEL, 0, 0)));
    }
    seen.push_back(dir.Read(L"k318.dat").value_or("<none>"));
    return seen;
  };
  const std::vector<std::string> filled = keys(true);
  ASSERT_EQ(filled.size(), 6u);
  EXPECT_EQ(filled[1], "2999 selected 3000");
  EXPECT_EQ(keys(false), filled);
}
