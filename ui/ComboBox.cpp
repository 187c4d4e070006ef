// The editable drop-down combo box: its closed height given at its creation, change events
// for the user's edits only, completion from its list while typing, and a list filled in idle
// time, or at once where the user reaches it first.
#include "ui/ComboBox.h"

#include <windows.h>
// windows.h first: commctrl.h depends on it.
#include <commctrl.h>

#include <algorithm>

#include "os/TestPoint.h"
#include "ui/Callback.h"
#include "ui/Completion.h"
#include "ui/Form.h"
#include "ui/WindowText.h"

namespace ui {

namespace {
constexpr int kDropRows = 8;

// The boxes whose lists are still being filled, in the order their lists were given.
std::vector<ComboBox*> g_filling;
// Entries added per step of idle time: a few hundred take well under a millisecond, so that a
// key, a paint or another program's question waits no longer than that behind the filling.
constexpr std::size_t kIdleStep = 256;
// The completion index's share of a step of idle time: entries decoded or moved by its sort,
// each far cheaper than an entry added to the control.
constexpr std::size_t kIndexStep = 2048;

// Letter case folds by the system's own table, full-width letters included, as its string search
// in a list does.
void FoldCase(std::wstring& text) {
  if (!text.empty()) CharUpperBuffW(text.data(), static_cast<DWORD>(text.size()));
}
std::wstring Widen(std::string_view bytes) { return os::Cp932ToWide(bytes); }

// The messages by which the user changes the text or walks the list (the box's own keys and
// wheel come through its edit field; under Wine a wheel turned over the edit field itself moves
// nothing). Typing moves the list's caret to the entry the text
// begins with, and the keys and the wheel step on from there, so the list must hold its entries
// before the first of them: one filled only at the step would start from its top. The program's
// own setting of the text leaves the list alone (an edit field inside a combo box reports no
// change for it), so nothing before the first input needs the entries.
bool IsUserInput(UINT msg) {
  switch (msg) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_CHAR:
    case WM_SYSCHAR:
    case WM_UNICHAR:
    case WM_IME_STARTCOMPOSITION:
    case WM_IME_COMPOSITION:
    case WM_IME_CHAR:
    case WM_PASTE:
    case WM_CUT:
    case WM_CLEAR:
    case WM_UNDO:
    case EM_UNDO:
    case WM_CONTEXTMENU:
    case WM_MOUSEWHEEL:
      return true;
    default:
      return false;
  }
}

#if K318_TEST_HOOKS
// Test hook: K318_TEST_FILL_LISTS_AT_ONCE=1 fills every list when it is given, the box that the
// lazily filled one must not be told apart from.
bool FillAtOnce() {
  static const bool on = [] {
    wchar_t v[4] = {};
    return GetEnvironmentVariableW(L"K318_TEST_FILL_LISTS_AT_ONCE", v, 4) == 1 && v[0] == L'1';
  }();
  return on;
}
#else
constexpr bool FillAtOnce() { return false; }
#endif

// The height of a font's characters, measured once per font on a memory DC.
int FontHeight(HFONT font) {
  static HFONT measured = nullptr;
  static int height = 0;
  if (font != measured) {
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, font ? static_cast<HGDIOBJ>(font) : GetStockObject(SYSTEM_FONT));
    TEXTMETRICW tm{};
    GetTextMetricsW(dc, &tm);
    SelectObject(dc, old);
    DeleteDC(dc);
    measured = font;
    height = tm.tmHeight;
  }
  return height;
}

// Wine sizes an owner-drawn drop-down box from the answer for its field (item -1): the field is
// 6 px higher than the answer and the box 4 px higher than the field. Windows may count the
// frame otherwise, which Create checks and corrects; what a box showed is learnt for the next.
constexpr int kWineFieldToBox = 10;
int fieldAnswerCorrection = 0;
}  // namespace

// The box is owner-drawn only so that it can be given its closed height while it is created:
// sized afterwards, each box and its list's own window (under Wine an X window each) would be
// resized once for the font and once for the height. Its rows are drawn as the system draws
// those of a list that is not owner-drawn, and it keeps its strings (CBS_HASSTRINGS) for anyone
// who reads them.
void ComboBox::Create(Container& parent, const CreateArgs& args) {
  CreateArgs a = args;
  a.Height = args.Height + kDropRows * 13 + 2;  // a drop-down's window height is its list's
  closedHeight_ = args.Height;
  // The font goes to the edit field and the list, never to the box: WM_SETFONT to the box
  // recomputes its height.
  CreateChild(
      parent, L"COMBOBOX",
      CBS_DROPDOWN | CBS_AUTOHSCROLL | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS | WS_VSCROLL | WS_GROUP,
      0, a, L"", false);
  HFONT font = parent.OwnerForm().Font();
  RECT r;
  GetWindowRect(hwnd_, &r);
  if (r.bottom - r.top != args.Height) {
    fieldAnswerCorrection += args.Height - (r.bottom - r.top);
    CorrectHeight(args.Height);
  }
  SendMessageW(hwnd_, CB_SETMINVISIBLE, kDropRows, 0);
  COMBOBOXINFO info{};
  info.cbSize = sizeof info;
  if (GetComboBoxInfo(hwnd_, &info)) {
    edit_ = info.hwndItem;
    SendMessageW(edit_, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    SendMessageW(info.hwndList, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    list_ = info.hwndList;
    editProc_ = Subclass(edit_, &WindowProc<&ComboBox::EditProc>);
  }
  if (!args.Caption.empty()) SetText(args.Caption);  // created empty: nothing to set otherwise
}

// The closed box's height by measuring, where the answer for the field did not give it: the
// field height is corrected by what the box shows, a few times at most.
void ComboBox::CorrectHeight(int height) {
  auto field = static_cast<int>(SendMessageW(hwnd_, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0));
  for (int i = 0; i < 4; ++i) {
    RECT r;
    GetWindowRect(hwnd_, &r);
    int shown = r.bottom - r.top;
    if (shown == height) break;
    field += height - shown;
    SendMessageW(hwnd_, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), field);
  }
}

void ComboBox::MeasureItem(MEASUREITEMSTRUCT* mis) {
  if (mis->itemID == static_cast<UINT>(-1)) {
    int answer = closedHeight_ - kWineFieldToBox + fieldAnswerCorrection;
    mis->itemHeight = static_cast<UINT>(answer > 1 ? answer : 1);
  } else {
    // The row height of a list that is not owner-drawn: its font's height.
    mis->itemHeight = static_cast<UINT>(FontHeight(parent_->OwnerForm().Font()));
  }
}

// A row as the system's own list draws it under Wine: the text one pixel in from the left on the
// row's background, the highlight colours for the selected row, a focus rectangle for the focused
// one (Windows's own list may place the text a pixel or two otherwise). The list has selected its
// font and the colours of its parent's reply to WM_CTLCOLORLISTBOX.
void ComboBox::DrawItem(const DRAWITEMSTRUCT* dis) {
  HDC dc = dis->hDC;
  RECT rc = dis->rcItem;
  if (dis->itemAction == ODA_FOCUS) {
    DrawFocusRect(dc, &rc);
    return;
  }
  std::wstring text;
  if (dis->itemID != static_cast<UINT>(-1)) {
    auto n = static_cast<int>(SendMessageW(hwnd_, CB_GETLBTEXTLEN, dis->itemID, 0));
    if (n > 0) {
      text.resize(static_cast<std::size_t>(n) + 1);
      n = static_cast<int>(
          SendMessageW(hwnd_, CB_GETLBTEXT, dis->itemID, reinterpret_cast<LPARAM>(text.data())));
      text.resize(static_cast<std::size_t>(n > 0 ? n : 0));
    }
  }
  bool selected = (dis->itemState & ODS_SELECTED) != 0;
  COLORREF oldBk = 0, oldText = 0;
  if (selected) {
    oldBk = SetBkColor(dc, GetSysColor(COLOR_HIGHLIGHT));
    oldText = SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
  }
  ExtTextOutW(dc, rc.left + 1, rc.top, ETO_OPAQUE | ETO_CLIPPED, &rc,
              text.empty() ? nullptr : text.c_str(), static_cast<UINT>(text.size()), nullptr);
  if (selected) {
    SetBkColor(dc, oldBk);
    SetTextColor(dc, oldText);
  }
  if (dis->itemState & ODS_FOCUS) DrawFocusRect(dc, &rc);
}

LRESULT ComboBox::EditProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  auto* self = Of<ComboBox>(h);
  if (IsUserInput(msg)) self->EnsureListed();
  if (msg == WM_CHAR && wp >= 0x20 && wp != 0x7F) {
    // Only a typed character may complete; deleting never does.
    self->typing_ = true;
    LRESULT r = CallWindowProcW(self->editProc_, h, msg, wp, lp);
    self->typing_ = false;
    return r;
  }
  return CallWindowProcW(self->editProc_, h, msg, wp, lp);
}

void ComboBox::Command(WORD code) {
  if (code == CBN_DROPDOWN) EnsureListed();
  if (settingText_) return;
  if (code == CBN_EDITCHANGE) {
    if (typing_) Complete();
    if (onChange) onChange();
  } else if (code == CBN_SELCHANGE) {
    auto i = static_cast<int>(SendMessageW(hwnd_, CB_GETCURSEL, 0, 0));
    if (i >= 0 && i < static_cast<int>(items_.size())) SetText(items_[static_cast<std::size_t>(i)]);
    if (onChange) onChange();
  }
}

void ComboBox::Complete() {
  if (!edit_) return;
  std::wstring typed = WindowTextW(edit_);
  DWORD start = 0, end = 0;
  SendMessageW(edit_, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  if (typed.empty() || start != end || end != typed.size()) return;  // only at the end of the text
  // The search runs on the entries themselves, so that the control's list stays unfilled. They
  // are decoded and folded once per list, in idle time or at its first completion.
  IndexMore(SIZE_MAX);  // whatever idle time left undone
  int i = completion_.Find(typed, FoldCase);
  if (i < 0 || static_cast<std::size_t>(i) >= items_.size()) return;
  SetText(items_[static_cast<std::size_t>(i)]);
  SendMessageW(edit_, EM_SETSEL, typed.size(), wide_.size());
}

std::string ComboBox::Text() const { return CachedText(hwnd_, text_, wide_); }

void ComboBox::SetText(std::string_view text) {
  text_ = std::string(text);
  wide_ = W(text);
  settingText_ = true;
  SetWindowTextW(hwnd_, wide_.c_str());
  settingText_ = false;
}

ComboBox::~ComboBox() { std::erase(g_filling, this); }

void ComboBox::SetItems(std::string_view first, const std::vector<std::string>& rest,
                        int restCount) {
  if (items_.rest) {
    // Emptying the list empties the edit field too: put back what was shown. Done for a list not
    // filled yet as well, so that the field's caret ends where a box filled at once leaves it.
    std::wstring shown = WindowTextW(hwnd_);
    settingText_ = true;
    SendMessageW(hwnd_, CB_RESETCONTENT, 0, 0);
    SetWindowTextW(hwnd_, shown.c_str());
    settingText_ = false;
    listed_ = 0;
  }
  completion_.Clear();
  items_.first = std::string(first);
  items_.rest = &rest;
  items_.restCount = restCount > 0 ? static_cast<std::size_t>(restCount) : 0;
  if (std::find(g_filling.begin(), g_filling.end(), this) == g_filling.end()) {
    g_filling.push_back(this);
  }
  if (FillAtOnce()) EnsureListed();
}

// The control's own list is filled in idle time, a step at a time, from the first box to the
// last: within a moment of the window's showing (and of every new list) each box answers another
// program (a screen reader, a macro tool) as a box filled at once does, while start-up pays
// nothing for it and no input waits more than a step behind it. The user's first input to a box
// or its dropping down fills the rest of that box's list before it is handled, since typing moves
// the list's caret and the keys step on from there (completion searches the entries themselves).
void ComboBox::EnsureListed() { ListMore(items_.size()); }

bool ComboBox::ListMore(std::size_t count) {
  const std::size_t n = items_.size();
  if (listed_ >= n) return false;
  K318_TEST_POINT("combo.list");
  if (listed_ == 0) {
    // The storage for the whole list at once, rather than grown entry by entry.
    SendMessageW(hwnd_, CB_INITSTORAGE, n, n * 16);
  }
  // Only the list window stops drawing: it is hidden while it is being filled (a drop-down
  // completes it first), and the box and its edit field go on drawing as ever.
  HWND list = list_ ? list_ : hwnd_;
  SendMessageW(list, WM_SETREDRAW, FALSE, 0);
  struct Redraw {
    HWND h;
    ~Redraw() { SendMessageW(h, WM_SETREDRAW, TRUE, 0); }
  } redraw{list};
  const std::size_t end = n - listed_ > count ? listed_ + count : n;
  for (; listed_ < end; ++listed_) {
    SendMessageW(hwnd_, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(W(items_[listed_]).c_str()));
  }
  if (listed_ < n) return true;
  InvalidateRect(list, nullptr, TRUE);
  return false;
}

bool ComboBox::IndexMore(std::size_t count) {
  return completion_.BuildStep(items_, Widen, FoldCase, count);
}

bool ComboBox::ListInIdleTime() {
  while (!g_filling.empty()) {
    ComboBox* box = g_filling.front();
    bool more = false;
    // A step cut short (out of memory) leaves the box to its first input, which tries again:
    // idle time goes on to the next box rather than trying it for ever.
    Guarded([&] {
      more = IsWindow(box->hwnd_) && (box->ListMore(kIdleStep) || box->IndexMore(kIndexStep));
    });
    if (more) return true;
    g_filling.erase(g_filling.begin());
  }
  return false;
}

}  // namespace ui
