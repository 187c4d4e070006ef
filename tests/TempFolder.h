// A fresh folder for one test, removed afterwards with everything in it, subfolders included; the
// native tests and the Windows tests under Wine both use it. Its name holds a character that CP932
// cannot spell, so that every test on Windows exercises the wide-path handling.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#ifdef _WIN32
#include <windows.h>

#include "os/Text.h"
#else
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#endif

namespace testfiles {

#ifdef _WIN32
// A whole file read as a reader with the given sharing; nullopt, with the error, when it failed.
inline std::optional<std::string> ReadShared(const std::wstring& path,
                                             DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE,
                                             DWORD* error = nullptr) {
  HANDLE h = CreateFileW(path.c_str(), GENERIC_READ, share, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    if (error) *error = GetLastError();
    return std::nullopt;
  }
  std::string out;
  char buf[65536];
  DWORD got = 0;
  while (ReadFile(h, buf, sizeof buf, &got, nullptr) && got > 0) out.append(buf, got);
  CloseHandle(h);
  return out;
}
#endif

class TempFolder {
 public:
  // suffix (UTF-8) ends the folder's name. Throws when no folder can be made: no test can go on
  // without one.
  explicit TempFolder(std::string_view suffix = "") {
#ifdef _WIN32
    wchar_t base[MAX_PATH];
    DWORD n = GetTempPathW(MAX_PATH, base);
    std::string root = n ? os::WideToUtf8(std::wstring_view(base, n)) : std::string(".\\");
    static unsigned serial = 0;
    // A name left over from an earlier run of a process with the same id is skipped.
    for (int attempt = 0; attempt < 100 && path_.empty(); ++attempt) {
      std::string candidate = root + "k318-\xC3\xA9-" + std::to_string(GetCurrentProcessId()) +
                              "-" + std::to_string(++serial) + std::string(suffix);
      if (CreateDirectoryW(os::Utf8ToWide(candidate).c_str(), nullptr)) path_ = candidate + "\\";
    }
#else
    const char* tmp = std::getenv("TMPDIR");
    std::string templ = std::string(tmp && *tmp ? tmp : "/tmp") + "/k318-\xC3\xA9" +
                        std::string(suffix) + "-XXXXXX";
    if (::mkdtemp(templ.data())) path_ = templ + "/";
#endif
    if (path_.empty()) throw std::runtime_error("cannot create a temporary folder");
#ifdef _WIN32
    wide_ = os::Utf8ToWide(path_.substr(0, path_.size() - 1));
#endif
  }
#ifdef _WIN32
  explicit TempFolder(std::wstring_view suffix) : TempFolder(os::WideToUtf8(suffix)) {}
  // The folder that made holds, seen in another parent folder (a second mount of its own
  // parent); made holds it and removes it, this never does.
  TempFolder(const TempFolder& made, std::wstring_view parent)
      : path_(os::WideToUtf8(parent) +
              made.path_.substr(made.path_.find_last_of('\\', made.path_.size() - 2))),
        wide_(os::Utf8ToWide(path_.substr(0, path_.size() - 1))),
        owned_(false) {}
#endif
  ~TempFolder() {
    if (owned_) RemoveTree(path_.substr(0, path_.size() - 1));
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  // A file in the folder, as a UTF-8 path.
  std::string File(std::string_view name) const { return path_ + std::string(name); }

#ifdef _WIN32
  // The folder and its files for the W API; the folder without a trailing separator.
  const std::wstring& Path() const { return wide_; }
  std::wstring File(std::wstring_view name) const { return wide_ + L"\\" + std::wstring(name); }
  // Writes a whole file; throws, naming the file, when it cannot: a test's set-up that did not
  // happen would show later as an unrelated failure.
  void Write(std::wstring_view name, std::string_view bytes) const {
    if (!TryWrite(name, bytes)) {
      throw std::runtime_error("writing " + File(os::WideToUtf8(name)) + " failed (error " +
                               std::to_string(GetLastError()) + ")");
    }
  }
  // The same for a write that may be refused: whether the whole file was written.
  bool TryWrite(std::wstring_view name, std::string_view bytes) const {
    HANDLE h = CreateFileW(File(name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    DWORD put = 0;
    const bool whole =
        WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &put, nullptr) &&
        put == bytes.size();
    const DWORD error = GetLastError();
    const bool closed = CloseHandle(h) != 0;
    if (!whole) SetLastError(error);
    return whole && closed;
  }
  std::optional<std::string> Read(std::wstring_view name) const { return ReadShared(File(name)); }
  bool Exists(std::wstring_view name) const {
    return GetFileAttributesW(File(name).c_str()) != INVALID_FILE_ATTRIBUTES;
  }
  void Remove(std::wstring_view name) const { DeleteFileW(File(name).c_str()); }
  // The last-write time of a file, 0 when there is none.
  ULONGLONG WriteTime(std::wstring_view name) const {
    WIN32_FILE_ATTRIBUTE_DATA d;
    if (!GetFileAttributesExW(File(name).c_str(), GetFileExInfoStandard, &d)) return 0;
    return (static_cast<ULONGLONG>(d.ftLastWriteTime.dwHighDateTime) << 32) |
           d.ftLastWriteTime.dwLowDateTime;
  }
#endif

 private:
  static void RemoveTree(const std::string& path) {
#ifdef _WIN32
    const std::wstring wide = os::Utf8ToWide(path);
    WIN32_FIND_DATAW fd;
    HANDLE h = FindFirstFileW((wide + L"\\*").c_str(), &fd);
    if (h != INVALID_HANDLE_VALUE) {
      do {
        std::wstring name = fd.cFileName;
        if (name == L"." || name == L"..") continue;
        const std::wstring child = wide + L"\\" + name;
        SetFileAttributesW(child.c_str(), FILE_ATTRIBUTE_NORMAL);
        if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
          RemoveTree(os::WideToUtf8(child));
        } else {
          DeleteFileW(child.c_str());
        }
      } while (FindNextFileW(h, &fd));
      FindClose(h);
    }
    RemoveDirectoryW(wide.c_str());
#else
    if (DIR* dir = ::opendir(path.c_str())) {
      while (dirent* e = ::readdir(dir)) {
        std::string name = e->d_name;
        if (name == "." || name == "..") continue;
        std::string child = path + "/" + name;
        struct stat st;
        if (::lstat(child.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
          RemoveTree(child);
        } else {
          ::unlink(child.c_str());
        }
      }
      ::closedir(dir);
    }
    ::rmdir(path.c_str());
#endif
  }

  std::string path_;  // UTF-8, with the trailing separator
#ifdef _WIN32
  std::wstring wide_;
#endif
  bool owned_ = true;
};

}  // namespace testfiles
