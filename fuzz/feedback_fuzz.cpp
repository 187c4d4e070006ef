// The feedback reader on any file: a first read succeeds with exactly the lines of the file, and
// a second read of the unchanged file gives false and an empty record.
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "rules/MyFunc.h"
#include "store/FeedbackFile.h"

namespace {

bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string path = fuzz::ScratchPath("k318.ini");
  fuzz::WriteScratch(path, data, size);
  const fuzz::Lines lines(std::string_view(reinterpret_cast<const char*>(data), size));

  std::optional<os::FileMark> age;
  Unit2z::FeedbackRecord record;
  record.Tilt = "left over";
  FUZZ_CHECK(Unit2z::ReadFeedback(path, age, record));
  FUZZ_CHECK(age.has_value() && age == os::GetFileMark(path));
  FUZZ_CHECK(SameBits(record.TimeStamp, MyFunc::TextToReal(lines[0])));
  const std::string* texts[] = {&record.XRadius,    &record.Flatness, &record.YRadius,
                                &record.StartAngle, &record.EndAngle, &record.ArcAngle,
                                &record.Tilt};
  for (int i = 0; i < 7; ++i) FUZZ_CHECK(*texts[i] == lines[i + 1]);

  FUZZ_CHECK(!Unit2z::ReadFeedback(path, age, record));
  FUZZ_CHECK(record.TimeStamp == 0 && record.XRadius.empty() && record.Tilt.empty());
  return 0;
}
