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
   the feedback file's. floor_keys.exe is the keystroke's floor: its first combo box holds the
   list the palette's X radius box offers, "(無指定)" and the first list of a k318z.dat beside it,
   and every edit of its text replaces k318.dat beside it the way the palette writes it (a
   temporary file under a name of its own, then a move over the old one), as a program with this
   box that writes this file needs to, nothing else: no completion and no timer.
   floor_complete.exe is the same, and a typed character at the end of its text completes it as a
   program would by the box's own search: the first entry beginning with the text, shown with
   the added part selected, as the palette shows its completion. */
#include <windows.h>
/* windows.h first: commctrl.h depends on it. */
#include <commctrl.h>
#include <stdlib.h>

static HFONT g_font;
static HBRUSH g_white;
static HWND g_first; /* the first tab stop, which takes the focus whenever the window is active */
static wchar_t g_missing[MAX_PATH]; /* floor_query.exe: the file its timer asks for */
static HWND g_keys;                 /* floor_keys.exe: the box whose edits write the file */
static wchar_t g_param[MAX_PATH];   /* floor_keys.exe: k318.dat beside the program */
static unsigned g_serial;           /* floor_keys.exe: the temporary files' serial number */
static HWND g_edit;                 /* floor_complete.exe: the box's edit field */
static WNDPROC g_editProc;          /* floor_complete.exe: the edit field's own procedure */
static int g_typing;                /* floor_complete.exe: inside a typed character */

/* A typed character completes; deleting does not. */
static LRESULT CALLBACK EditProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  LRESULT r;
  if (msg != WM_CHAR || wp < 0x20 || wp == 0x7F)
    return CallWindowProcW(g_editProc, hwnd, msg, wp, lp);
  g_typing = 1;
  r = CallWindowProcW(g_editProc, hwnd, msg, wp, lp);
  g_typing = 0;
  return r;
}

/* The first entry that begins with the text, by the box's own search, when the caret is at the
   end of the text; the added part selected. */
static void Complete(void) {
  wchar_t text[512], item[512];
  DWORD start = 0, end = 0;
  int len = GetWindowTextW(g_keys, text, 512), idx, n;
  SendMessageW(g_edit, EM_GETSEL, (WPARAM)&start, (LPARAM)&end);
  if (len == 0 || start != end || end != (DWORD)len) return;
  idx = (int)SendMessageW(g_keys, CB_FINDSTRING, (WPARAM)-1, (LPARAM)text);
  if (idx < 0) return;
  n = (int)SendMessageW(g_keys, CB_GETLBTEXTLEN, (WPARAM)idx, 0);
  if (n < 0 || n >= 512) return;
  SendMessageW(g_keys, CB_GETLBTEXT, (WPARAM)idx, (LPARAM)item);
  g_typing = 0; /* an edit field that reports the change of its text completes nothing again */
  SetWindowTextW(g_keys, item);
  SendMessageW(g_edit, EM_SETSEL, (WPARAM)len, (LPARAM)n);
}

/* The parameter file as the palette writes it with X radius text and the other seven texts
   unspecified: eleven CR LF lines through a temporary file moved over the old one. */
static void WriteParameters(const wchar_t* text) {
  static const char kHead[] = "[Dorun]k318：楕円(弧)の作図\r\n";
  static const char kRest[] =
      "\r\n(無指定)\r\n(無指定)\r\n(無指定)\r\n(無指定)\r\n(無指定)\r\n(無指定)\r\n(無指定)"
      "\r\n0\r\n0\r\n";
  char buf[1024];
  wchar_t temp[MAX_PATH + 40];
  int n = lstrlenA(kHead), t;
  HANDLE h;
  DWORD put = 0;
  lstrcpyA(buf, kHead);
  t = WideCharToMultiByte(932, 0, text, -1, buf + n, (int)sizeof buf - n - (int)sizeof kRest, NULL,
                          NULL);
  n += t > 0 ? t - 1 : 0;
  lstrcpyA(buf + n, kRest);
  n += lstrlenA(kRest);
  wsprintfW(temp, L"%s.%lu-%u.tmp", g_param, GetCurrentProcessId(), ++g_serial);
  h = CreateFileW(temp, GENERIC_WRITE, FILE_SHARE_READ, NULL, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                  NULL);
  if (h == INVALID_HANDLE_VALUE) return;
  WriteFile(h, buf, (DWORD)n, &put, NULL);
  CloseHandle(h);
  if (!MoveFileExW(temp, g_param, MOVEFILE_REPLACE_EXISTING)) DeleteFileW(temp);
}

/* The palette's X radius list: "(無指定)", then the entries of the first list of the settings
   file (five lines of positions and screen type, a count, that many entries), put into the box as
   the palette puts them. */
static void FillKeysList(const wchar_t* settings) {
  HANDLE h = CreateFileW(settings, GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING, 0, NULL);
  DWORD size, got = 0;
  char *data, *p, *end;
  int line = 0, count = 0, added = 0;
  wchar_t wide[512];
  SendMessageW(g_keys, CB_ADDSTRING, 0, (LPARAM)L"(無指定)");
  if (h == INVALID_HANDLE_VALUE) return;
  size = GetFileSize(h, NULL);
  data = (char*)HeapAlloc(GetProcessHeap(), 0, size + 1);
  if (data && ReadFile(h, data, size, &got, NULL)) {
    SendMessageW(g_keys, WM_SETREDRAW, FALSE, 0);
    for (p = data, end = data + got; p < end; ++line) {
      char* eol = p;
      while (eol < end && *eol != '\r') ++eol;
      if (line == 5) {
        *eol = '\0';
        count = atoi(p);
        SendMessageW(g_keys, CB_INITSTORAGE, (WPARAM)(count + 1), (LPARAM)((count + 1) * 16));
      } else if (line > 5) {
        int n;
        if (added++ == count) break;
        n = MultiByteToWideChar(932, 0, p, (int)(eol - p), wide, 511);
        wide[n > 0 ? n : 0] = L'\0';
        SendMessageW(g_keys, CB_ADDSTRING, 0, (LPARAM)wide);
      }
      p = eol + 2;
    }
    SendMessageW(g_keys, WM_SETREDRAW, TRUE, 0);
  }
  if (data) HeapFree(GetProcessHeap(), 0, data);
  CloseHandle(h);
}

static LRESULT CALLBACK PanelProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_COMMAND:
      if (g_keys && (HWND)lp == g_keys && HIWORD(wp) == CBN_EDITCHANGE) {
        wchar_t text[512];
        if (g_typing) Complete();
        GetWindowTextW(g_keys, text, 512);
        WriteParameters(text);
        return 0;
      }
      break;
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
  wchar_t self[MAX_PATH], *name;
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
  {
    DWORD n = GetModuleFileNameW(NULL, self, MAX_PATH);
    name = self + (n < MAX_PATH ? n : 0);
    *name = L'\0'; /* no name at all where the path did not fit */
    while (name > self && name[-1] != L'\\') --name;
  }
  if (lstrcmpiW(name, L"floor_keys.exe") == 0 || lstrcmpiW(name, L"floor_complete.exe") == 0) {
    wchar_t settings[MAX_PATH];
    g_keys = g_first;
    if (lstrcmpiW(name, L"floor_complete.exe") == 0) {
      g_edit = FindWindowExW(g_keys, NULL, L"Edit", NULL);
      g_editProc = (WNDPROC)SetWindowLongPtrW(g_edit, GWLP_WNDPROC, (LONG_PTR)EditProc);
    }
    lstrcpyW(name, L"k318z.dat");
    lstrcpyW(settings, self);
    lstrcpyW(name, L"k318.dat");
    lstrcpyW(g_param, self);
    FillKeysList(settings);
    SetWindowTextW(g_keys, L"(無指定)");
    WriteParameters(L"(無指定)");
    *name = L'\0';
  }
  ShowWindow(form, SW_SHOWNORMAL);
  UpdateWindow(form);
  if (g_first) SetFocus(g_first);
  {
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
