// Stable control ids derived from control names, so that a control can be found by its name
// from outside the program too (tests, automation): "ComboBox3" is always the same id.
#pragma once

#include <string_view>

namespace ui {

inline int ControlIdOf(std::string_view name) {
  struct Prefix {
    std::string_view text;
    int base;
  };
  // A name is its class's prefix at the start and one to three digits after it, nothing else:
  // no prefix catches another's names ("Button" never matches "RadioButton3"), whatever the
  // order of this table.
  constexpr Prefix kPrefixes[] = {
      {.text = "RadioButton", .base = 2000}, {.text = "RadioGroup", .base = 2500},
      {.text = "PageControl", .base = 2900}, {.text = "ComboBox", .base = 1000},
      {.text = "TabSheet", .base = 3500},    {.text = "ListBox", .base = 4000},
      {.text = "Button", .base = 3000},      {.text = "Panel", .base = 4500},
      {.text = "Label", .base = 5000},       {.text = "Edit", .base = 5500},
      {.text = "Memo", .base = 5900},
  };
  for (const Prefix& p : kPrefixes) {
    if (name.substr(0, p.text.size()) != p.text) continue;
    std::string_view digits = name.substr(p.text.size());
    if (digits.empty() || digits.size() > 3) return 0;
    int n = 0;
    for (char c : digits) {
      if (c < '0' || c > '9') return 0;
      n = n * 10 + (c - '0');
    }
    return p.base + n;
  }
  return 0;
}

}  // namespace ui
