// Measures the palette against its floor (the same window doing nothing else) and the minimal
// window program, all started the same way from here: start-up time to visible and to idle,
// peak working set, CPU time while idle and keystroke latency (against the floor with the same
// list in its first box), each of them also for a previous build when one is given. Prints
// "name value" and "sample" lines for scripts/bench.sh. Programs are started, found and driven
// through the Wine test harness.
//
//   startup_driver <k318z.exe> <minimal_window.exe> <minimal_window_cc.exe> <floor_window.exe>
//                  <runs> <idle seconds> <keystrokes> <list rounds> [<previous k318z.exe>]
//   startup_driver --compare <runs> [full:]<exe>...
//
// Paths may be Linux paths (/...): they are read through drive Z:.
#include <windows.h>
// psapi.h needs windows.h first.
#include <psapi.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

#include "os/Text.h"
#include "tests/wine/Harness.h"

using namespace k318test;

namespace {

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

// The parameter file is complete when it holds its eleven CR LF lines.
bool ParameterFileComplete(const std::wstring& path, std::string* content = nullptr) {
  std::optional<std::string> s =
      ReadShared(path, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE);
  if (!s) return false;
  std::size_t lines = 0;
  for (std::size_t p = s->find("\r\n"); p != std::string::npos; p = s->find("\r\n", p + 2)) {
    ++lines;
  }
  if (content) *content = *s;
  return lines == 11 && s->size() >= 2 && s->compare(s->size() - 2, 2, "\r\n") == 0;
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
  std::vector<std::vector<std::string>> kinds(8);
  char num[32];
  for (std::size_t k = 0; k < kinds.size(); ++k) {
    const int count = k == 0 ? firstCount : 32766;
    for (int i = 0; i < count; ++i) {
      snprintf(num, sizeof num, "%d.%d", i % 1000, i % 10);
      kinds[k].push_back(std::string(num) + (k < 3 ? kUnits[i % 4] : ""));
    }
  }
  return Settings(0, std::move(kinds));
}

// ---- Processes -------------------------------------------------------------------------------

// Polls until the program shows its window and, when paramFile is given, the file is complete.
// Seconds since the start, or -1.
double WaitReady(Palette& p, const std::wstring* paramFile, double timeout = 120) {
  bool shown = false, file = paramFile == nullptr;
  while (Seconds() - p.StartTime() < timeout && p.Running()) {
    if (!shown) shown = p.WaitVisible(0);
    if (!file) file = ParameterFileComplete(*paramFile);
    if (shown && file) return Seconds() - p.StartTime();
    Sleep(1);
  }
  return -1;
}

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
  TempFolder folder;
  if (!settings.empty()) folder.Write(L"k318z.dat", settings);
  std::wstring param = folder.File(L"k318.dat");
  Palette child(exe, folder, palette ? L"k318z.exe" : L"baseline.exe");
  if (child.WaitVisible(120000)) {
    s.visible = Seconds() - child.StartTime();
    if (WaitForInputIdle(child.Process(), 120000) == 0) s.idle = Seconds() - child.StartTime();
  }
  if (s.idle < 0) s.visible = -1;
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
    std::optional<std::string> stat =
        ReadShared(procDir + L"\\task\\" + fd.cFileName + L"\\schedstat");
    if (stat) total += std::strtod(stat->c_str(), nullptr) * 1e-9;
  } while (FindNextFileW(h, &fd));
  FindClose(h);
  return total;
}

// CPU time while idle, in two phases of the given seconds with the palette, the floor, the floor
// with a bare once-a-second timer, the floor whose timer asks for a missing file, and the minimal
// window running side by side. First the palette is the active window: its focused edit field
// blinks its caret, the figure a user sees. Then the floor is: only the active window's caret
// blinks, so the palette's time is its once-a-second timer alone, the floor's the caret, and the
// two timer floors' the references the palette's tick is measured against in the same seconds.
void Idle(const std::wstring& palette, const std::wstring& minimal, const std::wstring& floor,
          int seconds) {
  TempFolder folder, minimalFolder, floorFolder, timerFolder, queryFolder;
  std::wstring param = folder.File(L"k318.dat");
  Palette base(minimal, minimalFolder, L"minimal_window.exe");
  WaitReady(base, nullptr);
  Palette flo(floor, floorFolder, L"floor_window.exe");
  WaitReady(flo, nullptr);
  Palette timer(floor, timerFolder, L"floor_timer.exe");
  WaitReady(timer, nullptr);
  Palette query(floor, queryFolder, L"floor_query.exe");
  WaitReady(query, nullptr);
  Palette child(palette, folder, L"k318z.exe");
  if (WaitReady(child, &param) < 0) {
    std::printf("idle_failed 1\n");
    return;
  }
  const std::wstring proc = UnixProcessMapping(folder.File(L"k318z.exe")),
                     baseProc = UnixProcessMapping(minimalFolder.File(L"minimal_window.exe")),
                     floorProc = UnixProcessMapping(floorFolder.File(L"floor_window.exe")),
                     timerProc = UnixProcessMapping(timerFolder.File(L"floor_timer.exe")),
                     queryProc = UnixProcessMapping(queryFolder.File(L"floor_query.exe"));
  if (proc.empty() || floorProc.empty()) {
    std::printf("idle_failed 1\n");
    return;
  }
  struct Phase {
    const char* name;
    HWND active;
  };
  struct Other {
    const char* key;
    const std::wstring& procDir;
    double before = -1;
  };
  const Phase phases[] = {{.name = "idle", .active = child.Window()},
                          {.name = "idle_inactive", .active = flo.Window()}};
  for (const Phase& ph : phases) {
    SetForegroundWindow(ph.active);
    Sleep(1000);  // past start-up, or past the switch
    if (GetForegroundWindow() != ph.active) {
      std::printf("%s_failed 1\n", ph.name);
      continue;
    }
    Other others[] = {{.key = "minimal", .procDir = baseProc},
                      {.key = "timer", .procDir = timerProc},
                      {.key = "query", .procDir = queryProc}};
    for (Other& o : others) o.before = o.procDir.empty() ? -1 : CpuSecondsOf(o.procDir);
    double c0 = CpuSecondsOf(proc), f0 = CpuSecondsOf(floorProc);
    double t0 = Seconds();
    Sleep(static_cast<DWORD>(seconds) * 1000);
    double c1 = CpuSecondsOf(proc), f1 = CpuSecondsOf(floorProc);
    double t1 = Seconds();
    if (c0 < 0 || c1 < 0 || f0 < 0 || f1 < 0 || !child.Running()) {
      std::printf("%s_failed 1\n", ph.name);
      continue;
    }
    std::printf("%s_wall_s %.3f\n%s_cpu_ms %.3f\n%s_cpu_percent %.5f\n%s_floor_cpu_ms %.3f\n",
                ph.name, t1 - t0, ph.name, (c1 - c0) * 1000, ph.name, 100 * (c1 - c0) / (t1 - t0),
                ph.name, (f1 - f0) * 1000);
    for (const Other& o : others) {
      const double after = o.before < 0 ? -1 : CpuSecondsOf(o.procDir);
      if (after >= 0) std::printf("%s_%s_cpu_ms %.3f\n", ph.name, o.key, (after - o.before) * 1000);
    }
  }
  std::fflush(stdout);
}

// Keystrokes into ComboBox1's edit field, each timed until the parameter file holds the text, in
// one start of the program (a palette, or the floor as floor_keys.exe or floor_complete.exe, whose
// first box has the same id); the times in ms are added to times. False when it could not be run.
// The keys are a cycle: select all and type '1' (completes when a preset begins with it), '2',
// two backspaces (never complete); or with miss, select all and type 'x', select all and type 'y'
// (no preset begins with either, so that a search goes through the whole list). Every key changes
// the text.
bool KeysOnce(const std::wstring& palette, const wchar_t* exeName, int count,
              const std::string& settings, bool miss, std::vector<double>& times,
              std::vector<double>& base, int& mismatches) {
  TempFolder folder;
  if (!settings.empty()) folder.Write(L"k318z.dat", settings);
  std::wstring param = folder.File(L"k318.dat");
  Palette child(palette, folder, exeName);
  HWND edit = nullptr;
  if (WaitReady(child, &param) >= 0) edit = child.ComboEdit("ComboBox1");
  if (!edit) return false;
  const std::wstring cycle = miss ? L"xy" : L"12\b\b";
  std::string content;
  // What the measurement costs by itself: a message that does nothing, and one read of the file.
  for (int i = 0; i < count; ++i) {
    double t0 = Seconds();
    SendMessageW(edit, WM_NULL, 0, 0);
    ParameterFileComplete(param, &content);
    base.push_back((Seconds() - t0) * 1e3);
  }
  wchar_t text[512];
  for (int i = 0; i < count; ++i) {
    wchar_t ch = cycle[static_cast<std::size_t>(i) % cycle.size()];
    if (miss || ch == cycle[0]) SendMessageW(edit, EM_SETSEL, 0, -1);
    double t0 = Seconds();
    SendMessageW(edit, WM_CHAR, ch, 1);
    bool complete = ParameterFileComplete(param, &content);
    double t1 = Seconds();
    // Untimed check that the file shows the text; if not yet, keep the clock running.
    int n = static_cast<int>(SendMessageW(edit, WM_GETTEXT, 512, reinterpret_cast<LPARAM>(text)));
    std::string want = os::WideToCp932(std::wstring(text, static_cast<std::size_t>(n)));
    if (!complete || LineOf(content, 1) != want) {
      ++mismatches;
      while (Seconds() - t0 < 1.0 &&
             !(ParameterFileComplete(param, &content) && LineOf(content, 1) == want)) {
      }
      t1 = Seconds();
    }
    times.push_back((t1 - t0) * 1e3);
  }
  return true;
}

// The keystrokes of each build in the same run: blocks of keys, one start per block, the builds
// taking turns at going first, so that drift of the machine falls on all alike. One
// "keysample NAME MS" line per key, then the figures per build.
struct KeyBuild {
  std::string name;
  std::wstring exe;
  const wchar_t* exeName;  // k318z.exe for a palette, floor_keys.exe for the floor
};

void Keys(const std::vector<KeyBuild>& builds, int count, const std::string& settings, bool miss) {
  constexpr int kBlocks = 8;
  const int perBlock = std::max(4, count / kBlocks);
  struct Result {
    std::vector<double> times, base;
    int mismatches = 0;
    bool failed = false;
  };
  std::vector<Result> results(builds.size());
  for (int b = 0; b < kBlocks; ++b) {
    for (std::size_t j = 0; j < builds.size(); ++j) {
      std::size_t i = b % 2 ? builds.size() - 1 - j : j;
      Result& r = results[i];
      if (!r.failed) {
        r.failed = !KeysOnce(builds[i].exe, builds[i].exeName, perBlock, settings, miss, r.times,
                             r.base, r.mismatches);
      }
    }
  }
  for (std::size_t i = 0; i < builds.size(); ++i) {
    const char* name = builds[i].name.c_str();
    const Result& r = results[i];
    if (r.failed || r.times.empty()) {
      std::printf("%s_failed 1\n", name);
      continue;
    }
    for (double t : r.times) std::printf("keysample %s %.4f\n", name, t);
    std::printf("%s_baseline_median_ms %.4f\n", name, Median(r.base));
    std::printf("%s_median_ms %.4f\n%s_p90_ms %.4f\n%s_max_ms %.4f\n%s_late %d\n", name,
                Median(r.times), name, Quantile(r.times, 0.9), name,
                *std::max_element(r.times.begin(), r.times.end()), name, r.mismatches);
  }
  std::fflush(stdout);
}

// ---- Long lists -----------------------------------------------------------------------------

// Settings whose first list holds first entries and every other list five; with rest, the other
// seven lists are full instead (FullSettings).
std::string ShortSettings(int first = 5) {
  std::vector<std::vector<std::string>> kinds(8);
  for (std::size_t k = 0; k < kinds.size(); ++k) {
    const int count = k == 0 ? first : 5;
    for (int i = 0; i < count; ++i) kinds[k].push_back(std::to_string(100 + 50 * i));
  }
  return Settings(0, std::move(kinds));
}

// The combo boxes in the order the palette fills them, and their kinds.
struct ComboOfKind {
  const char* name;
  std::size_t kind;
};
constexpr ComboOfKind kCombos[] = {{"ComboBox1", 1}, {"ComboBox2", 2}, {"ComboBox3", 3},
                                   {"ComboBox4", 4}, {"ComboBox6", 4}, {"ComboBox5", 5},
                                   {"ComboBox7", 6}, {"ComboBox8", 7}, {"ComboBox9", 8}};

// True when every box answers the count of its list (the placeholder and the presets) to a
// message of this process.
bool ListsComplete(const Palette& p, const std::vector<int>& counts) {
  for (const ComboOfKind& c : kCombos) {
    const LRESULT n = SendMessageW(p.Control(c.name), CB_GETCOUNT, 0, 0);
    if (n != counts[c.kind] + 1) return false;
  }
  return true;
}

// Answers the palette's thread gives within a minute, as a screen reader waits for them.
void Sync(const Palette& p) {
  DWORD_PTR r;
  SendMessageTimeoutW(p.Window(), WM_NULL, 0, 0, SMTO_NORMAL, 60000, &r);
}

struct ListSample {
  double inputShort = -1, inputLong = -1;    // ms the first key blocked, 1 s after idle
  double completeFull = -1;                  // ms from visible until every box answers its list
  double dialogShort = -1, dialogFull = -1;  // ms from the click until the dialog answers
  double endShort = -1, endLong = -1;        // ms from the close until the process has ended
  bool settingsChanged = false;              // a close did not write back what it read
};

// A started palette with its settings, found, shown and idle; false when it never was.
bool StartReady(Palette& p, const TempFolder& dir) {
  std::wstring param = dir.File(L"k318.dat");
  return WaitReady(p, &param) >= 0 && WaitForInputIdle(p.Process(), 120000) == 0;
}

// The first key after the palette has been idle for a second: how long SendMessage blocks.
double FirstInput(const std::wstring& exe, const std::string& settings) {
  TempFolder dir;
  dir.Write(L"k318z.dat", settings);
  Palette p(exe, dir, L"k318z.exe");
  if (!StartReady(p, dir)) return -1;
  Sleep(1000);
  HWND edit = p.ComboEdit("ComboBox1");
  const double t0 = Seconds();
  SendMessageW(edit, WM_CHAR, L'1', 1);
  const double t = (Seconds() - t0) * 1e3;
  return p.Close(120000) ? t : -1;
}

// From visible until every box answers the full count, asked every 10 ms (a list left unfilled
// for 10 s counts as never complete); then the dialog opened.
void FullLists(const std::wstring& exe, const std::string& settings, ListSample& s) {
  TempFolder dir;
  dir.Write(L"k318z.dat", settings);
  Palette p(exe, dir, L"k318z.exe");
  if (!p.WaitVisible(120000)) return;
  const double shown = Seconds();
  const std::vector<int> counts = {0, 32766, 32766, 32766, 32766, 32766, 32766, 32766, 32766};
  while (Seconds() - shown < 10) {
    if (ListsComplete(p, counts)) {
      s.completeFull = (Seconds() - shown) * 1e3;
      break;
    }
    Sleep(10);
  }
  if (!StartReady(p, dir)) return;
  Sleep(1000);
  const double t0 = Seconds();
  PostMessageW(p.Control("Button1"), BM_CLICK, 0, 0);
  if (WaitFor([&] { return IsWindowVisible(p.Dialog()) != FALSE; }, 120000)) {
    Sync(p);
    s.dialogFull = (Seconds() - t0) * 1e3;
  }
  p.Close(120000);
}

double DialogShort(const std::wstring& exe) {
  TempFolder dir;
  dir.Write(L"k318z.dat", ShortSettings());
  Palette p(exe, dir, L"k318z.exe");
  if (!StartReady(p, dir)) return -1;
  Sleep(1000);
  const double t0 = Seconds();
  PostMessageW(p.Control("Button1"), BM_CLICK, 0, 0);
  if (!WaitFor([&] { return IsWindowVisible(p.Dialog()) != FALSE; }, 120000)) return -1;
  Sync(p);
  const double t = (Seconds() - t0) * 1e3;
  return p.Close(120000) ? t : -1;
}

// The close of a palette whose first list, firstCount entries long, is in its combo box (dropped
// down once, which fills it in any build): from the close until the process has ended.
double Ending(const std::wstring& exe, int firstCount, bool& changed) {
  TempFolder dir;
  const std::string settings = ShortSettings(firstCount);
  dir.Write(L"k318z.dat", settings);
  Palette p(exe, dir, L"k318z.exe");
  if (!StartReady(p, dir)) return -1;
  HWND box = p.Control("ComboBox1");
  SendMessageW(box, CB_SHOWDROPDOWN, TRUE, 0);
  SendMessageW(box, CB_SHOWDROPDOWN, FALSE, 0);
  if (!WaitFor([&] { return SendMessageW(box, CB_GETCOUNT, 0, 0) == firstCount + 1; }, 120000)) {
    return -1;
  }
  Sync(p);
  Sleep(300);
  const double t0 = Seconds();
  PostMessageW(p.Window(), WM_CLOSE, 0, 0);
  if (!p.WaitExit(120000)) return -1;
  const double t = (Seconds() - t0) * 1e3;
  if (dir.Read(L"k318z.dat") != settings) changed = true;
  return t;
}

// The long-list figures of each build in the same rounds, the builds taking turns at going
// first. One "listsample NAME FIGURE ROUND VALUE" line per figure and round.
void Lists(const std::vector<std::pair<std::string, std::wstring>>& builds, int rounds) {
  const std::string five = ShortSettings(), longFirst = FullSettings(100000), full = FullSettings();
  for (int r = 0; r < rounds; ++r) {
    for (std::size_t j = 0; j < builds.size(); ++j) {
      const std::size_t i = r % 2 ? builds.size() - 1 - j : j;
      const std::wstring& exe = builds[i].second;
      ListSample s;
      s.inputShort = FirstInput(exe, five);
      s.inputLong = FirstInput(exe, longFirst);
      FullLists(exe, full, s);
      s.dialogShort = DialogShort(exe);
      s.endShort = Ending(exe, 5, s.settingsChanged);
      s.endLong = Ending(exe, 1000000, s.settingsChanged);
      const std::pair<const char*, double> figures[] = {
          {"input_short", s.inputShort},     {"input_long", s.inputLong},
          {"complete_full", s.completeFull}, {"dialog_short", s.dialogShort},
          {"dialog_full", s.dialogFull},     {"end_short", s.endShort},
          {"end_long", s.endLong},           {"settings_changed", s.settingsChanged ? 1.0 : 0.0}};
      for (const auto& [figure, value] : figures) {
        std::printf("listsample %s %s %d %.3f\n", builds[i].first.c_str(), figure, r, value);
      }
      std::fflush(stdout);
    }
  }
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
    programs.push_back({std::string(argv[e]), BuildPath(arg.c_str()), file.rfind("k318z", 0) == 0,
                        full       ? FullSettings()
                        : longList ? FullSettings(100000)
                                   : std::string()});
  }
  StartupRounds(programs, runs);
  return 0;
}

int Run(int argc, char** argv) {
  if (argc >= 4 && std::string(argv[1]) == "--compare") return CompareWindows(argc, argv);
  if (argc != 9 && argc != 10) {
    std::fprintf(stderr,
                 "usage: %s k318z.exe minimal_window.exe minimal_window_cc.exe floor_window.exe "
                 "runs idle-seconds keys list-rounds [previous-k318z.exe]\n",
                 argv[0]);
    return 2;
  }
  const std::wstring palette = BuildPath(argv[1]), minimal = BuildPath(argv[2]),
                     floor = BuildPath(argv[4]), previous = argc == 10 ? BuildPath(argv[9]) : L"";
  const int runs = std::atoi(argv[5]), idle = std::atoi(argv[6]), keys = std::atoi(argv[7]),
            listRounds = std::atoi(argv[8]);
  if (runs > 0) {
    const std::string full = FullSettings();
    std::vector<Program> programs = {
        {.name = "startup_minimal", .exe = minimal, .palette = false, .settings = {}},
        {.name = "startup_minimal_cc", .exe = BuildPath(argv[3]), .palette = false, .settings = {}},
        {.name = "startup_floor", .exe = floor, .palette = false, .settings = {}},
        {.name = "startup_empty", .exe = palette, .palette = true, .settings = {}},
        {.name = "startup_full", .exe = palette, .palette = true, .settings = full},
    };
    if (argc == 10)
      programs.push_back(
          {.name = "startup_previous", .exe = previous, .palette = true, .settings = {}});
    StartupRounds(programs, runs);
  }
  if (keys > 0) {
    // Each list length in rounds of its own: the palette, its floor with the same list in its
    // box, the floor that also completes by the box's own search and the previous build take
    // turns.
    struct KeyCase {
      std::string name, settings;
      bool miss;
    };
    const std::string full = FullSettings(), longList = FullSettings(100000);
    const KeyCase cases[] = {{.name = "empty", .settings = {}, .miss = false},
                             {.name = "full", .settings = full, .miss = false},
                             {.name = "long", .settings = longList, .miss = false},
                             {.name = "full_miss", .settings = full, .miss = true},
                             {.name = "long_miss", .settings = longList, .miss = true}};
    for (const KeyCase& c : cases) {
      std::vector<KeyBuild> builds = {
          {.name = "keys_" + c.name, .exe = palette, .exeName = L"k318z.exe"},
          {.name = "keys_" + c.name + "_floor", .exe = floor, .exeName = L"floor_keys.exe"},
          {.name = "keys_" + c.name + "_floor_complete",
           .exe = floor,
           .exeName = L"floor_complete.exe"}};
      if (argc == 10)
        builds.push_back(
            {.name = "keys_" + c.name + "_previous", .exe = previous, .exeName = L"k318z.exe"});
      Keys(builds, keys, c.settings, c.miss);
    }
  }
  if (listRounds > 0) {
    std::vector<std::pair<std::string, std::wstring>> builds = {{"lists", palette}};
    if (argc == 10) builds.emplace_back("lists_previous", previous);
    Lists(builds, listRounds);
  }
  if (idle > 0) Idle(palette, minimal, floor, idle);
  return 0;
}

}  // namespace

// The harness's folder throws when no folder can be made: say so rather than end unexplained.
int main(int argc, char** argv) {
  try {
    return Run(argc, argv);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "startup driver: %s\n", e.what());
    return 1;
  }
}
