// Top-level forms, the layout tables that fill them, and the message loop.
#pragma once

#include <map>
#include <optional>
#include <span>

#include "ui/ComboBox.h"
#include "ui/Controls.h"

namespace ui {

struct FormStyle {
  std::string_view Caption;
  int Left = 0, Top = 0;
  int ClientWidth = 0, ClientHeight = 0;
  bool TopMost = false;
  HWND Owner = nullptr;
};

class Form : public Container {
 public:
  Form();
  ~Form() override;

  void Create(Container&, const CreateArgs&) override {}
  void CreateForm(const FormStyle& style);
  // Creates the window at the first Show or ShowModal instead of now, then runs onCreate. Until
  // then the form remembers its position: SetWindowPosition moves the window it will have, and
  // WindowRect gives that window's rectangle.
  void CreateFormLater(const FormStyle& style);
  std::function<void()> onCreate;

  // Runs before the form is first shown, and at every modal showing.
  std::function<void()> onShow;
  // Runs when the form closes, whatever asked it to.
  std::function<void()> onClose;
  // Runs when the Windows session ends while the form is open.
  std::function<void()> onEndSession;

  void Show();  // shows a modeless form, running onShow first
  void Close();
  void ShowModal();

  RECT WindowRect() const;
  void SetWindowPosition(int left, int top);
  // Moves the window into the work area of the nearest monitor when it overlaps none (a position
  // saved on a screen that is no longer there); a window at least partly on a screen stays.
  void BringOntoScreenIfLost();
  SIZE ClientSize() const;
  void SetWindowSize(int width, int height);
  HFONT Font() const { return font_; }

  Button* DefaultButton = nullptr;  // Enter
  Button* CancelButton = nullptr;   // Esc

  // Registers a control under its name and gives it an id.
  int Register(Control& control);
  Control* FindComponent(std::string_view name) const;
  Control* FromId(int id) const;
  void AddTimer(Timer& t) { timers_.push_back(&t); }
  void AddKeyHandler(Control& c) { keyHandlers_.push_back(&c); }

  // The dialog manager's share of a message: Tab, Enter, Esc, access keys.
  bool PreTranslate(MSG& msg) override;

  static Form* FromHandle(HWND hwnd);

 private:
  static LRESULT Proc(HWND, UINT, WPARAM, LPARAM);  // runs inside ui::WindowProc
  LRESULT Dispatch(UINT msg, WPARAM wp, LPARAM lp);
  void FocusFirst();
  void EnsureCreated();
  std::optional<FormStyle> later_;  // the window still to be created
  std::string laterCaption_;        // the text later_'s caption views
  HFONT font_ = nullptr;
  bool modal_ = false;
  bool closing_ = false;
  HWND lastFocus_ = nullptr;
  int nextId_ = 10000;  // unnamed controls
  std::map<std::string, Control*, std::less<>> names_;
  std::map<int, Control*> ids_;
  std::vector<Timer*> timers_;
  std::vector<Control*> keyHandlers_;
};

// Creates and runs the message loop until the main form is gone; gives the exit code.
int RunMessageLoop();

// One row of a form's layout table: the control, the name it is found by, the container it goes
// into (a name from an earlier row; empty for the form; rows under a page control become its
// sheets), its bounds in that container, its caption, its place in the container's keyboard order
// (-1: not a tab stop), its tag and its main event (click, change).
struct ControlRow {
  struct Box {
    int left = 0, top = 0, width = 0, height = 0;
  };
  Control* control = nullptr;
  std::string name{};
  std::string parent{};
  Box bounds{};
  std::string caption{};
  int tabOrder = -1;
  int tag = 0;
  std::function<void()> handler{};
};

// Creates every control of a layout table, in table order, and puts the tab order of each
// parent's children in the order of their tabOrder column.
void BuildLayout(Form& form, std::span<const ControlRow> rows);

}  // namespace ui
