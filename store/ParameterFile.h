// The parameter file that the drawing command reads: a header, eight texts and two modes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "os/File.h"

namespace Unit2z {

inline constexpr std::string_view kParameterHeader = "[Dorun]k318：楕円(弧)の作図";
inline constexpr std::string_view kUnspecified = "(無指定)";
inline constexpr std::string_view kParameterFileName = "k318.dat";
// The drawing command reads the file in a moment: a replace it refuses is tried again this often
// before the write counts as failed (and the file is deleted), few enough not to stall typing.
// Not flushed: the file is written at every key and rewritten at every start, and the replace
// already keeps a reader from a half-written file; a flush per key stalls typing on slow disks.
inline constexpr os::CommitPolicy kParameterCommit{.Tries = 20, .PauseMs = 1, .Flush = false};

struct ParameterSet {
  std::string XRadius, Flatness, YRadius, StartAngle, EndAngle, ArcAngle, SplitCount, Tilt;
  std::int32_t RadiusMode = 0;  // 0: X radius and flatness, 1: X and Y radius
  std::int32_t AngleMode = 0;   // 0: start and end angle, 1: start and arc angle

  // The text of a kind, 1 to 8, in kind order.
  std::string& Text(int kind);
  const std::string& Text(int kind) const;
  void SetDefaults();
  friend bool operator==(const ParameterSet&, const ParameterSet&) = default;
};

// Fills params from the file, or leaves the defaults: when there is no file or its header
// differs, and after any failure (the palette then deletes the file, as it cannot be trusted;
// another reader of the palette's file passes removeOnFailure false). False after a failure.
// An open refused because another program holds the file is tried again first
// (os::kWaitOutHolder); a file held past every try gives false as well, but is not removed.
bool ReadParameters(const os::Path& path, ParameterSet& params, bool removeOnFailure = true);

// How a read of the parameter file went: read (or no file there), failed, or held by another
// program past every try of policy. A held file is no failure: it is not removed, and params keep
// the defaults until it is read.
enum class ParameterRead { Read, Failed, Held };
ParameterRead ReadParameters(const os::Path& path, ParameterSet& params,
                             const os::OpenPolicy& policy, bool removeOnFailure = true);

// Replaces the whole file atomically. False when the file may not hold params now: the caller
// owes a retry.
bool WriteParameters(const os::Path& path, const ParameterSet& params);

}  // namespace Unit2z
