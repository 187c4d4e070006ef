/* The fair floor for the palette's start-up and memory: the palette's window as any program
   with this layout would build it, doing nothing else. The same window class settings, font,
   icon and manifest; six white panels with a raised bevel laid out in a row at the palette's
   size; in them the same 5 labels, 9 drop-down combo boxes, 4 radio buttons and 2 push buttons
   at the same places. No files, no timer, no settings dialog, no item-height correction and no
   texts in the combo boxes. Its caption differs from the palette's, so that a floor left on
   screen never counts as a running palette. Being visible is its "shown" signal to the driver.
   Copies of it with other names are the idle figures' references: floor_timer.exe also runs a
   once-a-second timer that does nothing (a wake-up alone), floor_query.exe a timer that asks for
   the attributes of a file that is not there, beside the program, as the palette's tick asks for
   the feedback file's. */
#include <windows.h>
/* windows.h first: commctrl.h depends on it. */
#include <commctrl.h>

static HFONT g_font;
static HBRUSH g_white;
static HWND g_first; /* the first tab stop, which takes the focus whenever the window is active */
static wchar_t g_missing[MAX_PATH]; /* floor_query.exe: the file its timer asks for */

static LRESULT CALLBACK PanelProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      RECT rc;
      HDC dc = BeginPaint(hwnd, &ps);
      GetClientRect(hwnd, &rc);
      FillRect(dc, &rc, g_white);
      DrawEdge(dc, &rc, BDR_RAISEDINNER, BF_RECT);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
      SetTextColor((HDC)wp, GetSysColor(COLOR_WINDOWTEXT));
      SetBkColor((HDC)wp, RGB(255, 255, 255));
      return (LRESULT)g_white;
  }
  return DefWindowProcW(hwnd, msg, wp, lp);
}

static LRESULT CALLBACK FormProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_ERASEBKGND: {
      RECT rc;
      GetClientRect(hwnd, &rc);
      FillRect((HDC)wp, &rc, g_white);
      return 1;
    }
    case WM_ACTIVATE:
      if (LOWORD(wp) != WA_INACTIVE && g_first) {
        SetFocus(g_first);
        return 0;
      }
      break;
    case WM_TIMER:
      if (g_missing[0]) {
        WIN32_FILE_ATTRIBUTE_DATA data;
        GetFileAttributesExW(g_missing, GetFileExInfoStandard, &data);
      }
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
  }
  return DefWindowProcW(hwnd, msg, wp, lp);
}

/* One child of a panel; kind 0 label, 1 combo box, 2 radio button, 3 push button. */
typedef struct {
  int panel, kind, left, top, width, height;
  const wchar_t* text;
} Child;

// clang-format off
static const Child kChildren[] = {
    {.panel = 0, .kind = 0, .left = 5,  .top = 1,  .width = 46,  .height = 13, .text = L"X半径："},
    {.panel = 0, .kind = 1, .left = 2,  .top = 16, .width = 119, .height = 21, .text = L""},
    {.panel = 1, .kind = 2, .left = 0,  .top = 0,  .width = 73,  .height = 17, .text = L"偏平率："},
    {.panel = 1, .kind = 1, .left = 74, .top = 0,  .width = 119, .height = 21, .text = L""},
    {.panel = 1, .kind = 2, .left = 0,  .top = 24, .width = 65,  .height = 17, .text = L"Y半径："},
    {.panel = 1, .kind = 1, .left = 74, .top = 20, .width = 119, .height = 21, .text = L""},
    {.panel = 2, .kind = 2, .left = 0,  .top = 0,  .width = 57,  .height = 17, .text = L"始角："},
    {.panel = 2, .kind = 1, .left = 58, .top = 0,  .width = 119, .height = 21, .text = L""},
    {.panel = 2, .kind = 0, .left = 18, .top = 24, .width = 39,  .height = 13, .text = L"終角："},
    {.panel = 2, .kind = 1, .left = 58, .top = 20, .width = 119, .height = 21, .text = L""},
    {.panel = 3, .kind = 2, .left = 0,  .top = 0,  .width = 57,  .height = 17, .text = L"始角："},
    {.panel = 3, .kind = 1, .left = 58, .top = 0,  .width = 119, .height = 21, .text = L""},
    {.panel = 3, .kind = 0, .left = 5,  .top = 24, .width = 52,  .height = 13, .text = L"円弧角："},
    {.panel = 3, .kind = 1, .left = 58, .top = 20, .width = 119, .height = 21, .text = L""},
    {.panel = 4, .kind = 0, .left = 0,  .top = 4,  .width = 85,  .height = 13, .text = L"多重 分割数："},
    {.panel = 4, .kind = 1, .left = 88, .top = 0,  .width = 73,  .height = 21, .text = L""},
    {.panel = 4, .kind = 0, .left = 0,  .top = 24, .width = 39,  .height = 13, .text = L"傾き："},
    {.panel = 4, .kind = 1, .left = 42, .top = 20, .width = 119, .height = 21, .text = L""},
    {.panel = 5, .kind = 3, .left = 0,  .top = 4,  .width = 73,  .height = 33, .text = L"設定(&S)"},
    {.panel = 5, .kind = 3, .left = 80, .top = 4,  .width = 81,  .height = 33, .text = L"閉じる(&X)"},
};
// clang-format on

static const int kPanelWidths[6] = {129, 201, 185, 185, 169, 169};

// The entry point keeps the declaration of winbase.h, PWSTR included.
// NOLINTNEXTLINE(readability-non-const-parameter)
int WINAPI wWinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, PWSTR lpCmdLine, int nShowCmd) {
  static const wchar_t* const kClasses[] = {L"STATIC", L"COMBOBOX", L"BUTTON", L"BUTTON"};
  static const DWORD kStyles[] = {SS_LEFT, CBS_DROPDOWN | CBS_AUTOHSCROLL | WS_VSCROLL | WS_TABSTOP,
                                  BS_RADIOBUTTON | WS_TABSTOP, BS_PUSHBUTTON | WS_TABSTOP};
  INITCOMMONCONTROLSEX icc = {sizeof icc, ICC_TAB_CLASSES | ICC_STANDARD_CLASSES};
  WNDCLASSEXW wc;
  HWND panels[6], form;
  RECT r = {0, 0, 1038, 43};
  const DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;
  const DWORD ex = WS_EX_CONTROLPARENT | WS_EX_TOPMOST;
  MSG m;
  int i, x = 0;
  (void)hPrevInstance;
  (void)lpCmdLine;
  (void)nShowCmd;
  InitCommonControlsEx(&icc);
  g_white = CreateSolidBrush(RGB(255, 255, 255));
  ZeroMemory(&wc, sizeof wc);
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = FormProc;
  wc.hInstance = hInstance;
  wc.hCursor = LoadCursorW(NULL, IDC_ARROW);
  wc.hIcon = LoadIconW(hInstance, MAKEINTRESOURCEW(1));
  wc.hIconSm = (HICON)LoadImageW(hInstance, MAKEINTRESOURCEW(1), IMAGE_ICON, 16, 16, 0);
  wc.lpszClassName = L"K318Floor";
  if (!RegisterClassExW(&wc)) return 1;
  wc.lpfnWndProc = PanelProc;
  wc.hIcon = wc.hIconSm = NULL;
  wc.lpszClassName = L"K318FloorPanel";
  if (!RegisterClassExW(&wc)) return 1;
  g_font = CreateFontW(-13, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, SHIFTJIS_CHARSET,
                       OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                       FIXED_PITCH | FF_MODERN, L"ＭＳ ゴシック");
  AdjustWindowRectEx(&r, style, FALSE, ex);
  form = CreateWindowExW(ex, L"K318Floor", L"k318 floor", style, 196, 104, r.right - r.left,
                         r.bottom - r.top, NULL, NULL, hInstance, NULL);
  if (!form) return 1;
  SendMessageW(form, WM_SETFONT, (WPARAM)g_font, FALSE);
  for (i = 0; i < 6; ++i) {
    panels[i] = CreateWindowExW(WS_EX_CONTROLPARENT, L"K318FloorPanel", L"",
                                WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, x, 0, kPanelWidths[i], 43,
                                form, (HMENU)(INT_PTR)(100 + i), hInstance, NULL);
    SendMessageW(panels[i], WM_SETFONT, (WPARAM)g_font, FALSE);
    x += kPanelWidths[i];
  }
  for (i = 0; i < (int)(sizeof kChildren / sizeof kChildren[0]); ++i) {
    const Child* c = &kChildren[i];
    /* A drop-down's window height is its list's: the field and 8 rows. */
    int height = c->kind == 1 ? c->height + 8 * 13 + 2 : c->height;
    HWND h = CreateWindowExW(
        0, kClasses[c->kind], c->text, WS_CHILD | WS_VISIBLE | WS_GROUP | kStyles[c->kind], c->left,
        c->top, c->width, height, panels[c->panel], (HMENU)(INT_PTR)(1000 + i), hInstance, NULL);
    SendMessageW(h, WM_SETFONT, (WPARAM)g_font, FALSE);
    if (!g_first && c->kind != 0) g_first = h;
  }
  ShowWindow(form, SW_SHOWNORMAL);
  UpdateWindow(form);
  if (g_first) SetFocus(g_first);
  {
    wchar_t self[MAX_PATH];
    DWORD n = GetModuleFileNameW(NULL, self, MAX_PATH);
    wchar_t* name = self + (n < MAX_PATH ? n : 0);
    *name = L'\0'; /* no name at all where the path did not fit */
    while (name > self && name[-1] != L'\\') --name;
    if (lstrcmpiW(name, L"floor_query.exe") == 0) {
      lstrcpyW(name, L"k318.ini");
      lstrcpyW(g_missing, self);
    }
    if (g_missing[0] || lstrcmpiW(name, L"floor_timer.exe") == 0) SetTimer(form, 1, 1000, NULL);
  }
  while (GetMessageW(&m, NULL, 0, 0) > 0) {
    if (IsDialogMessageW(form, &m)) continue;
    TranslateMessage(&m);
    DispatchMessageW(&m);
  }
  return 0;
}
