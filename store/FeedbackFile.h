// The feedback file that the drawing command writes: a time stamp and seven texts.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "os/File.h"

namespace Unit2z {

inline constexpr std::string_view kFeedbackFileName = "k318.ini";

struct FeedbackRecord {
  double TimeStamp = 0;  // days since 30 December 1899, local time
  std::string XRadius, Flatness, YRadius, StartAngle, EndAngle, ArcAngle, Tilt;
};

// Reads the file when its change mark differs from fileAge (nullopt: nothing read yet). The mark
// is the one seen before opening, so a rewrite that lands during the read is read next time.
// True when the record was just read completely; fileAge then holds the new mark.
bool ReadFeedback(const os::Path& path, std::optional<os::FileMark>& fileAge,
                  FeedbackRecord& record);

}  // namespace Unit2z
