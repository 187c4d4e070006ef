// A small component layer over Win32. It gives the behaviours the forms rely on and plain Win32
// lacks: change events only for the user's edits, completion while typing, radio buttons that
// report being checked however that happens, default and cancel buttons, and access keys.
// Texts are CP932 here; the layer converts them at the W API.
#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ui {

class Container;
class Form;

// What a layout row hands to a control when it is created.
struct CreateArgs {
  int Left = 0, Top = 0, Width = 0, Height = 0;
  std::string_view Caption;
  int Tag = 0;
  bool TabStop = false;
};

class Control {
 public:
  Control() = default;
  Control(const Control&) = delete;
  Control& operator=(const Control&) = delete;
  virtual ~Control() = default;

  // Creates the window as a child of parent; the form's controls are created from a layout table.
  virtual void Create(Container& parent, const CreateArgs& args) = 0;
  // Binds the control's main event (click, change) from the layout table. The function is taken
  // by value because the overrides move it in. NOLINTNEXTLINE(performance-unnecessary-value-param)
  virtual void BindEvent(std::function<void()>) {}
  // A WM_COMMAND notification sent by this control to its parent.
  virtual void Command(WORD) {}
  // A WM_NOTIFY notification sent by this control.
  virtual LRESULT Notify(NMHDR*) { return 0; }
  // WM_MEASUREITEM and WM_DRAWITEM for an owner-drawn control; the first may come while the
  // control's window is being created, before Handle() is set.
  virtual void MeasureItem(MEASUREITEMSTRUCT*) {}
  virtual void DrawItem(const DRAWITEMSTRUCT*) {}
  // Gives the form a chance at keyboard input before the dialog manager.
  virtual bool PreTranslate(MSG&) { return false; }

  HWND Handle() const { return hwnd_; }
  Container* Parent() const { return parent_; }
  int Id() const { return id_; }
  int Tag = 0;
  std::string Name;

  RECT Bounds() const;  // in the parent's client coordinates
  void SetBounds(int left, int top, int width, int height);
  void SetPosition(int left, int top);
  void SetFocus();

 protected:
  // Creates a window of a system class and ties it to this control; gives it the form's font
  // unless setFont is false.
  HWND CreateChild(Container& parent, const wchar_t* cls, DWORD style, DWORD exStyle,
                   const CreateArgs& args, std::wstring_view text, bool setFont = true);
  // Puts proc (a ui::WindowProc) in place of the procedure of h, this control's window or a part
  // of it, with this control in h's user data; returns the procedure replaced, which proc hands
  // what it leaves alone. Unlike the common controls' subclassing, a message costs no look-up of
  // a window property (under Wine a request to the server each).
  WNDPROC Subclass(HWND h, WNDPROC proc);
  // The control whose window, or part of it, h is.
  template <class T>
  static T* Of(HWND h) {
    return static_cast<T*>(reinterpret_cast<Control*>(GetWindowLongPtrW(h, GWLP_USERDATA)));
  }
  HWND hwnd_ = nullptr;
  Container* parent_ = nullptr;
  int id_ = 0;
};

// A window that holds controls and passes their notifications on to them.
class Container : public Control {
 public:
  ~Container() override;
  Form& OwnerForm() { return *form_; }
  const std::vector<Control*>& Children() const { return children_; }
  void AddChild(Control& c) { children_.push_back(&c); }
  void SetColor(COLORREF c);

 protected:
  friend class Form;
  // The window procedure of the window classes of our own (forms and panels), in the shape of the
  // classic samples' BaseWindow: the container hands itself to CreateWindowEx, is tied to its
  // window at WM_NCCREATE, and gets every later message in HandleMessage; what comes before
  // goes to DefWindowProc. Runs inside ui::WindowProc.
  static LRESULT ClassProc(HWND, UINT, WPARAM, LPARAM);
  virtual LRESULT HandleMessage(UINT msg, WPARAM wp, LPARAM lp) = 0;
  // The message handling shared by every container: notifications, colours.
  bool HandleContainerMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result);
  Form* form_ = nullptr;
  std::vector<Control*> children_;
  COLORREF color_ = RGB(255, 255, 255);
  HBRUSH brush_ = nullptr;
};

// A plain panel: a background colour and an optional raised one-pixel bevel.
class Panel : public Container {
 public:
  void Create(Container& parent, const CreateArgs& args) override;
  bool Bevel = true;

 protected:
  LRESULT HandleMessage(UINT msg, WPARAM wp, LPARAM lp) override;
  virtual void Paint(HDC dc, const RECT& rc);
  std::string caption_;
};

// A tab sheet is a panel that a page control shows and hides.
class TabSheet : public Panel {
 public:
  TabSheet() { Bevel = false; }
  void Create(Container& parent, const CreateArgs& args) override;
  std::string Caption;
};

class Label : public Control {
 public:
  void Create(Container& parent, const CreateArgs& args) override;
};

class RadioButton : public Control {
 public:
  void Create(Container& parent, const CreateArgs& args) override;
  void BindEvent(std::function<void()> f) override { onClick = std::move(f); }
  void Command(WORD code) override;

  // Runs whenever the button goes from unchecked to checked, by the user or the program.
  std::function<void()> onClick;

  bool Checked() const;
  // Checking unchecks the other radio buttons of the same parent, then runs onClick.
  void SetChecked(bool checked);
  // Sets the mark only: no event, no siblings (for radio groups).
  void SetMark(bool checked);

 private:
  static LRESULT Proc(HWND, UINT, WPARAM, LPARAM);  // runs inside ui::WindowProc
  WNDPROC buttonProc_ = nullptr;
};

class Button : public Control {
 public:
  void Create(Container& parent, const CreateArgs& args) override;
  void BindEvent(std::function<void()> f) override { onClick = std::move(f); }
  void Command(WORD code) override;
  std::function<void()> onClick;
  void Click() const;
};

// Radio buttons in a framed, captioned group; the program setting the index runs nothing.
class RadioGroup : public Panel {
 public:
  RadioGroup() { Bevel = false; }
  void Create(Container& parent, const CreateArgs& args) override;
  void SetItems(const std::vector<std::string>& items, int columns);
  int ItemIndex() const { return index_; }
  void SetItemIndex(int index);

 protected:
  void Paint(HDC dc, const RECT& rc) override;

 private:
  std::vector<std::unique_ptr<RadioButton>> buttons_;
  int index_ = -1;
};

class ListBox : public Control {
 public:
  void Create(Container& parent, const CreateArgs& args) override;
  void BindEvent(std::function<void()> f) override { onClick = std::move(f); }
  void Command(WORD code) override;
  // Runs when the user changes the selection; setting it from the program runs nothing.
  std::function<void()> onClick;

  int Count() const;
  std::string Item(int index) const;
  void SetItem(int index, std::string_view text);  // keeps the selection
  void Add(std::string_view text);
  void Delete(int index);
  void Clear();
  void SetItems(const std::vector<std::string>& items, int count);
  const std::vector<std::string>& Items() const;
  int ItemIndex() const;
  void SetItemIndex(int index);
  // Puts the items not yet there into the control, at once.
  void EnsureListed();
  // The same for every list box inside the window, before it is shown.
  static void EnsureListedIn(HWND window);
  // A step of idle time: a few more items into the first list box still being filled. False when
  // every list box is complete.
  static bool ListInIdleTime();
  ~ListBox() override;

 private:
  static LRESULT Proc(HWND, UINT, WPARAM, LPARAM);  // runs inside ui::WindowProc
  // Adds up to count items after those listed; false once the control holds them all.
  bool ListMore(std::size_t count);
  std::vector<std::string> items_;  // the exact bytes of the items
  std::size_t listed_ = 0;          // the first of items_ that the control holds
  WNDPROC listProc_ = nullptr;      // the control's own procedure
  bool listing_ = false;            // inside ListMore: its own messages
};

class Edit : public Control {
 public:
  void Create(Container& parent, const CreateArgs& args) override;
  std::string Text() const;
  void SetText(std::string_view text);

 private:
  std::string text_;
  std::wstring wide_;
};

// A read-only multi-line text with a vertical scroll bar; it can be scrolled and selected.
class Memo : public Control {
 public:
  void Create(Container& parent, const CreateArgs& args) override;
  void SetLines(const std::vector<std::string_view>& lines);

 private:
  static LRESULT Proc(HWND, UINT, WPARAM, LPARAM);  // runs inside ui::WindowProc
  WNDPROC editProc_ = nullptr;
};

// Tabs over sheets. Access keys in the tab captions ("&0") select their tab.
class PageControl : public Control {
 public:
  void Create(Container& parent, const CreateArgs& args) override;
  LRESULT Notify(NMHDR* hdr) override;
  bool PreTranslate(MSG& msg) override;
  void AddSheet(TabSheet& sheet);
  int ActiveIndex() const;
  void SetActiveIndex(int index);
  // Sheets are created as panels of ours, so that their controls report to containers of ours,
  // then made children of the tab control, filling its display area.
  RECT SheetRect() const;

 private:
  void ShowActive();
  // Shows the tab step places after the active one, around the end; false when there is no other.
  bool StepTab(int step);
  // Where Tab from the tab header goes: the first tab stop of the shown sheet.
  HWND FirstStopOfActiveSheet() const;
  std::vector<TabSheet*> sheets_;
  std::vector<wchar_t> keys_;
};

// A message timer of the GUI thread. Starting it (again) restarts its period.
class Timer {
 public:
  void Create(Form& owner);
  void SetEnabled(bool enabled);
  void SetInterval(unsigned ms);
  std::function<void()> onTimer;
  void Fire() const;
  UINT_PTR Id() const { return id_; }
  std::string Name;  // the name its handler runs under (Form::RunHandler)

  struct State {
    bool enabled;
    unsigned interval;
  };
  State Current() const { return {enabled_, interval_}; }
  // Puts back a state the timer had; a timer that runs again starts a new period.
  void Restore(State s);

 private:
  Form* owner_ = nullptr;
  UINT_PTR id_ = 0;
  bool enabled_ = false;
  unsigned interval_ = 1000;
};

}  // namespace ui
