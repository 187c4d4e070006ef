// The settings file: window positions, screen type and the eight preset lists, one value a line.
#pragma once

#include <cstdint>
#include <functional>

#include "os/File.h"

namespace Unit2z {

// Which window position a settings line holds, in file order.
enum class Position { PaletteLeft, PaletteTop, DialogLeft, DialogTop };

struct WindowPositions {
  std::int32_t PaletteLeft = 0, PaletteTop = 0, DialogLeft = 0, DialogTop = 0;
};

// A replace refused by a scanner or indexer holding the file is retried for about a second (more
// on Windows, where each pause lasts at least a clock tick). Flushed: its loss would cost the
// user's presets, and it is written once, at close.
inline constexpr os::CommitPolicy kSettingsCommit{.Tries = 100, .PauseMs = 10, .Flush = true};

// How a read of the settings file went.
enum class ReadResult {
  NoFile,  // nothing at the path
  // Writing the store back loses none of the file's bytes: read to its end, or stopped by a
  // negative count with nothing but empty lists after it (as the program writes such a file).
  Whole,
  // The reading stopped before the end (the file could not be opened or a line read, a count
  // could not size its list), or the file holds what the store does not keep (a number line
  // that reads as another number, lines after the last list): the file has more than the store.
  Stopped,
  // Another program held the file past every try: nothing was read (the store is empty), and the
  // file, as it is, may be read later.
  Held,
};

// Clears the store, then fills it from the file. Each position is handed to apply as soon as it
// is read, so a file that fails halfway still moves the windows it got to. An open refused by
// another program holding the file is tried again as policy says.
ReadResult ReadSettings(const os::Path& path,
                        const std::function<void(Position, std::int32_t)>& apply,
                        const os::OpenPolicy& policy = os::kWaitOutHolder);

// The names a settings file whose reading stopped is kept under, beside it: "<path>.bak", then
// "<path>.bak2" to "<path>.bak100" while the earlier ones are taken. A backup is never replaced,
// unless every name is taken and it holds a strict beginning of the file: a torn copy, whose
// every byte the new copy holds.
os::Path BackupPathFor(const os::Path& path, int n);
inline constexpr int kBackupNames = 100;
// Keeps the file at path, as it is, under a backup name: true when a backup holds it already, or
// it is copied under the first name not taken (or in place of a torn copy when none is free), or
// there is no file to keep; false when no copy could be made: the caller must not replace the
// file then.
bool KeepAsBackup(const os::Path& path);

// Writes the positions and the store. On failure the previous file stays as it was.
bool WriteSettings(const os::Path& path, const WindowPositions& positions);

// The settings path: the executable's path with its extension replaced by ".dat".
os::Path SettingsPathFor(const os::Path& executable);

}  // namespace Unit2z
