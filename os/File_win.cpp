// Win32 file layer: wide paths, read sharing only while a file is open, atomic replace.
#include <windows.h>

#include "os/File.h"
#include "os/Text.h"

namespace os {

namespace {
constexpr DWORD kReadChunk = 64 * 1024;

HANDLE H(std::intptr_t h) { return reinterpret_cast<HANDLE>(h); }
std::intptr_t Store(HANDLE h) {
  return h == INVALID_HANDLE_VALUE ? -1 : reinterpret_cast<std::intptr_t>(h);
}

bool Regular(const Path& path, WIN32_FILE_ATTRIBUTE_DATA& data) {
  return GetFileAttributesExW(Utf8ToWide(path).c_str(), GetFileExInfoStandard, &data) &&
         !(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool Transient(DWORD error) {
  return error == ERROR_SHARING_VIOLATION || error == ERROR_ACCESS_DENIED ||
         error == ERROR_LOCK_VIOLATION;
}

// An open refused by another holder of the file; a file the user may not read stays refused.
bool Held(DWORD error) { return error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION; }

#if K318_TEST_HOOKS
// Test hook: each refused open signals the event that K318_TEST_REFUSED_OPEN names, so that a
// test holding a file releases it once the program has met the refusal, not after a guess.
void NoteRefusedOpen() {
  static const HANDLE event = [] {
    wchar_t name[128] = {};
    if (!GetEnvironmentVariableW(L"K318_TEST_REFUSED_OPEN", name, 128)) return HANDLE{};
    return OpenEventW(EVENT_MODIFY_STATE, FALSE, name);
  }();
  if (event) SetEvent(event);
}
#else
void NoteRefusedOpen() {}
#endif
}  // namespace

bool FileExists(const Path& path) {
  DWORD attr = GetFileAttributesW(Utf8ToWide(path).c_str());
  return attr != INVALID_FILE_ATTRIBUTES && !(attr & FILE_ATTRIBUTE_DIRECTORY);
}

std::optional<FileMark> GetFileMark(const Path& path) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!Regular(path, data)) return std::nullopt;
  auto time = (static_cast<std::int64_t>(data.ftLastWriteTime.dwHighDateTime) << 32) |
              data.ftLastWriteTime.dwLowDateTime;
  auto size = (static_cast<std::int64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
  return FileMark{time, size};
}

bool RemoveFile(const Path& path) {
  if (FaultInjected(Op::Remove)) return false;
  return DeleteFileW(Utf8ToWide(path).c_str()) != 0;
}

namespace detail {

unsigned long ProcessId() { return GetCurrentProcessId(); }

// Opened without delete sharing: while a writer holds its temporary file, no one can remove it.
Created CreateNewFile(const Path& path, std::intptr_t& handle) {
  const std::wstring wide = Utf8ToWide(path);
  HANDLE h = CreateFileW(wide.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h != INVALID_HANDLE_VALUE) {
    handle = Store(h);
    return Created::Yes;
  }
  // A name that is taken (the error differs for a folder, and under Wine) gets a fresh try;
  // any other failure, a missing or read-only folder, would fail under every name.
  return GetFileAttributesW(wide.c_str()) == INVALID_FILE_ATTRIBUTES ? Created::Failed
                                                                     : Created::NameTaken;
}

std::vector<FolderEntry> FilesStartingWith(const Path& folder, std::string_view prefix) {
  std::vector<FolderEntry> found;
  WIN32_FIND_DATAW fd;
  HANDLE h = FindFirstFileW(Utf8ToWide(folder + std::string(prefix) + "*").c_str(), &fd);
  if (h == INVALID_HANDLE_VALUE) return found;
  FILETIME now;
  GetSystemTimeAsFileTime(&now);
  auto ticks = [](const FILETIME& t) {
    return (static_cast<std::int64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
  };
  do {
    if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
    // The pattern also matches short names: the long name decides.
    std::string name = WideToUtf8(fd.cFileName);
    if (!std::string_view(name).starts_with(prefix)) continue;
    found.push_back({std::move(name), (ticks(now) - ticks(fd.ftLastWriteTime)) / 10000000});
  } while (FindNextFileW(h, &fd));
  FindClose(h);
  return found;
}

}  // namespace detail

bool LineReader::Open(const Path& path, const OpenPolicy& policy) {
  Close();
  buffer_.clear();
  pos_ = 0;
  eof_ = false;
  failed_ = false;
  pastEnd_ = false;
  held_ = false;
  const std::wstring wide = Utf8ToWide(path);
  for (int tries = 1;; ++tries) {
    if (FaultInjected(Op::Open)) return false;
    handle_ = Store(CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (handle_ != -1) return true;
    if (!Held(GetLastError())) return false;
    if (tries >= policy.Tries) {
      held_ = true;
      return false;
    }
    NoteRefusedOpen();
    Sleep(static_cast<DWORD>(policy.PauseMs));  // holders keep a file for moments
  }
}

bool LineReader::Fill() {
  if (FaultInjected(Op::Read)) return false;
  buffer_.erase(0, pos_);
  pos_ = 0;
  std::size_t old = buffer_.size();
  buffer_.resize(old + kReadChunk);
  DWORD got = 0;
  if (!ReadFile(H(handle_), buffer_.data() + old, kReadChunk, &got, nullptr)) {
    buffer_.resize(old);
    return false;
  }
  buffer_.resize(old + got);
  if (got == 0) eof_ = true;
  return true;
}

bool LineReader::Close() {
  if (handle_ == -1) return true;
  bool ok = !FaultInjected(Op::Close);
  if (!CloseHandle(H(handle_))) ok = false;
  handle_ = -1;
  return ok;
}

bool LineWriter::FlushBuffer() {
  const char* p = buffer_.data();
  std::size_t left = buffer_.size();
  while (left > 0) {
    DWORD put = 0;
    if (!WriteFile(H(handle_), p, static_cast<DWORD>(left), &put, nullptr) || put == 0) {
      return false;
    }
    p += put;
    left -= put;
  }
  buffer_.clear();
  return true;
}

bool LineWriter::Place(const CommitPolicy& policy) {
  bool ok = !failed_ && !FaultInjected(Op::Flush) && FlushBuffer() &&
            (!policy.Flush || FlushFileBuffers(H(handle_)));
  bool closed = !FaultInjected(Op::Close);
  if (!CloseHandle(H(handle_))) closed = false;
  handle_ = -1;
  ok = ok && closed;
  const std::wstring temp = Utf8ToWide(temp_);
  if (ok) {
    const std::wstring target = Utf8ToWide(target_);
    // Without MOVEFILE_REPLACE_EXISTING the move fails where a file or folder has the name.
    const DWORD flags = (policy.KeepExisting ? 0 : MOVEFILE_REPLACE_EXISTING) |
                        (policy.Flush ? MOVEFILE_WRITE_THROUGH : 0);
    for (int tries = 1;; ++tries) {
      if (FaultInjected(Op::Replace)) {
        SetLastError(ERROR_WRITE_FAULT);
      } else if (MoveFileExW(temp.c_str(), target.c_str(), flags)) {
        temp_.clear();
        return true;
      }
      if (!Transient(GetLastError()) || tries >= policy.Tries) break;
      Sleep(static_cast<DWORD>(policy.PauseMs));  // readers hold a file for moments
    }
  }
  DeleteFileW(temp.c_str());
  temp_.clear();
  return false;
}

void LineWriter::Abort() {
  if (handle_ == -1) return;
  CloseHandle(H(handle_));
  handle_ = -1;
  DeleteFileW(Utf8ToWide(temp_).c_str());
  temp_.clear();
}

}  // namespace os
