/*
 * Checks how the parameter file is read and written: a header line, eight text lines and two mode
 * numbers, eleven lines in all. Each test that touches a file puts raw bytes or a folder in a
 * temporary folder, or lets WriteParameters create the file, then compares the resulting set, the
 * bytes on disk, or both. Failures come either from os::FailNext, armed just before the call it
 * should hit, or from a holder that keeps the file open. The two differ for a write: an injected
 * Replace fault ends it with false, while a replace refused by a holder is tried again.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "os/File.h"
#include "store/ParameterFile.h"
#include "tests/native/TestFiles.h"

namespace {

using namespace std::string_literals;
using testfiles::Lines;
using testfiles::ReadBytes;
using testfiles::WriteBytes;
using testtext::kU;
using Unit2z::ParameterSet;

const std::string kHeader(Unit2z::kParameterHeader);

// Builds an expected set from a possibly short list. Text(k) counts from 1 and the vector from 0,
// hence texts[k - 1]; texts that are not given become "". One text "100図寸mm" thus fills Text(1)
// and leaves Text(2) to Text(8) empty, which is what a file that ends early should read as.
ParameterSet Params(const std::vector<std::string>& texts, std::int32_t radiusMode,
                    std::int32_t angleMode) {
  ParameterSet p;
  for (int k = 1; k <= 8; ++k) p.Text(k) = k <= static_cast<int>(texts.size()) ? texts[k - 1] : "";
  p.RadiusMode = radiusMode;
  p.AngleMode = angleMode;
  return p;
}

// Not the same as Params({}, 0, 0): the default texts are kU, not empty. The cases below rely on
// this to tell a refused file from an accepted one that merely ends early.
ParameterSet Defaults() {
  ParameterSet p;
  p.SetDefaults();
  return p;
}

// Compares member by member with EXPECT, so one run reports every wrong text by its number.
void ExpectParams(const ParameterSet& actual, const ParameterSet& expected) {
  for (int k = 1; k <= 8; ++k) EXPECT_EQ(actual.Text(k), expected.Text(k)) << "text " << k;
  EXPECT_EQ(actual.RadiusMode, expected.RadiusMode);
  EXPECT_EQ(actual.AngleMode, expected.AngleMode);
}

// A filled set that a read must overwrite completely.
ParameterSet Stale() { return Params({"s", "s", "s", "s", "s", "s", "s", "s"}, 7, 7); }

// path is built from dir, and members are initialised in the order they are declared, so dir must
// stay first. Armed faults live outside the fixture: one that never fired, or was left behind by a
// failed ASSERT, would hit the next test if TearDown did not clear it.
class ParameterTest : public ::testing::Test {
 protected:
  void TearDown() override { os::ClearFaults(); }
  testfiles::TempFolder dir;
  const std::string path = dir.File("k318.dat");
};

// Escapes fix the bytes whatever encoding the compiler gives to literals. The length adds up as 11
// ASCII bytes for "[Dorun]k318", seven two-byte characters and two parentheses: 11 + 14 + 2 = 27.
TEST(ParameterHeaderTest, IsTheTwentySevenCp932Bytes) {
  EXPECT_EQ(kHeader, "[Dorun]k318\x81\x46\x91\xC8\x89\x7E(\x8C\xCA)\x82\xCC\x8D\xEC\x90\x7D");
  EXPECT_EQ(kHeader.size(), 27u);
}

// One row of the table below. bytes is also what ReadBytes must return after the read, so nullopt
// (nothing readable there) and "" (an empty file that exists) are different cases.
struct BadFile {
  const char* name;
  std::optional<std::string> bytes;  // nullopt: no file (or a folder)
  ParameterSet expected;
  bool folder = false;
};

// Whatever the file holds, reading neither crashes nor changes the file.
TEST_F(ParameterTest, BadFilesEndInDefaultsOrWhatTheyHold) {
  // Only the full-width colon is swapped, two CP932 bytes for its three UTF-8 bytes. The other
  // characters stay as they are, so a single differing character must be enough to refuse the
  // header.
  std::string utf8Header = kHeader;
  utf8Header.replace(utf8Header.find("\x81\x46"), 2, "\xEF\xBC\x9A");
  const std::string eight = Lines({"1", "2", "3", "4", "5", "6", "7", "8"});
  // The header decides between two outcomes. If it does not match, the result is the defaults,
  // even with eight good lines after it. If it matches, the lines are taken as they stand: missing
  // texts are empty, and a mode that is missing, no number or beyond 32 bits is 0. So 2147483647
  // is kept while 99999999999 becomes 0. Blanks, tabs and CRs around the header are tolerated, but
  // a full-width blank is not.
  const BadFile cases[] = {
      {.name = "missing", .bytes = std::nullopt, .expected = Defaults()},
      {.name = "a folder of that name",
       .bytes = std::nullopt,
       .expected = Defaults(),
       .folder = true},
      {.name = "empty", .bytes = "", .expected = Defaults()},
      {.name = "header only", .bytes = Lines({kHeader}), .expected = Params({}, 0, 0)},
      {.name = "header without line break", .bytes = kHeader, .expected = Params({}, 0, 0)},
      {.name = "header among blanks, tabs and CRs",
       .bytes = " \t" + kHeader + " \r\r\n" + eight + "1\n1\n",
       .expected = Params({"1", "2", "3", "4", "5", "6", "7", "8"}, 1, 1)},
      {.name = "header with the caption's blank",
       .bytes = Lines({"[Dorun] k318：楕円(弧)の作図"}) + eight,
       .expected = Defaults()},
      {.name = "header in UTF-8", .bytes = Lines({utf8Header}) + eight, .expected = Defaults()},
      {.name = "header with a full-width blank",
       .bytes = Lines({kHeader + "　"}) + eight,
       .expected = Defaults()},
      {.name = "wrong first line", .bytes = Lines({"196"}) + eight, .expected = Defaults()},
      {.name = "twelve and more lines",
       .bytes = Lines({kHeader}) + eight + Lines({"1", "0", "extra", "more"}),
       .expected = Params({"1", "2", "3", "4", "5", "6", "7", "8"}, 1, 0)},
      {.name = "no final line break",
       .bytes = Lines({kHeader}) + eight + "0\r\n1",
       .expected = Params({"1", "2", "3", "4", "5", "6", "7", "8"}, 0, 1)},
      {.name = "short file",
       .bytes = Lines({kHeader, "100図寸mm"}),
       .expected = Params({"100図寸mm"}, 0, 0)},
      {.name = "LF only, lone CR kept, blanks kept",
       .bytes = kHeader + "\na\rb\n \n 10 \n\t\n\n(無指定)\n3\n45\n1\n0\n",
       .expected = Params({"a\rb", " ", " 10 ", "\t", "", "(無指定)", "3", "45"}, 1, 0)},
      {.name = "NUL and bytes no CP932 text has",
       .bytes =
           Lines({kHeader, "a\0b"s, "\x81", "\xFD\xFF\x80", "\0"s, "", "", "", "", "1\0"s, "0"}),
       .expected = Params({"a\0b"s, "\x81", "\xFD\xFF\x80", "\0"s}, 0, 0)},
      {.name = "modes 2 and -2",
       .bytes = Lines({kHeader}) + eight + Lines({"2", "-2"}),
       .expected = Params({"1", "2", "3", "4", "5", "6", "7", "8"}, 2, -2)},
      {.name = "modes letters and empty",
       .bytes = Lines({kHeader}) + eight + Lines({"abc", ""}),
       .expected = Params({"1", "2", "3", "4", "5", "6", "7", "8"}, 0, 0)},
      {.name = "modes 2147483647 and beyond 32 bits",
       .bytes = Lines({kHeader}) + eight + Lines({"2147483647", "99999999999"}),
       .expected = Params({"1", "2", "3", "4", "5", "6", "7", "8"}, 2147483647, 0)},
  };
  // c must be a reference: &c - cases yields the index for the file name, which a copy could not
  // give. A separate name per case keeps an earlier file from standing in for "missing".
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string file = dir.File("case" + std::to_string(&c - cases));
    if (c.bytes) WriteBytes(file, *c.bytes);
    if (c.folder) {
      ASSERT_TRUE(testfiles::MakeFolder(file));
    }
    ParameterSet got = Stale();
    Unit2z::ReadParameters(file, got);
    ExpectParams(got, c.expected);
    EXPECT_EQ(ReadBytes(file), c.bytes) << "reading must neither create, change nor delete";
    // c.bytes tests whether a value is present, not whether it is empty, so the empty file must
    // still exist.
    EXPECT_EQ(testfiles::PathExists(file), c.bytes || c.folder);
  }
}

// Any failure once the file was found: all ten members back to the defaults, never a mixture,
// and the untrustworthy file is gone.
TEST_F(ParameterTest, ReadFailureAfterAValidHeaderGivesDefaultsAndDeletesTheFile) {
  const std::string bytes = Lines({kHeader, "1", "2", "3", "4", "5", "6", "7", "8", "1", "1"});
  int fired = 0;
  // Moves the fault one read further each round. A fired fault deletes the file, so it is written
  // anew each time, and its survival shows that nth lies past the last read. With exactly eleven
  // reads, rounds 1 to 11 count as fired and round 12 ends the loop.
  for (int nth = 1; nth < 100; ++nth) {
    SCOPED_TRACE("read fault #" + std::to_string(nth));
    WriteBytes(path, bytes);
    ParameterSet got = Stale();
    os::FailNext(os::Op::Read, nth);
    Unit2z::ReadParameters(path, got);
    os::ClearFaults();
    if (testfiles::PathExists(path)) {  // the fault came too late to fire
      ExpectParams(got, Params({"1", "2", "3", "4", "5", "6", "7", "8"}, 1, 1));
      break;
    }
    ExpectParams(got, Defaults());
    ++fired;
  }
  EXPECT_GE(fired, 11) << "each of the eleven lines can fail";

  // The close fails only after the lines have been read, and even then the values are dropped.
  for (os::Op op : {os::Op::Open, os::Op::Close}) {
    SCOPED_TRACE("op " + std::to_string(static_cast<int>(op)));
    WriteBytes(path, bytes);
    ParameterSet got = Stale();
    os::FailNext(op);
    Unit2z::ReadParameters(path, got);
    ExpectParams(got, Defaults());
    EXPECT_FALSE(testfiles::PathExists(path));
  }

  // A deletion that fails too is ignored; the defaults stand all the same.
  WriteBytes(path, bytes);
  ParameterSet got = Stale();
  // Faults for different operations wait independently: the third read fails first, then the
  // deletion it leads to. The file therefore survives and serves the next step.
  os::FailNext(os::Op::Read, 3);
  os::FailNext(os::Op::Remove);
  Unit2z::ReadParameters(path, got);
  ExpectParams(got, Defaults());
  EXPECT_EQ(ReadBytes(path), bytes);

  // Another reader beside the palette (the drawing command) learns of the failure and leaves
  // the palette's file alone.
  os::FailNext(os::Op::Read, 3);
  EXPECT_FALSE(Unit2z::ReadParameters(path, got, false));
  ExpectParams(got, Defaults());
  EXPECT_EQ(ReadBytes(path), bytes);
  // The fault was used up by the call before, so the same untouched file now reads whole.
  EXPECT_TRUE(Unit2z::ReadParameters(path, got, false));
}

TEST_F(ParameterTest, WritesElevenCrLfLinesOfTheDefaults) {
  ASSERT_TRUE(Unit2z::WriteParameters(path, Defaults()));
  EXPECT_EQ(ReadBytes(path), Lines({kHeader, kU, kU, kU, kU, kU, kU, kU, kU, "0", "0"}));
  EXPECT_EQ(testfiles::TempFilesBeside(path), std::vector<std::string>{});
}

TEST_F(ParameterTest, WriteThenReadGivesTheSameSetAndTheSameBytes) {
  // The modes reach both ends of the 32-bit range. The lowest is written as a subtraction because
  // 2147483648 does not fit an int. Texts with outer blanks and empty texts must come back
  // untrimmed.
  const ParameterSet sets[] = {
      Params({"100図寸mm", "", " 0.5", "45 ", "\x81\x40", "ｱｲ", "(無指定)", "-30"}, 1, 0),
      Params({"", "", "", "", "", "", "", ""}, -1, 2147483647),
      Params({"1", "2", "3", "4", "5", "6", "7", "8"}, -2147483647 - 1, 0),
  };
  for (const auto& p : sets) {
    SCOPED_TRACE(p.XRadius + "/" + std::to_string(p.AngleMode));
    ASSERT_TRUE(Unit2z::WriteParameters(path, p));
    const auto first = ReadBytes(path);
    ASSERT_TRUE(first);
    // The bytes are spelled out here because a round trip alone would also pass if reader and
    // writer shared a mistake.
    std::string expected = kHeader + "\r\n";
    for (int k = 1; k <= 8; ++k) expected += p.Text(k) + "\r\n";
    expected += std::to_string(p.RadiusMode) + "\r\n" + std::to_string(p.AngleMode) + "\r\n";
    EXPECT_EQ(first, expected);
    ParameterSet got = Stale();
    Unit2z::ReadParameters(path, got);
    ExpectParams(got, p);
    ASSERT_TRUE(Unit2z::WriteParameters(path, got));
    EXPECT_EQ(ReadBytes(path), first);
  }
}

// The reader takes eleven lines and the set has no place for more, so "x" and "y" are gone once it
// is written back.
TEST_F(ParameterTest, RewriteDropsExtraLines) {
  WriteBytes(path, Lines({kHeader, "1", "2", "3", "4", "5", "6", "7", "8", "1", "0", "x", "y"}));
  ParameterSet got;
  Unit2z::ReadParameters(path, got);
  ASSERT_TRUE(Unit2z::WriteParameters(path, got));
  EXPECT_EQ(ReadBytes(path), Lines({kHeader, "1", "2", "3", "4", "5", "6", "7", "8", "1", "0"}));
}

// Every step of a write failing: false (a retry is owed), no partial file and no temp file.
TEST_F(ParameterTest, FailedWriteLeavesNoFile) {
  const ParameterSet p = Params({"1", "2", "3", "4", "5", "6", "7", "8"}, 1, 0);
  std::vector<std::pair<os::Op, int>> faults = {
      {os::Op::Create, 1}, {os::Op::Flush, 1}, {os::Op::Close, 1}, {os::Op::Replace, 1}};
  // Each of the eleven lines is a write of its own, so a fault at any of them must end the same
  // way.
  for (int i = 1; i <= 11; ++i) faults.emplace_back(os::Op::Write, i);
  for (auto [op, nth] : faults) {
    SCOPED_TRACE("op " + std::to_string(static_cast<int>(op)) + " #" + std::to_string(nth));
    // An old file has to be there first: its absence afterwards shows that the failed write
    // removed it, leaving no stale values to be read.
    WriteBytes(path, Lines({kHeader, "old"}));
    os::FailNext(op, nth);
    EXPECT_FALSE(Unit2z::WriteParameters(path, p));
    os::ClearFaults();
    EXPECT_FALSE(testfiles::PathExists(path));
    EXPECT_EQ(testfiles::TempFilesBeside(path), std::vector<std::string>{});
  }
}

// When the old file cannot be deleted either, it stays with stale values: the result says so,
// and the owed retry then puts the current values in place.
TEST_F(ParameterTest, FailedWriteWhoseDeletionFailsIsReportedAndRetryable) {
  const ParameterSet p = Params({"1", "2", "3", "4", "5", "6", "7", "8"}, 1, 0);
  const std::string old = Lines({kHeader, "old"});
  WriteBytes(path, old);
  // The failed replace leads to the deletion, which fails as well, so both faults are used within
  // one call.
  os::FailNext(os::Op::Replace);
  os::FailNext(os::Op::Remove);
  EXPECT_FALSE(Unit2z::WriteParameters(path, p));
  os::ClearFaults();
  EXPECT_EQ(ReadBytes(path), old);
  EXPECT_EQ(testfiles::TempFilesBeside(path), std::vector<std::string>{});
  ASSERT_TRUE(Unit2z::WriteParameters(path, p));
  ParameterSet got;
  Unit2z::ReadParameters(path, got);
  ExpectParams(got, p);
}

// The drawing command reading the file at the moment of the write blocks both the replace and the
// deletion.
TEST_F(ParameterTest, WriteWhileTheDrawingCommandReadsIsOwed) {
  if (!testfiles::HeldFile::Enforced()) GTEST_SKIP() << "no share modes on this system";
  const std::string old = Lines({kHeader, "old"});
  WriteBytes(path, old);
  const ParameterSet p = Params({"1", "2", "3", "4", "5", "6", "7", "8"}, 1, 0);
  // Held for the whole call, so every try is refused. It has to be released before the retry below
  // can succeed.
  testfiles::HeldFile reader(path, false, true);
  ASSERT_TRUE(reader.Held());
  EXPECT_FALSE(Unit2z::WriteParameters(path, p));
  reader.Release();
  EXPECT_EQ(ReadBytes(path), old);
  EXPECT_EQ(testfiles::TempFilesBeside(path), std::vector<std::string>{});
  EXPECT_TRUE(Unit2z::WriteParameters(path, p));
}

// A reader that holds the file for the first two tries does not cost the drawing command its file.
TEST_F(ParameterTest, WriteRefusedForAMomentIsRetriedAndLands) {
  if (!testfiles::HeldFile::Enforced()) GTEST_SKIP() << "no share modes on this system";
  WriteBytes(path, Lines({kHeader, "old"}));
  const ParameterSet p = Params({"1", "2", "3", "4", "5", "6", "7", "8"}, 1, 0);
  {
    // Lets go at the third replace: two tries are refused and the third lands, hence exactly 3
    // attempts.
    testfiles::HeldUntil reader(path, os::Op::Replace, 3);
    ASSERT_TRUE(reader.Held());
    EXPECT_TRUE(Unit2z::WriteParameters(path, p));
    EXPECT_EQ(reader.Attempts(), 3);
  }
  ParameterSet got;
  Unit2z::ReadParameters(path, got);
  ExpectParams(got, p);
}

// Neither a folder nor a file left by a killed run under an older temporary name makes the write
// fail, which would delete the file the drawing command reads.
TEST_F(ParameterTest, TempNamesTakenByOthersNeverMakeTheWriteFail) {
  // A file cannot be created under a name that a folder has. The stale file must also keep its
  // content, so the writer may neither reuse nor clear it.
  ASSERT_TRUE(testfiles::MakeFolder(path + ".tmp"));
  WriteBytes(path + ".1-1.tmp", "stale\r\n");
  const ParameterSet p = Params({"1", "2", "3", "4", "5", "6", "7", "8"}, 1, 0);
  ASSERT_TRUE(Unit2z::WriteParameters(path, p));
  ParameterSet got;
  Unit2z::ReadParameters(path, got);
  ExpectParams(got, p);
  EXPECT_EQ(ReadBytes(path + ".1-1.tmp"), "stale\r\n");
}

}  // namespace
