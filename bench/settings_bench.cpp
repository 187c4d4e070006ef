// Reading and writing a full settings file (8 kinds x 32766 entries) against moving the same bytes
// with one plain read() or write(). Each settings iteration also times the raw operation right
// after it, so the counter ratio_to_raw compares the two under the same conditions.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "store/SettingsFile.h"
#include "store/Unit2z.h"

namespace {

// The monotonic clock does not jump when the system time is set, so differences between two calls
// stay usable. The value itself means nothing.
double Now() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// Owns a temporary folder for the length of the run. The constructor also fills the global preset
// store, so creating this object replaces whatever the store held.
struct Files {
  std::string folder, settings, raw, bytes;
  Files() {
    const char* tmp = std::getenv("TMPDIR");
    std::string templ = std::string(tmp && *tmp ? tmp : "/tmp") + "/k318-bench-XXXXXX";
    // mkdtemp writes the final name over the X's in templ, so the folder's name is read from templ
    // only afterwards.
    if (!::mkdtemp(templ.data())) std::abort();
    folder = templ;
    settings = folder + "/k318z.dat";
    raw = folder + "/raw.dat";
    // Realistic entries: numbers with the units the editor composes.
    static const char* const kUnits[] = {"", "図寸mm", "ｍ", "図寸ｍ"};
    Unit2z::ClearPresetStore();
    for (int k = 1; k <= Unit2z::kKindCount; ++k) {
      Unit2z::PresetCount[k] = Unit2z::kMaxPresets;
      Unit2z::PresetList[k].resize(Unit2z::kMaxPresets);
      for (int i = 0; i < Unit2z::kMaxPresets; ++i) {
        // For k = 2 and i = 1235 this gives "235.5" with the unit at index 3; kinds above 3 get
        // the bare number.
        Unit2z::PresetList[k][i] =
            std::to_string(i % 1000) + "." + std::to_string(i % 10) + (k <= 3 ? kUnits[i % 4] : "");
      }
    }
    if (!Unit2z::WriteSettings(settings, {196, 104, 193, 115})) std::abort();
    // The raw writes reuse the bytes WriteSettings produced, so both sides move the same content.
    ReadRaw(settings, bytes);
  }
  // rmdir removes only an empty folder, so both files go first. The .tmp file needs no removal, as
  // the rename has consumed it.
  ~Files() {
    ::unlink(settings.c_str());
    ::unlink(raw.c_str());
    ::rmdir(folder.c_str());
  }

  // One read() of the whole file into a buffer that is already there: the I/O alone.
  static void ReadRaw(const std::string& path, std::string& out) {
    int fd = ::open(path.c_str(), O_RDONLY);
    struct stat st;
    if (fd < 0 || ::fstat(fd, &st) != 0) std::abort();
    // With a buffer already at the file's size this allocates nothing, which keeps repeated timed
    // reads to the I/O.
    out.resize(static_cast<std::size_t>(st.st_size));
    if (::read(fd, out.data(), out.size()) != static_cast<ssize_t>(out.size())) std::abort();
    ::close(fd);
  }
  void WriteRaw() const {
    int fd = ::open(raw.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
      std::abort();
    }
    ::close(fd);
  }
  // The raw write plus what the settings write does for safety: fsync and rename into place.
  void WriteRawDurable() const {
    // The temporary file sits beside its target because rename cannot cross file systems.
    const std::string temp = raw + ".tmp";
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // The order matters: the data is synced before the rename, so the final name never refers to
    // contents still unwritten. A short write aborts like a failed one.
    if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()) ||
        ::fsync(fd) != 0 || ::close(fd) != 0 || ::rename(temp.c_str(), raw.c_str()) != 0) {
      std::abort();
    }
  }
};

// Built at the first call and removed at normal exit, so the benchmarks share one set of files.
Files& Shared() {
  static Files files;
  return files;
}

void NoMove(Unit2z::Position, std::int32_t) {}

void SetBytes(benchmark::State& state) {
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(Shared().bytes.size()));
}

void SetRatio(benchmark::State& state, double own, double raw) {
  state.counters["ratio_to_raw"] = raw > 0 ? own / raw : 0;
  SetBytes(state);
}

void BM_ReadSettings(benchmark::State& state) {
  Files& f = Shared();
  std::string buffer;
  // Sizes the buffer before the loop, so the first timed raw read does not pay for its allocation.
  Files::ReadRaw(f.settings, buffer);
  double own = 0, raw = 0;
  for (auto _ : state) {
    double t0 = Now();
    Unit2z::ReadSettings(f.settings, NoMove);
    double t1 = Now();
    Files::ReadRaw(f.settings, buffer);
    benchmark::DoNotOptimize(buffer.data());
    double t2 = Now();
    own += t1 - t0;
    raw += t2 - t1;
    // Reports only the settings part; the raw read in the same iteration stays out of the
    // benchmark's time.
    state.SetIterationTime(t1 - t0);
  }
  if (Unit2z::PresetCount[8] != Unit2z::kMaxPresets) state.SkipWithError("file not read");
  SetRatio(state, own, raw);
}

void BM_ReadRaw(benchmark::State& state) {
  Files& f = Shared();
  std::string buffer;
  for (auto _ : state) {
    Files::ReadRaw(f.settings, buffer);
    benchmark::DoNotOptimize(buffer.data());
  }
  SetBytes(state);
}

// The store as ReadSettings left it (full lists) is written back.
void BM_WriteSettings(benchmark::State& state) {
  Files& f = Shared();
  Unit2z::ReadSettings(f.settings, NoMove);
  double own = 0, raw = 0, durable = 0;
  for (auto _ : state) {
    double t0 = Now();
    if (!Unit2z::WriteSettings(f.settings, {196, 104, 193, 115})) state.SkipWithError("write");
    double t1 = Now();
    f.WriteRaw();
    double t2 = Now();
    f.WriteRawDurable();
    double t3 = Now();
    own += t1 - t0;
    raw += t2 - t1;
    durable += t3 - t2;
    state.SetIterationTime(t1 - t0);
  }
  SetRatio(state, own, raw);
  // With totals of 6 s own, 2 s raw and 5 s durable, ratio_to_raw is 3 and this one 1.2.
  state.counters["ratio_to_raw_fsync_rename"] = durable > 0 ? own / durable : 0;
}

void BM_WriteRaw(benchmark::State& state) {
  Files& f = Shared();
  for (auto _ : state) f.WriteRaw();
  SetBytes(state);
}

void BM_WriteRawFsyncRename(benchmark::State& state) {
  Files& f = Shared();
  for (auto _ : state) f.WriteRawDurable();
  SetBytes(state);
}

// UseManualTime makes the library take the times given to SetIterationTime instead of timing the
// whole loop body.
BENCHMARK(BM_ReadSettings)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadRaw)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteSettings)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteRaw)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteRawFsyncRename)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
