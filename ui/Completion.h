// Completion of typed text from a list of entries, kept free of the system so that its rules can
// be checked anywhere; the caller supplies the system's decoding and letter-case folding.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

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

// What FirstCompletion finds, from the entries decoded and folded once: a typed character costs
// two binary searches and a walk up a tree, however long the list. Built from one list, it
// answers for that list until Clear; the list's owner clears it whenever the list changes.
class CompletionIndex {
 public:
  bool Built() const { return built_; }

  // Forgets the list and gives back its memory.
  void Clear() {
    std::wstring().swap(text_);
    std::vector<std::uint32_t>().swap(start_);
    std::vector<std::uint32_t>().swap(least_);
    std::vector<std::uint32_t>().swap(spare_);
    built_ = false;
  }

  // entries, widen and fold as for FirstCompletion; widen gets whole entries.
  template <class Entries, class Widen, class Fold>
  void Build(const Entries& entries, Widen widen, Fold fold) {
    Clear();
    BuildStep(entries, widen, fold, SIZE_MAX);
  }

  // Builds in steps, for idle time: up to count units of work, an entry decoded or an entry moved
  // by the sort each one, so that no step takes long however long the list; false once the index
  // is built. The entries must stay as they are from the first step to the last (their owner
  // clears the index when they change). Since a character decodes on its own and fold maps one
  // code unit to one, whatever its neighbours, the start of an entry decoded and folded whole is
  // its start decoded and folded alone.
  template <class Entries, class Widen, class Fold>
  bool BuildStep(const Entries& entries, Widen widen, Fold fold, std::size_t count) {
    if (built_) return false;
    const std::size_t n = entries.size();
    if (start_.empty()) {
      start_.reserve(n + 1);
      // A byte decodes to at most one code unit: the bytes bound the text, reserved at once.
      std::size_t bytes = 0;
      for (std::size_t i = 0; i < n; ++i) bytes += std::string_view(entries[i]).size();
      text_.reserve(bytes);
    }
    if (start_.size() <= n) {
      std::size_t i = start_.size();  // the entries decoded so far
      for (; i < n && count > 0; ++i, --count) {
        start_.push_back(static_cast<std::uint32_t>(text_.size()));
        text_ += widen(std::string_view(entries[i]));
      }
      if (i < n) return true;
      start_.push_back(static_cast<std::uint32_t>(text_.size()));
      fold(text_);
      // The entries in the order of their folded text become the leaves of a tree whose every
      // inner node holds the least entry number below it: those beginning with a typed text are
      // one run of leaves, and the first of them in list order is the least number in that run.
      least_.resize(2 * n);
      for (std::size_t e = 0; e < n; ++e) least_[n + e] = static_cast<std::uint32_t>(e);
      spare_.resize(n);
      sort_ = Merge{.width = 1, .lo = 0, .i = 0, .j = n < 1 ? n : 1, .k = 0, .inSpare = false};
    }
    if (!SortStep(n, count)) return true;
    for (std::size_t e = n; e-- > 1;) least_[e] = std::min(least_[2 * e], least_[2 * e + 1]);
    std::vector<std::uint32_t>().swap(spare_);
    built_ = true;
    return false;
  }

  // The index FirstCompletion gives for typed over the entries built from, with the same fold.
  template <class Fold>
  int Find(std::wstring_view typed, Fold fold) const {
    if (typed.empty()) return -1;
    std::wstring key(typed);
    fold(key);
    const std::wstring_view k = key;
    const std::size_t n = least_.size() / 2;
    const auto leaves = least_.begin() + static_cast<std::ptrdiff_t>(n);
    // Sorted, the entries that begin with k follow those below k, and all after them are above.
    auto from = std::partition_point(leaves, least_.end(),
                                     [&](std::uint32_t e) { return Less(Entry(e), k); });
    auto to = std::partition_point(
        from, least_.end(), [&](std::uint32_t e) { return Entry(e).substr(0, k.size()) == k; });
    std::size_t lo = n + static_cast<std::size_t>(from - leaves);
    std::size_t hi = n + static_cast<std::size_t>(to - leaves);
    if (lo == hi) return -1;
    std::uint32_t first = UINT32_MAX;
    for (; lo < hi; lo /= 2, hi /= 2) {
      if (lo & 1) first = std::min(first, least_[lo++]);
      if (hi & 1) first = std::min(first, least_[--hi]);
    }
    return static_cast<int>(first);
  }

 private:
  // A bottom-up merge sort of the leaves that can stop after any move: runs of width entries are
  // merged pairwise from one array into the other, the merge of [lo, lo + width) and
  // [lo + width, lo + 2 width) standing at i and j, its output at k.
  struct Merge {
    std::size_t width, lo, i, j, k;
    bool inSpare;  // the runs of this width are in spare_, not in the leaves
  };

  // Up to count moves of the sort; true once the leaves are sorted.
  bool SortStep(std::size_t n, std::size_t& count) {
    std::uint32_t* leaves = least_.data() + n;
    Merge& m = sort_;
    while (m.width < n) {
      const std::uint32_t* from = m.inSpare ? spare_.data() : leaves;
      std::uint32_t* to = m.inSpare ? leaves : spare_.data();
      const std::size_t mid = std::min(m.lo + m.width, n), hi = std::min(mid + m.width, n);
      for (; m.k < hi && count > 0; --count) {
        if (m.j >= hi || (m.i < mid && !Less(Entry(from[m.j]), Entry(from[m.i])))) {
          to[m.k++] = from[m.i++];
        } else {
          to[m.k++] = from[m.j++];
        }
      }
      if (m.k < hi) return false;
      m.lo = hi;
      if (m.lo >= n) {
        m.width *= 2;
        m.lo = 0;
        m.inSpare = !m.inSpare;
      }
      m.i = m.k = m.lo;
      m.j = std::min(m.lo + m.width, n);
    }
    if (m.inSpare) std::copy(spare_.begin(), spare_.end(), leaves);
    m.inSpare = false;
    return true;
  }

  std::wstring_view Entry(std::uint32_t i) const {
    return std::wstring_view(text_).substr(start_[i], start_[i + 1] - start_[i]);
  }

  // a < b as wstring_view orders them, in line: the library's compare calls wmemcmp, whose call
  // costs more than the few code units that decide between two short entries.
  static bool Less(std::wstring_view a, std::wstring_view b) {
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
      if (a[i] != b[i]) return std::char_traits<wchar_t>::lt(a[i], b[i]);
    }
    return a.size() < b.size();
  }

  std::wstring text_;                 // every entry decoded and folded, one after another
  std::vector<std::uint32_t> start_;  // entry i is text_[start_[i], start_[i + 1])
  std::vector<std::uint32_t> least_;  // the tree: leaves at [n, 2n), node i over 2i and 2i + 1
  std::vector<std::uint32_t> spare_;  // the sort's other array, while it runs
  Merge sort_{};
  bool built_ = false;
};

}  // namespace ui
