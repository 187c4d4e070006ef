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
      {"RadioButton", 2000}, {"RadioGroup", 2500}, {"PageControl", 2900}, {"ComboBox", 1000},
      {"TabSheet", 3500},    {"ListBox", 4000},    {"Button", 3000},      {"Panel", 4500},
      {"Label", 5000},       {"Edit", 5500},       {"Memo", 5900},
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
