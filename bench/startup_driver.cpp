// Measures the palette against its floor (the same window doing nothing else) and the minimal
// window program, all started the same way from here: start-up time to visible and to idle,
// peak working set, CPU time while idle and keystroke latency. Prints "name value" and "sample"
// lines for scripts/bench.sh.
//
//   startup_driver <k318z.exe> <minimal_window.exe> <minimal_window_cc.exe> <floor_window.exe>
//                  <runs> <idle seconds> <keystrokes> [<previous k318z.exe>]
//   startup_driver --compare <runs> [full:]<exe>...
//
// Paths may be Linux paths (/...): they are read through drive Z:.
#include <windows.h>
// psapi.h needs windows.h first.
#include <psapi.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

double Now() {
  static LARGE_INTEGER freq = [] {
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    return f;
  }();
  LARGE_INTEGER t;
  QueryPerformanceCounter(&t);
  return static_cast<double>(t.QuadPart) / static_cast<double>(freq.QuadPart);
}

std::wstring Widen(const char* s) {
  int n = MultiByteToWideChar(CP_UTF8, 0, s, -1, nullptr, 0);
  std::wstring w(static_cast<std::size_t>(n > 0 ? n - 1 : 0), L'\0');
  if (n > 1) MultiByteToWideChar(CP_UTF8, 0, s, -1, w.data(), n);
  if (!w.empty() && w[0] == L'/') {
    std::replace(w.begin(), w.end(), L'/', L'\\');
    w = L"Z:" + w;
  }
  return w;
}

std::string ToCp932(const std::wstring& w) {
  int n = WideCharToMultiByte(932, 0, w.data(), static_cast<int>(w.size()), nullptr, 0, nullptr,
                              nullptr);
  std::string s(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(932, 0, w.data(), static_cast<int>(w.size()), s.data(), n, nullptr, nullptr);
  return s;
}

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  std::size_t m = v.size() / 2;
  return v.size() % 2 ? v[m] : (v[m - 1] + v[m]) / 2;
}

double Quantile(std::vector<double> v, double q) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[static_cast<std::size_t>(q * static_cast<double>(v.size() - 1))];
}

// ---- Files ----------------------------------------------------------------------------------

class Folder {
 public:
  Folder() {
    static int counter = 0;
    wchar_t base[MAX_PATH];
    GetTempPathW(MAX_PATH, base);
    wchar_t name[64];
    swprintf(name, 64, L"k318b-%lu-%d", GetCurrentProcessId(), ++counter);
    path_ = std::wstring(base) + name;
    CreateDirectoryW(path_.c_str(), nullptr);
  }
  ~Folder() {
    WIN32_FIND_DATAW fd;
    HANDLE h = FindFirstFileW((path_ + L"\\*").c_str(), &fd);
    if (h != INVALID_HANDLE_VALUE) {
      do {
        if (!(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
          DeleteFileW(File(fd.cFileName).c_str());
      } while (FindNextFileW(h, &fd));
      FindClose(h);
    }
    RemoveDirectoryW(path_.c_str());
  }
  Folder(const Folder&) = delete;
  Folder& operator=(const Folder&) = delete;
  const std::wstring& Path() const { return path_; }
  std::wstring File(const std::wstring& name) const { return path_ + L"\\" + name; }

 private:
  std::wstring path_;
};

bool ReadFileBytes(const std::wstring& path, std::string& out) {
  out.clear();
  HANDLE h = CreateFileW(path.c_str(), GENERIC_READ,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  char buf[4096];
  DWORD got = 0;
  while (ReadFile(h, buf, sizeof buf, &got, nullptr) && got > 0) out.append(buf, got);
  CloseHandle(h);
  return true;
}

bool WriteFileBytes(const std::wstring& path, const std::string& bytes) {
  HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  DWORD put = 0;
  bool ok = WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &put, nullptr) &&
            put == bytes.size();
  return CloseHandle(h) && ok;
}

// The parameter file is complete when it holds its eleven CR LF lines.
bool ParameterFileComplete(const std::wstring& path, std::string* content = nullptr) {
  std::string s;
  if (!ReadFileBytes(path, s)) return false;
  std::size_t lines = 0;
  for (std::size_t p = s.find("\r\n"); p != std::string::npos; p = s.find("\r\n", p + 2)) ++lines;
  if (content) *content = s;
  return lines == 11 && s.size() >= 2 && s.compare(s.size() - 2, 2, "\r\n") == 0;
}

std::string LineOf(const std::string& s, int index) {
  std::size_t start = 0;
  for (int i = 0; i < index; ++i) {
    start = s.find("\r\n", start);
    if (start == std::string::npos) return {};
    start += 2;
  }
  std::size_t end = s.find("\r\n", start);
  return s.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

// A settings file with all eight lists full: numbers, the length kinds with their units. With
// firstCount, the first list holds that many instead (longer than the editor makes).
std::string FullSettings(int firstCount = 32766) {
  static const char* const kUnits[] = {"", "図寸mm", "ｍ", "図寸ｍ"};
  std::string s = "196\r\n104\r\n193\r\n115\r\n0\r\n";
  char num[32];
  for (int k = 1; k <= 8; ++k) {
    const int count = k == 1 ? firstCount : 32766;
    s += std::to_string(count) + "\r\n";
    for (int i = 0; i < count; ++i) {
      snprintf(num, sizeof num, "%d.%d", i % 1000, i % 10);
      s += num;
      if (k <= 3) s += kUnits[i % 4];
      s += "\r\n";
    }
  }
  return s;
}

// ---- Processes and windows -------------------------------------------------------------------

struct FindTop {
  DWORD pid;
  HWND found;
};

BOOL CALLBACK FindTopProc(HWND h, LPARAM lp) {
  auto* f = reinterpret_cast<FindTop*>(lp);
  DWORD pid = 0;
  GetWindowThreadProcessId(h, &pid);
  if (pid != f->pid || GetWindow(h, GW_OWNER) || !IsWindowVisible(h)) return TRUE;
  f->found = h;
  return FALSE;
}

HWND VisibleWindowOf(DWORD pid) {
  FindTop f{pid, nullptr};
  EnumWindows(FindTopProc, reinterpret_cast<LPARAM>(&f));
  return f.found;
}

struct FindChild {
  int id;
  HWND found;
};

BOOL CALLBACK FindChildProc(HWND h, LPARAM lp) {
  auto* f = reinterpret_cast<FindChild*>(lp);
  wchar_t cls[32] = {};
  GetClassNameW(GetParent(h), cls, 32);
  // A combo box's own children have ids of their own that may collide.
  if (GetDlgCtrlID(h) == f->id && lstrcmpiW(cls, L"ComboBox") != 0) {
    f->found = h;
    return FALSE;
  }
  return TRUE;
}

class Child {
 public:
  // Copies exe into folder and starts it there; the clock starts just before CreateProcess.
  Child(const std::wstring& exe, const Folder& folder, const wchar_t* name) {
    copy_ = folder.File(name);
    const std::wstring& copy = copy_;
    CopyFileW(exe.c_str(), copy.c_str(), FALSE);
    STARTUPINFOW si{};
    si.cb = sizeof si;
    std::wstring cmd = L"\"" + copy + L"\"";
    start_ = Now();
    ok_ = CreateProcessW(copy.c_str(), cmd.data(), nullptr, nullptr, FALSE, 0, nullptr,
                         folder.Path().c_str(), &si, &pi_);
  }
  ~Child() {
    if (ok_ && WaitForSingleObject(pi_.hProcess, 0) == WAIT_TIMEOUT) {
      Close(30000);
      if (WaitForSingleObject(pi_.hProcess, 0) == WAIT_TIMEOUT) TerminateProcess(pi_.hProcess, 1);
      WaitForSingleObject(pi_.hProcess, 10000);
    }
    if (ok_) {
      CloseHandle(pi_.hProcess);
      CloseHandle(pi_.hThread);
    }
  }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  bool Started() const { return ok_; }
  bool Running() const { return ok_ && WaitForSingleObject(pi_.hProcess, 0) == WAIT_TIMEOUT; }
  double StartTime() const { return start_; }
  HANDLE Process() const { return pi_.hProcess; }

  // Polls until a visible window exists and, when paramFile is given, the file is complete.
  // Returns seconds since the start (or -1); shownAt gets the time of the window alone.
  double WaitReady(const std::wstring* paramFile, double* shownAt, double timeout = 120) {
    double shown = -1, file = paramFile ? -1 : 0;
    while (Now() - start_ < timeout && Running()) {
      if (shown < 0) {
        window_ = VisibleWindowOf(pi_.dwProcessId);
        if (window_) shown = Now() - start_;
      }
      if (file < 0 && ParameterFileComplete(*paramFile)) file = Now() - start_;
      if (shown >= 0 && file >= 0) break;
      Sleep(1);
    }
    if (shownAt) *shownAt = shown;
    if (shown < 0 || file < 0) return -1;
    return std::max(shown, file);
  }

  // Polls for the visible window alone, then waits until the process is idle for input (its
  // first paint is done). Seconds since the start, or -1.
  bool WaitShown(double* visible, double* idle, double timeout = 120) {
    *visible = *idle = -1;
    while (Now() - start_ < timeout && Running()) {
      window_ = VisibleWindowOf(pi_.dwProcessId);
      if (window_) {
        *visible = Now() - start_;
        break;
      }
      Sleep(1);
    }
    if (*visible < 0) return false;
    if (WaitForInputIdle(pi_.hProcess, static_cast<DWORD>(timeout * 1000)) != 0) return false;
    *idle = Now() - start_;
    return true;
  }

  HWND Window() const { return window_; }
  HWND Control(int id) const {
    FindChild f{id, nullptr};
    EnumChildWindows(window_, FindChildProc, reinterpret_cast<LPARAM>(&f));
    return f.found;
  }

  bool Close(DWORD ms) {
    if (window_) PostMessageW(window_, WM_CLOSE, 0, 0);
    return WaitForSingleObject(pi_.hProcess, ms) == WAIT_OBJECT_0;
  }

  // The Unix process behind this one, found through its command line, which Wine sets to the
  // Windows path of the executable: Wine's GetProcessTimes gives 0 for other processes.
  std::wstring UnixProcFolder() const {
    const std::string want = ToCp932(copy_);
    WIN32_FIND_DATAW fd;
    HANDLE h = FindFirstFileW(L"Z:\\proc\\*", &fd);
    std::wstring found;
    if (h == INVALID_HANDLE_VALUE) return found;
    do {
      if (fd.cFileName[0] < L'0' || fd.cFileName[0] > L'9') continue;
      std::wstring dir = std::wstring(L"Z:\\proc\\") + fd.cFileName;
      std::string cmd;
      if (ReadFileBytes(dir + L"\\cmdline", cmd) && cmd.size() >= want.size() &&
          CompareStringA(LOCALE_INVARIANT, NORM_IGNORECASE, cmd.data(),
                         static_cast<int>(want.size()), want.data(),
                         static_cast<int>(want.size())) == CSTR_EQUAL) {
        found = dir;
        break;
      }
    } while (FindNextFileW(h, &fd));
    FindClose(h);
    return found;
  }

 private:
  std::wstring copy_;
  PROCESS_INFORMATION pi_{};
  bool ok_ = false;
  double start_ = 0;
  HWND window_ = nullptr;
};

// ---- The measurements ------------------------------------------------------------------------

struct StartupSample {
  double visible = -1, idle = -1;  // seconds since CreateProcess; -1: failed
  double peakWorkingSet = 0;
  bool fileLate = false;  // a palette's parameter file was not complete once it was idle
};

// One start in a fresh folder; settings, when not empty, become the settings file. A palette's
// parameter file is checked once, when the window is idle: polling it during the start would
// slow the start itself (every read is a round trip to the wineserver).
StartupSample StartOnce(const std::wstring& exe, bool palette, const std::string& settings) {
  StartupSample s;
  Folder folder;
  if (!settings.empty()) WriteFileBytes(folder.File(L"k318z.dat"), settings);
  std::wstring param = folder.File(L"k318.dat");
  Child child(exe, folder, palette ? L"k318z.exe" : L"baseline.exe");
  if (!child.Started()) return s;
  double visible = -1, idle = -1;
  if (child.WaitShown(&visible, &idle)) {
    s.visible = visible;
    s.idle = idle;
  }
  if (palette && s.idle >= 0) s.fileLate = !ParameterFileComplete(param);
  // Peaks only grow: let the rest of start-up settle before reading them. Under Wine
  // PeakWorkingSetSize is the Unix VmHWM, a true peak; PeakPagefileUsage is the current
  // anonymous resident set and PrivateUsage reads 0, so neither is reported.
  Sleep(300);
  PROCESS_MEMORY_COUNTERS pmc{};
  pmc.cb = sizeof pmc;
  if (GetProcessMemoryInfo(child.Process(), &pmc, sizeof pmc)) {
    s.peakWorkingSet = static_cast<double>(pmc.PeakWorkingSetSize);
  }
  if (!child.Close(60000)) s.visible = s.idle = -1;
  return s;
}

// One line per start, "sample NAME ROUND VISIBLE_MS IDLE_MS PEAK_WS" (a failed start has
// negative times), then the counts; scripts/bench.sh pairs the rounds and takes the medians.
void ReportStartup(const char* name, const std::vector<StartupSample>& v) {
  int failed = 0, late = 0;
  for (std::size_t i = 0; i < v.size(); ++i) {
    const StartupSample& s = v[i];
    if (s.idle < 0) ++failed;
    if (s.fileLate) ++late;
    std::printf("sample %s %zu %.3f %.3f %.0f\n", name, i, s.visible * 1000, s.idle * 1000,
                s.peakWorkingSet);
  }
  std::printf("%s_failed %d\n%s_file_late %d\n", name, failed, name, late);
}

// A program to start: its name in the report, whether it is a palette, its settings file.
struct Program {
  std::string name;
  std::wstring exe;
  bool palette;
  std::string settings;
};

// Starts every program once per round, in a new order each round, so that drift of the machine
// and the order's own effect (a cache warmed by the one before) fall on all alike.
void StartupRounds(const std::vector<Program>& programs, int runs) {
  std::vector<std::vector<StartupSample>> samples(programs.size());
  // Warm the file cache and Wine's loader once, untimed.
  for (const Program& p : programs) StartOnce(p.exe, p.palette, p.settings);
  std::vector<std::size_t> order(programs.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  unsigned seed = 12345;
  for (int r = 0; r < runs; ++r) {
    for (std::size_t i = order.size(); i > 1; --i) {
      seed = seed * 1103515245u + 12345u;
      std::swap(order[i - 1], order[(seed >> 16) % i]);
    }
    for (std::size_t i : order) {
      const Program& p = programs[i];
      samples[i].push_back(StartOnce(p.exe, p.palette, p.settings));
    }
  }
  for (std::size_t i = 0; i < programs.size(); ++i) {
    ReportStartup(programs[i].name.c_str(), samples[i]);
  }
  std::fflush(stdout);
}

// On-CPU time of all threads of a Unix process, in seconds, from the scheduler's statistics.
double CpuSecondsOf(const std::wstring& procDir) {
  WIN32_FIND_DATAW fd;
  HANDLE h = FindFirstFileW((procDir + L"\\task\\*").c_str(), &fd);
  if (h == INVALID_HANDLE_VALUE) return -1;
  double total = 0;
  do {
    if (fd.cFileName[0] < L'0' || fd.cFileName[0] > L'9') continue;
    std::string stat;
    if (ReadFileBytes(procDir + L"\\task\\" + fd.cFileName + L"\\schedstat", stat)) {
      total += std::strtod(stat.c_str(), nullptr) * 1e-9;
    }
  } while (FindNextFileW(h, &fd));
  FindClose(h);
  return total;
}

// CPU time while idle, in two phases of the given seconds with the palette, the floor and the
// minimal window running side by side. First the palette is the active window: its focused edit
// field blinks its caret, the figure a user sees. Then the floor is: only the active window's
// caret blinks, so the palette's time is its once-a-second timer alone and the floor's the caret.
void Idle(const std::wstring& palette, const std::wstring& minimal, const std::wstring& floor,
          int seconds) {
  Folder folder, minimalFolder, floorFolder;
  std::wstring param = folder.File(L"k318.dat");
  Child base(minimal, minimalFolder, L"minimal_window.exe");
  base.WaitReady(nullptr, nullptr);
  Child flo(floor, floorFolder, L"floor_window.exe");
  flo.WaitReady(nullptr, nullptr);
  Child child(palette, folder, L"k318z.exe");
  if (!child.Started() || child.WaitReady(&param, nullptr) < 0) {
    std::printf("idle_failed 1\n");
    return;
  }
  const std::wstring proc = child.UnixProcFolder(), baseProc = base.UnixProcFolder(),
                     floorProc = flo.UnixProcFolder();
  if (proc.empty() || floorProc.empty()) {
    std::printf("idle_failed 1\n");
    return;
  }
  struct Phase {
    const char* name;
    HWND active;
  };
  const Phase phases[] = {{"idle", child.Window()}, {"idle_inactive", flo.Window()}};
  for (const Phase& ph : phases) {
    SetForegroundWindow(ph.active);
    Sleep(1000);  // past start-up, or past the switch
    if (GetForegroundWindow() != ph.active) {
      std::printf("%s_failed 1\n", ph.name);
      continue;
    }
    double c0 = CpuSecondsOf(proc), b0 = CpuSecondsOf(baseProc), f0 = CpuSecondsOf(floorProc);
    double t0 = Now();
    Sleep(static_cast<DWORD>(seconds) * 1000);
    double c1 = CpuSecondsOf(proc), b1 = CpuSecondsOf(baseProc), f1 = CpuSecondsOf(floorProc);
    double t1 = Now();
    if (c0 < 0 || c1 < 0 || f0 < 0 || f1 < 0 || !child.Running()) {
      std::printf("%s_failed 1\n", ph.name);
      continue;
    }
    std::printf("%s_wall_s %.3f\n%s_cpu_ms %.3f\n%s_cpu_percent %.5f\n%s_floor_cpu_ms %.3f\n",
                ph.name, t1 - t0, ph.name, (c1 - c0) * 1000, ph.name, 100 * (c1 - c0) / (t1 - t0),
                ph.name, (f1 - f0) * 1000);
    if (b0 >= 0 && b1 >= 0) std::printf("%s_minimal_cpu_ms %.3f\n", ph.name, (b1 - b0) * 1000);
  }
  std::fflush(stdout);
}

// Keystrokes into ComboBox1's edit field, each timed until the parameter file holds the text.
void Keys(const char* name, const std::wstring& palette, int count, const std::string& settings) {
  Folder folder;
  if (!settings.empty()) WriteFileBytes(folder.File(L"k318z.dat"), settings);
  std::wstring param = folder.File(L"k318.dat");
  Child child(palette, folder, L"k318z.exe");
  HWND combo = nullptr, edit = nullptr;
  if (child.Started() && child.WaitReady(&param, nullptr) >= 0) combo = child.Control(1001);
  if (combo) edit = FindWindowExW(combo, nullptr, L"Edit", nullptr);
  if (!edit) {
    std::printf("%s_failed 1\n", name);
    return;
  }
  // A cycle: select all and type '1' (completes when a preset begins with it), '2', two
  // backspaces (never complete); every one changes the text.
  const wchar_t kCycle[] = {L'1', L'2', L'\b', L'\b'};
  std::string content;
  // What the measurement costs by itself: a message that does nothing, and one read of the file.
  std::vector<double> base;
  for (int i = 0; i < count; ++i) {
    double t0 = Now();
    SendMessageW(edit, WM_NULL, 0, 0);
    ParameterFileComplete(param, &content);
    base.push_back((Now() - t0) * 1e3);
  }
  std::vector<double> times;
  int mismatches = 0;
  wchar_t text[512];
  for (int i = 0; i < count; ++i) {
    wchar_t ch = kCycle[i % 4];
    if (ch == L'1') SendMessageW(edit, EM_SETSEL, 0, -1);
    double t0 = Now();
    SendMessageW(edit, WM_CHAR, ch, 1);
    bool complete = ParameterFileComplete(param, &content);
    double t1 = Now();
    // Untimed check that the file shows the text; if not yet, keep the clock running.
    int n = static_cast<int>(SendMessageW(edit, WM_GETTEXT, 512, reinterpret_cast<LPARAM>(text)));
    std::string want = ToCp932(std::wstring(text, static_cast<std::size_t>(n)));
    if (!complete || LineOf(content, 1) != want) {
      ++mismatches;
      while (Now() - t0 < 1.0 &&
             !(ParameterFileComplete(param, &content) && LineOf(content, 1) == want)) {
      }
      t1 = Now();
    }
    times.push_back((t1 - t0) * 1e3);
  }
  std::printf("%s_baseline_median_ms %.4f\n", name, Median(base));
  std::printf("%s_median_ms %.4f\n%s_p90_ms %.4f\n%s_max_ms %.4f\n%s_late %d\n", name,
              Median(times), name, Quantile(times, 0.9), name,
              *std::max_element(times.begin(), times.end()), name, mismatches);
  std::fflush(stdout);
}

// Start-up and memory of several programs, interleaved: for finding where time goes. A path
// whose file name begins with "k318z" is started as the palette (checking its parameter file);
// "full:" before a path gives it the full settings file, "long:" the full file with 100 000
// entries in its first list.
int CompareWindows(int argc, char** argv) {
  const int runs = std::atoi(argv[2]);
  std::vector<Program> programs;
  for (int e = 3; e < argc; ++e) {
    std::string arg = argv[e];
    bool full = arg.rfind("full:", 0) == 0, longList = arg.rfind("long:", 0) == 0;
    if (full || longList) arg = arg.substr(5);
    std::string file = arg.substr(arg.find_last_of("\\/") + 1);
    programs.push_back({std::string(argv[e]), Widen(arg.c_str()), file.rfind("k318z", 0) == 0,
                        full       ? FullSettings()
                        : longList ? FullSettings(100000)
                                   : std::string()});
  }
  StartupRounds(programs, runs);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 4 && std::string(argv[1]) == "--compare") return CompareWindows(argc, argv);
  if (argc != 8 && argc != 9) {
    std::fprintf(stderr,
                 "usage: %s k318z.exe minimal_window.exe minimal_window_cc.exe floor_window.exe "
                 "runs idle-seconds keys [previous-k318z.exe]\n",
                 argv[0]);
    return 2;
  }
  const std::wstring palette = Widen(argv[1]), minimal = Widen(argv[2]);
  const int runs = std::atoi(argv[5]), idle = std::atoi(argv[6]), keys = std::atoi(argv[7]);
  if (runs > 0) {
    const std::string full = FullSettings();
    std::vector<Program> programs = {
        {"startup_minimal", minimal, false, {}},
        {"startup_minimal_cc", Widen(argv[3]), false, {}},
        {"startup_floor", Widen(argv[4]), false, {}},
        {"startup_empty", palette, true, {}},
        {"startup_full", palette, true, full},
    };
    if (argc == 9) programs.push_back({"startup_previous", Widen(argv[8]), true, {}});
    StartupRounds(programs, runs);
  }
  if (keys > 0) {
    Keys("keys_empty", palette, keys, {});
    Keys("keys_full", palette, keys, FullSettings());
  }
  if (idle > 0) Idle(palette, minimal, Widen(argv[4]), idle);
  return 0;
}
