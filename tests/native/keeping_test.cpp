// Nothing the user stored is lost by a read: long lists are read whole, a file the reading could
// not take whole is reported so that the close keeps it, and an open refused by a program that
// holds the file for a moment is tried again.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "os/File.h"
#include "store/ParameterFile.h"
#include "store/SettingsFile.h"
#include "store/Unit2z.h"
#include "tests/native/TestFiles.h"

namespace {

using testfiles::Lines;
using testfiles::ReadBytes;
using testfiles::WriteBytes;
using Unit2z::ReadResult;

class Keeping : public ::testing::Test {
 protected:
  void TearDown() override {
    os::ClearFaults();
    Unit2z::ClearPresetStore();
  }
  static ReadResult Read(const std::string& file) {
    return Unit2z::ReadSettings(file, [](Unit2z::Position, std::int32_t) {});
  }
  testfiles::TempFolder dir;
  const std::string path = dir.File("k318z.dat");
};

// 100 000 entries in kind 1 (three times what the editor makes) and a few in the others.
std::string LongSettings() {
  std::string s = Lines({"196", "104", "193", "115", "0", "100000"});
  for (int i = 0; i < 100000; ++i) s += std::to_string(i) + "図寸mm\r\n";
  for (int k = 2; k <= 8; ++k) s += Lines({"2", "a" + std::to_string(k), ""});
  return s;
}

TEST_F(Keeping, ListsLongerThanTheEditorMakesAreReadAndWrittenBackByteForByte) {
  const std::string file = LongSettings();
  WriteBytes(path, file);
  ASSERT_EQ(Read(path), ReadResult::Whole);
  EXPECT_EQ(Unit2z::PresetCount[1], 100000);
  ASSERT_EQ(Unit2z::PresetList[1].size(), 100000u);
  EXPECT_EQ(Unit2z::PresetList[1][99999], "99999図寸mm");
  for (int k = 2; k <= 8; ++k) {
    EXPECT_EQ(Unit2z::PresetList[k], (std::vector<std::string>{"a" + std::to_string(k), ""}));
  }
  ASSERT_TRUE(Unit2z::WriteSettings(dir.File("again.dat"), {196, 104, 193, 115}));
  EXPECT_EQ(ReadBytes(dir.File("again.dat")), file);
}

// Whole exactly when writing the store back gives every line of the file as it stood.
TEST_F(Keeping, ReadSaysWhetherTheFileWasTakenWhole) {
  const std::string head = Lines({"196", "104", "193", "115", "0"});
  const std::string sevenZeros = Lines({"0", "0", "0", "0", "0", "0", "0"});
  struct Case {
    const char* name;
    std::string bytes;
    ReadResult result;
  };
  const Case cases[] = {
      {.name = "as the program writes it",
       .bytes = head + Lines({"2", "100", " 50 "}) + sevenZeros,
       .result = ReadResult::Whole},
      {.name = "empty", .bytes = "", .result = ReadResult::Whole},
      {.name = "ends after the screen type", .bytes = head, .result = ReadResult::Whole},
      {.name = "count 3 with one line",
       .bytes = head + Lines({"3", "only"}),
       .result = ReadResult::Whole},
      {.name = "LF only, no final line break",
       .bytes = "1\n2\n3\n4\n0\n1\nx\n0\n0\n0\n0\n0\n0\n1\nlast",
       .result = ReadResult::Whole},
      {.name = "count -2 before more",
       .bytes = head + Lines({"1", "x", "-2", "y"}) + sevenZeros,
       .result = ReadResult::Stopped},
      {.name = "count -2 before a list",
       .bytes = head + Lines({"1", "x", "-2", "0", "1", "y", "0", "0", "0", "0"}),
       .result = ReadResult::Stopped},
      {.name = "count -2 with empty lists after it, as the program writes it back",
       .bytes = head + Lines({"1", "x", "-2", "0", "0", "0", "0", "0", "0"}),
       .result = ReadResult::Whole},
      {.name = "a count of letters",
       .bytes = head + Lines({"abc", "2", "p", "q"}) + sevenZeros,
       .result = ReadResult::Stopped},
      {.name = "a position that reads as another number",
       .bytes = Lines({"+7", "104", "193", "115", "0"}) + Lines({"0"}) + sevenZeros,
       .result = ReadResult::Stopped},
      {.name = "a count beyond the file",
       .bytes = head + Lines({"1", "x", "2147483647", "y"}),
       .result = ReadResult::Stopped},
      {.name = "lines after the last kind",
       .bytes = head + Lines({"0"}) + sevenZeros + Lines({"9", "x"}),
       .result = ReadResult::Stopped},
      {.name = "a lone CR where the screen type stands",
       .bytes = "1\r\n2\r\n10\n34\r\n\r",
       .result = ReadResult::Stopped},
      {.name = "an empty line after the last kind",
       .bytes = head + Lines({"0"}) + sevenZeros + "\r\n",
       .result = ReadResult::Stopped},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteBytes(path, c.bytes);
    EXPECT_EQ(Read(path), c.result);
    EXPECT_EQ(ReadBytes(path), c.bytes);
  }
  os::RemoveFile(path);
  EXPECT_EQ(Read(path), ReadResult::NoFile);
  WriteBytes(path, head + Lines({"0"}) + sevenZeros);
  for (os::Op op : {os::Op::Open, os::Op::Read}) {
    os::FailNext(op);
    EXPECT_EQ(Read(path), ReadResult::Stopped) << static_cast<int>(op);
  }
}

// The close as the palette makes it after a read: the backup when the read says so, then the
// write. Every line the file had is afterwards in the backup, or where it stood in the new file.
TEST_F(Keeping, ADamagedLineAnywhereLeavesEveryByteInTheFileOrTheBackup) {
  const std::vector<std::string> lines = {"196",      "104", "193", "115", "0", "2", "100",
                                          "50図寸mm", "1",   "0.5", "0",   "3", "a", "b",
                                          "c",        "0",   "0",   "0",   "0", "1", "z"};
  // A line replaced by one of these, deleted, or doubled.
  const std::vector<std::string> replacements = {"x", "-1", "", "99999", "+1", "1 "};
  for (std::size_t at = 0; at < lines.size(); ++at) {
    for (std::size_t d = 0; d < replacements.size() + 2; ++d) {
      std::vector<std::string> damaged = lines;
      if (d < replacements.size()) {
        damaged[at] = replacements[d];
      } else if (d == replacements.size()) {
        damaged.erase(damaged.begin() + static_cast<std::ptrdiff_t>(at));
      } else {
        damaged.insert(damaged.begin() + static_cast<std::ptrdiff_t>(at), damaged[at]);
      }
      std::string bytes;
      for (const std::string& l : damaged) bytes += l + "\r\n";
      SCOPED_TRACE("line " + std::to_string(at + 1) + ", damage " + std::to_string(d));
      WriteBytes(path, bytes);
      os::RemoveFile(path + ".bak");
      std::int32_t pos[4] = {};
      ReadResult read = Unit2z::ReadSettings(
          path, [&](Unit2z::Position p, std::int32_t v) { pos[static_cast<int>(p)] = v; });
      if (read == ReadResult::Stopped) {
        ASSERT_TRUE(Unit2z::KeepAsBackup(path));
      }
      ASSERT_TRUE(Unit2z::WriteSettings(path, {pos[0], pos[1], pos[2], pos[3]}));
      if (auto backup = ReadBytes(path + ".bak")) {
        EXPECT_EQ(*backup, bytes);
        continue;
      }
      auto written = ReadBytes(path);
      ASSERT_TRUE(written);
      EXPECT_EQ(written->substr(0, bytes.size()), bytes) << "a line changed without a backup";
    }
  }
}

TEST_F(Keeping, BackupTakesTheFirstFreeNameAndNeverReplacesOne) {
  EXPECT_TRUE(Unit2z::KeepAsBackup(path)) << "no file: nothing to keep";
  EXPECT_FALSE(testfiles::PathExists(Unit2z::BackupPathFor(path, 1)));

  const std::string first = "1\r\nfirst\x81\x40\r\n", second = "2\nsecond";
  WriteBytes(path, first);
  ASSERT_TRUE(Unit2z::KeepAsBackup(path));
  EXPECT_EQ(Unit2z::BackupPathFor(path, 1), path + ".bak");
  EXPECT_EQ(ReadBytes(path + ".bak"), first);
  WriteBytes(path, second);
  ASSERT_TRUE(Unit2z::KeepAsBackup(path));
  EXPECT_EQ(ReadBytes(path + ".bak"), first);
  EXPECT_EQ(ReadBytes(path + ".bak2"), second);
  EXPECT_EQ(ReadBytes(path), second);

  // The file as a backup already holds it is kept: no second copy.
  ASSERT_TRUE(Unit2z::KeepAsBackup(path));
  EXPECT_FALSE(testfiles::PathExists(path + ".bak3"));

  // A copy that fails says so and leaves no half copy under the next name.
  WriteBytes(path, "3\nthird");
  os::FailNext(os::Op::Copy);
  EXPECT_FALSE(Unit2z::KeepAsBackup(path));
  EXPECT_FALSE(testfiles::PathExists(path + ".bak3"));
}

TEST_F(Keeping, SettingsHeldForAMomentAreWaitedForByACountOfTries) {
  if (!testfiles::HeldFile::Enforced()) GTEST_SKIP() << "no share modes on this system";
  const std::string file =
      Lines({"1", "2", "3", "4", "0", "1", "kept", "0", "0", "0", "0", "0", "0", "0"});
  WriteBytes(path, file);
  {
    testfiles::HeldUntil holder(path, os::Op::Open, 5);
    ASSERT_TRUE(holder.Held());
    EXPECT_EQ(Read(path), ReadResult::Whole);
    EXPECT_EQ(holder.Attempts(), 5);
    EXPECT_EQ(Unit2z::PresetList[1], std::vector<std::string>{"kept"});
  }
  {
    // Never released while the reader tries: held, which is no damage (the file is read later).
    testfiles::HeldUntil holder(path, os::Op::Open, 1000);
    EXPECT_EQ(Read(path), ReadResult::Held);
    EXPECT_EQ(holder.Attempts(), os::kWaitOutHolder.Tries);
  }
  EXPECT_EQ(ReadBytes(path), file);
}

TEST_F(Keeping, AParameterFileHeldForAMomentKeepsItsValues) {
  if (!testfiles::HeldFile::Enforced()) GTEST_SKIP() << "no share modes on this system";
  const std::string pathDat = dir.File("k318.dat");
  const std::string file = Lines({std::string(Unit2z::kParameterHeader), "10", "0.5", "", "30",
                                  "60", "90", "3", "15", "1", "1"});
  WriteBytes(pathDat, file);
  Unit2z::ParameterSet params;
  {
    testfiles::HeldUntil holder(pathDat, os::Op::Open, 5);
    ASSERT_TRUE(holder.Held());
    EXPECT_TRUE(Unit2z::ReadParameters(pathDat, params));
    EXPECT_EQ(holder.Attempts(), 5);
  }
  EXPECT_EQ(params.XRadius, "10");
  EXPECT_EQ(params.Tilt, "15");
  EXPECT_EQ(params.AngleMode, 1);
  EXPECT_EQ(ReadBytes(pathDat), file);
  {
    // Held past every try: false and the defaults.
    testfiles::HeldUntil holder(pathDat, os::Op::Open, 1000);
    EXPECT_FALSE(Unit2z::ReadParameters(pathDat, params));
    EXPECT_EQ(holder.Attempts(), os::kWaitOutHolder.Tries);
  }
  {
    // Told apart from a failure, and not removed: the file is read once the holder lets go.
    testfiles::HeldUntil holder(pathDat, os::Op::Open, 1000);
    EXPECT_EQ(Unit2z::ReadParameters(pathDat, params, os::OpenPolicy{}),
              Unit2z::ParameterRead::Held);
    EXPECT_EQ(holder.Attempts(), 1);
  }
  EXPECT_EQ(ReadBytes(pathDat), file);
  Unit2z::ParameterSet defaults;
  defaults.SetDefaults();
  EXPECT_EQ(params, defaults);
}

// A holder that lets go about 400 ms after the first refused open, as a scanner does: the start
// waits it out and reads every value. The tries pause between them (all of them at once would be
// over before it lets go) and are enough to span it.
TEST_F(Keeping, AHolderThatLetsGoAfter400MsIsWaitedOutAtTheStart) {
  if (!testfiles::HeldFile::Enforced()) GTEST_SKIP() << "no share modes on this system";
  const std::string settings =
      Lines({"1", "2", "3", "4", "0", "1", "kept", "0", "0", "0", "0", "0", "0", "0"});
  WriteBytes(path, settings);
  {
    testfiles::HeldUntil holder(path, os::Op::Open, testfiles::HeldUntil::AfterMs{400});
    ASSERT_TRUE(holder.Held());
    EXPECT_EQ(Read(path), ReadResult::Whole);
    EXPECT_GT(holder.Attempts(), 1);
    EXPECT_EQ(Unit2z::PresetList[1], std::vector<std::string>{"kept"});
  }
  const std::string pathDat = dir.File("k318.dat");
  const std::string params = Lines({std::string(Unit2z::kParameterHeader), "10", "0.5", "", "30",
                                    "60", "90", "3", "15", "1", "1"});
  WriteBytes(pathDat, params);
  Unit2z::ParameterSet read;
  {
    testfiles::HeldUntil holder(pathDat, os::Op::Open, testfiles::HeldUntil::AfterMs{400});
    ASSERT_TRUE(holder.Held());
    EXPECT_TRUE(Unit2z::ReadParameters(pathDat, read));
    EXPECT_GT(holder.Attempts(), 1);
  }
  EXPECT_EQ(read.XRadius, "10");
  EXPECT_EQ(read.Tilt, "15");
  EXPECT_EQ(read.RadiusMode, 1);
  EXPECT_EQ(read.AngleMode, 1);
  EXPECT_EQ(ReadBytes(pathDat), params);
}

}  // namespace
