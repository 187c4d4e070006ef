// Test helpers around real files for the core tests, natively and under Wine: raw byte access that
// bypasses the file layer under test, write times, and files held by another opener, each behind
// one signature for both platforms. The throwaway folder is tests/TempFolder.h.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "os/Clock.h"
#include "os/File.h"
#include "tests/TempFolder.h"
#include "tests/TestText.h"

#ifdef _WIN32
#include <windows.h>

#include "os/Text.h"
#else
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace testfiles {

using testtext::Lines;

#ifdef _WIN32
inline std::wstring W(const std::string& utf8) { return os::Utf8ToWide(utf8); }
#endif

inline bool PathExists(const std::string& path) {
#ifdef _WIN32
  return GetFileAttributesW(W(path).c_str()) != INVALID_FILE_ATTRIBUTES;
#else
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
#endif
}

inline bool MakeFolder(const std::string& path) {
#ifdef _WIN32
  return CreateDirectoryW(W(path).c_str(), nullptr) != 0;
#else
  return ::mkdir(path.c_str(), 0755) == 0;
#endif
}

inline void WriteBytes(const std::string& path, std::string_view bytes) {
#ifdef _WIN32
  std::FILE* f = _wfopen(W(path).c_str(), L"wb");
#else
  std::FILE* f = std::fopen(path.c_str(), "wb");
#endif
  ASSERT_NE(f, nullptr) << path;
  ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), f), bytes.size());
  ASSERT_EQ(std::fclose(f), 0);
}

// The file's bytes; nullopt when it cannot be opened (missing, or a folder).
inline std::optional<std::string> ReadBytes(const std::string& path) {
  if (!PathExists(path)) return std::nullopt;
#ifdef _WIN32
  if (GetFileAttributesW(W(path).c_str()) & FILE_ATTRIBUTE_DIRECTORY) return std::nullopt;
  std::FILE* f = _wfopen(W(path).c_str(), L"rb");
#else
  struct stat st;
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  std::FILE* f = std::fopen(path.c_str(), "rb");
#endif
  if (!f) return std::nullopt;
  std::string out;
  char buf[65536];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
  std::fclose(f);
  return out;
}

// The names of the temporary files beside target: "<target's name>.<anything>.tmp".
inline std::vector<std::string> TempFilesBeside(const std::string& target) {
  const std::size_t sep = target.find_last_of("\\/") + 1;
  const std::string folder = target.substr(0, sep), prefix = target.substr(sep) + ".";
  std::vector<std::string> names;
  auto consider = [&](const std::string& name) {
    if (name.size() > prefix.size() + 4 && name.compare(0, prefix.size(), prefix) == 0 &&
        name.compare(name.size() - 4, 4, ".tmp") == 0) {
      names.push_back(name);
    }
  };
#ifdef _WIN32
  WIN32_FIND_DATAW fd;
  HANDLE h = FindFirstFileW(W(folder + "*").c_str(), &fd);
  if (h != INVALID_HANDLE_VALUE) {
    do consider(os::WideToUtf8(fd.cFileName));
    while (FindNextFileW(h, &fd));
    FindClose(h);
  }
#else
  if (DIR* d = ::opendir(folder.empty() ? "." : folder.c_str())) {
    while (dirent* e = ::readdir(d)) consider(e->d_name);
    ::closedir(d);
  }
#endif
  return names;
}

// Sets the last-write time to a whole number of seconds after 1 January 1970 (UTC).
inline void SetWriteTime(const std::string& path, std::int64_t unixSeconds) {
#ifdef _WIN32
  HANDLE h = CreateFileW(W(path).c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE,
                         nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE) << path;
  std::uint64_t ticks = static_cast<std::uint64_t>(unixSeconds + 11644473600LL) * 10000000ULL;
  FILETIME ft{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
  BOOL ok = SetFileTime(h, nullptr, nullptr, &ft);
  CloseHandle(h);
  ASSERT_TRUE(ok);
#else
  timespec times[2] = {{static_cast<time_t>(unixSeconds), 0},
                       {static_cast<time_t>(unixSeconds), 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
#endif
}

// Another process's handle on a file, for share-mode checks. Only Windows enforces share modes;
// elsewhere the hold does nothing and Enforced() is false.
class HeldFile {
 public:
  // shareRead: whether the holder lets others read meanwhile.
  HeldFile(const std::string& path, bool forWriting, bool shareRead) {
#ifdef _WIN32
    handle_ = CreateFileW(W(path).c_str(), forWriting ? GENERIC_WRITE : GENERIC_READ,
                          shareRead ? FILE_SHARE_READ : 0, nullptr, OPEN_EXISTING,
                          FILE_ATTRIBUTE_NORMAL, nullptr);
#else
    (void)path, (void)forWriting, (void)shareRead;
#endif
  }
  ~HeldFile() { Release(); }
  HeldFile(const HeldFile&) = delete;
  HeldFile& operator=(const HeldFile&) = delete;
  bool Held() const {
#ifdef _WIN32
    return handle_ != INVALID_HANDLE_VALUE;
#else
    return false;
#endif
  }
  void Release() {
#ifdef _WIN32
    if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
    handle_ = INVALID_HANDLE_VALUE;
#endif
  }
  static constexpr bool Enforced() {
#ifdef _WIN32
    return true;
#else
    return false;
#endif
  }

 private:
#ifdef _WIN32
  HANDLE handle_ = INVALID_HANDLE_VALUE;
#endif
};

// Holds a file without sharing until the file layer's nth attempt at op on it (seen through its
// observer), or until the first attempt at op that comes ms or more after the first one: an open
// or a replacement refused until then, as for a scanner, a backup program or a reader holding it
// for a moment.
class HeldUntil {
 public:
  struct AfterMs {
    double ms;
  };
  HeldUntil(const std::string& path, os::Op op, int releaseAt)
      : file_(path, false, false), op_(op), releaseAt_(releaseAt) {
    self_ = this;
    os::SetOpObserver(&Observe);
  }
  HeldUntil(const std::string& path, os::Op op, AfterMs after) : HeldUntil(path, op, 0) {
    releaseAfterMs_ = after.ms;
  }
  ~HeldUntil() {
    os::SetOpObserver(nullptr);
    self_ = nullptr;
  }
  HeldUntil(const HeldUntil&) = delete;
  HeldUntil& operator=(const HeldUntil&) = delete;
  bool Held() const { return file_.Held(); }
  int Attempts() const { return attempts_; }
  void Release() { file_.Release(); }

 private:
  static void Observe(os::Op op) {
    if (!self_ || op != self_->op_) return;
    HeldUntil& h = *self_;
    ++h.attempts_;
    if (h.releaseAt_ > 0) {
      if (h.attempts_ == h.releaseAt_) h.file_.Release();
      return;
    }
    const double now = os::Now();  // days
    if (h.attempts_ == 1) h.first_ = now;
    if ((now - h.first_) * 86400e3 >= h.releaseAfterMs_) h.file_.Release();
  }
  inline static HeldUntil* self_ = nullptr;
  HeldFile file_;
  os::Op op_;
  int releaseAt_;              // the attempt that lets go; 0: by time
  double releaseAfterMs_ = 0;  // with releaseAt_ 0
  double first_ = 0;           // the first attempt, in days
  int attempts_ = 0;
};

// Whether another opener may open path for the given access while someone else holds it.
inline bool CanOpen(const std::string& path, bool forWriting) {
#ifdef _WIN32
  HANDLE h = CreateFileW(W(path).c_str(), forWriting ? GENERIC_WRITE : GENERIC_READ,
                         FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  CloseHandle(h);
  return true;
#else
  int fd = ::open(path.c_str(), forWriting ? O_WRONLY : O_RDONLY);
  if (fd < 0) return false;
  ::close(fd);
  return true;
#endif
}

}  // namespace testfiles
