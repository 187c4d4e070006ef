// The settings reader on any file: the store stays consistent, holds what the lines say, and a
// write followed by a read gives the same store back, byte for byte on a second write.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "rules/MyFunc.h"
#include "store/SettingsFile.h"
#include "store/Unit2z.h"

namespace {

struct Snapshot {
  std::array<std::int32_t, 4> positions{};
  std::array<bool, 4> applied{};
  std::int32_t screenType = 0;
  std::array<std::int32_t, Unit2z::kKindCount + 1> counts{};
  std::array<std::vector<std::string>, Unit2z::kKindCount + 1> lists;
  friend bool operator==(const Snapshot&, const Snapshot&) = default;
};

Snapshot Read(const std::string& path, Unit2z::ReadResult* result = nullptr) {
  Snapshot s;
  Unit2z::ReadResult r = Unit2z::ReadSettings(path, [&s](Unit2z::Position p, std::int32_t v) {
    const int i = static_cast<int>(p);
    FUZZ_CHECK(i >= 0 && i < 4 && !s.applied[i]);
    s.positions[i] = v;
    s.applied[i] = true;
  });
  if (result) *result = r;
  s.screenType = Unit2z::ScreenType;
  s.counts = Unit2z::PresetCount;
  s.lists = Unit2z::PresetList;
  return s;
}

// Every user of the store relies on this: a count never promises more entries than the list has.
void CheckInvariant(const Snapshot& s) {
  for (int k = 1; k <= Unit2z::kKindCount; ++k) {
    if (s.counts[k] >= 0) {
      FUZZ_CHECK(static_cast<std::size_t>(s.counts[k]) <= s.lists[k].size());
    } else {
      FUZZ_CHECK(s.lists[k].empty());
    }
  }
}

// The reading the lines call for: positions, screen type, then count and entries per kind until
// a count that cannot size a list (negative, or above both what the editor makes and the bytes
// the file has).
void CheckAgainstLines(const Snapshot& s, const fuzz::Lines& lines, std::size_t fileSize) {
  for (int i = 0; i < 4; ++i) {
    FUZZ_CHECK(s.applied[i] && s.positions[i] == MyFunc::TextToInt(lines[i]));
  }
  FUZZ_CHECK(s.screenType == MyFunc::TextToInt(lines[4]));
  std::size_t next = 5;
  bool stopped = false;
  for (int k = 1; k <= Unit2z::kKindCount; ++k) {
    if (stopped) {
      FUZZ_CHECK(s.counts[k] == 0 && s.lists[k].empty());
      continue;
    }
    const std::int32_t count = MyFunc::TextToInt(lines[next++]);
    if (count < 0 || (count > Unit2z::kMaxPresets && static_cast<std::size_t>(count) > fileSize)) {
      if (count < 0) FUZZ_CHECK(s.counts[k] == count);
      stopped = true;
      continue;
    }
    FUZZ_CHECK(s.counts[k] == count && s.lists[k].size() == static_cast<std::size_t>(count));
    for (const std::string& entry : s.lists[k]) FUZZ_CHECK(entry == lines[next++]);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string input = fuzz::ScratchPath("settings.dat");
  static const std::string copy = fuzz::ScratchPath("settings-copy.dat");
  fuzz::WriteScratch(input, data, size);

  Unit2z::ReadResult result{};
  const Snapshot first = Read(input, &result);
  CheckInvariant(first);
  const fuzz::Lines lines(std::string_view(reinterpret_cast<const char*>(data), size));
  CheckAgainstLines(first, lines, size);

  const Unit2z::WindowPositions positions{first.positions[0], first.positions[1],
                                          first.positions[2], first.positions[3]};
  FUZZ_CHECK(Unit2z::WriteSettings(copy, positions));
  const std::string written = fuzz::ReadScratch(copy);
  // A file read whole loses nothing when it is written back: each of its lines comes back as it
  // stood (a file that ended early gains lines; none changes).
  if (result == Unit2z::ReadResult::Whole) {
    const fuzz::Lines back(written);
    for (std::size_t i = 0; i < lines.size(); ++i) FUZZ_CHECK(lines[i] == back[i]);
  }
  FUZZ_CHECK(Read(copy) == first);
  FUZZ_CHECK(Unit2z::WriteSettings(copy, positions));
  FUZZ_CHECK(fuzz::ReadScratch(copy) == written);
  Unit2z::ClearPresetStore();
  return 0;
}
