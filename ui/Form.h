// Top-level forms and the message loop.
#pragma once

#include <functional>
#include <map>
#include <optional>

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

  // Runs at every showing, modeless or modal, before the form appears.
  std::function<void()> onShow;
  // Runs when the form closes, whatever asked it to.
  std::function<void()> onClose;
  // Runs when the Windows session ends while the form is open.
  std::function<void()> onEndSession;

  void Show();  // shows a modeless form, running onShow first
  void Close();
  void ShowModal();
  // False when the last showing's onShow was cut short: what it should have put into the
  // controls may be missing.
  bool ShowRanToEnd() const { return showRanToEnd_; }

  // Every handler of the form (its own, its controls' events, its timers) runs through here: a
  // failure cuts the handler short, silently, and puts the form's timers back as they were
  // before it ran, so that a poll the handler stopped goes on; what the window does around the
  // handler (showing, closing, giving a modal dialog's owner back) is done whether or not it
  // failed. The test build can fail each handler at its start: the test point is the form's
  // name and the handler's ("Form1.FormShow", "Form2.ListBox3", "Form1.Timer1"). True when the
  // handler ran to its end.
  bool RunHandler(std::string_view name, const std::function<void()>& handler);
  // The control's event handler, run through RunHandler under the control's name.
  std::function<void()> HandlerOf(const Control& control, std::function<void()> handler);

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
  LRESULT HandleMessage(UINT msg, WPARAM wp, LPARAM lp) override;
  void FocusFirst();
  void EnsureCreated();
  std::optional<FormStyle> later_;  // the window still to be created
  std::string laterCaption_;        // the text later_'s caption views
  HFONT font_ = nullptr;
  bool modal_ = false;
  bool closing_ = false;
  bool showRanToEnd_ = true;
  HWND lastFocus_ = nullptr;
  int nextId_ = 10000;  // unnamed controls
  std::map<std::string, Control*, std::less<>> names_;
  std::map<int, Control*> ids_;
  std::vector<Timer*> timers_;
  std::vector<Control*> keyHandlers_;
};

// Creates and runs the message loop until the main form is gone; gives the exit code.
int RunMessageLoop();

}  // namespace ui
