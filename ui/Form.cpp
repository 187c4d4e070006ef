#include "ui/Form.h"

#include <commctrl.h>

#include "os/TestPoint.h"
#include "os/Text.h"
#include "ui/Callback.h"
#include "ui/ControlIds.h"
#include "ui/Placement.h"

namespace ui {

namespace {

constexpr wchar_t kFormClass[] = L"K318Form";
HWND g_mainForm = nullptr;

void RegisterFormClass(WNDPROC proc) {
  static bool done = false;
  if (done) return;
  INITCOMMONCONTROLSEX icc{sizeof icc, ICC_TAB_CLASSES | ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&icc);
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = proc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.hIcon = LoadIconW(wc.hInstance, MAKEINTRESOURCEW(1));
  wc.hIconSm =
      static_cast<HICON>(LoadImageW(wc.hInstance, MAKEINTRESOURCEW(1), IMAGE_ICON, 16, 16, 0));
  wc.lpszClassName = kFormClass;
  RegisterClassExW(&wc);
  done = true;
}

constexpr DWORD kFormStyle =
    WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;

DWORD ExStyleOf(const FormStyle& style) {
  return WS_EX_CONTROLPARENT | (style.TopMost ? WS_EX_TOPMOST : 0);
}

// The window rectangle of a form with that style: its client size plus the frame.
RECT OuterRect(const FormStyle& style) {
  RECT r{0, 0, style.ClientWidth, style.ClientHeight};
  AdjustWindowRectEx(&r, kFormStyle, FALSE, ExStyleOf(style));
  return RECT{style.Left, style.Top, EndOf(style.Left, SpanOf(r.left, r.right)),
              EndOf(style.Top, SpanOf(r.top, r.bottom))};
}

// Idle time, when no message waits: the lists still being filled take a step, the list boxes
// first (a dialog's, shown now), then the combo boxes; each step is followed by a look. The look
// is a wait of no time on the queue, since under Wine only a wait tells another program's
// WaitForInputIdle that this one is idle; when it finds messages, a peek answers those another
// program sent, and only a message posted or an input ends idle time. False when nothing was to
// do or a message waits.
bool IdleStep(MSG& msg) {
  if (MsgWaitForMultipleObjectsEx(0, nullptr, 0, QS_ALLINPUT, MWMO_INPUTAVAILABLE) !=
          WAIT_TIMEOUT &&
      PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
    return false;
  }
  return ListBox::ListInIdleTime() || ComboBox::ListInIdleTime();
}

}  // namespace

Form::Form() { form_ = this; }

Form::~Form() {
  if (font_) DeleteObject(font_);
}

void Form::CreateForm(const FormStyle& style) {
  RegisterFormClass(&WindowProc<&Container::ClassProc>);
  if (!brush_) SetColor(color_);
  // 13 pixels high in pixels, not points: the layout is in pixels and is not scaled.
  font_ = CreateFontW(-13, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, SHIFTJIS_CHARSET,
                      OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                      FIXED_PITCH | FF_MODERN, L"ＭＳ ゴシック");
  RECT r = OuterRect(style);
  const int width = SpanOf(r.left, r.right), height = SpanOf(r.top, r.bottom);
  const ScreenPoint at = WithinRange({r.left, r.top}, width, height);
  std::wstring caption = os::Cp932ToWide(style.Caption);
  hwnd_ = CreateWindowExW(ExStyleOf(style), kFormClass, caption.c_str(), kFormStyle, at.X, at.Y,
                          width, height, style.Owner, nullptr, GetModuleHandleW(nullptr),
                          static_cast<Control*>(this));
  if (!style.Owner && !g_mainForm) g_mainForm = hwnd_;
  SendMessageW(hwnd_, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
}

void Form::CreateFormLater(const FormStyle& style) {
  laterCaption_ = std::string(style.Caption);
  later_ = style;
  later_->Caption = laterCaption_;
}

// The remembered position, stored or designed, takes effect here, with the window.
void Form::EnsureCreated() {
  if (hwnd_ || !later_) return;
  FormStyle style = *later_;
  later_.reset();
  CreateForm(style);
  RunHandler("FormCreate", onCreate);
}

// A handler cut short (out of memory on a huge file) leaves the form usable: it still shows and
// closes, and its poll goes on.
bool Form::RunHandler(std::string_view name, const std::function<void()>& handler) {
  struct TimerState {
    Timer* timer;
    Timer::State state;
  };
  std::vector<TimerState> before;
  bool ranToEnd = Guarded<bool>(false, [&] {
    before.reserve(timers_.size());
    for (Timer* t : timers_) before.push_back({t, t->Current()});
    K318_TEST_POINT(Name + "." + std::string(name));
    if (handler) handler();
    return true;
  });
  if (!ranToEnd && IsWindow(hwnd_)) {
    for (const TimerState& t : before) t.timer->Restore(t.state);
  }
  (void)name;  // the shipping build has no test points
  return ranToEnd;
}

std::function<void()> Form::HandlerOf(const Control& control, std::function<void()> handler) {
  return [this, &control, handler = std::move(handler)] { RunHandler(control.Name, handler); };
}

Form* Form::FromHandle(HWND hwnd) {
  wchar_t cls[16] = {};
  if (!hwnd || !GetClassNameW(hwnd, cls, 16) || lstrcmpW(cls, kFormClass) != 0) return nullptr;
  return static_cast<Form*>(reinterpret_cast<Control*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA)));
}

int Form::Register(Control& control) {
  int id = ControlIdOf(control.Name);
  if (id == 0 || ids_.count(id)) id = nextId_++;
  ids_[id] = &control;
  if (!control.Name.empty()) names_[control.Name] = &control;
  return id;
}

Control* Form::FindComponent(std::string_view name) const {
  auto it = names_.find(name);
  return it == names_.end() ? nullptr : it->second;
}

Control* Form::FromId(int id) const {
  auto it = ids_.find(id);
  return it == ids_.end() ? nullptr : it->second;
}

void Form::Show() {
  EnsureCreated();
  showRanToEnd_ = RunHandler("FormShow", onShow);
  if (!IsWindow(hwnd_)) return;  // closed while showing: never flashes on screen
  ShowWindow(hwnd_, SW_SHOWNORMAL);
  UpdateWindow(hwnd_);
  FocusFirst();
}

void Form::Close() { SendMessageW(hwnd_, WM_CLOSE, 0, 0); }

void Form::ShowModal() {
  EnsureCreated();
  HWND owner = GetWindow(hwnd_, GW_OWNER);
  if (owner) EnableWindow(owner, FALSE);
  modal_ = true;
  showRanToEnd_ = RunHandler("FormShow", onShow);
  ShowWindow(hwnd_, SW_SHOWNORMAL);
  SetForegroundWindow(hwnd_);
  // Activation has put the focus back where the last showing left it (WM_ACTIVATE); only a
  // form that never had it starts on its first control.
  HWND focus = GetFocus();
  if (!focus || !IsChild(hwnd_, focus)) FocusFirst();
  MSG msg;
  bool quit = false;
  while (modal_) {
    if (Guarded(false, [&] { return IdleStep(msg); })) continue;
    if (GetMessageW(&msg, nullptr, 0, 0) <= 0) {
      quit = true;
      break;
    }
    // A key handler that fails loses its key, never the loop: the owner must come back.
    Guarded([&] {
      if (PreTranslate(msg)) return;
      Form* target = FromHandle(GetAncestor(msg.hwnd, GA_ROOT));
      if (target && target != this && target->PreTranslate(msg)) return;
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    });
  }
  modal_ = false;
  // Whether or not the close handler fails, the owner comes back and a quit goes on.
  RunHandler("FormClose", onClose);
  // Enable the owner before hiding, so that activation returns to it and not elsewhere.
  if (owner) EnableWindow(owner, TRUE);
  ShowWindow(hwnd_, SW_HIDE);
  if (owner) SetActiveWindow(owner);
  if (quit) PostQuitMessage(static_cast<int>(msg.wParam));
}

RECT Form::WindowRect() const {
  if (!hwnd_) return later_ ? OuterRect(*later_) : RECT{};
  // A minimised window's rectangle is the icon's: keep the position it will come back to.
  WINDOWPLACEMENT wp{};
  wp.length = sizeof wp;
  if (IsIconic(hwnd_) && GetWindowPlacement(hwnd_, &wp)) return wp.rcNormalPosition;
  RECT r;
  GetWindowRect(hwnd_, &r);
  return r;
}

void Form::SetWindowPosition(int left, int top) {
  if (!hwnd_) {
    if (later_) {
      later_->Left = left;
      later_->Top = top;
    }
    return;
  }
  RECT r = WindowRect();
  const ScreenPoint at = WithinRange({left, top}, SpanOf(r.left, r.right), SpanOf(r.top, r.bottom));
  SetWindowPos(hwnd_, nullptr, at.X, at.Y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

namespace {
// Gathers the rectangle of each monitor.
BOOL CollectMonitor(HMONITOR, HDC, LPRECT r, LPARAM lp) {
  reinterpret_cast<std::vector<ScreenRect>*>(lp)->push_back({r->left, r->top, r->right, r->bottom});
  return TRUE;
}
}  // namespace

void Form::BringOntoScreenIfLost() {
  RECT r = WindowRect();
  std::vector<ScreenRect> monitors;
  if (!EnumDisplayMonitors(nullptr, nullptr, &MonitorEnumProc<&CollectMonitor>,
                           reinterpret_cast<LPARAM>(&monitors))) {
    return;  // the screens are not known: leave the window where it was put
  }
  MONITORINFO info{};
  info.cbSize = sizeof info;
  if (!GetMonitorInfoW(MonitorFromRect(&r, MONITOR_DEFAULTTONEAREST), &info)) return;
  const RECT& w = info.rcWork;
  if (auto p = PositionOnScreen({r.left, r.top, r.right, r.bottom}, monitors,
                                {w.left, w.top, w.right, w.bottom})) {
    SetWindowPosition(p->X, p->Y);
  }
}

SIZE Form::ClientSize() const {
  RECT r;
  GetClientRect(hwnd_, &r);
  return SIZE{r.right, r.bottom};
}

// A window that would grow past the end of the int range moves back by as much.
void Form::SetWindowSize(int width, int height) {
  RECT r = WindowRect();
  const ScreenPoint at = WithinRange({r.left, r.top}, width, height);
  const UINT move = at.X == r.left && at.Y == r.top ? SWP_NOMOVE : 0;
  SetWindowPos(hwnd_, nullptr, at.X, at.Y, width, height, move | SWP_NOZORDER | SWP_NOACTIVATE);
}

void Form::FocusFirst() {
  HWND first = GetNextDlgTabItem(hwnd_, nullptr, FALSE);
  if (first) ::SetFocus(first);
}

bool Form::PreTranslate(MSG& msg) {
  for (Control* c : keyHandlers_) {
    if (c->PreTranslate(msg)) return true;
  }
  return IsDialogMessageW(hwnd_, &msg) != 0;
}

LRESULT Form::HandleMessage(UINT msg, WPARAM wp, LPARAM lp) {
  LRESULT r = 0;
  if (HandleContainerMessage(msg, wp, lp, r)) return r;
  switch (msg) {
    case WM_COMMAND:
      // Enter and Esc from the dialog manager arrive without a control handle.
      if (lp == 0 && LOWORD(wp) == IDOK && DefaultButton) DefaultButton->Click();
      if (lp == 0 && LOWORD(wp) == IDCANCEL && CancelButton) CancelButton->Click();
      if (lp == 0) {
        Control* c = FromId(LOWORD(wp));
        if (auto* b = dynamic_cast<Button*>(c)) b->Click();
      }
      return 0;
    case DM_GETDEFID: {
      // A focused push button takes Enter for itself, as in dialogs.
      HWND f = GetFocus();
      Control* focused = f && IsChild(hwnd_, f) ? FromId(GetDlgCtrlID(f)) : nullptr;
      if (focused && focused->Handle() == f && dynamic_cast<Button*>(focused)) {
        return MAKELONG(focused->Id(), DC_HASDEFID);
      }
      if (DefaultButton) return MAKELONG(DefaultButton->Id(), DC_HASDEFID);
      return 0;
    }
    case WM_TIMER:
      for (Timer* t : timers_) {
        if (t->Id() == wp) RunHandler(t->Name, [t] { t->Fire(); });
      }
      return 0;
    case WM_ERASEBKGND: {
      RECT rc;
      GetClientRect(hwnd_, &rc);
      FillRect(reinterpret_cast<HDC>(wp), &rc, brush_);
      return 1;
    }
    case WM_ACTIVATE:
      // Keep the focus where the user left it, as dialogs do.
      if (LOWORD(wp) == WA_INACTIVE) {
        HWND f = GetFocus();
        if (f && IsChild(hwnd_, f)) lastFocus_ = f;
      } else if (lastFocus_ && IsWindow(lastFocus_)) {
        ::SetFocus(lastFocus_);
      } else {
        FocusFirst();
      }
      return 0;
    case WM_CLOSE:
      if (modal_) {
        modal_ = false;  // the modal loop hides the form
        // A close sent from another thread arrives inside GetMessage, which would go on waiting.
        PostMessageW(hwnd_, WM_NULL, 0, 0);
        return 0;
      }
      if (closing_) return 0;
      closing_ = true;
      RunHandler("FormClose", onClose);  // the window goes whether or not it failed
      DestroyWindow(hwnd_);
      return 0;
    case WM_QUERYENDSESSION:
      return TRUE;
    case WM_ENDSESSION:
      if (wp) RunHandler("FormEndSession", onEndSession);
      return 0;
    case WM_DESTROY:
      if (hwnd_ == g_mainForm) PostQuitMessage(0);
      return 0;
  }
  return DefWindowProcW(hwnd_, msg, wp, lp);
}

int RunMessageLoop() {
  MSG msg;
  for (;;) {
    if (Guarded(false, [&] { return IdleStep(msg); })) continue;
    if (GetMessageW(&msg, nullptr, 0, 0) <= 0) break;
    // A key handler that fails loses its key, never the loop.
    Guarded([&] {
      Form* form = Form::FromHandle(GetAncestor(msg.hwnd, GA_ROOT));
      if (form && form->PreTranslate(msg)) return;
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    });
  }
  return static_cast<int>(msg.wParam);
}

}  // namespace ui
