// Runs k318z.exe as a user would: copied into a fresh folder of its own, found by its window,
// and driven by real messages to its real controls. Texts are CP932 as in the program.
#pragma once

#include <windows.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tests/Patience.h"
#include "tests/ScopedEnv.h"
#include "tests/TempFolder.h"
#include "tests/TestText.h"

namespace k318test {

using testenv::ScopedEnv;
using testtext::kU;
using testtext::Lines;
using testtext::LinesOf;

// A program of the build (K318Z_EXE, K318DRAW_EXE) as a path Wine can open.
std::wstring BuildPath(const char* linuxPath);

// The palette's caption, as CP932 bytes.
extern const std::string kCaption;

// Every wait for something that must happen waits this long before it gives up (tests/Patience.h):
// minutes, a guard against a hang, never a speed limit. A test that waits says in its failure
// message what did not happen. A check that something does not happen runs the tick it waits for
// (Tick) and then asserts; it never waits for a time.
using testpatience::kPatienceMs;

// Polls cond until it holds or ms have passed; the last check comes after the time is up.
bool WaitFor(const std::function<bool()>& cond, int ms = kPatienceMs);

using testfiles::ReadShared;
using testfiles::TempFolder;

// Seconds from a fixed moment, to the resolution of the performance counter.
double Seconds();

// A file held without sharing from its construction until Release, as a virus scanner or backup
// program holds one.
class Holder {
 public:
  explicit Holder(const std::wstring& path)
      : h_(CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                       nullptr)) {}
  ~Holder() { Release(); }
  Holder(const Holder&) = delete;
  Holder& operator=(const Holder&) = delete;
  bool Held() const { return h_ != INVALID_HANDLE_VALUE; }
  void Release() {
    if (h_ != INVALID_HANDLE_VALUE) CloseHandle(h_);
    h_ = INVALID_HANDLE_VALUE;
  }

 private:
  HANDLE h_;
};

// The entry at index of a list box of another process, CP932; "<none>" when there is none.
std::string ListBoxItem(HWND list, int index);

// The names a folder saw created or renamed into it, in order, as the system reports them.
class FolderWatch {
 public:
  explicit FolderWatch(const TempFolder& dir);
  ~FolderWatch();
  FolderWatch(const FolderWatch&) = delete;
  FolderWatch& operator=(const FolderWatch&) = delete;
  // Everything since the last call: writes a marker file of its own and reads until the marker
  // shows, so that every earlier change has been reported (the system reports them in order);
  // nullopt when the system did not report the marker.
  std::optional<std::vector<std::wstring>> Arrivals();

 private:
  void Arm();
  const TempFolder& dir_;
  HANDLE handle_, event_;
  OVERLAPPED ov_{};
  alignas(DWORD) char buf_[16384];
};

// Window positions as a settings file holds them.
struct Positions {
  int paletteLeft = 196, paletteTop = 104, dialogLeft = 193, dialogTop = 115;
};

// A settings file with the given preset lists (kind 1 to 8) and screen type.
std::string Settings(int screen, std::vector<std::vector<std::string>> kinds, Positions at = {});

// The parameter file for the given texts and modes.
std::string ParameterFile(std::initializer_list<std::string_view> texts, int radiusMode,
                          int angleMode);
// The parameter file a palette writes when it finds none: every text the placeholder.
std::string DefaultParameters();

// A feedback file as the drawing command writes it: the stamp (days since 1899-12-30) and the
// seven texts it drew with.
std::string FeedbackFile(double stamp, std::initializer_list<std::string_view> texts);

class Palette {
 public:
  // Copies the program into folder (under exeName) and starts it there; a suspended start runs
  // at Resume, so that two starts can be released in the same moment. Throws, naming what
  // failed, when the copy or the start fails: no test can go on without its palette.
  explicit Palette(const TempFolder& folder, std::wstring_view exeName = L"k318z.exe",
                   bool suspended = false);
  // The same with another program (another build of the palette, a baseline program).
  Palette(const std::wstring& program, const TempFolder& folder, std::wstring_view exeName);
  // Starts the k318z.exe the folder already holds, copying nothing (a folder that cannot be
  // written to).
  struct InPlace {};
  Palette(const TempFolder& folder, InPlace);
  ~Palette();
  Palette(const Palette&) = delete;
  Palette& operator=(const Palette&) = delete;

  void Resume() const { ResumeThread(pi_.hThread); }
  // Waits until the palette window is shown; false when it never was.
  bool WaitShown(int ms = kPatienceMs);
  // Waits until the program shows a window of any class, unowned, as its main one.
  bool WaitVisible(int ms = kPatienceMs);
  // Seconds() just before the process was created.
  double StartTime() const { return startTime_; }
  // Waits until the process has ended; false when it still runs.
  bool WaitExit(int ms = kPatienceMs) const;
  bool Running() const;
  HWND Window() const { return window_; }
  DWORD ProcessId() const { return pi_.dwProcessId; }
  HANDLE Process() const { return pi_.hProcess; }

  // The palette's control of that name ("ComboBox1"), or its settings dialog's.
  HWND Control(std::string_view name) const;
  HWND DialogControl(std::string_view name) const;
  HWND Dialog() const;
  // The edit field inside a combo box.
  HWND ComboEdit(std::string_view name) const;

  // Types text into a combo box's edit field: one WM_CHAR per character, posted to the palette's
  // queue, so that its message loop, the dialog manager and the key handlers see them as they see
  // a user's keys. Returns once the palette has handled them.
  void Type(std::string_view combo, std::string_view cp932) const;
  // Posts the characters to a window's queue one after another, as typing does: the program's
  // message loop, and with it the dialog manager, sees each of them.
  void PostChars(HWND target, std::string_view cp932) const;
  // A key pressed and released in a control (a combo box gets it in its edit field), posted like
  // Type's characters; returns once the palette has handled it and any character it made.
  void Key(std::string_view control, UINT vk) const;
  // Clicks a button or radio button.
  void Click(std::string_view control) const;
  std::string Text(HWND control) const;
  std::string Text(std::string_view control) const { return Text(Control(control)); }
  bool Checked(std::string_view radio) const;
  std::string ComboItem(std::string_view combo, int index) const;
  int ComboCount(std::string_view combo) const;
  RECT ClientRectOf(HWND h) const;
  // A control's position within its parent's client area.
  POINT PositionOf(HWND h) const;

  // The window that has the keyboard focus in the palette's thread (the palette's or the
  // dialog's control).
  HWND Focus() const;

  // The settings button, posted: the dialog's modal loop runs inside its click. True once the
  // dialog is shown and the palette answers from inside that loop.
  bool OpenDialog() const;
  // True once the dialog is hidden and the palette has finished its settings button.
  bool WaitDialogClosed() const;

  // Asks the palette to close, as its close box does, and waits for the end.
  bool Close(int ms = kPatienceMs);

  // Waits until the palette's thread has handled every message posted to it so far; throws when
  // it never does (the palette hangs or has ended).
  void Drain() const;

 private:
  void Start(const std::wstring& program, const TempFolder& folder, std::wstring_view exeName,
             bool suspended);
  void Run(const std::wstring& exe, const TempFolder& folder, bool suspended);
  bool WaitMain(bool anyClass, int ms);
  PROCESS_INFORMATION pi_{};
  HWND window_ = nullptr;
  double startTime_ = 0;
};

// The palette's poll timer (the first timer it creates).
constexpr UINT_PTR kTimerId = 1;

// A tick now, run to its end (or cut short) before this returns; false when the palette did not
// answer within the patience. The timer handler runs only while the timer is started, as for a real
// tick. A check that something did not happen asserts after such a tick, never after a sleep.
bool Tick(const Palette& p, int ms = kPatienceMs);

// Real input, as from the mouse and the keyboard (SendInput): the system routes a click by the
// cursor's position and keys to the foreground window, and keeps the key state (Shift) as for a
// user's keys, which posted messages do not. The palette takes its posted messages before such
// input: wait for the input's effect rather than for a Drain.
// The left button at a point of the window's client area, or in the middle of the window.
void MouseClick(HWND window, POINT at);
void MouseClick(HWND window);
void PressKeys(std::initializer_list<WORD> keys);  // pressed in order, released in reverse

// The folder (Z:\proc\<pid>) of the Unix process that maps the program at exe, a Windows path:
// under Wine, other processes' times and memory are read there, since Wine's own queries give 0
// for them. It is matched by the program's Unix file: each Wine prefix gives out the same process
// ids, so a test folder's Windows path (named after the test's process id) can name a folder of
// another prefix's test run at the same time, while the program's Unix file is this one only.
// Empty when none maps it, or outside Wine.
std::wstring UnixProcessMapping(const std::wstring& exe);

// Puts a CP932 text on the clipboard as Unicode text, for a paste; false when it could not. The
// clipboard needs an owner window for the data to be accepted: one of this process's, kept.
bool PutOnClipboard(std::string_view cp932);

// True when the palette's thread answers within ms (by default the patience).
bool Responds(const Palette& p, int ms = kPatienceMs);

}  // namespace k318test
