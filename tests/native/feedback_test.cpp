/*
 * Exercises Unit2z::ReadFeedback, which reads a time stamp and seven text lines into a record, and
 * os::DateTimeToDays, which makes stamps on the same scale. Most tests write a file through
 * testfiles, call Poll and compare the record with an expected one. Between polls the fixture
 * keeps the mark of the last file taken; a file with an equal mark is not read again, so tests
 * that need a fresh read empty the mark first. Failures and rewrites in the middle of a read come
 * from the fault and observer hooks in os, which have to be cleared afterwards.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "os/Clock.h"
#include "os/File.h"
#include "store/FeedbackFile.h"
#include "tests/native/TestFiles.h"

namespace {

using namespace std::string_literals;
using testfiles::Lines;
using testfiles::WriteBytes;
using Unit2z::FeedbackRecord;

// Texts go to the fields in the order of the file's lines after the stamp, seven at most. A
// shorter list leaves the remaining fields as a new record has them: {"a", "b"} sets XRadius and
// Flatness only.
FeedbackRecord Record(double stamp, const std::vector<std::string>& texts) {
  FeedbackRecord r;
  r.TimeStamp = stamp;
  std::string* fields[] = {&r.XRadius,  &r.Flatness, &r.YRadius, &r.StartAngle,
                           &r.EndAngle, &r.ArcAngle, &r.Tilt};
  for (std::size_t i = 0; i < texts.size(); ++i) *fields[i] = texts[i];
  return r;
}

// Uses EXPECT throughout, so one run reports every field that differs. The stamp is compared
// exactly, which works because the expected values, such as 45123.25, have an exact double form.
void ExpectRecord(const FeedbackRecord& a, const FeedbackRecord& e) {
  EXPECT_EQ(a.TimeStamp, e.TimeStamp);
  EXPECT_EQ(a.XRadius, e.XRadius);
  EXPECT_EQ(a.Flatness, e.Flatness);
  EXPECT_EQ(a.YRadius, e.YRadius);
  EXPECT_EQ(a.StartAngle, e.StartAngle);
  EXPECT_EQ(a.EndAngle, e.EndAngle);
  EXPECT_EQ(a.ArcAngle, e.ArcAngle);
  EXPECT_EQ(a.Tilt, e.Tilt);
}

const std::string kSample =
    Lines({"45123.5", "100図寸mm", "0.5", "50図寸mm", "0", "90", "90", "15"});
// Must be kept in step with kSample: the first line becomes a number, the other seven stay text
// with their units.
const FeedbackRecord kSampleRecord =
    Record(45123.5, {"100図寸mm", "0.5", "50図寸mm", "0", "90", "90", "15"});

class FeedbackTest : public ::testing::Test {
 protected:
  // Runs even when an ASSERT has ended the test early, so a pending fault or observer does not
  // reach the next test.
  void TearDown() override {
    os::ClearFaults();
    os::SetOpObserver(nullptr);
  }

  // One poll; the record starts filled so that clearing it shows.
  bool Poll() {
    record = Record(1, {"stale", "stale", "stale", "stale", "stale", "stale", "stale"});
    // A successful read stores the file's mark in age, and the next poll compares against it.
    return Unit2z::ReadFeedback(path, age, record);
  }

  // Must stay declared before path, whose initializer calls dir.File; members are initialized in
  // declaration order.
  testfiles::TempFolder dir;
  const std::string path = dir.File("k318.ini");
  std::optional<os::FileMark> age;  // nothing read yet
  FeedbackRecord record;
};

// The time stamp's scale: days since 1899-12-30, the time of day as the fraction. The drawing
// command's stand-in stamps with the same function, so only known dates can catch a fault in it.
TEST(FeedbackStampTest, DayCountOfKnownDates) {
  // One input and its expected day count. 2024-02-29 18:00 is day 45351 plus 18/24, so 45351.75;
  // dates before the zero day count down, so 1899-12-29 is -1.
  struct Case {
    int year, month, day, hour, minute, second, millisecond;
    double days;
  };
  // clang-format off
  const Case cases[] = {
      {.year = 1899, .month = 12, .day = 30, .hour = 0,  .minute = 0,  .second = 0,  .millisecond = 0,   .days = 0},
      {.year = 1899, .month = 12, .day = 29, .hour = 0,  .minute = 0,  .second = 0,  .millisecond = 0,   .days = -1},
      {.year = 1899, .month = 12, .day = 31, .hour = 0,  .minute = 0,  .second = 0,  .millisecond = 0,   .days = 1},
      {.year = 1900, .month = 1,  .day = 1,  .hour = 0,  .minute = 0,  .second = 0,  .millisecond = 0,   .days = 2},
      {.year = 1900, .month = 2,  .day = 28, .hour = 0,  .minute = 0,  .second = 0,  .millisecond = 0,   .days = 60},
      {.year = 1900, .month = 3,  .day = 1,  .hour = 0,  .minute = 0,  .second = 0,  .millisecond = 0,   .days = 61},  // 1900: no 29th
      {.year = 1970, .month = 1,  .day = 1,  .hour = 0,  .minute = 0,  .second = 0,  .millisecond = 0,   .days = 25569},
      {.year = 2000, .month = 2,  .day = 28, .hour = 0,  .minute = 0,  .second = 0,  .millisecond = 0,   .days = 36584},
      {.year = 2000, .month = 2,  .day = 29, .hour = 0,  .minute = 0,  .second = 0,  .millisecond = 0,   .days = 36585},
      {.year = 2000, .month = 3,  .day = 1,  .hour = 0,  .minute = 0,  .second = 0,  .millisecond = 0,   .days = 36586},
      {.year = 2023, .month = 2,  .day = 28, .hour = 0,  .minute = 0,  .second = 0,  .millisecond = 0,   .days = 44985},
      {.year = 2023, .month = 3,  .day = 1,  .hour = 0,  .minute = 0,  .second = 0,  .millisecond = 0,   .days = 44986},
      {.year = 2024, .month = 2,  .day = 29, .hour = 0,  .minute = 0,  .second = 0,  .millisecond = 0,   .days = 45351},
      {.year = 2024, .month = 3,  .day = 1,  .hour = 0,  .minute = 0,  .second = 0,  .millisecond = 0,   .days = 45352},
      {.year = 2100, .month = 2,  .day = 28, .hour = 0,  .minute = 0,  .second = 0,  .millisecond = 0,   .days = 73109},
      {.year = 2100, .month = 3,  .day = 1,  .hour = 0,  .minute = 0,  .second = 0,  .millisecond = 0,   .days = 73110},  // 2100: no 29th
      {.year = 2024, .month = 2,  .day = 29, .hour = 12, .minute = 0,  .second = 0,  .millisecond = 0,   .days = 45351.5},
      {.year = 2024, .month = 2,  .day = 29, .hour = 18, .minute = 0,  .second = 0,  .millisecond = 0,   .days = 45351.75},
      {.year = 2024, .month = 12, .day = 31, .hour = 23, .minute = 59, .second = 59, .millisecond = 999, .days = 45657 + 86399.999 / 86400},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.year) + "-" + std::to_string(c.month) + "-" +
                 std::to_string(c.day) + " " + std::to_string(c.hour) + ":" +
                 std::to_string(c.minute));
    // Tolerates a few units of rounding, since a fraction such as 86399.999 / 86400 has no exact
    // double form.
    EXPECT_DOUBLE_EQ(
        os::DateTimeToDays(c.year, c.month, c.day, c.hour, c.minute, c.second, c.millisecond),
        c.days);
  }
}

TEST_F(FeedbackTest, NoFileOrAFolderGivesFalseAndAnEmptyRecord) {
  EXPECT_FALSE(Poll());
  ExpectRecord(record, FeedbackRecord{});
  // The folder takes the very name the file would have, so the name exists but cannot be read as a
  // file.
  ASSERT_TRUE(testfiles::MakeFolder(path));
  EXPECT_FALSE(Poll());
  ExpectRecord(record, FeedbackRecord{});
  EXPECT_FALSE(age);
}

struct FileCase {
  const char* name;
  std::string bytes;
  FeedbackRecord expected;
};

// Content never makes the read fail. A stamp that does not parse as a whole becomes 0 and the
// lines after it still count: "45123,5" gives 0, not 45123. Lines that are absent leave their
// fields empty.
TEST_F(FeedbackTest, AnyFileThatCanBeReadGivesTrue) {
  // clang-format off
  const FileCase cases[] = {
      {.name = "eight lines",                      .bytes = kSample,                                       .expected = kSampleRecord},
      {.name = "empty",                            .bytes = "",                                            .expected = FeedbackRecord{}},
      {.name = "time stamp only, no line break",   .bytes = "45123.25",                                    .expected = Record(45123.25, {})},
      {.name = "comma as decimal separator",       .bytes = Lines({"45123,5", "a"}),                       .expected = Record(0, {"a"})},
      {.name = "letters as time stamp",            .bytes = Lines({"abc", "a"}),                           .expected = Record(0, {"a"})},
      {.name = "integers as time stamp",           .bytes = Lines({"2147483647"}),                         .expected = Record(2147483647.0, {})},
      {.name = "negative time stamp",              .bytes = Lines({"-2"}),                                 .expected = Record(-2.0, {})},
      {.name = "fewer lines",                      .bytes = Lines({"1.5", "a", "b"}),                      .expected = Record(1.5, {"a", "b"})},
      {.name = "lines after the eighth",           .bytes = kSample + Lines({"extra", "more"}),            .expected = kSampleRecord},
      {.name = "LF only, lone CR and blanks kept", .bytes = "2\n a\rb \n\t\n",                             .expected = Record(2, {" a\rb ", "\t"})},
      {.name = "NUL and bytes no CP932 text has",  .bytes = Lines({"3", "a\0b"s, "\x81", "\xFD\xFF\x80"}), .expected = Record(3, {"a\0b"s, "\x81", "\xFD\xFF\x80"})},
  };
  // clang-format on
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriteBytes(path, c.bytes);
    // Without this, a case with the same size as the one before, written within the same clock
    // step, could pass for an unchanged file.
    age.reset();
    EXPECT_TRUE(Poll());
    ExpectRecord(record, c.expected);
    EXPECT_EQ(age, os::GetFileMark(path));
  }
}

TEST_F(FeedbackTest, AnUnchangedFileIsReadOnce) {
  WriteBytes(path, kSample);
  ASSERT_TRUE(Poll());
  const auto mark = age;
  EXPECT_FALSE(Poll());
  // The record is cleared even when nothing changed, so a caller must keep the values from the
  // poll that returned true.
  ExpectRecord(record, FeedbackRecord{});
  EXPECT_FALSE(Poll());
  EXPECT_EQ(age, mark);
}

// Either half of the mark changing is enough: a new time with the same bytes, or the same time
// with another size (two writes within one two-second step of an MS-DOS file time).
TEST_F(FeedbackTest, ARewriteIsReadAgainWhenTimeOrSizeDiffers) {
  WriteBytes(path, kSample);
  testfiles::SetWriteTime(path, 1700000000);
  ASSERT_TRUE(Poll());

  WriteBytes(path, kSample);
  testfiles::SetWriteTime(path, 1700000001);
  EXPECT_TRUE(Poll());
  ExpectRecord(record, kSampleRecord);

  // "45124" is two characters shorter than "45123.5" and the other lines keep their length, so the
  // size alone tells this file from the last.
  const std::string other = Lines({"45124", "200図寸mm", "0.5", "50図寸mm", "0", "90", "90", "15"});
  WriteBytes(path, other);
  testfiles::SetWriteTime(path, 1700000001);
  EXPECT_TRUE(Poll());
  EXPECT_EQ(record.TimeStamp, 45124);
  EXPECT_EQ(record.XRadius, "200図寸mm");
  EXPECT_FALSE(Poll());
}

// A read that fails leaves the mark alone, so the next poll tries again.
TEST_F(FeedbackTest, FailedReadIsRetriedAtTheNextPoll) {
  WriteBytes(path, kSample);
  // The fifth read fails after earlier ones have succeeded, and a failing close spoils a read
  // whose lines all arrived.
  for (auto [op, nth] :
       {std::pair{os::Op::Open, 1}, {os::Op::Read, 1}, {os::Op::Read, 5}, {os::Op::Close, 1}}) {
    SCOPED_TRACE("op " + std::to_string(static_cast<int>(op)) + " #" + std::to_string(nth));
    // The round before ended with a successful read; with its mark still set, the poll would
    // return false without the fault playing a part.
    age.reset();
    os::FailNext(op, nth);
    EXPECT_FALSE(Poll());
    os::ClearFaults();
    EXPECT_FALSE(age);
    EXPECT_TRUE(Poll());
    ExpectRecord(record, kSampleRecord);
  }
}

TEST_F(FeedbackTest, FileHeldByTheWriterIsReadOnceReleased) {
  if (!testfiles::HeldFile::Enforced()) GTEST_SKIP() << "no share modes on this system";
  WriteBytes(path, kSample);
  testfiles::HeldFile writer(path, true, false);
  ASSERT_TRUE(writer.Held());
  EXPECT_FALSE(Poll());
  EXPECT_FALSE(age);
  writer.Release();
  EXPECT_TRUE(Poll());
  ExpectRecord(record, kSampleRecord);
}

// The drawing command rewriting the file while the palette reads it: what was read may be half
// old, half new, so it is not taken; the next poll reads the new file.
std::string g_rewritePath;
std::string g_rewriteBytes;
os::Op g_rewriteAt;
// A non-empty g_rewritePath means the rewrite is still due. It is cleared before the write, so
// later operations of the same kind do nothing.
void RewriteOnce(os::Op op) {
  if (op != g_rewriteAt || g_rewritePath.empty()) return;
  const std::string target = g_rewritePath;
  g_rewritePath.clear();
  testfiles::WriteBytes(target, g_rewriteBytes);
  testfiles::SetWriteTime(target, 1700000100);
}

TEST_F(FeedbackTest, AFileChangedDuringTheReadIsNotTaken) {
  const std::string newer = Lines({"45200", "1", "2", "3", "4", "5", "6", "7"});
  // Where share modes hold, the writer cannot get in while the file is open, only before.
  std::vector<os::Op> moments = {os::Op::Open};
  if (!testfiles::HeldFile::Enforced())
    moments.insert(moments.end(), {os::Op::Read, os::Op::Close});
  for (os::Op at : moments) {
    SCOPED_TRACE("rewritten at op " + std::to_string(static_cast<int>(at)));
    WriteBytes(path, kSample);
    // Differs from the time RewriteOnce sets, so the rewrite changes the mark whatever the clock
    // says.
    testfiles::SetWriteTime(path, 1700000000);
    age.reset();
    g_rewritePath = path;
    g_rewriteBytes = newer;
    g_rewriteAt = at;
    os::SetOpObserver(RewriteOnce);
    EXPECT_FALSE(Poll());
    os::SetOpObserver(nullptr);
    // An empty path proves that the rewrite ran, so the false above was not for some other reason.
    ASSERT_TRUE(g_rewritePath.empty()) << "the rewrite did not happen";
    EXPECT_FALSE(age);
    EXPECT_TRUE(Poll());
    ExpectRecord(record, Record(45200, {"1", "2", "3", "4", "5", "6", "7"}));
  }
}

}  // namespace
