#include "tests/wine/Harness.h"

#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "os/Text.h"
#include "store/ParameterFile.h"
#include "ui/ControlIds.h"

namespace k318test {

const std::string kCaption = "[Dorun] k318：楕円(弧)の作図";

namespace {

std::wstring ExePath() { return BuildPath(K318Z_EXE); }

// A request to the system the harness cannot go on without failed: the test fails at once, with
// what was asked and the system's error, rather than later with an unrelated symptom.
[[noreturn]] void Refused(const std::string& what) {
  throw std::runtime_error(what + " failed (error " + std::to_string(GetLastError()) + ")");
}

// The result of a wait; one that used up the whole patience says in the test's output what did
// not happen, beside the assertion that fails on it.
bool Waited(bool happened, int ms, const char* what) {
  if (!happened && ms >= kPatienceMs) {
    std::fprintf(stderr, "k318test: %s within %d s\n", what, ms / 1000);
  }
  return happened;
}

std::wstring ClassOf(HWND h);

// Every program a test starts ends with the test: the test process puts itself into a job that
// ends its members when its last handle closes, which the system does however the test ends
// (CTest's time-out kills it). A palette left running would otherwise make every later test in
// the same Wine prefix a second start.
const HANDLE kEndsWithTheTest = [] {
  HANDLE job = CreateJobObjectW(nullptr, nullptr);
  if (job) {
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof limits);
    AssignProcessToJobObject(job, GetCurrentProcess());
  }
  return job;
}();

}  // namespace

std::wstring BuildPath(const char* linuxPath) {
  // The build knows its programs by their Linux paths; Wine sees the Linux root as drive Z.
  std::wstring p = os::Utf8ToWide(linuxPath);
  if (!p.empty() && p[0] == L'/') {
    for (auto& c : p) {
      if (c == L'/') c = L'\\';
    }
    p = L"Z:" + p;
  }
  return p;
}

namespace {

std::wstring ClassOf(HWND h) {
  wchar_t cls[64] = {};
  GetClassNameW(h, cls, 64);
  return cls;
}

struct FindTop {
  DWORD pid;
  HWND owner;  // nullptr: the unowned palette
  HWND found;
  bool anyClass = false;  // a window of another program than the palette
};

BOOL CALLBACK FindTopProc(HWND h, LPARAM lp) {
  auto* f = reinterpret_cast<FindTop*>(lp);
  DWORD pid = 0;
  GetWindowThreadProcessId(h, &pid);
  if (pid != f->pid || (!f->anyClass && ClassOf(h) != L"K318Form")) return TRUE;
  if (GetWindow(h, GW_OWNER) != f->owner) return TRUE;
  if (!f->owner && !IsWindowVisible(h)) return TRUE;
  f->found = h;
  return FALSE;
}

struct FindChild {
  int id;
  HWND found;
};

BOOL CALLBACK FindChildProc(HWND h, LPARAM lp) {
  auto* f = reinterpret_cast<FindChild*>(lp);
  // A combo box's own edit and list children have ids of their own that may collide.
  if (GetDlgCtrlID(h) == f->id && lstrcmpiW(ClassOf(GetParent(h)).c_str(), L"ComboBox") != 0) {
    f->found = h;
    return FALSE;
  }
  return TRUE;
}

HWND FindControl(HWND top, std::string_view name) {
  FindChild f{ui::ControlIdOf(name), nullptr};
  if (top && f.id) EnumChildWindows(top, FindChildProc, reinterpret_cast<LPARAM>(&f));
  return f.found;
}

}  // namespace

namespace {
bool Poll(const std::function<bool()>& cond, int ms) {
  DWORD start = GetTickCount();
  for (;;) {
    if (cond()) return true;
    if (GetTickCount() - start >= static_cast<DWORD>(ms)) return cond();
    Sleep(1);
  }
}
}  // namespace

bool WaitFor(const std::function<bool()>& cond, int ms) {
  return Waited(Poll(cond, ms), ms, "what the test waited for (above) did not happen");
}

double Seconds() {
  static const double perSecond = [] {
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    return static_cast<double>(f.QuadPart);
  }();
  LARGE_INTEGER t;
  QueryPerformanceCounter(&t);
  return static_cast<double>(t.QuadPart) / perSecond;
}

std::string Settings(int screen, std::vector<std::vector<std::string>> kinds, Positions at) {
  kinds.resize(8);
  std::string out =
      Lines({std::to_string(at.paletteLeft), std::to_string(at.paletteTop),
             std::to_string(at.dialogLeft), std::to_string(at.dialogTop), std::to_string(screen)});
  for (const auto& k : kinds) {
    out += std::to_string(k.size()) + "\r\n";
    for (const auto& e : k) out += e + "\r\n";
  }
  return out;
}

std::string ParameterFile(std::initializer_list<std::string_view> texts, int radiusMode,
                          int angleMode) {
  std::string out(Unit2z::kParameterHeader);
  out += "\r\n";
  for (auto t : texts) {
    out.append(t);
    out += "\r\n";
  }
  out += std::to_string(radiusMode) + "\r\n" + std::to_string(angleMode) + "\r\n";
  return out;
}

std::string DefaultParameters() { return ParameterFile({kU, kU, kU, kU, kU, kU, kU, kU}, 0, 0); }

std::string FeedbackFile(double stamp, std::initializer_list<std::string_view> texts) {
  char num[32];
  snprintf(num, sizeof num, "%.10f", stamp);
  std::string out = Lines({num});
  for (auto t : texts) out += Lines({t});
  return out;
}

// ---- Palette ---------------------------------------------------------------------------------

Palette::Palette(const TempFolder& folder, std::wstring_view exeName, bool suspended) {
  Start(ExePath(), folder, exeName, suspended);
}

Palette::Palette(const std::wstring& program, const TempFolder& folder, std::wstring_view exeName) {
  Start(program, folder, exeName, false);
}

Palette::Palette(const TempFolder& folder, InPlace) {
  Run(folder.File(L"k318z.exe"), folder, false);
}

void Palette::Start(const std::wstring& program, const TempFolder& folder,
                    std::wstring_view exeName, bool suspended) {
  const std::wstring exe = folder.File(exeName);
  if (!CopyFileW(program.c_str(), exe.c_str(), FALSE)) {
    Refused("copying " + os::WideToUtf8(program) + " to " + os::WideToUtf8(exe));
  }
  Run(exe, folder, suspended);
}

void Palette::Run(const std::wstring& exe, const TempFolder& folder, bool suspended) {
  STARTUPINFOW si{};
  si.cb = sizeof si;
  std::wstring cmd = L"\"" + exe + L"\"";
  startTime_ = Seconds();
  if (!CreateProcessW(exe.c_str(), cmd.data(), nullptr, nullptr, FALSE,
                      suspended ? CREATE_SUSPENDED : 0, nullptr, folder.Path().c_str(), &si,
                      &pi_)) {
    Refused("starting " + os::WideToUtf8(exe));
  }
}

Palette::~Palette() {
  if (Running() && !Close()) TerminateProcess(pi_.hProcess, 1);
  if (pi_.hProcess) CloseHandle(pi_.hProcess);
  if (pi_.hThread) CloseHandle(pi_.hThread);
}

bool Palette::WaitShown(int ms) {
  return Waited(WaitMain(false, ms), ms, "the palette's window was not shown");
}

bool Palette::WaitVisible(int ms) {
  return Waited(WaitMain(true, ms), ms, "the program showed no window");
}

bool Palette::WaitMain(bool anyClass, int ms) {
  return Poll(
             [this, anyClass] {
               FindTop f{pi_.dwProcessId, nullptr, nullptr, anyClass};
               EnumWindows(FindTopProc, reinterpret_cast<LPARAM>(&f));
               window_ = f.found;
               return window_ != nullptr || !Running();
             },
             ms) &&
         window_ != nullptr;
}

bool Palette::WaitExit(int ms) const {
  return Waited(
      pi_.hProcess && WaitForSingleObject(pi_.hProcess, static_cast<DWORD>(ms)) == WAIT_OBJECT_0,
      ms, "the palette did not end");
}

bool Palette::Running() const {
  return pi_.hProcess && WaitForSingleObject(pi_.hProcess, 0) == WAIT_TIMEOUT;
}

HWND Palette::Control(std::string_view name) const { return FindControl(window_, name); }

HWND Palette::Dialog() const {
  FindTop f{pi_.dwProcessId, window_, nullptr};
  if (window_) EnumWindows(FindTopProc, reinterpret_cast<LPARAM>(&f));
  return f.found;
}

HWND Palette::DialogControl(std::string_view name) const { return FindControl(Dialog(), name); }

HWND Palette::ComboEdit(std::string_view name) const {
  // GetComboBoxInfo does not reach into another process under Wine.
  HWND combo = Control(name);
  return combo ? FindWindowExW(combo, nullptr, L"Edit", nullptr) : nullptr;
}

// The keys go to the control itself rather than to the focus: moving the focus into a combo box
// selects its whole text, which would change what the next character does.
void Palette::Type(std::string_view combo, std::string_view cp932) const {
  PostChars(ComboEdit(combo), cp932);
  Drain();
}

void Palette::PostChars(HWND target, std::string_view cp932) const {
  // Characters only: a posted WM_KEYDOWN would make TranslateMessage add each character again.
  for (wchar_t c : os::Cp932ToWide(cp932)) PostMessageW(target, WM_CHAR, c, 1);
}

void Palette::Key(std::string_view control, UINT vk) const {
  HWND h = ComboEdit(control);
  if (!h) h = Control(control);
  const auto scan = static_cast<LPARAM>(MapVirtualKeyW(vk, MAPVK_VK_TO_VSC)) << 16;
  PostMessageW(h, WM_KEYDOWN, vk, scan | 1);
  PostMessageW(h, WM_KEYUP, vk, static_cast<LPARAM>(0xC0000001) | scan);
  Drain();
  Drain();  // a character TranslateMessage made of the key is posted behind the first marker
}

// A sent message is no marker: a thread takes sent messages before posted ones, so its answer
// can come before the posted keys are handled. The marker is a posted change of a combo box's
// list extent, which nothing else sets and which shows nowhere (its list has no scroll bar);
// once the palette reports the new value, everything posted before it is done.
void Palette::Drain() const {
  static WPARAM serial = 0;
  const WPARAM marker = 1 + (++serial % 30000);
  HWND combo = Control("ComboBox1");
  PostMessageW(combo, CB_SETHORIZONTALEXTENT, marker, 0);
  bool drained = false;
  Poll(
      [&] {
        DWORD_PTR r = 0;
        drained = SendMessageTimeoutW(combo, CB_GETHORIZONTALEXTENT, 0, 0, SMTO_NORMAL, kPatienceMs,
                                      &r) &&
                  r == marker;
        return drained || !IsWindow(combo);
      },
      kPatienceMs);
  if (!drained) {
    throw std::runtime_error("the palette did not handle the messages posted to it (" +
                             std::string(Running() ? "it hangs" : "it has ended") + ")");
  }
}

void Palette::Click(std::string_view control) const {
  SendMessageW(Control(control), BM_CLICK, 0, 0);
}

std::string Palette::Text(HWND control) const {
  auto n = static_cast<int>(SendMessageW(control, WM_GETTEXTLENGTH, 0, 0));
  std::wstring w(static_cast<std::size_t>(n) + 1, L'\0');
  n = static_cast<int>(
      SendMessageW(control, WM_GETTEXT, n + 1, reinterpret_cast<LPARAM>(w.data())));
  w.resize(static_cast<std::size_t>(n));
  return os::WideToCp932(w);
}

bool Palette::Checked(std::string_view radio) const {
  return SendMessageW(Control(radio), BM_GETCHECK, 0, 0) == BST_CHECKED;
}

// Opens and closes a combo box's list, as a user looking at it does; the palette fills its
// lists when they are first opened.
static void LookAtList(HWND combo) {
  SendMessageW(combo, CB_SHOWDROPDOWN, TRUE, 0);
  SendMessageW(combo, CB_SHOWDROPDOWN, FALSE, 0);
}

std::string Palette::ComboItem(std::string_view combo, int index) const {
  HWND h = Control(combo);
  LookAtList(h);
  auto n = static_cast<int>(SendMessageW(h, CB_GETLBTEXTLEN, index, 0));
  if (n < 0) return {};
  std::wstring w(static_cast<std::size_t>(n) + 1, L'\0');
  SendMessageW(h, CB_GETLBTEXT, index, reinterpret_cast<LPARAM>(w.data()));
  w.resize(static_cast<std::size_t>(n));
  return os::WideToCp932(w);
}

int Palette::ComboCount(std::string_view combo) const {
  HWND h = Control(combo);
  LookAtList(h);
  return static_cast<int>(SendMessageW(h, CB_GETCOUNT, 0, 0));
}

RECT Palette::ClientRectOf(HWND h) const {
  RECT r{};
  GetClientRect(h, &r);
  return r;
}

POINT Palette::PositionOf(HWND h) const {
  RECT r;
  GetWindowRect(h, &r);
  POINT p{r.left, r.top};
  ScreenToClient(GetParent(h), &p);
  return p;
}

FolderWatch::FolderWatch(const TempFolder& dir) : dir_(dir) {
  handle_ = CreateFileW(dir.Path().c_str(), FILE_LIST_DIRECTORY,
                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                        OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OVERLAPPED, nullptr);
  if (handle_ == INVALID_HANDLE_VALUE) Refused("opening " + dir.File("") + " to watch it");
  event_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (!event_) {
    CloseHandle(handle_);
    Refused("creating an event");
  }
  Arm();
}

FolderWatch::~FolderWatch() {
  CancelIo(handle_);
  CloseHandle(handle_);
  CloseHandle(event_);
}

std::optional<std::vector<std::wstring>> FolderWatch::Arrivals() {
  dir_.Write(L"watch-marker", "");
  std::vector<std::wstring> names;
  while (WaitForSingleObject(event_, kPatienceMs) == WAIT_OBJECT_0) {
    DWORD got = 0;
    if (!GetOverlappedResult(handle_, &ov_, &got, FALSE) || got == 0) break;
    bool marker = false;
    for (auto* e = reinterpret_cast<FILE_NOTIFY_INFORMATION*>(buf_);;
         e = reinterpret_cast<FILE_NOTIFY_INFORMATION*>(reinterpret_cast<char*>(e) +
                                                        e->NextEntryOffset)) {
      std::wstring name(e->FileName, e->FileNameLength / sizeof(wchar_t));
      bool arrived = e->Action == FILE_ACTION_ADDED || e->Action == FILE_ACTION_RENAMED_NEW_NAME;
      if (arrived && name == L"watch-marker") marker = true;
      if (!marker && arrived) names.push_back(name);
      if (!e->NextEntryOffset) break;
    }
    Arm();
    if (marker) {
      dir_.Remove(L"watch-marker");
      return names;
    }
  }
  return std::nullopt;
}

void FolderWatch::Arm() {
  ResetEvent(event_);
  ov_ = OVERLAPPED{};
  ov_.hEvent = event_;
  if (!ReadDirectoryChangesW(handle_, buf_, sizeof buf_, FALSE, FILE_NOTIFY_CHANGE_FILE_NAME,
                             nullptr, &ov_, nullptr)) {
    Refused("watching " + dir_.File(""));
  }
}

bool Tick(const Palette& p, int ms) {
  DWORD_PTR r = 0;
  return Waited(SendMessageTimeoutW(p.Window(), WM_TIMER, kTimerId, 0, SMTO_NORMAL,
                                    static_cast<UINT>(ms), &r) != 0,
                ms, "the palette did not answer a tick");
}

void MouseClick(HWND window) {
  RECT r;
  GetWindowRect(window, &r);
  POINT middle{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  ScreenToClient(window, &middle);
  MouseClick(window, middle);
}

void MouseClick(HWND window, POINT at) {
  ClientToScreen(window, &at);
  SetCursorPos(at.x, at.y);
  INPUT in[2] = {};
  in[0].type = in[1].type = INPUT_MOUSE;
  in[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
  in[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
  SendInput(2, in, sizeof(INPUT));
}

namespace {
// The folder of the first Unix process under Z:\proc for which match holds; empty when none does.
std::wstring UnixProcessWhere(const std::function<bool(const std::wstring& procDir)>& match) {
  WIN32_FIND_DATAW fd;
  HANDLE h = FindFirstFileW(L"Z:\\proc\\*", &fd);
  std::wstring found;
  if (h == INVALID_HANDLE_VALUE) return found;
  do {
    if (fd.cFileName[0] < L'0' || fd.cFileName[0] > L'9') continue;
    std::wstring dir = std::wstring(L"Z:\\proc\\") + fd.cFileName;
    if (match(dir)) found = dir;
  } while (found.empty() && FindNextFileW(h, &fd));
  FindClose(h);
  return found;
}

}  // namespace

std::wstring UnixProcessMapping(const std::wstring& exe) {
  // Wine gives a file's Unix inode as its file index; a line of maps names the inode of the file
  // it maps in its fifth field ("address perms offset device inode path").
  HANDLE h = CreateFileW(exe.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                         nullptr, OPEN_EXISTING, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return {};
  BY_HANDLE_FILE_INFORMATION info{};
  const bool known = GetFileInformationByHandle(h, &info) != 0;
  CloseHandle(h);
  if (!known) return {};
  const unsigned long long inode =
      (static_cast<unsigned long long>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
  const std::string name = os::WideToUtf8(exe.substr(exe.find_last_of(L'\\') + 1));
  return UnixProcessWhere([&](const std::wstring& dir) {
    for (const std::string& maps : LinesOf(ReadShared(dir + L"\\maps"), "\n")) {
      const std::string_view line = maps;
      if (line.size() < name.size() + 1 ||
          line.substr(line.size() - name.size() - 1) != "/" + name) {
        continue;
      }
      std::size_t field = 0, pos = 0;
      for (; field < 4 && pos != std::string_view::npos; ++field) {
        pos = line.find_first_not_of(' ', line.find(' ', pos));
      }
      if (pos != std::string_view::npos && std::strtoull(line.data() + pos, nullptr, 10) == inode) {
        return true;
      }
    }
    return false;
  });
}

bool PutOnClipboard(std::string_view cp932) {
  static HWND owner = CreateWindowW(L"STATIC", L"clipboard owner", 0, 0, 0, 0, 0, nullptr, nullptr,
                                    nullptr, nullptr);
  if (!OpenClipboard(owner)) return false;
  EmptyClipboard();
  std::wstring wide = os::Cp932ToWide(cp932);
  HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, (wide.size() + 1) * sizeof(wchar_t));
  bool put = false;
  if (mem) {
    std::memcpy(GlobalLock(mem), wide.c_str(), (wide.size() + 1) * sizeof(wchar_t));
    GlobalUnlock(mem);
    put = SetClipboardData(CF_UNICODETEXT, mem) != nullptr;
    if (!put) GlobalFree(mem);
  }
  CloseClipboard();
  return put;
}

void PressKeys(std::initializer_list<WORD> keys) {
  std::vector<INPUT> in;
  for (WORD k : keys) {
    INPUT i{};
    i.type = INPUT_KEYBOARD;
    i.ki.wVk = k;
    in.push_back(i);
  }
  for (auto k = std::rbegin(keys); k != std::rend(keys); ++k) {
    INPUT i{};
    i.type = INPUT_KEYBOARD;
    i.ki.wVk = *k;
    i.ki.dwFlags = KEYEVENTF_KEYUP;
    in.push_back(i);
  }
  SendInput(static_cast<UINT>(in.size()), in.data(), sizeof(INPUT));
}

bool Responds(const Palette& p, int ms) {
  DWORD_PTR r = 0;
  return Waited(
      SendMessageTimeoutW(p.Window(), WM_NULL, 0, 0, SMTO_NORMAL, static_cast<UINT>(ms), &r) != 0,
      ms, "the palette did not answer");
}

HWND Palette::Focus() const {
  // GetFocus answers only for the caller's own thread.
  GUITHREADINFO info{};
  info.cbSize = sizeof info;
  GetGUIThreadInfo(GetWindowThreadProcessId(window_, nullptr), &info);
  return info.hwndFocus;
}

bool Palette::OpenDialog() const {
  if (IsWindowVisible(Dialog())) return false;
  PostMessageW(Control("Button1"), BM_CLICK, 0, 0);
  return Waited(Poll([&] { return IsWindowVisible(Dialog()) != FALSE; }, kPatienceMs), kPatienceMs,
                "the settings dialog was not shown") &&
         Responds(*this);
}

bool Palette::WaitDialogClosed() const {
  return Waited(Poll([&] { return !IsWindowVisible(Dialog()); }, kPatienceMs), kPatienceMs,
                "the settings dialog did not close") &&
         Responds(*this);
}

bool Palette::Close(int ms) {
  if (window_) PostMessageW(window_, WM_CLOSE, 0, 0);
  return WaitExit(ms);
}

std::string ListBoxItem(HWND list, int index) {
  auto n = static_cast<int>(SendMessageW(list, LB_GETTEXTLEN, index, 0));
  if (n < 0) return "<none>";
  std::wstring w(static_cast<std::size_t>(n) + 1, L'\0');
  SendMessageW(list, LB_GETTEXT, index, reinterpret_cast<LPARAM>(w.data()));
  w.resize(static_cast<std::size_t>(n));
  return os::WideToCp932(w);
}

}  // namespace k318test
