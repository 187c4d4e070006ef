/* The baseline for start-up and memory: registers a class, creates one window, shows it and
   runs a message loop until it is closed. Being visible is its "shown" signal to the driver.
   Built with K318_COMMON_CONTROLS (and the palette's manifest) it also loads the common
   controls library the palette needs, to tell that library's cost from the palette's own. The
   window has the palette's size (its horizontal arrangement). */
#include <windows.h>
#ifdef K318_COMMON_CONTROLS
#include <commctrl.h>
#endif

static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_DESTROY) {
    PostQuitMessage(0);
    return 0;
  }
  return DefWindowProcW(hwnd, msg, wp, lp);
}

// The entry point keeps the declaration of winbase.h, PWSTR included.
// NOLINTNEXTLINE(readability-non-const-parameter)
int WINAPI wWinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, PWSTR lpCmdLine, int nShowCmd) {
  (void)hPrevInstance;
  (void)lpCmdLine;
  (void)nShowCmd;
#ifdef K318_COMMON_CONTROLS
  INITCOMMONCONTROLSEX icc = {sizeof icc, ICC_TAB_CLASSES | ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&icc);
#endif
  WNDCLASSEXW wc;
  ZeroMemory(&wc, sizeof wc);
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = Proc;
  wc.hInstance = hInstance;
  wc.hCursor = LoadCursorW(NULL, IDC_ARROW);
  wc.hbrBackground = (HBRUSH)GetStockObject(WHITE_BRUSH);
  wc.lpszClassName = L"K318Minimal";
  if (!RegisterClassExW(&wc)) return 1;
  const DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
  RECT r = {0, 0, 1038, 43};
  AdjustWindowRectEx(&r, style, FALSE, WS_EX_TOPMOST);
  HWND hwnd = CreateWindowExW(WS_EX_TOPMOST, wc.lpszClassName, L"minimal", style, 196, 104,
                              r.right - r.left, r.bottom - r.top, NULL, NULL, hInstance, NULL);
  if (!hwnd) return 1;
  ShowWindow(hwnd, SW_SHOWNORMAL);
  UpdateWindow(hwnd);
  MSG m;
  while (GetMessageW(&m, NULL, 0, 0) > 0) {
    TranslateMessage(&m);
    DispatchMessageW(&m);
  }
  return 0;
}
