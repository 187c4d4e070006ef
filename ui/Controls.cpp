#include <windows.h>
// windows.h first: commctrl.h depends on it.
#include <commctrl.h>

#include <algorithm>

#include "os/TestPoint.h"
#include "ui/Callback.h"
#include "ui/Form.h"
#include "ui/WindowText.h"

namespace ui {

namespace {

constexpr wchar_t kPanelClass[] = L"K318Panel";

void RegisterPanelClass(WNDPROC proc) {
  static bool done = false;
  if (done) return;
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = proc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.lpszClassName = kPanelClass;
  RegisterClassExW(&wc);
  done = true;
}

// Every label is measured on one memory DC compatible with the screen, kept for the program's
// life: a window's DC costs a round trip to get and to release (under Wine a visible-region
// query each), and the extent of a font is the same on both.
SIZE TextExtent(HFONT font, const std::wstring& text) {
  static HDC dc = CreateCompatibleDC(nullptr);
  SIZE size{0, 0};
  if (!dc) return size;
  HGDIOBJ old = SelectObject(dc, font);
  GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
  SelectObject(dc, old);
  return size;
}

}  // namespace

// ---- Control ---------------------------------------------------------------------------------

HWND Control::CreateChild(Container& parent, const wchar_t* cls, DWORD style, DWORD exStyle,
                          const CreateArgs& args, std::wstring_view text, bool setFont) {
  parent_ = &parent;
  Form& form = parent.OwnerForm();
  id_ = form.Register(*this);
  Tag = args.Tag;
  if (args.TabStop) style |= WS_TABSTOP;
  std::wstring caption(text);
  hwnd_ = CreateWindowExW(exStyle, cls, caption.c_str(), WS_CHILD | WS_VISIBLE | style, args.Left,
                          args.Top, args.Width, args.Height, parent.Handle(),
                          reinterpret_cast<HMENU>(static_cast<INT_PTR>(id_)),
                          GetModuleHandleW(nullptr), this);
  SetWindowLongPtrW(hwnd_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  if (setFont) SendMessageW(hwnd_, WM_SETFONT, reinterpret_cast<WPARAM>(form.Font()), FALSE);
  parent.AddChild(*this);
  return hwnd_;
}

WNDPROC Control::Subclass(HWND h, WNDPROC proc) {
  SetWindowLongPtrW(h, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  return reinterpret_cast<WNDPROC>(
      SetWindowLongPtrW(h, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(proc)));
}

RECT Control::Bounds() const {
  RECT r;
  GetWindowRect(hwnd_, &r);
  MapWindowPoints(HWND_DESKTOP, GetParent(hwnd_), reinterpret_cast<POINT*>(&r), 2);
  return r;
}

void Control::SetBounds(int left, int top, int width, int height) {
  SetWindowPos(hwnd_, nullptr, left, top, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

void Control::SetPosition(int left, int top) {
  SetWindowPos(hwnd_, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void Control::SetFocus() { ::SetFocus(hwnd_); }

// ---- Container -------------------------------------------------------------------------------

Container::~Container() {
  if (brush_) DeleteObject(brush_);
}

void Container::SetColor(COLORREF c) {
  color_ = c;
  if (brush_) DeleteObject(brush_);
  brush_ = CreateSolidBrush(c);
  if (hwnd_) InvalidateRect(hwnd_, nullptr, TRUE);
}

LRESULT Container::ClassProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_NCCREATE) {
    // CreateChild and CreateForm hand over the container as a Control pointer.
    auto* created = static_cast<Control*>(reinterpret_cast<CREATESTRUCTW*>(lp)->lpCreateParams);
    static_cast<Container*>(created)->hwnd_ = h;
    SetWindowLongPtrW(h, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(created));
  }
  auto* self = reinterpret_cast<Control*>(GetWindowLongPtrW(h, GWLP_USERDATA));
  if (!self) return DefWindowProcW(h, msg, wp, lp);
  return static_cast<Container*>(self)->HandleMessage(msg, wp, lp);
}

bool Container::HandleContainerMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) {
  switch (msg) {
    case WM_COMMAND: {
      // Controls report to their parent; hand the notification to the control's wrapper.
      HWND child = reinterpret_cast<HWND>(lp);
      Control* c = form_->FromId(LOWORD(wp));
      if (child && c && c->Handle() == child) {
        c->Command(HIWORD(wp));
        result = 0;
        return true;
      }
      return false;
    }
    case WM_MEASUREITEM: {
      // Sent while the control's window is created: known by its id alone.
      auto* mis = reinterpret_cast<MEASUREITEMSTRUCT*>(lp);
      Control* c = form_->FromId(static_cast<int>(mis->CtlID));
      if (!c) return false;
      c->MeasureItem(mis);
      result = TRUE;
      return true;
    }
    case WM_DRAWITEM: {
      auto* dis = reinterpret_cast<const DRAWITEMSTRUCT*>(lp);
      Control* c = form_->FromId(static_cast<int>(dis->CtlID));
      if (!c || c->Handle() != dis->hwndItem) return false;
      c->DrawItem(dis);
      result = TRUE;
      return true;
    }
    case WM_NOTIFY: {
      auto* hdr = reinterpret_cast<NMHDR*>(lp);
      Control* c = form_->FromId(static_cast<int>(hdr->idFrom));
      if (c && c->Handle() == hdr->hwndFrom) {
        result = c->Notify(hdr);
        return true;
      }
      return false;
    }
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN: {
      HDC dc = reinterpret_cast<HDC>(wp);
      wchar_t cls[16] = {};
      GetClassNameW(reinterpret_cast<HWND>(lp), cls, 16);
      if (lstrcmpiW(cls, L"Edit") == 0) {  // read-only text stays on the window colour
        SetBkColor(dc, GetSysColor(COLOR_WINDOW));
        result = reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_WINDOW));
        return true;
      }
      SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
      SetBkColor(dc, color_);
      result = reinterpret_cast<LRESULT>(brush_);
      return true;
    }
  }
  return false;
}

// ---- Panel -----------------------------------------------------------------------------------

void Panel::Create(Container& parent, const CreateArgs& args) {
  RegisterPanelClass(&WindowProc<&Container::ClassProc>);
  form_ = &parent.OwnerForm();
  if (!brush_) SetColor(color_);
  caption_ = std::string(args.Caption);
  CreateChild(parent, kPanelClass, WS_CLIPCHILDREN, WS_EX_CONTROLPARENT, args, W(args.Caption));
}

void Panel::Paint(HDC dc, const RECT& rc) {
  FillRect(dc, &rc, brush_);
  if (Bevel) {
    RECT r = rc;
    DrawEdge(dc, &r, BDR_RAISEDINNER, BF_RECT);
  }
}

LRESULT Panel::HandleMessage(UINT msg, WPARAM wp, LPARAM lp) {
  LRESULT r = 0;
  if (HandleContainerMessage(msg, wp, lp, r)) return r;
  switch (msg) {
    case WM_ERASEBKGND:
      return 1;  // painted whole in WM_PAINT: no flicker
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hwnd_, &ps);
      RECT rc;
      GetClientRect(hwnd_, &rc);
      Paint(dc, rc);
      EndPaint(hwnd_, &ps);
      return 0;
    }
  }
  return DefWindowProcW(hwnd_, msg, wp, lp);
}

// ---- TabSheet --------------------------------------------------------------------------------

void TabSheet::Create(Container& parent, const CreateArgs& args) {
  Caption = std::string(args.Caption);
  Panel::Create(parent, args);
}

// ---- Label -----------------------------------------------------------------------------------

void Label::Create(Container& parent, const CreateArgs& args) {
  std::wstring text = W(args.Caption);
  // Labels size themselves to their text: created at that size, never resized.
  SIZE s = TextExtent(parent.OwnerForm().Font(), text);
  CreateArgs a = args;
  a.Width = s.cx;
  a.Height = s.cy;
  CreateChild(parent, L"STATIC", SS_LEFT, 0, a, text);
}

// ---- RadioButton -----------------------------------------------------------------------------

// Arrow keys move to the next radio button of the same parent and check it, as in a dialog's
// group; Tab reaches only the checked one, so this is the keyboard's way to the others.
LRESULT RadioButton::Proc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  auto* self = Of<RadioButton>(h);
  if (msg == WM_GETDLGCODE) {
    return CallWindowProcW(self->buttonProc_, h, msg, wp, lp) | DLGC_WANTARROWS;
  }
  if (msg == WM_KEYDOWN && (wp == VK_UP || wp == VK_DOWN || wp == VK_LEFT || wp == VK_RIGHT)) {
    std::vector<RadioButton*> group;
    for (Control* c : self->Parent()->Children()) {
      if (auto* r = dynamic_cast<RadioButton*>(c)) group.push_back(r);
    }
    std::size_t i = 0;
    while (i < group.size() && group[i] != self) ++i;
    if (group.size() > 1 && i < group.size()) {
      bool back = wp == VK_UP || wp == VK_LEFT;
      RadioButton* next = group[(i + (back ? group.size() - 1 : 1)) % group.size()];
      next->SetFocus();
      next->SetChecked(true);
    }
    return 0;
  }
  return CallWindowProcW(self->buttonProc_, h, msg, wp, lp);
}

void RadioButton::Create(Container& parent, const CreateArgs& args) {
  CreateChild(parent, L"BUTTON", BS_RADIOBUTTON | WS_GROUP, 0, args, W(args.Caption));
  buttonProc_ = Subclass(hwnd_, &WindowProc<&RadioButton::Proc>);
}

void RadioButton::Command(WORD code) {
  if (code == BN_CLICKED && !Checked()) SetChecked(true);
}

bool RadioButton::Checked() const { return SendMessageW(hwnd_, BM_GETCHECK, 0, 0) == BST_CHECKED; }

void RadioButton::SetMark(bool checked) {
  SendMessageW(hwnd_, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
}

void RadioButton::SetChecked(bool checked) {
  if (!checked) {
    SetMark(false);
    return;
  }
  if (Checked()) return;
  for (Control* c : parent_->Children()) {
    if (auto* other = dynamic_cast<RadioButton*>(c); other && other != this) other->SetMark(false);
  }
  SetMark(true);
  if (onClick) onClick();
}

// ---- Button ----------------------------------------------------------------------------------

void Button::Create(Container& parent, const CreateArgs& args) {
  CreateChild(parent, L"BUTTON", BS_PUSHBUTTON | WS_GROUP, 0, args, W(args.Caption));
}

void Button::Command(WORD code) {
  if (code == BN_CLICKED) Click();
}

void Button::Click() const {
  if (onClick) onClick();
}

// ---- RadioGroup ------------------------------------------------------------------------------

void RadioGroup::Create(Container& parent, const CreateArgs& args) { Panel::Create(parent, args); }

void RadioGroup::SetItems(const std::vector<std::string>& items, int columns) {
  RECT rc;
  GetClientRect(hwnd_, &rc);
  const int top = 15, bottom = 4, side = 8;
  int perColumn = static_cast<int>((items.size() + columns - 1) / columns);
  int rowHeight = perColumn ? (rc.bottom - top - bottom) / perColumn : 0;
  int columnWidth = (rc.right - 2 * side) / columns;
  for (std::size_t i = 0; i < items.size(); ++i) {
    auto b = std::make_unique<RadioButton>();
    int col = static_cast<int>(i) / perColumn, row = static_cast<int>(i) % perColumn;
    int h = rowHeight < 17 ? rowHeight : 17;
    b->Create(*this,
              CreateArgs{side + col * columnWidth, top + row * rowHeight + (rowHeight - h) / 2,
                         columnWidth, h, items[i], 0, i == 0});
    b->onClick = [this, i] { index_ = static_cast<int>(i); };
    buttons_.push_back(std::move(b));
  }
}

void RadioGroup::SetItemIndex(int index) {
  index_ = index >= 0 && index < static_cast<int>(buttons_.size()) ? index : -1;
  for (std::size_t i = 0; i < buttons_.size(); ++i) {
    buttons_[i]->SetMark(static_cast<int>(i) == index_);
  }
  // Checking a radio button gives it the tab stop and unchecking takes it away, so that Tab enters
  // a group at its checked button. With none checked the first keeps it: Tab would otherwise pass
  // the group by, and the keyboard could never choose.
  if (index_ == -1 && !buttons_.empty()) {
    HWND first = buttons_.front()->Handle();
    SetWindowLongPtrW(first, GWL_STYLE, GetWindowLongPtrW(first, GWL_STYLE) | WS_TABSTOP);
  }
}

void RadioGroup::Paint(HDC dc, const RECT& rc) {
  FillRect(dc, &rc, brush_);
  RECT frame = rc;
  frame.top += 6;
  DrawEdge(dc, &frame, EDGE_ETCHED, BF_RECT);
  std::wstring text = W(caption_);
  HGDIOBJ old = SelectObject(dc, form_->Font());
  SetBkColor(dc, color_);
  SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
  RECT t{rc.left + 8, rc.top, rc.right - 8, rc.top + 14};
  DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &t, DT_SINGLELINE | DT_NOPREFIX);
  SelectObject(dc, old);
}

// ---- ListBox ---------------------------------------------------------------------------------

void ListBox::Create(Container& parent, const CreateArgs& args) {
  CreateChild(parent, L"LISTBOX", LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | WS_VSCROLL | WS_GROUP,
              WS_EX_CLIENTEDGE, args, L"");
  SendMessageW(hwnd_, LB_SETITEMHEIGHT, 0, 13);
  listProc_ = Subclass(hwnd_, &WindowProc<&ListBox::Proc>);
}

// A list box whose items are not all in yet puts the rest in before it handles any message
// but those of its own filling: whoever asks (another program reading it, a key, a paint) finds
// every item there, as in a list box filled at once.
LRESULT ListBox::Proc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  auto* self = Of<ListBox>(h);
  if (!self->listing_ && self->listed_ < self->items_.size() && msg != WM_SETREDRAW &&
      msg != WM_NCDESTROY && msg != WM_DESTROY) {
    self->EnsureListed();
  }
  return CallWindowProcW(self->listProc_, h, msg, wp, lp);
}

void ListBox::Command(WORD code) {
  if (code == LBN_SELCHANGE && onClick) onClick();
}

int ListBox::Count() const { return static_cast<int>(items_.size()); }

std::string ListBox::Item(int index) const {
  return index >= 0 && index < Count() ? items_[static_cast<std::size_t>(index)] : std::string();
}

namespace {
// The list boxes whose items are still being put in, in the order they were given them.
std::vector<ListBox*> g_listing;
constexpr std::size_t kListIdleStep = 256;  // items per step of idle time: well under a ms

// True when the window shows as soon as its top-level window does: it and every parent below
// that one have WS_VISIBLE (a tab's sheet that is not the active one has not).
bool ShownWithItsForm(HWND h) {
  HWND root = GetAncestor(h, GA_ROOT);
  for (; h && h != root; h = GetParent(h)) {
    if (!(GetWindowLongW(h, GWL_STYLE) & WS_VISIBLE)) return false;
  }
  return true;
}
}  // namespace

ListBox::~ListBox() { std::erase(g_listing, this); }

void ListBox::SetItem(int index, std::string_view text) {
  if (index < 0 || index >= Count()) return;
  EnsureListed();
  bool selected = ItemIndex() == index;
  items_[static_cast<std::size_t>(index)] = std::string(text);
  SendMessageW(hwnd_, WM_SETREDRAW, FALSE, 0);
  SendMessageW(hwnd_, LB_DELETESTRING, index, 0);
  SendMessageW(hwnd_, LB_INSERTSTRING, index, reinterpret_cast<LPARAM>(W(text).c_str()));
  if (selected) SendMessageW(hwnd_, LB_SETCURSEL, index, 0);
  SendMessageW(hwnd_, WM_SETREDRAW, TRUE, 0);
  InvalidateRect(hwnd_, nullptr, TRUE);
}

void ListBox::Add(std::string_view text) {
  EnsureListed();
  items_.emplace_back(text);
  listed_ = items_.size();
  SendMessageW(hwnd_, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(W(text).c_str()));
}

void ListBox::Delete(int index) {
  if (index < 0 || index >= Count()) return;
  EnsureListed();
  items_.erase(items_.begin() + index);
  listed_ = items_.size();
  SendMessageW(hwnd_, LB_DELETESTRING, index, 0);
}

void ListBox::Clear() {
  items_.clear();
  listed_ = 0;
  SendMessageW(hwnd_, LB_RESETCONTENT, 0, 0);
}

// A list box the form shows at once gets its items at once; those on sheets not shown get them
// in idle time, a step at a time, and the rest of them when their sheet is shown or the first
// message reaches them (ListBox::Proc): the form shows and answers as soon as it would with
// short lists, and whoever reads a list box finds all its items.
void ListBox::SetItems(const std::vector<std::string>& items, int count) {
  K318_TEST_POINT("listbox.items");  // the copy of a long list can run out of memory
  SendMessageW(hwnd_, WM_SETREDRAW, FALSE, 0);
  Clear();
  std::size_t n = count > 0 ? static_cast<std::size_t>(count) : 0;
  if (n > items.size()) n = items.size();
  items_.assign(items.begin(), items.begin() + static_cast<std::ptrdiff_t>(n));
  SendMessageW(hwnd_, WM_SETREDRAW, TRUE, 0);
  if (std::find(g_listing.begin(), g_listing.end(), this) == g_listing.end()) {
    g_listing.push_back(this);
  }
  if (ShownWithItsForm(hwnd_)) EnsureListed();
}

void ListBox::EnsureListed() { ListMore(items_.size()); }

void ListBox::EnsureListedIn(HWND window) {
  for (ListBox* list : g_listing) {
    if (IsChild(window, list->hwnd_)) list->EnsureListed();
  }
}

bool ListBox::ListMore(std::size_t count) {
  const std::size_t n = items_.size();
  if (listed_ >= n) return false;
  // The storage for all items at once, and no redraw until the last one is in.
  struct Listing {
    ListBox& list;
    explicit Listing(ListBox& l) : list(l) {
      list.listing_ = true;
      SendMessageW(list.hwnd_, WM_SETREDRAW, FALSE, 0);
    }
    ~Listing() {
      SendMessageW(list.hwnd_, WM_SETREDRAW, TRUE, 0);
      list.listing_ = false;
    }
    Listing(const Listing&) = delete;
    Listing& operator=(const Listing&) = delete;
  } listing(*this);
  if (listed_ == 0) SendMessageW(hwnd_, LB_INITSTORAGE, n, n * 16);
  const std::size_t end = n - listed_ > count ? listed_ + count : n;
  for (; listed_ < end; ++listed_) {
    SendMessageW(hwnd_, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(W(items_[listed_]).c_str()));
  }
  if (listed_ < n) return true;
  InvalidateRect(hwnd_, nullptr, TRUE);
  return false;
}

bool ListBox::ListInIdleTime() {
  while (!g_listing.empty()) {
    ListBox* list = g_listing.front();
    bool more = false;
    // A step cut short (out of memory) leaves the list to its showing or its next message,
    // which try again.
    Guarded([&] { more = IsWindow(list->hwnd_) && list->ListMore(kListIdleStep); });
    if (more) return true;
    g_listing.erase(g_listing.begin());
  }
  return false;
}

const std::vector<std::string>& ListBox::Items() const { return items_; }

int ListBox::ItemIndex() const { return static_cast<int>(SendMessageW(hwnd_, LB_GETCURSEL, 0, 0)); }

void ListBox::SetItemIndex(int index) {
  EnsureListed();
  SendMessageW(hwnd_, LB_SETCURSEL, index, 0);
}

// ---- Edit ------------------------------------------------------------------------------------

void Edit::Create(Container& parent, const CreateArgs& args) {
  CreateChild(parent, L"EDIT", ES_AUTOHSCROLL | WS_GROUP, WS_EX_CLIENTEDGE, args, L"");
  // An entry has no length limit: the control's default of 30000 characters would cut pasted
  // texts and refuse typing into longer loaded ones.
  SendMessageW(hwnd_, EM_SETLIMITTEXT, 0, 0);
  SetText(args.Caption);
}

std::string Edit::Text() const { return CachedText(hwnd_, text_, wide_); }

void Edit::SetText(std::string_view text) {
  text_ = std::string(text);
  wide_ = W(text);
  SetWindowTextW(hwnd_, wide_.c_str());
}

// ---- Memo ------------------------------------------------------------------------------------

// Tab, Enter and Esc leave a read-only memo to the dialog manager. Without DLGC_HASSETSEL the
// dialog manager does not select the whole help text when Tab reaches it, which would also
// scroll it to the end; the caret stays where it was, at the top until the user moves it.
LRESULT Memo::Proc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  LRESULT r = CallWindowProcW(Of<Memo>(h)->editProc_, h, msg, wp, lp);
  if (msg == WM_GETDLGCODE) {
    r &= ~(DLGC_WANTALLKEYS | DLGC_WANTTAB | DLGC_WANTMESSAGE | DLGC_HASSETSEL);
  }
  return r;
}

void Memo::Create(Container& parent, const CreateArgs& args) {
  CreateChild(parent, L"EDIT",
              ES_MULTILINE | ES_READONLY | ES_AUTOHSCROLL | ES_AUTOVSCROLL | WS_VSCROLL | WS_GROUP,
              WS_EX_CLIENTEDGE, args, L"");
  editProc_ = Subclass(hwnd_, &WindowProc<&Memo::Proc>);
}

void Memo::SetLines(const std::vector<std::string_view>& lines) {
  std::string all;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i) all += "\r\n";
    all += lines[i];
  }
  SetWindowTextW(hwnd_, W(all).c_str());
}

// ---- PageControl -----------------------------------------------------------------------------

void PageControl::Create(Container& parent, const CreateArgs& args) {
  CreateChild(parent, WC_TABCONTROLW, WS_CLIPCHILDREN | WS_CLIPSIBLINGS | WS_GROUP,
              WS_EX_CONTROLPARENT, args, L"");
}

RECT PageControl::SheetRect() const {
  RECT r;
  GetClientRect(hwnd_, &r);
  SendMessageW(hwnd_, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&r));
  return r;
}

void PageControl::AddSheet(TabSheet& sheet) {
  std::wstring caption = W(sheet.Caption);
  TCITEMW item{};
  item.mask = TCIF_TEXT;
  item.pszText = caption.data();
  auto index = static_cast<int>(sheets_.size());
  SendMessageW(hwnd_, TCM_INSERTITEMW, index, reinterpret_cast<LPARAM>(&item));
  std::size_t amp = caption.find(L'&');
  keys_.push_back(amp != std::wstring::npos && amp + 1 < caption.size() ? caption[amp + 1] : 0);
  sheets_.push_back(&sheet);
  // The sheet lives inside the tab control, so that clicks and painting reach it first.
  SetParent(sheet.Handle(), hwnd_);
  RECT r = SheetRect();
  sheet.SetBounds(r.left, r.top, r.right - r.left, r.bottom - r.top);
  ShowActive();
}

int PageControl::ActiveIndex() const {
  return static_cast<int>(SendMessageW(hwnd_, TCM_GETCURSEL, 0, 0));
}

void PageControl::SetActiveIndex(int index) {
  SendMessageW(hwnd_, TCM_SETCURSEL, index, 0);
  ShowActive();
}

void PageControl::ShowActive() {
  int active = ActiveIndex();
  if (active >= 0 && static_cast<std::size_t>(active) < sheets_.size()) {
    ListBox::EnsureListedIn(sheets_[static_cast<std::size_t>(active)]->Handle());
  }
  for (std::size_t i = 0; i < sheets_.size(); ++i) {
    ShowWindow(sheets_[i]->Handle(), static_cast<int>(i) == active ? SW_SHOW : SW_HIDE);
  }
}

// A tab chosen on the header: its sheet shows.
LRESULT PageControl::Notify(NMHDR* hdr) {
  if (hdr->code == TCN_SELCHANGE) parent_->OwnerForm().RunHandler(Name, [this] { ShowActive(); });
  return 0;
}

bool PageControl::PreTranslate(MSG& msg) {
  if (msg.message == WM_KEYDOWN && GetKeyState(VK_CONTROL) < 0 &&
      (msg.wParam == VK_TAB || msg.wParam == VK_NEXT || msg.wParam == VK_PRIOR)) {
    // Ctrl+Tab and Ctrl+Page Down: the next tab; Ctrl+Shift+Tab and Ctrl+Page Up: the previous
    // one; from anywhere in the form, as in tabbed dialogs.
    bool back = msg.wParam == VK_PRIOR || (msg.wParam == VK_TAB && GetKeyState(VK_SHIFT) < 0);
    return StepTab(back ? -1 : 1);
  }
  if (msg.message == WM_KEYDOWN && msg.wParam == VK_TAB && msg.hwnd == hwnd_ &&
      GetKeyState(VK_SHIFT) >= 0 && GetKeyState(VK_CONTROL) >= 0) {
    // From a tab header the dialog manager would go on to the controls after the page control,
    // past the sheet the header shows; the sheet comes first, as in a property sheet. Shift+Tab
    // keeps the dialog manager's way.
    HWND first = FirstStopOfActiveSheet();
    if (!first) return false;
    ::SetFocus(first);
    return true;
  }
  if (msg.message != WM_SYSCHAR) return false;
  auto upper = [](WPARAM c) {
    return reinterpret_cast<UINT_PTR>(
        CharUpperW(reinterpret_cast<LPWSTR>(static_cast<UINT_PTR>(c))));
  };
  UINT_PTR key = upper(msg.wParam);
  for (std::size_t i = 0; i < keys_.size(); ++i) {
    if (keys_[i] && upper(keys_[i]) == key) {
      SetActiveIndex(static_cast<int>(i));
      ::SetFocus(hwnd_);
      return true;
    }
  }
  return false;
}

bool PageControl::StepTab(int step) {
  auto n = static_cast<int>(sheets_.size());
  if (n < 2) return false;
  int active = ActiveIndex();
  HWND focus = GetFocus();
  bool inSheet = active >= 0 && active < n && focus &&
                 IsChild(sheets_[static_cast<std::size_t>(active)]->Handle(), focus);
  SetActiveIndex(((active + step) % n + n) % n);
  // A control of the sheet that is now hidden hands the focus to the first control of the sheet
  // shown; the header and the buttons beside the tabs keep it.
  if (inSheet) {
    HWND first = FirstStopOfActiveSheet();
    ::SetFocus(first ? first : hwnd_);
  }
  return true;
}

HWND PageControl::FirstStopOfActiveSheet() const {
  int active = ActiveIndex();
  if (active < 0 || active >= static_cast<int>(sheets_.size())) return nullptr;
  HWND first =
      GetNextDlgTabItem(sheets_[static_cast<std::size_t>(active)]->Handle(), nullptr, FALSE);
  auto isRadio = [](HWND h) {
    return (SendMessageW(h, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON) != 0;
  };
  auto checked = [](HWND h) { return SendMessageW(h, BM_GETCHECK, 0, 0) == BST_CHECKED; };
  // A radio group is entered at its checked button.
  if (first && isRadio(first) && !checked(first)) {
    for (HWND c = GetWindow(GetParent(first), GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
      if (isRadio(c) && checked(c) && IsWindowVisible(c) && IsWindowEnabled(c)) return c;
    }
  }
  return first;
}

// ---- Timer -----------------------------------------------------------------------------------

void Timer::Create(Form& owner) {
  owner_ = &owner;
  static UINT_PTR next = 1;
  id_ = next++;
  owner.AddTimer(*this);
}

void Timer::SetEnabled(bool enabled) {
  enabled_ = enabled;
  if (enabled) {
    SetTimer(owner_->Handle(), id_, interval_, nullptr);  // (re)starts the period
  } else {
    KillTimer(owner_->Handle(), id_);
  }
}

void Timer::SetInterval(unsigned ms) {
  interval_ = ms;
  if (enabled_) SetTimer(owner_->Handle(), id_, interval_, nullptr);
}

void Timer::Restore(State s) {
  if (s.enabled == enabled_ && s.interval == interval_) return;
  interval_ = s.interval;
  SetEnabled(s.enabled);
}

void Timer::Fire() const {
  if (enabled_ && onTimer) onTimer();
}

}  // namespace ui
