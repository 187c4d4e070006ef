// The preset store: program-wide state that the settings file keeps between runs, and the
// caption that both forms carry.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Unit2z {

// The title of the palette and of its settings dialog; a running palette is recognised by it.
inline constexpr std::string_view kCaption = "[Dorun] k318：楕円(弧)の作図";

// Kinds of value, numbered 1 to 8; index 0 of the arrays below is unused.
inline constexpr int kKindCount = 8;
// The editor appends to a list only while it holds fewer entries than this.
inline constexpr std::int32_t kMaxPresets = 32766;

extern std::string BaseFolder;  // the executable's folder with trailing separator (UTF-8)
extern std::int32_t ScreenType;
extern std::array<std::int32_t, kKindCount + 1> PresetCount;
extern std::array<std::vector<std::string>, kKindCount + 1> PresetList;

void ClearPresetStore();

}  // namespace Unit2z
