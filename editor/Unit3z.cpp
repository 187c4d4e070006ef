#include "editor/Unit3z.h"

#include <optional>
#include <string_view>
#include <vector>

#include "rules/MyFunc.h"
#include "store/Unit2z.h"
#include "ui/Layout.h"

TForm2* Form2 = nullptr;

namespace {

// One kind tab: its designer names, captions, edit field placement, rule and handlers.
struct KindTab {
  const char* sheet;
  const char* caption;
  const char* up;
  const char* down;
  const char* remove;
  const char* label;
  int editLeft, editWidth;
  const char* units;  // nullptr: no unit group
  const char* add;
  const char* replace;
  MyFunc::EntryRule rule;  // how an entry is checked and what is stored
  void (TForm2::*listClick)();
  void (TForm2::*show)(const std::string&);
  void (TForm2::*addClick)();
  void (TForm2::*replaceClick)();
};

#define K(n) &TForm2::ListBox##n##Click, &TForm2::ShowDataItem##n
const KindTab kKinds[Unit2z::kKindCount + 1] = {
    {},
    {"TabSheet2", "X半径(&1)", "Button3", "Button4", "Button5", "X半径：", 56, 121, "RadioGroup2",
     "Button6", "Button7", MyFunc::EntryRule::Length, K(1), &TForm2::Button6Click, &TForm2::Button7Click},
    {"TabSheet3", "偏平率(&2)", "Button28", "Button29", "Button30", "偏平率：", 64, 113, nullptr,
     "Button31", "Button32", MyFunc::EntryRule::Flatness, K(2), &TForm2::Button31Click, &TForm2::Button32Click},
    {"TabSheet4", "Y半径(&3)", "Button8", "Button9", "Button10", "Y半径：", 56, 121, "RadioGroup3",
     "Button11", "Button12", MyFunc::EntryRule::Length, K(3), &TForm2::Button11Click, &TForm2::Button12Click},
    {"TabSheet5", "始角(&4)", "Button13", "Button14", "Button15", "始角：", 56, 121, nullptr,
     "Button16", "Button17", MyFunc::EntryRule::Digits, K(4), &TForm2::Button16Click, &TForm2::Button17Click},
    {"TabSheet6", "終角(&5)", "Button18", "Button19", "Button20", "終角：", 56, 121, nullptr,
     "Button21", "Button22", MyFunc::EntryRule::Digits, K(5), &TForm2::Button21Click, &TForm2::Button22Click},
    {"TabSheet7", "円弧角(&6)", "Button23", "Button24", "Button25", "円弧角：", 64, 113, nullptr,
     "Button26", "Button27", MyFunc::EntryRule::Digits, K(6), &TForm2::Button26Click, &TForm2::Button27Click},
    {"TabSheet8", "多重指定(&7)", "Button33", "Button34", "Button35", "分割数：", 64, 113, nullptr,
     "Button36", "Button37", MyFunc::EntryRule::SplitCount, K(7), &TForm2::Button36Click,
     &TForm2::Button37Click},
    {"TabSheet9", "傾き(&8)", "Button38", "Button39", "Button40", "傾き：", 56, 121, nullptr,
     "Button41", "Button42", MyFunc::EntryRule::Digits, K(8), &TForm2::Button41Click, &TForm2::Button42Click},
};
#undef K

const std::vector<std::string_view> kHelpLines = {
    "※各値入力では数式表現は使えません。",
    "　",
    "X半径・Y半径・偏平率の値",
    "　0より大きい正の値で入力して下さい。",
    "　",
    "始角・終角・円弧角・傾き",
    "　値は［°］入力です。",
    "　度分秒で入力する場合は",
    "　CAD本体の基本機能と同様、",
    "　例：10°20’30”の場合",
    "　　　10@@20@30",
    "　又は",
    "　　　10**20*30",
    "　のような形式で入力して下さい。",
    "　",
    "円弧角",
    "　算出される終角は",
    "　正の値の場合には反時計回り方向、",
    "　負の値の場合には時計回り方向、",
    "　になります。",
    "　360°以上の場合、円として作図します。",
    "　",
    "多重指定の分割数",
    "　2以上の整数値で入力して下さい。",
    "　",
    "※分割数で大きな値を入れてしまった場合",
    "　処理時間がかなり掛かってしまって、",
    "　フリーズした？と思われる可能性があります。",
    "　それを回避するため、作図処理中に",
    "　[ESC]キーを押す事により中断出来るように",
    "　してあります。",
};

constexpr COLORREF kGrey = RGB(232, 232, 232);

}  // namespace

TForm2::TForm2() {
  onCreate = [this] { BuildControls(); };
  onShow = [this] { FormShow(); };
  onClose = [this] { FormClose(); };
}

// The dialog and its hundred-odd windows are made at its first showing, not at start; until then
// the form keeps the position the settings file gives it and writes that back unchanged.
void TForm2::CreateEditor(HWND owner) {
  CreateFormLater(ui::FormStyle{Unit2z::kCaption, 193, 115, 338, 283, false, owner});
}

void TForm2::BuildControls() {
  using Row = ui::ControlRow;
  std::vector<Row> rows = {
      {&PageControl1, "PageControl1", "", {0, 0, 338, 254}, "", 0, 0, nullptr},
      {&TabSheet1, "TabSheet1", "PageControl1", {0, 0, 0, 0}, "全般(&0)", -1, 0, nullptr},
      {&RadioGroup1, "RadioGroup1", "TabSheet1", {8, 8, 137, 41}, "画面タイプ", 0, 0, nullptr},
      {&Memo1, "Memo1", "TabSheet1", {8, 56, 313, 161}, "", 1, 0, nullptr},
  };
  for (int k = 1; k <= Unit2z::kKindCount; ++k) {
    const KindTab& s = kKinds[k];
    KindPage& p = Pages[static_cast<std::size_t>(k)];
    const std::string n = std::to_string(k);
    const std::string box = "Panel" + std::to_string(k + 1);
    auto label = [k](int i) { return "Label" + std::to_string(3 * (k - 1) + i); };
    auto shared = [this](void (TForm2::*h)(const ui::Button&), ui::Button& b) {
      return [this, h, &b] { (this->*h)(b); };
    };
    p.Box.SetColor(kGrey);
    p.Units.SetColor(kGrey);
    rows.push_back({&p.Sheet, s.sheet, "PageControl1", {0, 0, 0, 0}, s.caption, -1, 0, nullptr});
    rows.push_back({&p.ListLabel, label(1), s.sheet, {0, 0, 0, 0}, "データ一覧", -1, 0, nullptr});
    rows.push_back({&p.ItemLabel, label(2), s.sheet, {144, 0, 0, 0}, "データ項目", -1, 0, nullptr});
    rows.push_back(
        {&p.List, "ListBox" + n, s.sheet, {0, 16, 137, 185}, "", 0, 0, [this, h = s.listClick] {
           (this->*h)();
         }});
    rows.push_back(
        {&p.Up, s.up, s.sheet, {0, 200, 41, 25}, "▲", 1, k, shared(&TForm2::Button3Click, p.Up)});
    rows.push_back({&p.Down,
                    s.down,
                    s.sheet,
                    {40, 200, 41, 25},
                    "▼",
                    2,
                    k,
                    shared(&TForm2::Button4Click, p.Down)});
    rows.push_back({&p.Delete,
                    s.remove,
                    s.sheet,
                    {80, 200, 57, 25},
                    "削除",
                    3,
                    k,
                    shared(&TForm2::Button5Click, p.Delete)});
    rows.push_back({&p.Box, box, s.sheet, {144, 16, 185, 209}, "", 4, 0, nullptr});
    rows.push_back({&p.KindLabel, label(3), box, {8, 12, 0, 0}, s.label, -1, 0, nullptr});
    rows.push_back({&p.Edit, "Edit" + n, box, {s.editLeft, 8, s.editWidth, 21}, "", 0, 0, nullptr});
    if (s.units) rows.push_back({&p.Units, s.units, box, {8, 32, 169, 57}, "単位", 1, 0, nullptr});
    rows.push_back({&p.Add, s.add, box, {8, 184, 81, 25}, "追加登録", 2, 0, [this, h = s.addClick] {
                      (this->*h)();
                    }});
    rows.push_back({&p.Replace,
                    s.replace,
                    box,
                    {96, 184, 81, 25},
                    "編集登録",
                    3,
                    0,
                    [this, h = s.replaceClick] { (this->*h)(); }});
  }
  Panel1.SetColor(kGrey);
  rows.push_back({&Panel1, "Panel1", "", {0, 254, 338, 29}, "", 1, 0, nullptr});
  rows.push_back({&Button1, "Button1", "Panel1", {8, 2, 89, 25}, "ＯＫ(&Y)", 0, 0, [this] {
                    Button1Click();
                  }});
  rows.push_back({&Button2, "Button2", "Panel1", {112, 2, 121, 25}, "キャンセル(&N)", 1, 0, [this] {
                    Button2Click();
                  }});
  ui::BuildLayout(*this, rows);

  RadioGroup1.SetItems({"横型", "縦型"}, 2);
  for (int k = 1; k <= Unit2z::kKindCount; ++k) {
    if (!kKinds[k].units) continue;
    Pages[static_cast<std::size_t>(k)].Units.SetItems(
        std::vector<std::string>(std::begin(MyFunc::kUnitCaptions),
                                 std::end(MyFunc::kUnitCaptions)),
        2);
  }
  Memo1.SetLines(kHelpLines);
  DefaultButton = &Button1;
  CancelButton = &Button2;
  SendMessageW(Button1.Handle(), BM_SETSTYLE, BS_DEFPUSHBUTTON, FALSE);
}

// Every showing starts from the store and the palette's values; the tab, the position (when on
// a screen) and the focus stay as the last showing left them.
void TForm2::FormShow() {
  Accepted = false;
  // A position saved on a screen that is gone comes onto one here, when the dialog is seen; it
  // is kept as read until then.
  BringOntoScreenIfLost();
  std::int32_t screen = Unit2z::ScreenType;
  RadioGroup1.SetItemIndex(screen < 0 ? -1 : screen > 1 ? 1 : screen);
  for (int k = 1; k <= Unit2z::kKindCount; ++k) {
    Pages[static_cast<std::size_t>(k)].List.SetItems(Unit2z::PresetList[k], Unit2z::PresetCount[k]);
  }
  for (int k = 1; k <= Unit2z::kKindCount; ++k) {
    // The row first: GCC's bounds check inside a member-pointer call reads a copy of k it never
    // set (a false trap in the checked build).
    const KindTab& tab = kKinds[k];
    (this->*tab.show)(CurrentValues[static_cast<std::size_t>(k)]);
  }
}

// The dialog closes, by any means: nothing to do, the caller reads Accepted.
void TForm2::FormClose() {}

// OK: the screen type and the eight lists go into the store, then the dialog closes.
void TForm2::Button1Click() {
  Unit2z::ScreenType = RadioGroup1.ItemIndex();
  for (int k = 1; k <= Unit2z::kKindCount; ++k) {
    const ui::ListBox& list = Pages[static_cast<std::size_t>(k)].List;
    Unit2z::PresetCount[k] = list.Count();
    Unit2z::PresetList[k] = list.Items();
  }
  Accepted = true;
  Close();
}

// Cancel: nothing is stored.
void TForm2::Button2Click() {
  Accepted = false;
  Close();
}

// The list box on the same tab as the button, whose Tag is the tab's kind.
ui::ListBox* TForm2::ListOfButton(const ui::Button& sender) {
  if (sender.Tag < 1 || sender.Tag > Unit2z::kKindCount) return nullptr;
  return &Pages[static_cast<std::size_t>(sender.Tag)].List;
}

// "▲" of any kind tab: the selected entry moves up and stays selected.
void TForm2::Button3Click(const ui::Button& sender) {
  ui::ListBox* list = ListOfButton(sender);
  if (!list) return;
  int n = list->Count(), i = list->ItemIndex();
  if (n < 2 || i == -1 || i == 0) return;
  std::string moved = list->Item(i);
  list->SetItem(i, list->Item(i - 1));
  list->SetItem(i - 1, moved);
  list->SetItemIndex(i - 1);
}

// "▼" of any kind tab: the selected entry moves down and stays selected.
void TForm2::Button4Click(const ui::Button& sender) {
  ui::ListBox* list = ListOfButton(sender);
  if (!list) return;
  int n = list->Count(), i = list->ItemIndex();
  if (n < 2 || i == -1 || i == n - 1) return;
  std::string moved = list->Item(i);
  list->SetItem(i, list->Item(i + 1));
  list->SetItem(i + 1, moved);
  list->SetItemIndex(i + 1);
}

// "削除" of any kind tab: the selected entry goes, without asking; nothing stays selected.
void TForm2::Button5Click(const ui::Button& sender) {
  ui::ListBox* list = ListOfButton(sender);
  if (!list) return;
  int i = list->ItemIndex();
  if (list->Count() < 1 || i == -1) return;
  list->Delete(i);
  list->SetItemIndex(-1);
}

// The user selected an entry: it goes into the kind's edit field (and unit group).
void TForm2::ListBoxClick(int kind) {
  const ui::ListBox& list = Pages[static_cast<std::size_t>(kind)].List;
  int i = list.ItemIndex();
  const KindTab& tab = kKinds[kind];  // the row first, as in FormShow
  if (list.Count() >= 1 && i != -1) (this->*tab.show)(list.Item(i));
}

void TForm2::ShowDataItem(int kind, const std::string& text) {
  KindPage& p = Pages[static_cast<std::size_t>(kind)];
  if (kKinds[kind].rule == MyFunc::EntryRule::Length) {
    MyFunc::SplitLength split = MyFunc::SplitLengthUnit(text);
    p.Units.SetItemIndex(split.UnitIndex);
    p.Edit.SetText(split.NumberText);
  } else {
    p.Edit.SetText(text);
  }
}

// "追加登録": the edit text, in its kind's stored form, goes to the end of the list.
void TForm2::AddEntry(int kind) {
  KindPage& p = Pages[static_cast<std::size_t>(kind)];
  if (p.List.Count() >= Unit2z::kMaxPresets) return;
  std::optional<std::string> entry =
      MyFunc::AcceptEntry(kKinds[kind].rule, p.Edit.Text(), p.Units.ItemIndex());
  if (!entry) {
    p.Edit.SetFocus();
    return;
  }
  p.List.Add(*entry);
}

// "編集登録": the edit text, in its kind's stored form, replaces the selected entry.
void TForm2::ReplaceEntry(int kind) {
  KindPage& p = Pages[static_cast<std::size_t>(kind)];
  int i = p.List.ItemIndex();
  if (p.List.Count() == 0 || i == -1) return;
  std::optional<std::string> entry =
      MyFunc::AcceptEntry(kKinds[kind].rule, p.Edit.Text(), p.Units.ItemIndex());
  if (!entry) {
    p.Edit.SetFocus();
    return;
  }
  p.List.SetItem(i, *entry);
}
