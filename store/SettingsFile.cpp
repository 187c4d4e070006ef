#include "store/SettingsFile.h"

#include <algorithm>
#include <charconv>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>

#include "rules/MyFunc.h"
#include "store/Unit2z.h"

namespace Unit2z {

namespace {

// Reads a number line. damaged is set when the line would not be written back as it stands; a
// line past the end of the file is none (nothing there to lose).
bool ReadInt(os::LineReader& in, std::int32_t& value, bool& damaged) {
  std::string line;
  if (!in.ReadLine(line)) return false;
  value = MyFunc::TextToInt(line);
  if (!in.PastEnd() && line != std::to_string(value)) damaged = true;
  return true;
}

// Sizes a kind's list to its count; false when the list cannot be allocated.
bool SizeList(int k, std::int32_t count, std::int64_t fileSize) {
  // Each entry in the file ends at a line break, so a list longer than the file has bytes is
  // damage (past the end every entry reads empty, as a file that ended early gives, up to what
  // the editor makes); it is refused like a list the memory cannot hold.
  if (count > kMaxPresets && count > fileSize) return false;
  try {
    PresetList[k].resize(static_cast<std::size_t>(count));
  } catch (const std::bad_alloc&) {
    return false;
  } catch (const std::length_error&) {
    return false;
  }
  return true;
}

// Reads the file's lines into the store; false when the reading stopped. negativeKind is the
// kind whose negative count stopped it (0 for any other stop).
bool ReadBody(os::LineReader& in, const std::function<void(Position, std::int32_t)>& apply,
              std::int64_t fileSize, bool& damaged, int& negativeKind) {
  for (int i = 0; i < 4; ++i) {
    std::int32_t v;
    if (!ReadInt(in, v, damaged)) return false;
    apply(static_cast<Position>(i), v);
  }
  if (!ReadInt(in, ScreenType, damaged)) return false;
  for (int k = 1; k <= kKindCount; ++k) {
    std::int32_t count;
    if (!ReadInt(in, count, damaged)) return false;
    PresetCount[k] = count;
    if (count < 0) {  // cannot size a list: the kind stays empty
      negativeKind = k;
      return false;
    }
    if (!SizeList(k, count, fileSize)) {
      PresetList[k].clear();
      PresetCount[k] = 0;
      return false;
    }
    for (auto& entry : PresetList[k]) {
      if (!in.ReadLine(entry)) return false;
    }
  }
  return true;
}

// True when the reader has handed out every byte of the file.
bool NothingLeft(os::LineReader& in) {
  std::string rest;
  return in.ReadLine(rest) && in.PastEnd();
}

// After a negative count of kind k: true when the rest of the file is what the store writes back,
// an empty list for each later kind, as the program itself writes such a file. Reading it again
// then stops at the same count and loses nothing.
bool OnlyEmptyKindsAfter(os::LineReader& in, int k) {
  bool damaged = false;
  for (int later = k + 1; later <= kKindCount; ++later) {
    std::int32_t count;
    if (!ReadInt(in, count, damaged) || damaged || count != 0) return false;
  }
  return NothingLeft(in);
}

// Puts the decimal spelling of v into out in place of what it held: one buffer serves every line.
void FormatInt(std::string& out, std::int32_t v) {
  char buf[16];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  out.assign(buf, r.ptr);
}

}  // namespace

ReadResult ReadSettings(const os::Path& path,
                        const std::function<void(Position, std::int32_t)>& apply,
                        const os::OpenPolicy& policy) {
  ClearPresetStore();
  std::optional<os::FileMark> mark = os::GetFileMark(path);
  if (!mark) return ReadResult::NoFile;
  os::LineReader in;
  if (!in.Open(path, policy)) return in.WasHeld() ? ReadResult::Held : ReadResult::Stopped;
  bool damaged = false;
  int negativeKind = 0;
  bool read = ReadBody(in, apply, mark->Size, damaged, negativeKind);
  bool whole = !damaged &&
               (read ? NothingLeft(in) : negativeKind > 0 && OnlyEmptyKindsAfter(in, negativeKind));
  in.Close();
  return whole ? ReadResult::Whole : ReadResult::Stopped;
}

os::Path BackupPathFor(const os::Path& path, int n) {
  return path + ".bak" + (n > 1 ? std::to_string(n) : std::string());
}

namespace {

// How a backup's bytes stand to the file's.
enum class Kept {
  Same,   // the file as it is: kept already
  Torn,   // a strict beginning of it, as a copy cut short leaves: every byte is in a new copy
  Other,  // anything else, or unreadable: never touched
};

Kept Compare(const os::Path& backup, const os::Path& path) {
  os::LineReader b, f;
  if (!b.Open(backup, os::kWaitOutHolder) || !f.Open(path, os::kWaitOutHolder)) return Kept::Other;
  std::string bs, fs;
  std::size_t bi = 0, fi = 0;
  for (;;) {
    if (bi == bs.size()) {
      if (!b.ReadBytes(bs)) return Kept::Other;
      bi = 0;
    }
    if (fi == fs.size()) {
      if (!f.ReadBytes(fs)) return Kept::Other;
      fi = 0;
    }
    if (bs.empty()) return fs.empty() ? Kept::Same : Kept::Torn;
    if (fs.empty()) return Kept::Other;
    const std::size_t n = std::min(bs.size() - bi, fs.size() - fi);
    if (bs.compare(bi, n, fs, fi, n) != 0) return Kept::Other;
    bi += n;
    fi += n;
  }
}

}  // namespace

bool KeepAsBackup(const os::Path& path) {
  const std::optional<os::FileMark> file = os::GetFileMark(path);
  if (!file) return true;
  int firstFree = 0, firstTorn = 0;
  for (int n = 1; n <= kBackupNames; ++n) {
    const os::Path backup = BackupPathFor(path, n);
    const std::optional<os::FileMark> kept = os::GetFileMark(backup);
    if (!kept) {
      if (firstFree == 0) firstFree = n;
    } else if (kept->Size <= file->Size) {
      const Kept how = Compare(backup, path);
      if (how == Kept::Same) return true;
      if (how == Kept::Torn && firstTorn == 0) firstTorn = n;
    }
  }
  for (int n = firstFree; n > 0 && n <= kBackupNames; ++n) {
    const os::Path backup = BackupPathFor(path, n);
    if (os::FileExists(backup)) continue;  // an earlier backup stays as it is
    if (os::CopyToNewFile(path, backup, os::kWaitOutHolder)) return true;
    // Taken in the meantime: the next name. Any other failure (the file still held, a full
    // disk, a folder of that name) keeps the file where it is.
    if (!os::FileExists(backup)) return false;
  }
  // Every name is taken: a torn copy (an older version's copy on a full disk could leave one)
  // gives its name up. Should the new copy fail, the file it began stays where it is.
  if (firstTorn > 0) {
    const os::Path backup = BackupPathFor(path, firstTorn);
    return os::RemoveFile(backup) && os::CopyToNewFile(path, backup, os::kWaitOutHolder);
  }
  return false;
}

bool WriteSettings(const os::Path& path, const WindowPositions& positions) {
  os::LineWriter out;
  if (!out.Create(path)) return false;
  std::string num;
  auto writeInt = [&](std::int32_t v) {
    FormatInt(num, v);
    return out.WriteLine(num);
  };
  bool ok = writeInt(positions.PaletteLeft) && writeInt(positions.PaletteTop) &&
            writeInt(positions.DialogLeft) && writeInt(positions.DialogTop) && writeInt(ScreenType);
  for (int k = 1; ok && k <= kKindCount; ++k) {
    ok = writeInt(PresetCount[k]);
    for (std::int32_t i = 0; ok && i < PresetCount[k]; ++i) ok = out.WriteLine(PresetList[k][i]);
  }
  if (!ok) {
    out.Abort();
    return false;
  }
  return out.Commit(kSettingsCommit);
}

os::Path SettingsPathFor(const os::Path& executable) {
  std::size_t sep = executable.find_last_of("\\/");
  std::size_t dot = executable.rfind('.');
  if (dot == os::Path::npos || (sep != os::Path::npos && dot < sep)) return executable + ".dat";
  return executable.substr(0, dot) + ".dat";
}

}  // namespace Unit2z
