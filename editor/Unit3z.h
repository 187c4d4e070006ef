// The settings dialog: the screen type and the eight preset lists, edited on copies that only OK
// writes back into the preset store.
#pragma once

#include <array>
#include <string>

#include "store/Unit2z.h"
#include "ui/Form.h"

class TForm2 : public ui::Form {
 public:
  TForm2();
  void CreateEditor(HWND owner);

  // The controls of one kind's tab. Kinds without a unit group leave Units uncreated.
  struct KindPage {
    ui::TabSheet Sheet;
    ui::Label ListLabel, ItemLabel;
    ui::ListBox List;
    ui::Button Up, Down, Delete;
    ui::Panel Box;
    ui::Label KindLabel;
    ui::Edit Edit;
    ui::RadioGroup Units;
    ui::Button Add, Replace;
  };

  ui::PageControl PageControl1;
  ui::TabSheet TabSheet1;
  ui::RadioGroup RadioGroup1;
  ui::Memo Memo1;
  std::array<KindPage, Unit2z::kKindCount + 1> Pages;  // by kind, 1 to kKindCount
  ui::Panel Panel1;
  ui::Button Button1, Button2;

  void FormShow();
  void FormClose();
  void Button1Click();  // OK
  void Button2Click();  // Cancel
  // "▲", "▼", "削除" of every kind tab; the list box is the one of the page that the button's
  // Tag names.
  void Button3Click(const ui::Button& sender);
  void Button4Click(const ui::Button& sender);
  void Button5Click(const ui::Button& sender);
  void ListBox1Click() { ListBoxClick(1); }
  void ListBox2Click() { ListBoxClick(2); }
  void ListBox3Click() { ListBoxClick(3); }
  void ListBox4Click() { ListBoxClick(4); }
  void ListBox5Click() { ListBoxClick(5); }
  void ListBox6Click() { ListBoxClick(6); }
  void ListBox7Click() { ListBoxClick(7); }
  void ListBox8Click() { ListBoxClick(8); }
  void ShowDataItem1(const std::string& text) { ShowDataItem(1, text); }
  void ShowDataItem2(const std::string& text) { ShowDataItem(2, text); }
  void ShowDataItem3(const std::string& text) { ShowDataItem(3, text); }
  void ShowDataItem4(const std::string& text) { ShowDataItem(4, text); }
  void ShowDataItem5(const std::string& text) { ShowDataItem(5, text); }
  void ShowDataItem6(const std::string& text) { ShowDataItem(6, text); }
  void ShowDataItem7(const std::string& text) { ShowDataItem(7, text); }
  void ShowDataItem8(const std::string& text) { ShowDataItem(8, text); }
  // "追加登録" and "編集登録", by kind.
  void Button6Click() { AddEntry(1); }
  void Button7Click() { ReplaceEntry(1); }
  void Button31Click() { AddEntry(2); }
  void Button32Click() { ReplaceEntry(2); }
  void Button11Click() { AddEntry(3); }
  void Button12Click() { ReplaceEntry(3); }
  void Button16Click() { AddEntry(4); }
  void Button17Click() { ReplaceEntry(4); }
  void Button21Click() { AddEntry(5); }
  void Button22Click() { ReplaceEntry(5); }
  void Button26Click() { AddEntry(6); }
  void Button27Click() { ReplaceEntry(6); }
  void Button36Click() { AddEntry(7); }
  void Button37Click() { ReplaceEntry(7); }
  void Button41Click() { AddEntry(8); }
  void Button42Click() { ReplaceEntry(8); }

  bool Accepted = false;
  std::array<std::string, Unit2z::kKindCount + 1> CurrentValues;  // by kind, 1 to kKindCount

 private:
  void BuildControls();
  void ListBoxClick(int kind);
  void ShowDataItem(int kind, const std::string& text);
  void AddEntry(int kind);
  void ReplaceEntry(int kind);
  ui::ListBox* ListOfButton(const ui::Button& sender);
};

extern TForm2* Form2;
