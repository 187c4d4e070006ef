/*
 * Holds the program-wide preset store and resets it, leaving BaseFolder alone.
 */
#include "store/Unit2z.h"

namespace Unit2z {

std::string BaseFolder;
std::int32_t ScreenType = 0;
std::array<std::int32_t, kKindCount + 1> PresetCount{};
std::array<std::vector<std::string>, kKindCount + 1> PresetList;

void ClearPresetStore() {
  ScreenType = 0;
  for (int k = 1; k <= kKindCount; ++k) PresetCount[k] = 0;
  // Swapping with an empty vector releases the memory, which clear() would keep.
  for (int k = 1; k <= kKindCount; ++k) std::vector<std::string>().swap(PresetList[k]);
}

}  // namespace Unit2z
