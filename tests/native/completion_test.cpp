// Completion's rules with a stand-in for the system's decoding and case folding: ASCII and the
// full-width Latin letters, which is all these cases use.
#include "ui/Completion.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>

#include "os/Text.h"
#endif

namespace {

// CP932 to UTF-16 for ASCII and the full-width letters (0x82 0x60.. and 0x82 0x81..); a lead byte
// cut off from its partner becomes one character, as the system's conversion makes it.
std::wstring Widen(std::string_view bytes) {
  std::wstring out;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    auto c = static_cast<unsigned char>(bytes[i]);
    if (c < 0x80) {
      out += static_cast<wchar_t>(c);
    } else if (i + 1 == bytes.size()) {
      out += L'\u30FB';
    } else {
      auto t = static_cast<unsigned char>(bytes[++i]);
      if (c == 0x82 && t >= 0x60 && t <= 0x79) {
        out += static_cast<wchar_t>(0xFF21 + (t - 0x60));
      } else if (c == 0x82 && t >= 0x81 && t <= 0x9A) {
        out += static_cast<wchar_t>(0xFF41 + (t - 0x81));
      } else {
        out += L'\uFFFD';
      }
    }
  }
  return out;
}

void Fold(std::wstring& text) {
  for (wchar_t& c : text) {
    if ((c >= L'a' && c <= L'z') || (c >= 0xFF41 && c <= 0xFF5A))
      c = static_cast<wchar_t>(c - 0x20);
  }
}

struct Case {
  const wchar_t* typed;
  int expected;
};

}  // namespace

TEST(Completion, FirstEntryBeginningWithTheTypedTextCaseFolded) {
  const std::vector<std::string> entries = {
      "xa", "Abc", "abd", "ａb", "Ａc", "1ａ", "ｂｃ", "",
  };
  // clang-format off
  const Case cases[] = {
      {.typed = L"a",             .expected = 1},  // the first match in list order, not "abd"
      {.typed = L"ABD",           .expected = 2},  // every typed character folds
      {.typed = L"\uFF21",        .expected = 3},  // full-width Ａ finds ａb
      {.typed = L"\uFF41C",       .expected = 4},  // ａC finds Ａc: full-width and ASCII letters each fold
      {.typed = L"1",             .expected = 5},  // the bytes decoded stop inside ａ: the first character decides
      {.typed = L"1\uFF21",       .expected = 5},
      {.typed = L"\uFF22\uFF23",  .expected = 6},
      {.typed = L"b",             .expected = -1},  // a prefix only: "Abc" holds b further in
      {.typed = L"abcd",          .expected = -1},  // longer than the entry
      {.typed = L"\uFF21b\uFF23", .expected = -1},
      {.typed = L"",              .expected = -1},  // nothing typed completes nothing, not even the empty entry
  };
  // clang-format on
  for (const Case& c : cases) {
    EXPECT_EQ(ui::FirstCompletion(c.typed, entries, Widen, Fold), c.expected)
        << testing::PrintToString(std::wstring(c.typed));
  }
}

// The index built once per list finds what the scan over the list finds, for the typed texts of
// each row and for every start of every entry, as typed and with its letter case swapped; under
// Wine also with the system's own decoding and folding.
namespace {

struct ListCase {
  const char* name;
  std::vector<std::string> entries;
  std::vector<std::wstring> typed;  // beside the starts of the entries themselves
  std::size_t probeEvery = 1;       // the entries whose starts are tried: every n-th
};

std::vector<ListCase> ListCases() {
  std::vector<std::string> generated;  // numbers with and without units, as preset lists hold
  const char* const units[] = {"", "図寸mm", "ｍ", "図寸ｍ"};
  generated.reserve(2000);
  for (int i = 0; i < 2000; ++i) {
    generated.push_back(std::to_string(i % 1000) + "." + std::to_string(i % 10) + units[i % 4]);
  }
  return {
      {.name = "mixed case",
       .entries = {"abC", "ABD", "aBc", "Abc", "abcd", "x", "X"},
       .typed = {L"A", L"aB", L"ABC", L"abcD", L"ABCDE", L"b", L"xY"}},
      {.name = "mixed widths",
       .entries = {"ａｂ", "Ａb", "aｂ", "ab", "ＡＢＣ", "ａ"},
       .typed = {L"\uFF21", L"\uFF41\uFF22", L"a", L"A\uFF42", L"\uFF41B", L"\uFF21\uFF42\uFF43"}},
      {.name = "entries shorter than the typed text",
       .entries = {"", "a", "ab", "abc", "ab"},
       .typed = {L"abcd", L"abcde", L"ab", L"ABC"}},
      {.name = "two-byte characters",
       .entries = {"図寸mm", "図", "ｍ", "図寸ｍ", "半径", "1\x82", "\x82", "12図寸ＭＭ", "1"},
       .typed = {L"\u56F3", L"\u56F3\u5BF8", L"\u56F3\u5BF8M", L"\uFF2D", L"\u30FB", L"1",
                 L"1\u30FB", L"12\u56F3\u5BF8\uFF4D"}},
      {.name = "repeated entries, first in list order",
       .entries = {"b", "a", "B", "a", "A", "ab", "AB", "b"},
       .typed = {L"a", L"A", L"b", L"ab", L"c"}},
      {.name = "no entries", .entries = {}, .typed = {L"a", L""}},
      {.name = "a long generated list",
       .entries = generated,
       .typed = {L"1", L"12", L"12.2", L"999.9", L"5.5\u56F3", L"0", L"1000"},
       .probeEvery = 37},
  };
}

// step 0 builds the index at once, any other number in steps of that many entries, as idle
// time builds it.
template <class Widen, class Fold>
void ExpectIndexFindsWhatTheScanFinds(Widen widen, Fold fold, std::size_t step) {
  for (const ListCase& c : ListCases()) {
    SCOPED_TRACE(std::string(c.name) + ", step " + std::to_string(step));
    ui::CompletionIndex index;
    if (step == 0) {
      index.Build(c.entries, widen, fold);
    } else {
      // Each step does at most step units of work: at least one step for each step entries
      // decoded, and never more steps than the decoding and every move of the sort.
      const std::size_t n = c.entries.size();
      std::size_t passes = 0;
      for (std::size_t w = 1; w < n; w *= 2) ++passes;
      const std::size_t most = (n + n * passes) / step + passes + 2;
      std::size_t steps = 0;
      while (index.BuildStep(c.entries, widen, fold, step)) {
        ASSERT_FALSE(index.Built());
        ASSERT_LT(++steps, most) << "the steps never end";
      }
      EXPECT_GE(steps + 1, (n + step - 1) / step);
    }
    ASSERT_TRUE(index.Built());
    std::vector<std::wstring> probes = c.typed;
    for (std::size_t i = 0; i < c.entries.size(); i += c.probeEvery) {
      const std::wstring whole = widen(c.entries[i]);
      for (std::size_t n = 1; n <= whole.size(); ++n) {
        std::wstring start = whole.substr(0, n), swapped = start;
        for (wchar_t& ch : swapped) {
          if (ch >= L'a' && ch <= L'z') {
            ch = static_cast<wchar_t>(ch - 0x20);
          } else if (ch >= L'A' && ch <= L'Z') {
            ch = static_cast<wchar_t>(ch + 0x20);
          }
        }
        probes.push_back(start);
        probes.push_back(swapped);
        probes.push_back(start + L"z");
      }
    }
    for (const std::wstring& typed : probes) {
      EXPECT_EQ(index.Find(typed, fold), ui::FirstCompletion(typed, c.entries, widen, fold))
          << testing::PrintToString(typed);
    }
    index.Clear();
    EXPECT_FALSE(index.Built());
  }
}

}  // namespace

TEST(Completion, IndexFindsWhatTheScanFinds) {
  for (std::size_t step : {0, 1, 7}) {
    ExpectIndexFindsWhatTheScanFinds(Widen, Fold, step);
#ifdef _WIN32
    ExpectIndexFindsWhatTheScanFinds([](std::string_view bytes) { return os::Cp932ToWide(bytes); },
                                     [](std::wstring& text) {
                                       if (!text.empty())
                                         CharUpperBuffW(text.data(),
                                                        static_cast<DWORD>(text.size()));
                                     },
                                     step);
#endif
  }
}
