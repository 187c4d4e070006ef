// The program's main block: the palette and its settings dialog, then the message loop.
#include <windows.h>

#include "editor/Unit3z.h"
#include "palette/Unit1z.h"

namespace {

// The palette counts the running palettes before its window is shown, so that a refused start
// never flashes on screen; two starts in the same moment would then miss each other. The count
// and the showing are one step under a mutex of the session. The wait is bounded: a start that
// hangs while it holds the mutex delays the next one, never stops it.
class StartLock {
 public:
  StartLock() : mutex_(CreateMutexW(nullptr, FALSE, L"Local\\k318z.instance-count")) {
    // WAIT_ABANDONED: a start that died holding it; the mutex is ours all the same.
    DWORD r = mutex_ ? WaitForSingleObject(mutex_, kWaitMs) : WAIT_FAILED;
    owned_ = r == WAIT_OBJECT_0 || r == WAIT_ABANDONED;
  }
  ~StartLock() {
    if (owned_) ReleaseMutex(mutex_);
    if (mutex_) CloseHandle(mutex_);
  }
  StartLock(const StartLock&) = delete;
  StartLock& operator=(const StartLock&) = delete;

 private:
  static constexpr DWORD kWaitMs = 10000;
  HANDLE mutex_;
  bool owned_ = false;
};

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  static TForm1 palette;
  static TForm2 editor;
  Form1 = &palette;
  Form2 = &editor;
  palette.CreatePalette();
  editor.CreateEditor(palette.Handle());
  {
    StartLock lock;
    palette.Show();  // counts, and is visible (or closed) when it returns
  }
  return ui::RunMessageLoop();
}
