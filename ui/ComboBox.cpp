// The editable drop-down combo box: its closed height made exact by measuring, change events
// for the user's edits only, completion from its list while typing, and a list filled only when
// it is first needed.
#include "ui/ComboBox.h"

#include <windows.h>
// windows.h first: commctrl.h depends on it.
#include <commctrl.h>

#include "os/TestPoint.h"
#include "ui/Callback.h"
#include "ui/Completion.h"
#include "ui/Form.h"
#include "ui/WindowText.h"

namespace ui {

namespace {
constexpr int kDropRows = 8;
}

void ComboBox::Create(Container& parent, const CreateArgs& args) {
  CreateArgs a = args;
  a.Height = args.Height + kDropRows * 13 + 2;  // a drop-down's window height is its list's
  CreateChild(parent, L"COMBOBOX", CBS_DROPDOWN | CBS_AUTOHSCROLL | WS_VSCROLL | WS_GROUP, 0, a,
              L"");
  // Make the closed box exactly as high as the layout says, whatever the font. Systems differ in
  // what the field height they report means, so the first box corrects by measuring; the others
  // of the same font and height take the field height it settled on in one step, since every
  // correction resizes the box and its list's own window (under Wine an X window each).
  struct Settled {
    HFONT font;
    int height, reported, field;
  };
  static Settled settled{};
  HFONT font = parent.OwnerForm().Font();
  if (font && settled.font == font && settled.height == args.Height) {
    if (settled.field != settled.reported) {
      SendMessageW(hwnd_, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), settled.field);
    }
  } else {
    auto reported =
        static_cast<int>(SendMessageW(hwnd_, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0));
    int field = reported;
    for (int i = 0; i < 4; ++i) {
      RECT r;
      GetWindowRect(hwnd_, &r);
      int shown = r.bottom - r.top;
      if (shown == args.Height) {
        settled = Settled{font, args.Height, reported, field};
        break;
      }
      field += args.Height - shown;
      SendMessageW(hwnd_, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), field);
    }
  }
  SendMessageW(hwnd_, CB_SETMINVISIBLE, kDropRows, 0);
  COMBOBOXINFO info{};
  info.cbSize = sizeof info;
  if (GetComboBoxInfo(hwnd_, &info)) {
    edit_ = info.hwndItem;
    editProc_ = Subclass(edit_, &WindowProc<&ComboBox::EditProc>);
  }
  if (!args.Caption.empty()) SetText(args.Caption);  // created empty: nothing to set otherwise
}

LRESULT ComboBox::EditProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  auto* self = Of<ComboBox>(h);
  // Keys and the wheel that walk the list need it filled.
  if ((msg == WM_KEYDOWN &&
       (wp == VK_UP || wp == VK_DOWN || wp == VK_PRIOR || wp == VK_NEXT || wp == VK_F4)) ||
      msg == WM_SYSKEYDOWN || msg == WM_MOUSEWHEEL) {
    self->EnsureListed();
  }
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
  // Letter case folds by the system's own table, full-width letters included, as its string
  // search in a list does; the search runs on the entries themselves, so that the control's list
  // stays unfilled.
  int i = FirstCompletion(
      typed, items_, [](std::string_view bytes) { return os::Cp932ToWide(bytes); },
      [](std::wstring& text) {
        if (!text.empty()) CharUpperBuffW(text.data(), static_cast<DWORD>(text.size()));
      });
  if (i < 0) return;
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

void ComboBox::SetItems(std::string_view first, const std::vector<std::string>& rest,
                        int restCount) {
  if (listed_) {
    // Emptying the list empties the edit field too: put back what was shown.
    std::wstring shown = WindowTextW(hwnd_);
    settingText_ = true;
    SendMessageW(hwnd_, CB_RESETCONTENT, 0, 0);
    SetWindowTextW(hwnd_, shown.c_str());
    settingText_ = false;
    listed_ = false;
  }
  items_.first = std::string(first);
  items_.rest = &rest;
  items_.restCount = restCount > 0 ? static_cast<std::size_t>(restCount) : 0;
}

// The control's own list is filled when it is first needed (dropped down, walked with the keys or
// the wheel; completion searches the entries themselves): nine lists of 32767 presets would
// otherwise cost start-up half a second and the system a copy of every entry in each box.
void ComboBox::EnsureListed() {
  if (listed_) return;
  K318_TEST_POINT("combo.list");
  listed_ = true;
  SendMessageW(hwnd_, WM_SETREDRAW, FALSE, 0);
  SendMessageW(hwnd_, CB_INITSTORAGE, items_.size(), items_.size() * 16);
  for (std::size_t i = 0, n = items_.size(); i < n; ++i) {
    SendMessageW(hwnd_, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(W(items_[i]).c_str()));
  }
  SendMessageW(hwnd_, WM_SETREDRAW, TRUE, 0);
  InvalidateRect(hwnd_, nullptr, TRUE);
}

}  // namespace ui
