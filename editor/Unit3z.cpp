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

// clang-format off
const KindTab kKinds[Unit2z::kKindCount + 1] = {
    {},
    {.sheet = "TabSheet2", .caption = "X半径(&1)",    .up = "Button3",  .down = "Button4",  .remove = "Button5",  .label = "X半径：",  .editLeft = 56, .editWidth = 121, .units = "RadioGroup2", .add = "Button6",  .replace = "Button7",  .rule = MyFunc::EntryRule::Length,     .listClick = &TForm2::ListBox1Click, .show = &TForm2::ShowDataItem1, .addClick = &TForm2::Button6Click,  .replaceClick = &TForm2::Button7Click},
    {.sheet = "TabSheet3", .caption = "偏平率(&2)",   .up = "Button28", .down = "Button29", .remove = "Button30", .label = "偏平率：", .editLeft = 64, .editWidth = 113, .units = nullptr,       .add = "Button31", .replace = "Button32", .rule = MyFunc::EntryRule::Flatness,   .listClick = &TForm2::ListBox2Click, .show = &TForm2::ShowDataItem2, .addClick = &TForm2::Button31Click, .replaceClick = &TForm2::Button32Click},
    {.sheet = "TabSheet4", .caption = "Y半径(&3)",    .up = "Button8",  .down = "Button9",  .remove = "Button10", .label = "Y半径：",  .editLeft = 56, .editWidth = 121, .units = "RadioGroup3", .add = "Button11", .replace = "Button12", .rule = MyFunc::EntryRule::Length,     .listClick = &TForm2::ListBox3Click, .show = &TForm2::ShowDataItem3, .addClick = &TForm2::Button11Click, .replaceClick = &TForm2::Button12Click},
    {.sheet = "TabSheet5", .caption = "始角(&4)",     .up = "Button13", .down = "Button14", .remove = "Button15", .label = "始角：",   .editLeft = 56, .editWidth = 121, .units = nullptr,       .add = "Button16", .replace = "Button17", .rule = MyFunc::EntryRule::Digits,     .listClick = &TForm2::ListBox4Click, .show = &TForm2::ShowDataItem4, .addClick = &TForm2::Button16Click, .replaceClick = &TForm2::Button17Click},
    {.sheet = "TabSheet6", .caption = "終角(&5)",     .up = "Button18", .down = "Button19", .remove = "Button20", .label = "終角：",   .editLeft = 56, .editWidth = 121, .units = nullptr,       .add = "Button21", .replace = "Button22", .rule = MyFunc::EntryRule::Digits,     .listClick = &TForm2::ListBox5Click, .show = &TForm2::ShowDataItem5, .addClick = &TForm2::Button21Click, .replaceClick = &TForm2::Button22Click},
    {.sheet = "TabSheet7", .caption = "円弧角(&6)",   .up = "Button23", .down = "Button24", .remove = "Button25", .label = "円弧角：", .editLeft = 64, .editWidth = 113, .units = nullptr,       .add = "Button26", .replace = "Button27", .rule = MyFunc::EntryRule::Digits,     .listClick = &TForm2::ListBox6Click, .show = &TForm2::ShowDataItem6, .addClick = &TForm2::Button26Click, .replaceClick = &TForm2::Button27Click},
    {.sheet = "TabSheet8", .caption = "多重指定(&7)", .up = "Button33", .down = "Button34", .remove = "Button35", .label = "分割数：", .editLeft = 64, .editWidth = 113, .units = nullptr,       .add = "Button36", .replace = "Button37", .rule = MyFunc::EntryRule::SplitCount, .listClick = &TForm2::ListBox7Click, .show = &TForm2::ShowDataItem7, .addClick = &TForm2::Button36Click, .replaceClick = &TForm2::Button37Click},
    {.sheet = "TabSheet9", .caption = "傾き(&8)",     .up = "Button38", .down = "Button39", .remove = "Button40", .label = "傾き：",   .editLeft = 56, .editWidth = 121, .units = nullptr,       .add = "Button41", .replace = "Button42", .rule = MyFunc::EntryRule::Digits,     .listClick = &TForm2::ListBox8Click, .show = &TForm2::ShowDataItem8, .addClick = &TForm2::Button41Click, .replaceClick = &TForm2::Button42Click},
};
// clang-format on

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
  Name = "Form2";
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
      {.control = &PageControl1, .name = "PageControl1", .bounds = {0, 0, 338, 254}, .tabOrder = 0},
      {.control = &TabSheet1, .name = "TabSheet1", .parent = "PageControl1", .caption = "全般(&0)"},
      {.control = &RadioGroup1,
       .name = "RadioGroup1",
       .parent = "TabSheet1",
       .bounds = {8, 8, 137, 41},
       .caption = "画面タイプ",
       .tabOrder = 0},
      {.control = &Memo1,
       .name = "Memo1",
       .parent = "TabSheet1",
       .bounds = {8, 56, 313, 161},
       .tabOrder = 1},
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
    auto own = [this](void (TForm2::*h)()) { return [this, h] { (this->*h)(); }; };
    p.Box.SetColor(kGrey);
    p.Units.SetColor(kGrey);
    rows.push_back(
        {.control = &p.Sheet, .name = s.sheet, .parent = "PageControl1", .caption = s.caption});
    rows.push_back(
        {.control = &p.ListLabel, .name = label(1), .parent = s.sheet, .caption = "データ一覧"});
    rows.push_back({.control = &p.ItemLabel,
                    .name = label(2),
                    .parent = s.sheet,
                    .bounds = {144, 0, 0, 0},
                    .caption = "データ項目"});
    rows.push_back({.control = &p.List,
                    .name = "ListBox" + n,
                    .parent = s.sheet,
                    .bounds = {0, 16, 137, 185},
                    .tabOrder = 0,
                    .handler = own(s.listClick)});
    // The three list buttons share one handler each; their tag is the kind of their list.
    rows.push_back({.control = &p.Up,
                    .name = s.up,
                    .parent = s.sheet,
                    .bounds = {0, 200, 41, 25},
                    .caption = "▲",
                    .tabOrder = 1,
                    .tag = k,
                    .handler = shared(&TForm2::Button3Click, p.Up)});
    rows.push_back({.control = &p.Down,
                    .name = s.down,
                    .parent = s.sheet,
                    .bounds = {40, 200, 41, 25},
                    .caption = "▼",
                    .tabOrder = 2,
                    .tag = k,
                    .handler = shared(&TForm2::Button4Click, p.Down)});
    rows.push_back({.control = &p.Delete,
                    .name = s.remove,
                    .parent = s.sheet,
                    .bounds = {80, 200, 57, 25},
                    .caption = "削除",
                    .tabOrder = 3,
                    .tag = k,
                    .handler = shared(&TForm2::Button5Click, p.Delete)});
    rows.push_back({.control = &p.Box,
                    .name = box,
                    .parent = s.sheet,
                    .bounds = {144, 16, 185, 209},
                    .tabOrder = 4});
    rows.push_back({.control = &p.KindLabel,
                    .name = label(3),
                    .parent = box,
                    .bounds = {8, 12, 0, 0},
                    .caption = s.label});
    rows.push_back({.control = &p.Edit,
                    .name = "Edit" + n,
                    .parent = box,
                    .bounds = {s.editLeft, 8, s.editWidth, 21},
                    .tabOrder = 0});
    if (s.units) {
      rows.push_back({.control = &p.Units,
                      .name = s.units,
                      .parent = box,
                      .bounds = {8, 32, 169, 57},
                      .caption = "単位",
                      .tabOrder = 1});
    }
    rows.push_back({.control = &p.Add,
                    .name = s.add,
                    .parent = box,
                    .bounds = {8, 184, 81, 25},
                    .caption = "追加登録",
                    .tabOrder = 2,
                    .handler = own(s.addClick)});
    rows.push_back({.control = &p.Replace,
                    .name = s.replace,
                    .parent = box,
                    .bounds = {96, 184, 81, 25},
                    .caption = "編集登録",
                    .tabOrder = 3,
                    .handler = own(s.replaceClick)});
  }
  Panel1.SetColor(kGrey);
  rows.push_back(
      {.control = &Panel1, .name = "Panel1", .bounds = {0, 254, 338, 29}, .tabOrder = 1});
  rows.push_back({.control = &Button1,
                  .name = "Button1",
                  .parent = "Panel1",
                  .bounds = {8, 2, 89, 25},
                  .caption = "ＯＫ(&Y)",
                  .tabOrder = 0,
                  .handler = [this] { Button1Click(); }});
  rows.push_back({.control = &Button2,
                  .name = "Button2",
                  .parent = "Panel1",
                  .bounds = {112, 2, 121, 25},
                  .caption = "キャンセル(&N)",
                  .tabOrder = 1,
                  .handler = [this] { Button2Click(); }});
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

// OK: the screen type and the eight lists go into the store, then the dialog closes. After a
// showing cut short the lists may lack what the store holds: OK then stores nothing, as Cancel.
void TForm2::Button1Click() {
  if (!ShowRanToEnd()) {
    Button2Click();
    return;
  }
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
