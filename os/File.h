// The file layer: the few file operations the stores need, with one implementation per platform.
// Paths are UTF-8 here; the Windows implementation converts them to UTF-16 at the API, so a
// folder whose name CP932 cannot spell still works. Failures are results, never exceptions.
#pragma once

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace os {

using Path = std::string;

// The operations the test build can make fail (see FailNext).
enum class Op { Open, Read, Create, Write, Flush, Close, Replace, Remove, Copy, kCount };

// A file's change mark: last-write time at full resolution and size.
struct FileMark {
  std::int64_t WriteTime = 0;  // platform ticks; only compared for equality
  std::int64_t Size = 0;
  friend bool operator==(const FileMark&, const FileMark&) = default;
};

// True when a regular file (not a folder) exists at path.
bool FileExists(const Path& path);
// The mark of a regular file; nullopt when there is none (or it is a folder).
std::optional<FileMark> GetFileMark(const Path& path);
// Deletes a file; false when it could not be deleted (or was not there).
bool RemoveFile(const Path& path);

// How an open refused because another program holds the file (a scanner, a backup program, an
// editor that took it without sharing) is tried again: Tries times, PauseMs apart. A count, not
// a span: Sleep moves in steps of 10-16 ms on Windows (1 ms under Wine), so a budget in
// milliseconds could mean a single try.
struct OpenPolicy {
  int Tries = 1;
  int PauseMs = 0;
};
// Waits out a holder for at least a second where Sleep is exact (longer on Windows): used where
// giving up would cost the user's data, at start and at close, never on a keystroke.
inline constexpr OpenPolicy kWaitOutHolder{.Tries = 100, .PauseMs = 10};

// Copies a file byte for byte to a new file and puts the copy on the disk; false, with no copy
// left, when to exists already or the copy failed. The copy is written under a temporary name
// beside to and takes the name only once it is complete and on the disk, and never over a file
// or folder that has it: a copy cut short (a full disk, a kill) never carries the name. A source
// held by another program, or a finished copy that a scanner holds for a moment, is waited for
// as policy says.
bool CopyToNewFile(const Path& from, const Path& to, const OpenPolicy& policy);

// Reads a text file line by line (or, for a copy, in chunks of bytes as they are). A line ends at
// LF, a CR before the LF is dropped; past the end every line reads as empty text. While open,
// others may read the file but not write it.
class LineReader {
 public:
  LineReader() = default;
  LineReader(const LineReader&) = delete;
  LineReader& operator=(const LineReader&) = delete;
  ~LineReader();

  // Opens for reading; an open refused by another holder is tried again as policy says (the
  // POSIX layer has no share modes: one try).
  bool Open(const Path& path, const OpenPolicy& policy = {});
  // False on a read failure; the reader then stays failed.
  bool ReadLine(std::string& line);
  // The next bytes not yet handed out, as they are: empty at the end. False on a read failure.
  bool ReadBytes(std::string& bytes);
  // False when closing failed; closing a reader that is not open is a no-op.
  bool Close();
  bool IsOpen() const;
  // True once every byte of the file has been handed out.
  bool AtEnd() const;
  // True when the last line read held no byte of the file: it lay past the end.
  bool PastEnd() const { return pastEnd_; }
  // True when the last Open failed because another program held the file past every try (never
  // on POSIX): the file is there and may be read later.
  bool WasHeld() const { return held_; }

 private:
  bool ReadLineRefill(std::string& line);
  bool Fill();
  std::intptr_t handle_ = -1;
  std::string buffer_;
  std::size_t pos_ = 0;
  bool eof_ = false;
  bool failed_ = false;
  bool pastEnd_ = false;
  bool held_ = false;
};

// How a commit puts the file in place. A replace refused for sharing or access reasons (a
// scanner or reader holding the target for a moment) is tried up to Tries times, with a pause
// of PauseMs between tries: a count, not a span, as the system clock and Sleep move in steps of
// 10-16 ms on Windows (1 ms under Wine), so a budget in milliseconds could mean a single try.
// Flush makes the file reach the disk before it replaces the target; that costs tens of
// milliseconds on a hard disk, USB stick or network folder.
// KeepExisting puts the file in place only while no file or folder has the target's name.
struct CommitPolicy {
  int Tries = 1;
  int PauseMs = 0;
  bool Flush = false;
  bool KeepExisting = false;
};

// Writes a text file through a temporary file beside the target, so that the target always holds
// either its old content or the complete new one. Each line ends with CR LF. The temporary file
// is created exclusively under a name of this process (a fresh one while a name is taken, by a
// folder, another writer or a file a killed run left), and that file is removed when the write
// fails. A file a killed write left under such a name is cleared by a later write of the same
// target (at its first in a run, and again after a write of it failed) once nothing has written
// it for kStaleTempSeconds: a live writer writes its file in moments and holds it open meanwhile
// (on Windows without delete sharing, so that such a file cannot be cleared at all).
class LineWriter {
 public:
  LineWriter() = default;
  LineWriter(const LineWriter&) = delete;
  LineWriter& operator=(const LineWriter&) = delete;
  ~LineWriter();  // abandons an uncommitted file

  bool Create(const Path& target);
  bool WriteLine(std::string_view text);
  // Writes bytes as they are, with no line end (a copy).
  bool WriteBytes(std::string_view bytes);
  // Writes out, closes and puts the file in place of the target as policy says. On any failure
  // the temporary file is removed and false is returned.
  bool Commit(const CommitPolicy& policy);
  // Closes and removes the temporary file.
  void Abort();

  // The temporary file being written; empty when none is open.
  const Path& TempPath() const { return temp_; }
  // The serial-th temporary name of a process for target: "<target>.<pid>-<serial>.tmp".
  static Path TempPathFor(const Path& target, unsigned long pid, unsigned serial);
  // How many names Create tries before it gives up.
  static constexpr int kTempNameTries = 100;
  // How long a temporary file of the layer lies unwritten before a later write clears it.
  static constexpr std::int64_t kStaleTempSeconds = std::int64_t{10} * 60;

 private:
  bool Put(std::string_view text, std::string_view end);
  bool FlushBuffer();
  // The platform's half of Commit: writes out, closes and moves the file in place; removes it on
  // failure.
  bool Place(const CommitPolicy& policy);
  std::intptr_t handle_ = -1;
  Path target_;
  Path temp_;
  std::string buffer_;
  bool failed_ = false;
};

#if K318_TEST_HOOKS
// Test hook: the nth call from now of op fails as if the system had refused it.
void FailNext(Op op, int nth = 1);
void ClearFaults();
// Test hook: observer sees each operation just before it is attempted, so a test can change the
// file system at that moment (a file rewritten while it is being read). Null to stop.
void SetOpObserver(void (*observer)(Op));
// Called by the implementations before each system call; true means: fail it.
bool FaultInjected(Op op);
#else
// The shipping build has no fault injection: every check folds away.
constexpr bool FaultInjected(Op) { return false; }
#endif

// The common case, a whole line in the buffer: one memchr and one copy, inline, as a settings
// file has hundreds of thousands of lines. A line that runs past the buffer takes the refill.
inline bool LineReader::ReadLine(std::string& line) {
  if (failed_ || handle_ == -1 || FaultInjected(Op::Read)) {
    failed_ = true;
    line.clear();
    return false;
  }
  const char* begin = buffer_.data() + pos_;
  // NOLINTNEXTLINE(bugprone-not-null-terminated-result): a byte search, no C string involved
  if (const void* hit = std::memchr(begin, '\n', buffer_.size() - pos_)) {
    const char* lf = static_cast<const char*>(hit);
    pos_ += static_cast<std::size_t>(lf - begin) + 1;
    if (lf > begin && lf[-1] == '\r') --lf;
    line.assign(begin, lf);
    pastEnd_ = false;
    return true;
  }
  return ReadLineRefill(line);
}

namespace detail {
// The next serial for a temporary name of this process; threads may write files side by side.
unsigned NextTempSerial();

// What the platforms implement for the portable half of the layer.
#ifdef _WIN32
inline constexpr std::string_view kSeparators = "\\/";
#else
inline constexpr std::string_view kSeparators = "/";
#endif
unsigned long ProcessId();
enum class Created { Yes, NameTaken, Failed };
// Creates path for writing, only where nothing has its name; others may read it meanwhile.
Created CreateNewFile(const Path& path, std::intptr_t& handle);
struct FolderEntry {
  std::string Name;
  std::int64_t AgeSeconds = 0;  // since its last write; negative for a time ahead of the clock
};
// The regular files in folder (a path ending in a separator, or empty for the current folder)
// whose names start with prefix.
std::vector<FolderEntry> FilesStartingWith(const Path& folder, std::string_view prefix);
}  // namespace detail

}  // namespace os
