// The settings reader on any file: the store stays consistent, holds what the lines say, and a
// write followed by a read gives the same store back, byte for byte on a second write. The
// positions read go through the window rectangles' arithmetic as the forms use it.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "rules/MyFunc.h"
#include "store/SettingsFile.h"
#include "store/Unit2z.h"
#include "ui/Placement.h"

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

// A window of the palette's or the dialog's size put at a stored position, as the forms put it:
// kept inside the int range with its size whole, and brought into the work area of a screen it
// is not on (the palette at start, the dialog when it is shown). The checked build traps on any
// overflow on the way.
void CheckPlacement(std::int32_t left, std::int32_t top) {
  static const ui::ScreenRect kScreen{0, 0, 1600, 1000}, kWork{0, 0, 1600, 960};
  for (auto [width, height] : {std::pair{215, 309}, std::pair{1007, 83}, std::pair{404, 390}}) {
    const ui::ScreenPoint at = ui::WithinRange({left, top}, width, height);
    FUZZ_CHECK(at.X <= left && at.Y <= top);
    const ui::ScreenRect window{at.X, at.Y, ui::EndOf(at.X, width), ui::EndOf(at.Y, height)};
    FUZZ_CHECK(window.Right >= window.Left && window.Bottom >= window.Top);
    FUZZ_CHECK(ui::SpanOf(window.Left, window.Right) == width);
    FUZZ_CHECK(ui::SpanOf(window.Top, window.Bottom) == height);
    const ui::ScreenRect wrapped{left, top, ui::EndOf(left, width), ui::EndOf(top, height)};
    for (const ui::ScreenRect& r : {window, wrapped}) {
      const auto moved = ui::PositionOnScreen(r, std::span(&kScreen, 1), kWork);
      if (!moved) continue;
      FUZZ_CHECK(moved->X >= kWork.Left && moved->X + width <= kWork.Right);
      FUZZ_CHECK(moved->Y >= kWork.Top && moved->Y + height <= kWork.Bottom);
    }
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
  CheckPlacement(first.positions[0], first.positions[1]);
  CheckPlacement(first.positions[2], first.positions[3]);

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
