// The real program under stress from outside: a reader and a writer racing it for its files,
// files held open by others, a read-only folder, a full disk, a long soak, and a handler that
// fails. The palette's timer is made to tick faster by sending or posting its WM_TIMER.
#include <gtest/gtest.h>
// clang-format off
#include <windows.h>
#include <psapi.h>  // needs windows.h first
// clang-format on

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <vector>

#include "os/Clock.h"
#include "os/Text.h"
#include "store/ParameterFile.h"
#include "tests/wine/Harness.h"

using namespace k318test;

namespace {

const std::string kDigits = "0123456789";

// ---- Small tools -----------------------------------------------------------------------------

// A tick queued behind whatever the palette is doing, for racing it.
void PostTick(const Palette& p) { PostMessageW(p.Window(), WM_TIMER, kTimerId, 0); }

// A thread of this process: the test process is not the palette, so a thread here races the
// palette's file access as another program would.
class Worker {
 public:
  explicit Worker(std::function<void()> body) : body_(std::move(body)) {
    handle_ = CreateThread(nullptr, 0, &Worker::Run, this, 0, nullptr);
  }
  ~Worker() { Join(); }
  void Join() {
    if (!handle_) return;
    WaitForSingleObject(handle_, INFINITE);
    CloseHandle(handle_);
    handle_ = nullptr;
  }

 private:
  static DWORD WINAPI Run(LPVOID self) {
    static_cast<Worker*>(self)->body_();
    return 0;
  }
  std::function<void()> body_;
  HANDLE handle_ = nullptr;
};

struct Flag {
  volatile LONG value = 0;
  void Set() { InterlockedExchange(&value, 1); }
  bool IsSet() { return InterlockedCompareExchange(&value, 0, 0) != 0; }
};

// Writes as a well-behaved drawing command: its own temporary file, then an atomic replace,
// retried while the palette has the target open. Gives the number of refused replaces.
int WriteAtomically(const std::wstring& path, const std::string& bytes) {
  std::wstring temp = path + L".peer";
  HANDLE h = CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  DWORD put = 0;
  WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &put, nullptr);
  CloseHandle(h);
  int refused = 0;
  while (!MoveFileExW(temp.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING)) {
    ++refused;
    Sleep(0);
  }
  return refused;
}

// Writes in place, line by line with a pause between, holding the file open with read sharing
// only (nobody else may write). Gives the number of refused opens.
int WriteInPlace(const std::wstring& path, const std::string& bytes) {
  int refused = 0;
  HANDLE h;
  while ((h = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                          FILE_ATTRIBUTE_NORMAL, nullptr)) == INVALID_HANDLE_VALUE) {
    ++refused;
    Sleep(0);
  }
  std::size_t pos = 0;
  while (pos < bytes.size()) {
    std::size_t end = bytes.find('\n', pos) + 1;
    DWORD put = 0;
    WriteFile(h, bytes.data() + pos, static_cast<DWORD>(end - pos), &put, nullptr);
    pos = end;
    SwitchToThread();
  }
  CloseHandle(h);
  return refused;
}

// A feedback record whose seven texts are all the same.
std::string Feedback(double stamp, const std::string& text) {
  return FeedbackFile(stamp, {text, text, text, text, text, text, text});
}

// The combo boxes that feedback fills, in the order it fills them.
const char* const kFedCombos[] = {"ComboBox1", "ComboBox2", "ComboBox3", "ComboBox4",
                                  "ComboBox6", "ComboBox5", "ComboBox7", "ComboBox9"};

std::vector<HWND> FedCombos(const Palette& p) {
  std::vector<HWND> out;
  out.reserve(std::size(kFedCombos));
  for (const char* name : kFedCombos) out.push_back(p.Control(name));
  return out;
}

std::vector<std::string> TextsOf(const Palette& p, const std::vector<HWND>& combos) {
  std::vector<std::string> out;
  out.reserve(combos.size());
  for (HWND h : combos) out.push_back(p.Text(h));
  return out;
}

struct WindowCount {
  DWORD pid;
  bool visibleOnly;
  DWORD n;
};

BOOL CALLBACK CountChild(HWND, LPARAM lp) {
  ++reinterpret_cast<WindowCount*>(lp)->n;
  return TRUE;
}

BOOL CALLBACK CountTop(HWND h, LPARAM lp) {
  auto* c = reinterpret_cast<WindowCount*>(lp);
  DWORD owner = 0;
  GetWindowThreadProcessId(h, &owner);
  if (owner != c->pid) return TRUE;
  if (c->visibleOnly) {
    c->n += IsWindowVisible(h) ? 1 : 0;
  } else {
    ++c->n;
    EnumChildWindows(h, CountChild, lp);
  }
  return TRUE;
}

// Visible top-level windows of a process: the palette alone, unless it shows a message.
int VisibleWindows(DWORD pid) {
  WindowCount c{pid, true, 0};
  EnumWindows(CountTop, reinterpret_cast<LPARAM>(&c));
  return static_cast<int>(c.n);
}

// All windows of a process, children included: its USER objects that can be seen from outside.
DWORD WindowsOf(DWORD pid) {
  WindowCount c{pid, false, 0};
  EnumWindows(CountTop, reinterpret_cast<LPARAM>(&c));
  return c.n;
}

// A Windows path for a Unix path given in the environment (Wine shows the Unix root as Z:);
// empty when the variable is not set.
std::wstring UnixDirFromEnv(const wchar_t* name) {
  wchar_t buf[MAX_PATH] = {};
  if (!GetEnvironmentVariableW(name, buf, MAX_PATH) || buf[0] != L'/') return {};
  std::wstring p = L"Z:";
  for (const wchar_t* c = buf; *c; ++c) p += *c == L'/' ? L'\\' : *c;
  return p;
}

// Makes TempFolder create its folders under base (GetTempPath follows TMP) while alive.
class TempBase {
 public:
  explicit TempBase(const std::wstring& base) : tmp_("TMP", os::WideToUtf8(base + L"\\")) {}

 private:
  ScopedEnv tmp_;
};

// A settings file with the palette at left, top and a few presets.
std::string SettingsAt(int left, int top) {
  return Settings(0, {{"100", "250図寸mm"}, {"0.5"}}, {.paletteLeft = left, .paletteTop = top});
}

// Moves the palette so that a settings file written at close would differ from the one read.
void MovePalette(const Palette& p, int left, int top) {
  SetWindowPos(p.Window(), nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  Responds(p);
}

// No temporary file of the palette's ("k318.dat.<...>.tmp", "k318z.dat.<...>.tmp") is left.
bool NoTempFiles(const TempFolder& dir) {
  WIN32_FIND_DATAW fd;
  HANDLE h = FindFirstFileW(dir.File(L"*").c_str(), &fd);
  if (h == INVALID_HANDLE_VALUE) return true;
  bool none = true;
  do {
    const std::wstring name = fd.cFileName;
    for (const std::wstring prefix : {L"k318.dat.", L"k318z.dat."}) {
      if (name.size() > prefix.size() + 4 && name.starts_with(prefix) && name.ends_with(L".tmp") &&
          !(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
        none = false;
      }
    }
  } while (FindNextFileW(h, &fd));
  FindClose(h);
  return none;
}

void Report(const char* key, const std::string& value) {
  ::testing::Test::RecordProperty(key, value);
  printf("[ figures  ] %s: %s\n", key, value.c_str());
}

std::string Num(long long v) { return std::to_string(v); }

}  // namespace

// ---- A reader racing the palette's writes ----------------------------------------------------

namespace {

// Why bytes read from the parameter file are not a file the palette wrote while X radius and
// tilt were typed in step (each a prefix of the digits, one key apart); empty when they are.
std::string FlawOf(const std::string& bytes) {
  if (!bytes.empty() && !bytes.ends_with("\r\n")) return "no CR LF at the end";
  const std::vector<std::string> lines = LinesOf(bytes);
  for (const std::string& line : lines) {
    if (line.find_first_of("\r\n") != std::string::npos) return "stray CR or LF";
  }
  if (lines.size() != 11) return std::to_string(lines.size()) + " lines";
  if (lines[0] != Unit2z::kParameterHeader) return "header";
  const char* fixed[] = {"0.5", "80", "10", "90", "180", "3"};
  for (int i = 0; i < 6; ++i) {
    if (lines[static_cast<std::size_t>(i) + 2] != fixed[i]) return "line " + std::to_string(i + 3);
  }
  if (lines[9] != "0" || lines[10] != "0") return "modes";
  const std::string &x = lines[1], &tilt = lines[8];
  if (kDigits.compare(0, x.size(), x) != 0 || kDigits.compare(0, tilt.size(), tilt) != 0) {
    return "texts not typed";
  }
  long gap = static_cast<long>(x.size()) - static_cast<long>(tilt.size());
  if (gap < -1 || gap > 1) return "X radius and tilt from different versions";
  return {};
}

}  // namespace

TEST(Hardening, ReaderNeverSeesATornParameterFileWhileThousandsOfKeysAreTyped) {
  TempFolder dir;
  dir.Write(L"k318.dat", ParameterFile({"", "0.5", "80", "10", "90", "180", "3", ""}, 0, 0));
  Palette p(dir);
  ASSERT_TRUE(p.WaitShown());
  const std::wstring path = dir.File(L"k318.dat");

  Flag stop;
  long reads = 0, torn = 0, notFound = 0;
  volatile LONG readCount = 0;    // reads, for the typing loop to see
  std::map<DWORD, long> refused;  // by error
  std::map<std::string, int> flaws;
  Worker reader([&] {
    while (!stop.IsSet()) {
      DWORD error = 0;
      auto bytes = ReadShared(path, FILE_SHARE_READ, &error);
      if (!bytes) {
        if (error == ERROR_FILE_NOT_FOUND) {
          ++notFound;
        } else {
          ++refused[error];
        }
        continue;
      }
      ++reads;
      InterlockedIncrement(&readCount);
      std::string flaw = FlawOf(*bytes);
      if (!flaw.empty()) {
        ++torn;
        ++flaws[flaw];
      }
    }
  });

  // Both texts grow to eight digits and shrink again, X radius one key ahead of the tilt, until
  // both enough keys were typed and enough reads raced them; the bound is only against a reader
  // that never gets to run.
  const int kMinSteps = 2004, kMaxSteps = 200000;
  const long kMinReads = 1000;
  std::string x;
  int steps = 0;
  auto readsSoFar = [&] { return InterlockedCompareExchange(&readCount, 0, 0); };
  while (steps < kMaxSteps && (steps < kMinSteps || readsSoFar() < kMinReads || !x.empty())) {
    bool grow = (steps / 8) % 2 == 0;
    std::string key = grow ? std::string(1, kDigits[x.size()]) : std::string("\b");
    if (grow) {
      x += key;
    } else {
      x.pop_back();
    }
    p.Type("ComboBox1", key);
    p.Type("ComboBox9", key);
    ++steps;
  }
  stop.Set();
  reader.Join();

  // A write refused while the reader held the file is owed and made at the next tick.
  const std::string last = ParameterFile({x, "0.5", "80", "10", "90", "180", "3", x}, 0, 0);
  Tick(p);
  EXPECT_TRUE(WaitFor([&] { return dir.Read(L"k318.dat") == last; }));
  EXPECT_TRUE(p.Running());
  EXPECT_TRUE(NoTempFiles(dir));

  Report("reader.writes", Num(2LL * steps));
  Report("reader.reads", Num(reads));
  Report("reader.torn", Num(torn));
  for (const auto& [error, n] : refused) {
    Report(("reader.open_refused.error_" + Num(error)).c_str(), Num(n));
  }
  Report("reader.open_not_found", Num(notFound));
  for (const auto& [flaw, n] : flaws) ADD_FAILURE() << n << " reads: " << flaw;
  EXPECT_EQ(torn, 0);
  EXPECT_GE(reads, kMinReads) << "the reader hardly ran in " << steps << " steps";
}

// A reader that holds the file for a moment, as the drawing command does, and then lets it go for
// longer than the palette's retries last: every write it meets is retried until it lands, so the
// file is never deleted under it.
TEST(Hardening, ParameterFileHeldForMomentsIsNeverDeleted) {
  TempFolder dir;
  dir.Write(L"k318.dat", ParameterFile({"", "0.5", "80", "10", "90", "180", "3", ""}, 0, 0));
  Palette p(dir);
  ASSERT_TRUE(p.WaitShown());
  const std::wstring path = dir.File(L"k318.dat");

  Flag stop;
  volatile LONG holds = 0;
  long notFound = 0, missing = 0;
  std::map<DWORD, long> refused;  // by error
  Worker reader([&] {
    while (!stop.IsSet()) {
      HANDLE h = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
      if (h == INVALID_HANDLE_VALUE) {
        DWORD error = GetLastError();
        if (error == ERROR_FILE_NOT_FOUND) {
          ++notFound;
        } else {
          ++refused[error];
        }
      } else {
        Sleep(1);  // a moment, well inside the 20 tries of the palette
        CloseHandle(h);
        InterlockedIncrement(&holds);
      }
      // Between holds the file is looked at without opening it, so that a deletion shows.
      for (int i = 0; i < 40; ++i) {
        if (GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES) ++missing;
        Sleep(1);
      }
    }
  });

  // Keys until the reader held the file often enough; the bound is only against a reader that
  // never gets to run.
  const long kMinHolds = 150;
  const int kMaxKeys = 400000;
  int keys = 0;
  std::string x;
  while (keys < kMaxKeys && (InterlockedCompareExchange(&holds, 0, 0) < kMinHolds || !x.empty())) {
    bool grow = (keys / 8) % 2 == 0;
    std::string key = grow ? std::string(1, kDigits[x.size()]) : std::string("\b");
    if (grow) {
      x += key;
    } else {
      x.pop_back();
    }
    p.Type("ComboBox1", key);
    ++keys;
  }
  stop.Set();
  reader.Join();

  Report("held.keys", Num(keys));
  Report("held.holds", Num(holds));
  for (const auto& [error, n] : refused) {
    Report(("held.open_refused.error_" + Num(error)).c_str(), Num(n));
  }
  EXPECT_GE(holds, kMinHolds) << "the reader hardly ran in " << keys << " keys";
  EXPECT_EQ(notFound, 0) << "opens that found no file";
  EXPECT_EQ(missing, 0) << "looks that found no file";
  const std::string last = ParameterFile({"", "0.5", "80", "10", "90", "180", "3", ""}, 0, 0);
  Tick(p);  // makes a write that may still be owed
  EXPECT_TRUE(WaitFor([&] { return dir.Read(L"k318.dat") == last; }));
  EXPECT_TRUE(NoTempFiles(dir));
}

// Folders under the temporary names of older versions, where a write through a fixed name failed
// every time (and the palette then deleted the parameter file), block no write.
TEST(Hardening, FoldersUnderOldTemporaryNamesBlockNoWrite) {
  TempFolder dir;
  const std::string params = ParameterFile({"100", "0.5", "80", "10", "90", "180", "3", "0"}, 0, 0);
  dir.Write(L"k318.dat", params);
  dir.Write(L"k318z.dat", SettingsAt(300, 210));
  ASSERT_TRUE(CreateDirectoryW(dir.File(L"k318.dat.tmp").c_str(), nullptr));
  ASSERT_TRUE(CreateDirectoryW(dir.File(L"k318z.dat.tmp").c_str(), nullptr));
  Palette p(dir);
  ASSERT_TRUE(p.WaitShown());
  EXPECT_EQ(dir.Read(L"k318.dat"), params) << "rewritten at start";
  p.Key("ComboBox1", VK_END);
  p.Type("ComboBox1", "7");
  ASSERT_TRUE(Responds(p));
  EXPECT_EQ(dir.Read(L"k318.dat"),
            ParameterFile({"1007", "0.5", "80", "10", "90", "180", "3", "0"}, 0, 0));
  MovePalette(p, 320, 230);
  ASSERT_TRUE(p.Close());
  EXPECT_EQ(dir.Read(L"k318z.dat"), SettingsAt(320, 230));
  EXPECT_TRUE(NoTempFiles(dir));
}

// ---- A writer racing the palette's reads -----------------------------------------------------

TEST(Hardening, PaletteNeverTakesOverAHalfWrittenFeedbackAndEndsWithTheLast) {
  struct Variant {
    const char* name;
    int (*write)(const std::wstring&, const std::string&);
  };
  const Variant variants[] = {{.name = "replace", .write = WriteAtomically},
                              {.name = "in_place", .write = WriteInPlace}};
  for (const Variant& v : variants) {
    SCOPED_TRACE(v.name);
    TempFolder dir;
    dir.Write(L"k318.dat", ParameterFile({"0", "0", "0", "0", "0", "0", "3", "0"}, 0, 0));
    Palette p(dir);
    ASSERT_TRUE(p.WaitShown());
    const std::vector<HWND> combos = FedCombos(p);
    const std::wstring ini = dir.File(L"k318.ini");

    // Stamps later than anything the palette has synchronised to, rising with each record.
    const double base = os::Now() + 1.0 / 24;
    Flag stop;
    int records = 0;
    long refused = 0;
    // The writer runs free against the palette's ticks. Where a busy machine schedules the two so
    // that the palette finds no complete file for many rounds, the loop below asks the writer to
    // wait after its next record, the file complete, until the palette shows it: the race goes on
    // to its count of take-overs however the threads are scheduled.
    std::atomic<bool> settleWanted{false};
    std::atomic<int> settling{0};
    Worker writer([&] {
      while (!stop.IsSet()) {
        ++records;
        refused += v.write(ini, Feedback(base + records * 1e-7, std::to_string(records)));
        if (!settleWanted) continue;
        settleWanted = false;
        settling = records;
        while (settling != 0 && !stop.IsSet()) Sleep(1);
      }
    });

    long samples = 0, unsettled = 0, mixed = 0, rounds = 0, lastNew = 0;
    std::map<std::string, int> seen;
    std::string example;
    auto sample = [&] {
      // Two equal passes: no tick ran in between, so the texts are one moment's.
      auto a = TextsOf(p, combos);
      auto b = TextsOf(p, combos);
      if (a != b) {
        ++unsettled;
        return;
      }
      ++samples;
      if (++seen[a[0]] == 1) lastNew = rounds;
      if (settling != 0 && a[0] == std::to_string(settling)) settling = 0;
      for (const auto& t : a) {
        if (t != a[0]) {
          ++mixed;
          if (example.empty()) {
            for (const auto& s : a) example += "[" + s + "]";
          }
          break;
        }
      }
    };
    // Race until more than ten records were seen taken over; the bound, a count of rounds, is
    // only against a palette that never takes a complete file over.
    const std::size_t kMinSeen = 11;
    const long kPatience = 300, kMaxRounds = 50000;
    long settles = 0;
    while (seen.size() < kMinSeen && rounds < kMaxRounds) {
      PostTick(p);
      sample();
      ++rounds;
      if (rounds - lastNew > kPatience && settling == 0 && !settleWanted) {
        settleWanted = true;
        lastNew = rounds;
        ++settles;
      }
    }
    stop.Set();
    writer.Join();

    const std::string lastText = std::to_string(records);
    auto showsLast = [&] {
      for (const auto& t : TextsOf(p, combos)) {
        if (t != lastText) return false;
      }
      return true;
    };
    for (int i = 0; i < 3; ++i) {
      Tick(p);
      Sleep(20);
    }
    EXPECT_TRUE(WaitFor(showsLast)) << p.Text(combos[0]);
    sample();
    const std::string& l = lastText;
    EXPECT_EQ(dir.Read(L"k318.dat"), ParameterFile({l, l, l, l, l, l, "3", l}, 0, 0));
    EXPECT_TRUE(p.Running());

    const std::string prefix = std::string("feedback.") + v.name;
    Report((prefix + ".records").c_str(), Num(records));
    Report((prefix + ".writer_refused").c_str(), Num(refused));
    Report((prefix + ".samples").c_str(), Num(samples));
    Report((prefix + ".records_seen_taken_over").c_str(), Num(static_cast<long long>(seen.size())));
    Report((prefix + ".mixed").c_str(), Num(mixed));
    Report((prefix + ".writer_waits").c_str(), Num(settles));
    EXPECT_EQ(mixed, 0) << "first mixed sample: " << example;
    EXPECT_GE(seen.size(), kMinSeen) << "bound reached after " << rounds << " rounds";
  }
}

// ---- Files held by others, a read-only folder, a full disk -----------------------------------

TEST(Hardening, LockedParameterFileIsWrittenAtTheFirstTickAfterItsRelease) {
  TempFolder dir;
  const std::string before = ParameterFile({"100", "0.5", "80", "10", "90", "180", "3", "0"}, 0, 0);
  dir.Write(L"k318.dat", before);
  Palette p(dir);
  ASSERT_TRUE(p.WaitShown());
  ASSERT_EQ(dir.Read(L"k318.dat"), before);

  HANDLE lock = CreateFileW(dir.File(L"k318.dat").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(lock, INVALID_HANDLE_VALUE);
  p.Key("ComboBox1", VK_END);
  p.Type("ComboBox1", "5");
  ASSERT_TRUE(Tick(p));  // retried while still held: still refused
  EXPECT_TRUE(p.Running());
  EXPECT_EQ(VisibleWindows(p.ProcessId()), 1) << "a failed write shows nothing";
  EXPECT_EQ(p.Text("ComboBox1"), "1005");
  EXPECT_TRUE(NoTempFiles(dir));
  CloseHandle(lock);
  EXPECT_EQ(dir.Read(L"k318.dat"), before) << "held without sharing: neither replaced nor deleted";

  ASSERT_TRUE(Tick(p));
  EXPECT_EQ(dir.Read(L"k318.dat"),
            ParameterFile({"1005", "0.5", "80", "10", "90", "180", "3", "0"}, 0, 0));
  EXPECT_TRUE(NoTempFiles(dir));
}

TEST(Hardening, SettingsFileHeldAtCloseStaysIntactOrIsWrittenOnceReleased) {
  // Held for good: the old file stays as it was. Held briefly, as by a scanner: written after.
  for (int releaseMs : {-1, 300}) {
    SCOPED_TRACE(releaseMs);
    TempFolder dir;
    const std::string old = SettingsAt(300, 210);
    dir.Write(L"k318z.dat", old);
    Palette p(dir);
    ASSERT_TRUE(p.WaitShown());
    MovePalette(p, 320, 230);
    HANDLE lock = CreateFileW(dir.File(L"k318z.dat").c_str(), GENERIC_READ, 0, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(lock, INVALID_HANDLE_VALUE);
    PostMessageW(p.Window(), WM_CLOSE, 0, 0);
    if (releaseMs >= 0) {
      Sleep(static_cast<DWORD>(releaseMs));
      CloseHandle(lock);
    }
    ASSERT_TRUE(p.WaitExit());
    DWORD code = 1;
    GetExitCodeProcess(p.Process(), &code);
    EXPECT_EQ(code, 0u);
    if (releaseMs < 0) CloseHandle(lock);
    EXPECT_EQ(dir.Read(L"k318z.dat"), releaseMs < 0 ? old : SettingsAt(320, 230));
    EXPECT_TRUE(NoTempFiles(dir));
  }
}

TEST(Hardening, ReadOnlyFolderShowsTheFilesAndChangesNothing) {
  // Under Wine as root a read-only attribute stops no write, so the folder is a read-only mount.
  const std::wstring rwBase = UnixDirFromEnv(L"K318_RO_DIR");
  const std::wstring roBase = UnixDirFromEnv(L"K318_RO_VIEW");
  if (rwBase.empty() || roBase.empty()) {
    GTEST_SKIP() << "no read-only mount: run under scripts/test-mounts.sh as root";
  }
  // The folder is made and filled through the writable mount, and the palette runs in it as the
  // read-only mount shows it.
  std::unique_ptr<TempFolder> rw;
  {
    TempBase at(rwBase);
    rw = std::make_unique<TempFolder>();
  }
  const auto view = std::make_unique<TempFolder>(*rw, roBase);
  ASSERT_TRUE(CopyFileW(BuildPath(K318Z_EXE).c_str(), rw->File(L"k318z.exe").c_str(), FALSE));
  const std::string settings = SettingsAt(300, 210);
  const std::string params = ParameterFile({"100", "0.5", "80", "10", "90", "180", "3", "0"}, 1, 0);
  ASSERT_FALSE(view->TryWrite(L"k318z.dat", settings)) << "the view is not read-only";
  ASSERT_FALSE(view->Exists(L"k318z.dat")) << "the view is not read-only";
  rw->Write(L"k318z.dat", settings);
  rw->Write(L"k318.dat", params);

  Palette p(*view, Palette::InPlace{});  // the program already in the folder
  ASSERT_TRUE(p.WaitShown());
  EXPECT_EQ(p.Text("ComboBox1"), "100");
  EXPECT_TRUE(p.Checked("RadioButton2"));
  p.Key("ComboBox1", VK_END);
  p.Type("ComboBox1", "7");
  ASSERT_TRUE(Tick(p));
  EXPECT_EQ(VisibleWindows(p.ProcessId()), 1);
  MovePalette(p, 320, 230);
  ASSERT_TRUE(p.Close());
  DWORD code = 1;
  GetExitCodeProcess(p.Process(), &code);
  EXPECT_EQ(code, 0u);
  EXPECT_EQ(view->Read(L"k318z.dat"), settings);
  EXPECT_EQ(view->Read(L"k318.dat"), params);
  EXPECT_TRUE(NoTempFiles(*view));
}

namespace {
// Fills the file system that holds dir; gives the bytes written.
long long FillDisk(const TempFolder& dir) {
  HANDLE h = CreateFileW(dir.File(L"filler").c_str(), GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  SetFilePointer(h, 0, nullptr, FILE_END);
  std::string chunk(65536, 'f');
  long long total = 0;
  for (DWORD size = 65536; size > 0; size /= 2) {
    DWORD put = 0;
    while (WriteFile(h, chunk.data(), size, &put, nullptr) && put == size) total += put;
    total += put;
  }
  CloseHandle(h);
  return total;
}
// A test folder on the small file system that fills up; nullptr where the run has none.
std::unique_ptr<TempFolder> FolderOnFullDisk() {
  const std::wstring base = UnixDirFromEnv(L"K318_FULL_DIR");
  if (base.empty()) return nullptr;
  TempBase at(base);
  return std::make_unique<TempFolder>();
}
}  // namespace

TEST(Hardening, FullDiskLosesNoDataAndTheOwedWriteLandsOnceThereIsRoom) {
  std::unique_ptr<TempFolder> dir = FolderOnFullDisk();
  if (!dir) GTEST_SKIP() << "no small file system: run under scripts/test-mounts.sh as root";
  const std::string settings = SettingsAt(300, 210);
  dir->Write(L"k318z.dat", settings);
  const std::string params = ParameterFile({"100", "0.5", "80", "10", "90", "180", "3", "0"}, 0, 0);
  dir->Write(L"k318.dat", params);
  Palette p(*dir);
  ASSERT_TRUE(p.WaitShown());
  ASSERT_EQ(dir->Read(L"k318.dat"), params);

  long long filled = FillDisk(*dir);
  p.Key("ComboBox1", VK_END);
  p.Type("ComboBox1", "7");
  ASSERT_TRUE(Responds(p));
  EXPECT_TRUE(p.Running());
  EXPECT_EQ(VisibleWindows(p.ProcessId()), 1);
  EXPECT_TRUE(NoTempFiles(*dir));
  // The file cannot hold what is shown: it is removed rather than left stale (which frees its
  // room, so the owed write at a tick may then fit), and it is never partial.
  const std::string edited =
      ParameterFile({"1007", "0.5", "80", "10", "90", "180", "3", "0"}, 0, 0);
  auto now = dir->Read(L"k318.dat");
  EXPECT_FALSE(now) << *now;
  ASSERT_TRUE(Tick(p));
  now = dir->Read(L"k318.dat");
  EXPECT_TRUE(!now || *now == edited) << *now;
  EXPECT_TRUE(NoTempFiles(*dir));

  dir->Remove(L"filler");
  Tick(p);
  EXPECT_TRUE(WaitFor([&] { return dir->Read(L"k318.dat") == edited; }));

  FillDisk(*dir);
  MovePalette(p, 320, 230);
  ASSERT_TRUE(p.Close());
  DWORD code = 1;
  GetExitCodeProcess(p.Process(), &code);
  EXPECT_EQ(code, 0u);
  EXPECT_EQ(dir->Read(L"k318z.dat"), settings) << "the settings file was lost or changed";
  EXPECT_TRUE(NoTempFiles(*dir));
  Report("full_disk.filler_bytes", Num(filled));
  dir->Remove(L"filler");
}

// A settings file whose reading stops, on a disk that is full at the close: no backup name is
// taken by a torn copy and the file stays as it was; once there is room, the next close keeps it
// whole under the first name and writes the settings, and clears the temporary files a killed
// write left long ago (not one of a write that may still be going on). Torn copies that an older
// version left under every name give a name up.
TEST(Hardening, FullDiskAtTheCloseTakesNoBackupNameAndTheNextCloseKeepsTheFileWhole) {
  std::unique_ptr<TempFolder> dir = FolderOnFullDisk();
  if (!dir) GTEST_SKIP() << "no small file system: run under scripts/test-mounts.sh as root";
  std::vector<std::string> entries;
  entries.reserve(2000);
  for (int i = 0; i < 2000; ++i) entries.push_back(std::to_string(i) + "図寸mm");
  // One line after the last list: the reading stops there.
  const std::string stopped = Settings(0, {entries, {"0.5"}}) + "kept\r\n";
  ASSERT_GT(stopped.size(), 8192u);
  auto backupName = [](int n) {
    return L"k318z.dat.bak" + (n > 1 ? std::to_wstring(n) : std::wstring());
  };
  auto backups = [&] {
    std::map<int, std::string> found;
    for (int n = 1; n <= 100; ++n) {
      if (auto bytes = dir->Read(backupName(n))) found[n] = *bytes;
    }
    return found;
  };
  auto run = [&](bool fillFirst) {
    Palette p(*dir);
    ASSERT_TRUE(p.WaitShown());
    if (fillFirst) FillDisk(*dir);
    MovePalette(p, 320, 230);
    ASSERT_TRUE(p.Close());
    DWORD code = 1;
    GetExitCodeProcess(p.Process(), &code);
    EXPECT_EQ(code, 0u);
  };

  dir->Write(L"k318z.dat", stopped);
  run(true);
  EXPECT_TRUE(dir->Read(L"k318z.dat") == stopped) << "compared as a flag: the file is long";
  EXPECT_EQ(backups().size(), 0u) << "a name taken by a copy that could not be made";
  EXPECT_TRUE(NoTempFiles(*dir));

  dir->Remove(L"filler");
  // A killed write's temporary file, and one written just now, as by a write still going on.
  const std::wstring stale = L"k318z.dat.4242-7.tmp", fresh = L"k318z.dat.4243-1.tmp";
  dir->Write(stale, "left\r\n");
  dir->Write(fresh, "being written\r\n");
  HANDLE h = CreateFileW(dir->File(stale).c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  FILETIME longAgo{.dwLowDateTime = 0, .dwHighDateTime = 0x01D00000};  // in 2014
  ASSERT_TRUE(SetFileTime(h, nullptr, nullptr, &longAgo));
  CloseHandle(h);
  run(false);
  EXPECT_TRUE(backups() == (std::map<int, std::string>{{1, stopped}})) << backups().size();
  const auto written = dir->Read(L"k318z.dat");
  ASSERT_TRUE(written);
  EXPECT_TRUE(*written == Settings(0, {entries, {"0.5"}}, {.paletteLeft = 320, .paletteTop = 230}))
      << "the settings were not written";
  EXPECT_FALSE(dir->Exists(stale));
  EXPECT_EQ(dir->Read(fresh), "being written\r\n");
  dir->Remove(fresh);

  // Every name holds a copy cut short: empty, or at a page of 4096 bytes.
  for (int n = 1; n <= 100; ++n) dir->Write(backupName(n), stopped.substr(0, n % 2 ? 0 : 4096));
  dir->Write(L"k318z.dat", stopped);
  run(false);
  const std::map<int, std::string> now = backups();
  EXPECT_EQ(now.size(), 100u);
  EXPECT_TRUE(now.count(1) && now.at(1) == stopped) << "the first torn name holds the file whole";
  for (int n = 2; n <= 100; ++n) {
    EXPECT_TRUE(now.count(n) && now.at(n) == stopped.substr(0, n % 2 ? 0 : 4096)) << n;
  }
  EXPECT_TRUE(dir->Read(L"k318z.dat") == written) << "the settings were not written";
  EXPECT_TRUE(NoTempFiles(*dir));
}

// ---- Soak ------------------------------------------------------------------------------------

namespace {

// The palette's resource figures. Where Wine answers a Windows query with 0, a figure of its own
// stands in: handles from the system handle table, private bytes from the Unix process.
struct Figures {
  DWORD gdi = 0, user = 0, windows = 0, handles = 0;
  unsigned long long privateBytes = 0;
  unsigned long long residentPrivate = 0;  // Wine only: pages of private memory in use
  const char* handlesFrom = "GetProcessHandleCount";
  const char* privateFrom = "PrivateUsage";
};

using NtQuerySystemInformationFn = LONG(WINAPI*)(ULONG, PVOID, ULONG, PULONG);
struct HandleEntry {
  USHORT pid, backTrace;
  UCHAR type, attributes;
  USHORT handle;
  PVOID object;
  ULONG access;
};

DWORD HandlesInSystemTable(DWORD pid) {
  auto query = reinterpret_cast<NtQuerySystemInformationFn>(reinterpret_cast<void*>(
      GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtQuerySystemInformation")));
  if (!query) return 0;
  std::vector<char> buf(1 << 20);
  ULONG got = 0;
  while (query(16 /* SystemHandleInformation */, buf.data(), static_cast<ULONG>(buf.size()),
               &got) == static_cast<LONG>(0xC0000004L)) {
    buf.resize(buf.size() * 2);
  }
  ULONG n = *reinterpret_cast<ULONG*>(buf.data());
  auto* e = reinterpret_cast<HandleEntry*>(buf.data() + sizeof(ULONG_PTR));
  DWORD mine = 0;
  for (ULONG i = 0; i < n; ++i) mine += e[i].pid == pid;
  return mine;
}

// A figure in KiB from /proc/<pid>/status, as bytes.
unsigned long long UnixStatus(const std::wstring& procDir, const std::string& key) {
  std::string status = ReadShared(procDir + L"\\status").value_or("");
  std::size_t at = status.find(key + ":");
  if (at == std::string::npos) return 0;
  return std::strtoull(status.c_str() + at + key.size() + 1, nullptr, 10) * 1024;
}

// Wine's ntdll exports wine_get_version; Windows' does not.
bool UnderWine() {
  return GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
}

Figures FiguresOf(const Palette& p, const std::wstring& procDir) {
  Figures f;
  f.gdi = GetGuiResources(p.Process(), GR_GDIOBJECTS);
  f.user = GetGuiResources(p.Process(), GR_USEROBJECTS);
  f.windows = WindowsOf(p.ProcessId());
  if (!GetProcessHandleCount(p.Process(), &f.handles) || f.handles == 0) {
    f.handles = HandlesInSystemTable(p.ProcessId());
    f.handlesFrom = "system handle table";
  }
  PROCESS_MEMORY_COUNTERS_EX m{};
  m.cb = sizeof m;
  if (GetProcessMemoryInfo(p.Process(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&m), sizeof m)) {
    f.privateBytes = m.PrivateUsage;
  }
  if (f.privateBytes == 0 && !procDir.empty()) {
    f.privateBytes = UnixStatus(procDir, "VmData");
    f.privateFrom = "VmData of the Unix process";
  }
  // The committed size grows in large steps under Wine; touched pages show a small leak too.
  if (!procDir.empty()) f.residentPrivate = UnixStatus(procDir, "RssAnon");
  return f;
}

}  // namespace

TEST(Hardening, SoakThroughThousandsOfTakeOversAndEditsKeepsResourcesFlat) {
  TempFolder dir;
  dir.Write(L"k318z.dat", SettingsAt(196, 104));
  dir.Write(L"k318.dat", ParameterFile({"0", "0", "0", "0", "0", "0", "3", "0"}, 0, 0));
  Palette p(dir);
  ASSERT_TRUE(p.WaitShown());
  const std::wstring procDir = UnixProcessMapping(dir.File(L"k318z.exe"));
  if (UnderWine()) {
    ASSERT_FALSE(procDir.empty()) << "no Unix process maps the palette's program";
  }
  const std::wstring ini = dir.File(L"k318.ini");
  HWND x = p.Control("ComboBox1");
  const double base = os::Now() + 1.0 / 24;

  const int kWarmUp = 300, kRounds = 3000;
  int missed = 0, edits = 0;
  std::string split = "3";
  Figures start;
  p.Key("ComboBox8", VK_END);
  for (int n = 1; n <= kWarmUp + kRounds; ++n) {
    if (n == kWarmUp + 1) start = FiguresOf(p, procDir);
    const std::string text = std::to_string(n);
    WriteAtomically(ini, Feedback(base + n * 1e-7, text));
    // The record is complete before the tick: the tick takes it over. A few more ticks let a
    // miss show as a count of rounds, never as a time.
    for (int tick = 0; tick < 3 && p.Text(x) != text; ++tick) {
      ASSERT_TRUE(Tick(p)) << "round " << n;
    }
    if (p.Text(x) != text) ++missed;
    // An edit of the split count, which feedback leaves alone: a digit, then a backspace.
    p.Type("ComboBox8", n % 2 ? "1" : "\b");
    split = n % 2 ? split + "1" : split.substr(0, split.size() - 1);
    ++edits;
  }
  Figures end = FiguresOf(p, procDir);
  const std::string l = std::to_string(kWarmUp + kRounds);
  EXPECT_EQ(dir.Read(L"k318.dat"), ParameterFile({l, l, l, l, l, l, split, l}, 0, 0));
  EXPECT_EQ(missed, 0) << "take-overs that did not come";

  auto pair = [](unsigned long long a, unsigned long long b) {
    return Num(static_cast<long long>(a)) + " -> " + Num(static_cast<long long>(b));
  };
  Report("soak.take_overs", Num(kWarmUp + kRounds - missed));
  Report("soak.edits", Num(edits));
  Report("soak.gdi_objects", pair(start.gdi, end.gdi) + (start.gdi ? "" : " (not given by Wine)"));
  Report("soak.user_objects",
         pair(start.user, end.user) + (start.user ? "" : " (not given by Wine)"));
  Report("soak.windows", pair(start.windows, end.windows));
  Report("soak.handles", pair(start.handles, end.handles) + " (" + start.handlesFrom + ")");
  Report("soak.private_bytes",
         pair(start.privateBytes, end.privateBytes) + " (" + start.privateFrom + ")");
  if (start.residentPrivate) {
    Report("soak.resident_private_bytes",
           pair(start.residentPrivate, end.residentPrivate) + " (RssAnon of the Unix process)");
  }

  // Flat: a leak of one object or a few bytes per round would show thousands of times over.
  if (UnderWine()) {
    Report("soak.gdi_and_user_limits", "not checked: Wine counts no GDI or USER objects");
  } else {
    EXPECT_LE(end.gdi, start.gdi + 2);
    EXPECT_LE(end.user, start.user + 2);
  }
  EXPECT_EQ(end.windows, start.windows);
  EXPECT_GT(start.handles, 0u);
  EXPECT_LE(end.handles, start.handles + 3);
  EXPECT_GT(start.privateBytes, 0u);
  // Under Wine the figure is the Unix process's data size, which the C library's heap grows in
  // steps of 128 KiB and a page: one step more comes from the Unix side's buffers whenever a busy
  // machine lets more events queue up, and says nothing about a leak (the resident figure below,
  // in pages, does). A leak of 100 bytes a round (300 KB in all) still fails it.
  const unsigned long long heapStep = UnderWine() ? 132 * 1024 : 0;
  EXPECT_LE(end.privateBytes, start.privateBytes + 64 * 1024ULL + heapStep);
  EXPECT_LE(end.residentPrivate, start.residentPrivate + 64 * 1024ULL);
}

// ---- A handler that fails --------------------------------------------------------------------

TEST(Hardening, TickThatRunsOutOfMemoryIsCutShortAndThePaletteGoesOn) {
  // A feedback file of 3 GiB without a line break (sparse: it costs no disk) cannot be held by a
  // 32-bit process: reading it throws inside the timer handler, which a window procedure runs.
  TempFolder dir;
  dir.Write(L"k318.dat", ParameterFile({"0", "0", "0", "0", "0", "0", "3", "0"}, 0, 0));
  Palette p(dir);
  ASSERT_TRUE(p.WaitShown());
  HANDLE h = CreateFileW(dir.File(L"k318.ini").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  LARGE_INTEGER size;
  size.QuadPart = 3LL << 30;
  ASSERT_TRUE(SetFilePointerEx(h, size, nullptr, FILE_BEGIN));
  ASSERT_TRUE(SetEndOfFile(h));
  CloseHandle(h);

  EXPECT_TRUE(Tick(p)) << "the palette hangs";
  ASSERT_TRUE(p.Running()) << "an exception crossed the window procedure";

  // The tick was cut short after it had stopped the timer for its busy time: the timer is as it
  // was before the tick, so the real one-second poll takes new feedback over without an edit
  // (the wait is only against a hang).
  const double base = os::Now() + 1.0 / 24;
  WriteAtomically(dir.File(L"k318.ini"), Feedback(base, "42"));
  EXPECT_TRUE(WaitFor([&] { return p.Text("ComboBox1") == "42"; }));
  WriteAtomically(dir.File(L"k318.ini"), Feedback(base + 1e-5, "43"));
  EXPECT_TRUE(WaitFor([&] { return p.Text("ComboBox1") == "43"; }));
  EXPECT_EQ(dir.Read(L"k318.dat"),
            ParameterFile({"43", "43", "43", "43", "43", "43", "3", "43"}, 0, 0));
  EXPECT_TRUE(p.Running());
}

namespace {
// Names the test points at which the palettes started while it lives run out of memory (they
// inherit the environment of this process).
class FailAt {
 public:
  explicit FailAt(const char* points) : env_("K318_TEST_FAIL", points) {}

 private:
  ScopedEnv env_;
};

DWORD ExitCodeOf(const Palette& p) {
  DWORD code = 1;
  GetExitCodeProcess(p.Process(), &code);
  return code;
}
}  // namespace

TEST(Hardening, OutOfMemoryInsideTheSystemsCallbacksEndsNoRunAndLosesNoSettings) {
  const std::string settings = SettingsAt(300, 210);
  {
    SCOPED_TRACE("filling the combo box's list, in the subclass procedure of its edit field");
    TempFolder dir;
    dir.Write(L"k318z.dat", settings);
    FailAt fail("combo.list");
    Palette p(dir);
    ASSERT_TRUE(p.WaitShown());
    p.Key("ComboBox1", VK_DOWN);  // walking the list needs it filled
    ASSERT_TRUE(Responds(p));
    EXPECT_TRUE(p.Running());
    EXPECT_EQ(VisibleWindows(p.ProcessId()), 1);
    MovePalette(p, 320, 230);
    ASSERT_TRUE(p.Close());
    EXPECT_EQ(ExitCodeOf(p), 0u);
    EXPECT_EQ(dir.Read(L"k318z.dat"), SettingsAt(320, 230));
  }
  {
    SCOPED_TRACE("counting the palettes at start, in the EnumWindows callback");
    TempFolder dir;
    dir.Write(L"k318z.dat", settings);
    FailAt fail("palette.count");
    Palette p(dir);
    ASSERT_TRUE(p.WaitExit());
    EXPECT_FALSE(p.WaitShown(0));
    EXPECT_EQ(ExitCodeOf(p), 0u) << "ends as a refused start does";
    EXPECT_FALSE(dir.Exists(L"k318.dat"));
    EXPECT_EQ(dir.Read(L"k318z.dat"), settings);
  }
}
