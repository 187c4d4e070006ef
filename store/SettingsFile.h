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

// Clears the store, then fills it from the file. Each position is handed to apply as soon as it
// is read, so a file that fails halfway still moves the windows it got to.
void ReadSettings(const os::Path& path, const std::function<void(Position, std::int32_t)>& apply);

// Writes the positions and the store. On failure the previous file stays as it was.
bool WriteSettings(const os::Path& path, const WindowPositions& positions);

// The settings path: the executable's path with its extension replaced by ".dat".
os::Path SettingsPathFor(const os::Path& executable);

}  // namespace Unit2z
