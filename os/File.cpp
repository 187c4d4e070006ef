// The platform-independent half of the file layer: line splitting, buffering, temporary names,
// the copy and, in the test build, fault injection.
#include "os/File.h"

#include <array>
#include <atomic>
#include <cstring>
#include <set>

namespace os {

namespace {
constexpr std::size_t kChunk = std::size_t{64} * 1024;
}  // namespace

namespace detail {
unsigned NextTempSerial() {
  static std::atomic<unsigned> serial{0};
  return ++serial;
}
}  // namespace detail

Path LineWriter::TempPathFor(const Path& target, unsigned long pid, unsigned serial) {
  return target + "." + std::to_string(pid) + "-" + std::to_string(serial) + ".tmp";
}

namespace {

// True when name is "<base>.<digits>-<digits>.tmp", a name TempPathFor gives for base.
bool IsTempNameFor(std::string_view name, std::string_view base) {
  constexpr std::string_view kEnd = ".tmp";
  if (name.size() <= base.size() + 1 + kEnd.size() || !name.starts_with(base) ||
      name[base.size()] != '.' || !name.ends_with(kEnd)) {
    return false;
  }
  name = name.substr(base.size() + 1, name.size() - base.size() - 1 - kEnd.size());
  auto digits = [](std::string_view s) {
    return !s.empty() && s.find_first_not_of("0123456789") == std::string_view::npos;
  };
  const std::size_t dash = name.find('-');
  return dash != std::string_view::npos && digits(name.substr(0, dash)) &&
         digits(name.substr(dash + 1));
}

// The targets whose stale temporary files this process has cleared and not written in vain since,
// behind a spin lock held for one look-up (std::mutex would bring in the library's
// system_error, which the palette's small runtime leaves out).
std::atomic_flag g_clearedBusy = ATOMIC_FLAG_INIT;
std::set<Path> g_cleared;

class ClearedLock {
 public:
  ClearedLock() {
    while (g_clearedBusy.test_and_set(std::memory_order_acquire)) {
    }
  }
  ~ClearedLock() { g_clearedBusy.clear(std::memory_order_release); }
  ClearedLock(const ClearedLock&) = delete;
  ClearedLock& operator=(const ClearedLock&) = delete;
};

// True at the first write of target in this process and at the first after a failed one: a
// listing of the folder stays off the path of every keystroke.
bool ClearingDue(const Path& target) {
  ClearedLock lock;
  return g_cleared.insert(target).second;
}

void ClearAgainAtTheNextWrite(const Path& target) {
  ClearedLock lock;
  g_cleared.erase(target);
}

// Removes the temporary files of target that a killed write left: the layer's names for target,
// untouched for long enough that no writer can still be at them.
void ClearStaleTempFiles(const Path& target) {
  const std::size_t sep = target.find_last_of(detail::kSeparators);
  const Path folder = sep == Path::npos ? Path() : target.substr(0, sep + 1);
  const std::string base = target.substr(folder.size());
  for (const detail::FolderEntry& e : detail::FilesStartingWith(folder, base + ".")) {
    if (e.AgeSeconds >= LineWriter::kStaleTempSeconds && IsTempNameFor(e.Name, base)) {
      RemoveFile(folder + e.Name);
    }
  }
}

}  // namespace

bool LineWriter::Create(const Path& target) {
  Abort();
  target_ = target;
  temp_.clear();
  failed_ = false;
  buffer_.clear();
  if (ClearingDue(target)) ClearStaleTempFiles(target);
  if (!FaultInjected(Op::Create)) {
    for (int i = 0; i < kTempNameTries; ++i) {
      Path candidate = TempPathFor(target, detail::ProcessId(), detail::NextTempSerial());
      const detail::Created made = detail::CreateNewFile(candidate, handle_);
      if (made == detail::Created::Yes) {
        temp_ = std::move(candidate);
        return true;
      }
      if (made == detail::Created::Failed) break;  // would fail under every name
    }
  }
  handle_ = -1;
  ClearAgainAtTheNextWrite(target);
  return false;
}

bool LineWriter::Commit(const CommitPolicy& policy) {
  if (handle_ == -1) return false;
  if (Place(policy)) return true;
  ClearAgainAtTheNextWrite(target_);
  return false;
}

bool CopyToNewFile(const Path& from, const Path& to, const OpenPolicy& policy) {
  if (FaultInjected(Op::Copy)) return false;
  LineReader in;  // open until the copy is in place: no one writes the source meanwhile
  if (!in.Open(from, policy)) return false;
  LineWriter out;  // abandoned, with its temporary file, on every early return
  if (!out.Create(to)) return false;
  std::string chunk;
  for (;;) {
    if (!in.ReadBytes(chunk)) return false;
    if (chunk.empty()) break;
    if (!out.WriteBytes(chunk)) return false;
  }
  return out.Commit(
      {.Tries = policy.Tries, .PauseMs = policy.PauseMs, .Flush = true, .KeepExisting = true});
}

#if K318_TEST_HOOKS
namespace {
// Countdown per operation; 0 means no fault pending.
std::array<int, static_cast<int>(Op::kCount)> g_faults{};
void (*g_observer)(Op) = nullptr;
}  // namespace

void FailNext(Op op, int nth) { g_faults[static_cast<int>(op)] = nth; }

void ClearFaults() { g_faults.fill(0); }

void SetOpObserver(void (*observer)(Op)) { g_observer = observer; }

bool FaultInjected(Op op) {
  if (g_observer) g_observer(op);
  int& n = g_faults[static_cast<int>(op)];
  if (n == 0) return false;
  return --n == 0;
}
#endif

// The buffer holds no LF from pos_ on: the line goes on in the next chunks, or ends the file.
bool LineReader::ReadLineRefill(std::string& line) {
  bool any = pos_ < buffer_.size();  // a byte of the file belongs to this line
  line.assign(buffer_, pos_, std::string::npos);
  pos_ = buffer_.size();
  while (!eof_) {
    if (!Fill()) {
      failed_ = true;
      return false;
    }
    std::size_t lf = buffer_.find('\n', pos_);
    if (lf != std::string::npos) {
      line.append(buffer_, pos_, lf - pos_);
      pos_ = lf + 1;
      any = true;
      break;
    }
    any = any || pos_ < buffer_.size();
    line.append(buffer_, pos_, std::string::npos);
    pos_ = buffer_.size();
  }
  pastEnd_ = !any;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return true;
}

bool LineReader::ReadBytes(std::string& bytes) {
  bytes.clear();
  if (failed_ || handle_ == -1) return false;
  if (pos_ >= buffer_.size() && !eof_ && !Fill()) {
    failed_ = true;
    return false;
  }
  bytes.assign(buffer_, pos_, std::string::npos);
  pos_ = buffer_.size();
  return true;
}

bool LineReader::AtEnd() const { return eof_ && pos_ >= buffer_.size(); }

bool LineReader::IsOpen() const { return handle_ != -1; }

LineReader::~LineReader() { Close(); }

bool LineWriter::WriteLine(std::string_view text) { return Put(text, "\r\n"); }

bool LineWriter::WriteBytes(std::string_view bytes) { return Put(bytes, {}); }

bool LineWriter::Put(std::string_view text, std::string_view end) {
  bool ok = !failed_ && handle_ != -1 && !FaultInjected(Op::Write);
  if (ok) {
    buffer_.append(text);
    buffer_.append(end);
    ok = buffer_.size() < kChunk || FlushBuffer();
  }
  if (!ok && !failed_) {
    failed_ = true;
    ClearAgainAtTheNextWrite(target_);
  }
  return ok;
}

LineWriter::~LineWriter() { Abort(); }

}  // namespace os
