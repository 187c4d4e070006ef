// POSIX file layer, for the native tests and tools. POSIX has no share modes, so the read-sharing
// promise of the header holds only on Windows.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>

#include "os/File.h"

namespace os {

namespace {
// A refill reads at most this much, so a line longer than one chunk grows the reader's buffer
// chunk by chunk.
constexpr std::size_t kReadChunk = std::size_t{64} * 1024;

// Follows symbolic links, so a link to a regular file counts as one; st is meaningful only after
// true.
bool StatRegular(const Path& path, struct stat& st) {
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}
}  // namespace

bool FileExists(const Path& path) {
  struct stat st;
  return StatRegular(path, st);
}

std::optional<FileMark> GetFileMark(const Path& path) {
  struct stat st;
  if (!StatRegular(path, st)) return std::nullopt;
  // Nanoseconds since the epoch: 5 s and 20 ns give 5000000020.
  return FileMark{static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec,
                  static_cast<std::int64_t>(st.st_size)};
}

bool RemoveFile(const Path& path) {
  if (FaultInjected(Op::Remove)) return false;
  return ::unlink(path.c_str()) == 0;
}

namespace detail {

unsigned long ProcessId() { return static_cast<unsigned long>(::getpid()); }

Created CreateNewFile(const Path& path, std::intptr_t& handle) {
  // O_EXCL makes the check and the creation one step, so two writers can never both get the same
  // name.
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd >= 0) {
    handle = fd;
    return Created::Yes;
  }
  return errno == EEXIST ? Created::NameTaken : Created::Failed;
}

std::vector<FolderEntry> FilesStartingWith(const Path& folder, std::string_view prefix) {
  std::vector<FolderEntry> found;
  DIR* d = ::opendir(folder.empty() ? "." : folder.c_str());
  if (!d) return found;
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  while (const dirent* e = ::readdir(d)) {
    struct stat st;
    // The cheap prefix test spares other entries a system call. Links are not followed here, and a
    // file that vanished since readdir is skipped.
    if (!std::string_view(e->d_name).starts_with(prefix) ||
        ::fstatat(::dirfd(d), e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)) {
      continue;
    }
    found.push_back({e->d_name, static_cast<std::int64_t>(now.tv_sec - st.st_mtim.tv_sec)});
  }
  ::closedir(d);
  return found;
}

}  // namespace detail

// The policy is ignored and held_ stays false. After a failed open handle_ is -1, so the next
// ReadLine fails too.
bool LineReader::Open(const Path& path, const OpenPolicy&) {
  Close();
  buffer_.clear();
  pos_ = 0;
  eof_ = false;
  failed_ = false;
  pastEnd_ = false;
  if (FaultInjected(Op::Open)) return false;
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  handle_ = fd;
  return true;
}

// Drops the bytes already handed out, keeps the unfinished tail and appends to it: with 65536
// bytes and pos_ at 65500, 36 bytes move to the front and the read lands behind them. Pointers
// into buffer_ do not survive this.
bool LineReader::Fill() {
  if (FaultInjected(Op::Read)) return false;
  buffer_.erase(0, pos_);
  pos_ = 0;
  std::size_t old = buffer_.size();
  buffer_.resize(old + kReadChunk);
  ssize_t n;
  do {
    n = ::read(static_cast<int>(handle_), buffer_.data() + old, kReadChunk);
  } while (n < 0 && errno == EINTR);
  if (n < 0) {
    buffer_.resize(old);
    return false;
  }
  buffer_.resize(old + static_cast<std::size_t>(n));
  // A short read is not the end; only a read of zero bytes is.
  if (n == 0) eof_ = true;
  return true;
}

bool LineReader::Close() {
  if (handle_ == -1) return true;
  bool ok = !FaultInjected(Op::Close);
  if (::close(static_cast<int>(handle_)) != 0) ok = false;
  // Forgotten even when close failed: the number may soon belong to another file, which a second
  // close would hit.
  handle_ = -1;
  return ok;
}

bool LineWriter::FlushBuffer() {
  const char* p = buffer_.data();
  std::size_t left = buffer_.size();
  while (left > 0) {
    ssize_t n = ::write(static_cast<int>(handle_), p, left);
    if (n < 0 && errno == EINTR) continue;
    // A zero result counts as failure, as retrying it could loop forever.
    if (n <= 0) return false;
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  buffer_.clear();
  return true;
}

// An existing target is kept through a hard link, which takes the name only where none is.
bool LineWriter::Place(const CommitPolicy& policy) {
  // The order matters: fsync covers only what FlushBuffer has already handed to the system.
  bool ok = !failed_ && !FaultInjected(Op::Flush) && FlushBuffer() &&
            (!policy.Flush || ::fsync(static_cast<int>(handle_)) == 0);
  bool closed = !FaultInjected(Op::Close);
  if (::close(static_cast<int>(handle_)) != 0) closed = false;
  handle_ = -1;
  ok = ok && closed;
  if (ok) {
    for (int tries = 1;; ++tries) {
      if (FaultInjected(Op::Replace)) {
        // link fails where the name exists, while rename replaces an existing file in one step.
        errno = EIO;
      } else if (policy.KeepExisting ? ::link(temp_.c_str(), target_.c_str()) == 0
                                     : ::rename(temp_.c_str(), target_.c_str()) == 0) {
        if (policy.KeepExisting) ::unlink(temp_.c_str());
        temp_.clear();
        return true;
      }
      // EEXIST and the injected EIO are not in this list, so they end the loop at the first try.
      bool transient = errno == EBUSY || errno == EACCES || errno == ETXTBSY;
      if (!transient || tries >= policy.Tries) break;
      // Split because nanosleep rejects a nanosecond part of a full second: 1500 ms becomes 1 s
      // and 500000000 ns.
      timespec pause{policy.PauseMs / 1000, (policy.PauseMs % 1000) * 1000000L};
      nanosleep(&pause, nullptr);  // readers hold a file for moments
    }
  }
  ::unlink(temp_.c_str());
  temp_.clear();
  return false;
}

// Does nothing after Place, which leaves handle_ at -1 whether it succeeded or not.
void LineWriter::Abort() {
  if (handle_ == -1) return;
  ::close(static_cast<int>(handle_));
  handle_ = -1;
  ::unlink(temp_.c_str());
  temp_.clear();
}

}  // namespace os
