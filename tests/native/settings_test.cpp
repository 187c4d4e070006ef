/*
 * Runs Unit2z's settings reader and writer on files in a temporary folder and compares the outcome
 * with an expected State. The file holds four positions, the screen type, then for each of eight
 * kinds a count line followed by its entries. Screen type and kinds live in a global store, so a
 * test fills that store before writing and copies it out after reading. Positions are not kept
 * there: reading hands them to a callback and writing takes them as an argument. Faults are armed
 * through os::FailNext just before the call they are meant to hit.
 */
#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "os/File.h"
#include "store/SettingsFile.h"
#include "store/Unit2z.h"
#include "tests/native/TestFiles.h"

namespace {

using namespace std::string_literals;
using testfiles::Lines;
using testfiles::ReadBytes;
using testfiles::WriteBytes;
using Unit2z::Position;

struct Kind {
  // Kept apart from the number of entries because the two can differ: a count of -2 is stored with
  // no entries.
  std::int32_t count;
  std::vector<std::string> entries;
};

// What a read left behind: the positions handed out in order, and the store.
struct State {
  // Filled in call order, so a position handed out twice or out of turn makes the comparison fail.
  std::vector<std::pair<Position, std::int32_t>> applied;
  std::int32_t screen = 0;
  // Kinds are numbered 1 to 8. Slot 0 stays at its default in expected and actual states alike, so
  // whole arrays can be compared.
  std::array<std::int32_t, 9> counts{};
  std::array<std::vector<std::string>, 9> lists;
  bool operator==(const State&) const = default;
};

// Builds a state from short lists: applied[i] belongs to position i and kinds[k] to kind k + 1.
// Kinds left off the end keep count 0 and no entries, so a case lists only what the reader should
// have reached.
State Expected(const std::vector<std::int32_t>& applied, std::int32_t screen,
               const std::vector<Kind>& kinds) {
  State s;
  for (std::size_t i = 0; i < applied.size(); ++i) {
    s.applied.emplace_back(static_cast<Position>(i), applied[i]);
  }
  s.screen = screen;
  for (std::size_t k = 0; k < kinds.size(); ++k) {
    s.counts[k + 1] = kinds[k].count;
    s.lists[k + 1] = kinds[k].entries;
  }
  return s;
}

// Clears the store first, so kinds not listed here hold nothing from an earlier round. Counts are
// set as given, not derived from the entries.
void Fill(std::int32_t screen, const std::vector<Kind>& kinds) {
  Unit2z::ClearPresetStore();
  Unit2z::ScreenType = screen;
  for (std::size_t k = 0; k < kinds.size(); ++k) {
    Unit2z::PresetCount[k + 1] = kinds[k].count;
    Unit2z::PresetList[k + 1] = kinds[k].entries;
  }
}

// Returns a copy of the store, which a later Fill or read cannot change. That lets one test
// compare the results of several reads.
State ReadState(const std::string& path) {
  State s;
  Unit2z::ReadSettings(path, [&](Position p, std::int32_t v) { s.applied.emplace_back(p, v); });
  s.screen = Unit2z::ScreenType;
  for (int k = 1; k <= 8; ++k) {
    s.counts[k] = Unit2z::PresetCount[k];
    s.lists[k] = Unit2z::PresetList[k];
  }
  return s;
}

// Compares field by field with EXPECT, so one failure does not hide the others and a differing
// list is reported with its kind.
void ExpectState(const State& actual, const State& expected) {
  EXPECT_EQ(actual.applied, expected.applied);
  EXPECT_EQ(actual.screen, expected.screen);
  EXPECT_EQ(actual.counts, expected.counts);
  for (int k = 1; k <= 8; ++k) EXPECT_EQ(actual.lists[k], expected.lists[k]) << "kind " << k;
}

class SettingsTest : public ::testing::Test {
 protected:
  // Armed faults and the store are global and outlive the fixture object; left alone, they would
  // leak into the next test of this process.
  void TearDown() override {
    os::ClearFaults();
    Unit2z::ClearPresetStore();
  }
  testfiles::TempFolder dir;
  // Must be declared after dir, because members are initialised in declaration order and this one
  // calls dir.
  const std::string path = dir.File("k318z.dat");
};

struct BadFile {
  const char* name;
  std::optional<std::string> bytes;  // nullopt: no file (or a folder, below)
  std::vector<std::int32_t> applied;
  std::int32_t screen;
  std::vector<Kind> kinds;  // kinds not listed: count 0, no entries
  bool folder = false;
};

TEST_F(SettingsTest, BadFilesKeepWhatWasReadBeforeTheFault) {
  // The five lines before the first count, with screen type 0. Cases append only their kinds and
  // expect the positions in `at`.
  const std::string head = Lines({"196", "104", "193", "115", "0"});
  const std::vector<std::int32_t> at = {196, 104, 193, 115};
  // Seven empty kinds. Placed after one kind they complete the eight; placed before one they make
  // it the eighth and last.
  const std::string sevenZeros = Lines({"0", "0", "0", "0", "0", "0", "0"});
  // An empty file still hands out four zeros, while a missing one hands out nothing. Among the
  // counts, -2 is stored and then ends the reading, but 32767 and 2147483647 end it without being
  // stored, so that kind stays at 0. 32766 is still accepted and gives that many empty entries
  // even though the file ends there. A count of "abc" reads as 0 and its entries are not skipped:
  // the following "2" becomes the count of kind 2, which takes "p" and "q".
  const BadFile cases[] = {
      {.name = "missing", .bytes = std::nullopt, .applied = {}, .screen = 0, .kinds = {}},
      {.name = "a folder of that name",
       .bytes = std::nullopt,
       .applied = {},
       .screen = 0,
       .kinds = {},
       .folder = true},
      {.name = "empty", .bytes = "", .applied = {0, 0, 0, 0}, .screen = 0, .kinds = {}},
      {.name = "ends after the screen type",
       .bytes = Lines({"196", "104", "193", "115", "5"}),
       .applied = at,
       .screen = 5,
       .kinds = {}},
      {.name = "numbers that are none",
       .bytes = Lines({"abc", "-20", "+7", "1.5", "-3"}),
       .applied = {0, -20, 7, 0},
       .screen = -3,
       .kinds = {}},
      {.name = "lines after the last kind",
       .bytes = head + Lines({"1", "a"}) + sevenZeros + Lines({"9", "x"}),
       .applied = at,
       .screen = 0,
       .kinds = {{1, {"a"}}}},
      {.name = "no final line break",
       .bytes = head + sevenZeros + "1\r\nlast",
       .applied = at,
       .screen = 0,
       .kinds = {{0, {}}, {0, {}}, {0, {}}, {0, {}}, {0, {}}, {0, {}}, {0, {}}, {1, {"last"}}}},
      {.name = "LF only, lone CR kept",
       .bytes = "196\n104\n193\n115\n0\n2\na\rb\n\rc\r\n",
       .applied = at,
       .screen = 0,
       .kinds = {{2, {"a\rb", "\rc"}}}},
      {.name = "NUL and bytes no CP932 text has",
       .bytes = head + Lines({"3", "a\0b"s, "\x81", "\xFD\xFF\x80"}),
       .applied = at,
       .screen = 0,
       .kinds = {{3, {"a\0b"s, "\x81", "\xFD\xFF\x80"}}}},
      {.name = "blanks kept",
       .bytes = head + Lines({"2", " 1 0 ", "\t"}),
       .applied = at,
       .screen = 0,
       .kinds = {{2, {" 1 0 ", "\t"}}}},
      {.name = "count -2 ends the reading",
       .bytes = head + Lines({"1", "x", "0", "-2", "y", "1", "z"}),
       .applied = at,
       .screen = 0,
       .kinds = {{1, {"x"}}, {0, {}}, {-2, {}}}},
      {.name = "count of letters reads as 0, no resync",
       .bytes = head + Lines({"abc", "2", "p", "q", "1", "r"}),
       .applied = at,
       .screen = 0,
       .kinds = {{0, {}}, {2, {"p", "q"}}, {1, {"r"}}}},
      {.name = "count 2147483647 ends the reading",
       .bytes = head + Lines({"1", "x", "2147483647", "y", "1", "z"}),
       .applied = at,
       .screen = 0,
       .kinds = {{1, {"x"}}, {0, {}}}},
      {.name = "count above what the editor makes",
       .bytes = head + Lines({"32767", "y", "1", "z"}),
       .applied = at,
       .screen = 0,
       .kinds = {}},
      {.name = "count beyond 32 bits reads as 0",
       .bytes = head + Lines({"99999999999", "1", "z"}),
       .applied = at,
       .screen = 0,
       .kinds = {{0, {}}, {1, {"z"}}}},
      {.name = "count 3 with one line",
       .bytes = head + Lines({"3", "only"}),
       .applied = at,
       .screen = 0,
       .kinds = {{3, {"only", "", ""}}}},
      {.name = "count at the editor's limit, file ends",
       .bytes = head + "32766\r\n",
       .applied = at,
       .screen = 0,
       .kinds = {{32766, std::vector<std::string>(32766)}}},
  };
  // Iterates by reference because the case's index is computed from its address within the array.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string file = dir.File(std::string("case") + std::to_string(&c - cases));
    // An empty string creates an empty file; nullopt creates none. A file name per case keeps the
    // missing one really missing.
    if (c.bytes) WriteBytes(file, *c.bytes);
    if (c.folder) {
      ASSERT_TRUE(testfiles::MakeFolder(file));
    }
    Fill(9, {{1, {"stale"}}, {1, {"stale"}}});  // must be cleared first
    ExpectState(ReadState(file), Expected(c.applied, c.screen, c.kinds));
    if (c.bytes) {
      EXPECT_EQ(ReadBytes(file), *c.bytes) << "reading must not touch the file";
    }
    if (c.folder) {
      EXPECT_TRUE(testfiles::PathExists(file));
    }
  }
}

TEST_F(SettingsTest, WritesTheFifteenLineExample) {
  Fill(0, {{2, {"100", "50図寸mm"}}});
  ASSERT_TRUE(Unit2z::WriteSettings(path, {196, 104, 193, 115}));
  // Five leading lines, eight counts and two entries make the fifteen: the first count is 2, the
  // other seven are 0.
  EXPECT_EQ(ReadBytes(path), Lines({"196", "104", "193", "115", "0", "2", "100", "50図寸mm", "0",
                                    "0", "0", "0", "0", "0", "0"}));
  EXPECT_EQ(testfiles::TempFilesBeside(path), std::vector<std::string>{});
  ExpectState(ReadState(path), Expected({196, 104, 193, 115}, 0, {{2, {"100", "50図寸mm"}}}));
}

TEST_F(SettingsTest, AFileThisProgramWroteReadsBackAndRewritesByteForByte) {
  // Covers duplicates, blanks, an empty entry and raw bytes, all of which must survive. The count
  // of -2 stands last because it ends the reading; any kind after it would be lost.
  const std::vector<Kind> kinds = {
      {.count = 3, .entries = {"123.5図寸mm", "50", " 7 "}},
      {.count = 2, .entries = {"0.5", "0.5"}},
      {.count = 0, .entries = {}},
      {.count = 1, .entries = {"-45"}},
      {.count = 4, .entries = {"90", "", "\x81\x40", "ｱ"}},
      {.count = 1, .entries = {"360"}},
      {.count = 2, .entries = {"2", "10"}},
      {.count = -2, .entries = {}},
  };
  Fill(-3, kinds);
  ASSERT_TRUE(Unit2z::WriteSettings(path, {-1200, 2000, 0, -1}));
  const auto first = ReadBytes(path);
  // Without this, two missing files would compare equal at the end.
  ASSERT_TRUE(first);
  ExpectState(ReadState(path), Expected({-1200, 2000, 0, -1}, -3, kinds));
  // Writes from the store as ReadState left it, so equal bytes show that the reading lost nothing.
  ASSERT_TRUE(Unit2z::WriteSettings(path, {-1200, 2000, 0, -1}));
  EXPECT_EQ(ReadBytes(path), first);
}

// Every step of the write failing in turn: false, the old file intact, no temp file left.
TEST_F(SettingsTest, FailedWriteKeepsThePreviousFile) {
  const std::string old =
      Lines({"1", "2", "3", "4", "1", "1", "old entry", "0", "0", "0", "0", "0", "0", "0"});
  const std::vector<Kind> kinds = {{.count = 2, .entries = {"100", "50図寸mm"}},
                                   {.count = 0, .entries = {}},
                                   {.count = 1, .entries = {"0.5"}}};
  // Two, zero and one entries make the 3, so 16 lines in all.
  const int lines = 5 + 8 + 3;
  std::vector<std::pair<os::Op, int>> faults = {
      {os::Op::Create, 1}, {os::Op::Flush, 1}, {os::Op::Close, 1}, {os::Op::Replace, 1}};
  for (int i = 1; i <= lines; ++i) faults.emplace_back(os::Op::Write, i);
  for (bool hadOld : {true, false}) {
    for (auto [op, nth] : faults) {
      SCOPED_TRACE("op " + std::to_string(static_cast<int>(op)) + " #" + std::to_string(nth) +
                   (hadOld ? ", old file" : ", no old file"));
      if (hadOld) {
        WriteBytes(path, old);
      } else {
        os::RemoveFile(path);
      }
      Fill(1, kinds);
      os::FailNext(op, nth);
      EXPECT_FALSE(Unit2z::WriteSettings(path, {10, 20, 30, 40}));
      // Disarms the fault, so that the checks and the second save below run undisturbed.
      os::ClearFaults();
      // With no old file there must be none afterwards either, not even a partial one.
      EXPECT_EQ(ReadBytes(path), hadOld ? std::optional<std::string>(old) : std::nullopt);
      EXPECT_EQ(testfiles::TempFilesBeside(path), std::vector<std::string>{});
      if (!hadOld) continue;
      // The next write goes through.
      ASSERT_TRUE(Unit2z::WriteSettings(path, {10, 20, 30, 40}));
      ExpectState(ReadState(path), Expected({10, 20, 30, 40}, 1, kinds));
      WriteBytes(path, old);
    }
  }
}

// A scanner or reader holding the file is waited for briefly; then the old file stays.
TEST_F(SettingsTest, ReplaceRefusedWhileTheFileIsHeldKeepsTheOldFile) {
  // Where an open handle does not block replacing the file, the refusal expected below cannot be
  // provoked.
  if (!testfiles::HeldFile::Enforced()) GTEST_SKIP() << "no share modes on this system";
  const std::string old = Lines({"1", "2", "3", "4", "0", "0", "0", "0", "0", "0", "0", "0", "0"});
  WriteBytes(path, old);
  Fill(0, {{1, {"new"}}});
  testfiles::HeldFile reader(path, false, true);
  ASSERT_TRUE(reader.Held());
  EXPECT_FALSE(Unit2z::WriteSettings(path, {5, 6, 7, 8}));
  reader.Release();
  EXPECT_EQ(ReadBytes(path), old);
  EXPECT_EQ(testfiles::TempFilesBeside(path), std::vector<std::string>{});
  // The same save succeeds once the file is released, so it was the held file that made the first
  // one fail.
  EXPECT_TRUE(Unit2z::WriteSettings(path, {5, 6, 7, 8}));
}

// Reading a well-formed file while each read in turn fails: every outcome is exactly the state
// after some number of lines, so positions go out as soon as they are read (a failure at line 3
// leaves two applied) and nothing read before the failure is dropped or mixed up.
TEST_F(SettingsTest, ReadFailureAtAnyLineKeepsEverythingBefore) {
  // Five leading lines, eight counts and eight entries. The counts 2, 0, 1, 3, 0, 0, 1, 1 put
  // empty kinds between filled ones, so an entry landing in the wrong kind would show.
  const std::vector<std::string> lines = {"196", "104", "193", "115", "1", "2", "a",
                                          "b",   "0",   "1",   "c",   "3", "d", "e",
                                          "f",   "0",   "0",   "1",   "g", "1", "h"};
  std::string bytes;
  for (const auto& l : lines) bytes += l + "\r\n";
  WriteBytes(path, bytes);

  // The state after the first n lines were read, for a file whose lines are all there.
  auto after = [&](std::size_t n) {
    State s;
    for (std::size_t i = 0; i < 4 && i < n; ++i) {
      s.applied.emplace_back(static_cast<Position>(i), std::stoi(lines[i]));
    }
    if (n > 4) s.screen = std::stoi(lines[4]);
    std::size_t at = 5;
    for (int k = 1; k <= 8 && at < n; ++k) {
      s.counts[k] = std::stoi(lines[at++]);
      // Sized before any entry is read, so a list cut short keeps its full length with empty
      // strings at the end: after(7) gives kind 1 count 2 and the entries "a" and "".
      s.lists[k].resize(static_cast<std::size_t>(s.counts[k]));
      for (auto& e : s.lists[k]) {
        if (at >= n) break;
        e = lines[at++];
      }
    }
    return s;
  };
  const State full = after(lines.size());
  ExpectState(ReadState(path), full);

  std::set<std::size_t> seen;
  std::size_t last = 0;
  for (int nth = 1; nth < 200; ++nth) {
    os::FailNext(os::Op::Read, nth);
    const State got = ReadState(path);
    os::ClearFaults();
    if (got == full) break;  // the fault no longer fires before the end
    std::size_t n = 0;
    while (n < lines.size() && !(after(n) == got)) ++n;
    ASSERT_LT(n, lines.size()) << "read fault #" << nth << " left a state no prefix explains";
    EXPECT_GE(n, last) << "read fault #" << nth;
    last = n;
    seen.insert(n);
  }
  // A count line of 0 changes nothing, so such a state is reached by the line before it.
  for (std::size_t n = 0; n < lines.size(); ++n) {
    bool reached = false;
    // Compares states rather than line numbers, since 9 itself can never be in seen.
    for (std::size_t m : seen) reached = reached || after(m) == after(n);
    EXPECT_TRUE(reached) << "no read fault stopped the reading after " << n << " lines";
  }
  // A read failing at line 3 stops after two lines: the two positions read are applied.
  EXPECT_TRUE(seen.count(2));
  EXPECT_EQ(after(2).applied.size(), 2u);
}

TEST_F(SettingsTest, OpenAndCloseFailures) {
  WriteBytes(path, Lines({"196", "104", "193", "115", "1", "1", "a"}));
  Fill(1, {{1, {"stale"}}});
  os::FailNext(os::Op::Open);
  // The stale entry and screen type are gone although nothing could be read: the store is cleared
  // even when opening fails.
  ExpectState(ReadState(path), Expected({}, 0, {}));

  os::FailNext(os::Op::Close);  // everything was read: a failed close loses nothing
  ExpectState(ReadState(path), Expected({196, 104, 193, 115}, 1, {{1, {"a"}}}));
  EXPECT_TRUE(testfiles::PathExists(path));
}

// Only the last dot of the file name counts, so "k318z.old.EXE" keeps ".old". A dot in a folder
// such as "v1.2" is left alone, and both slash and backslash end the folder part.
TEST(SettingsPathTest, ReplacesTheExtensionOfTheFileNameOnly) {
  const std::pair<std::string, std::string> cases[] = {
      {"C:\\Tools\\k318z.exe", "C:\\Tools\\k318z.dat"},
      {"C:\\Tools\\k318z.old.EXE", "C:\\Tools\\k318z.old.dat"},
      {"C:\\v1.2\\k318z", "C:\\v1.2\\k318z.dat"},
      {"/opt/v1.2/k318z", "/opt/v1.2/k318z.dat"},
      {"k318z.exe", "k318z.dat"},
  };
  for (const auto& [exe, dat] : cases) EXPECT_EQ(Unit2z::SettingsPathFor(exe), dat) << exe;
}

}  // namespace
