// Completion's rules with a stand-in for the system's decoding and case folding: ASCII and the
// full-width Latin letters, which is all these cases use.
#include "ui/Completion.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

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
