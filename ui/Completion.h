// Completion of typed text from a list of entries, kept free of the system so that its rules can
// be checked anywhere; the caller supplies the system's decoding and letter-case folding.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace ui {

// The index of the first entry, in list order, that begins with typed when letter case is folded
// on both sides; -1 when typed is empty or no entry begins with it. entries has size() and
// operator[] giving CP932 text; widen(bytes) decodes the start of an entry to UTF-16; fold(text)
// folds letter case in place, one code unit for one.
template <class Entries, class Widen, class Fold>
int FirstCompletion(std::wstring_view typed, const Entries& entries, Widen widen, Fold fold) {
  if (typed.empty()) return -1;
  std::wstring key(typed);
  fold(key);
  for (std::size_t i = 0; i < entries.size(); ++i) {
    // A CP932 character takes one or two bytes and one UTF-16 unit, so the first 2n bytes hold
    // the first n characters: a long entry is never decoded whole.
    std::wstring head = widen(std::string_view(entries[i]).substr(0, 2 * key.size()));
    if (head.size() < key.size()) continue;
    head.resize(key.size());
    fold(head);
    if (head == key) return static_cast<int>(i);
  }
  return -1;
}

}  // namespace ui
