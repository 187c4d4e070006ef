// The backup names of a settings file whose reading stopped: a copy that could not be made takes no
// name, the names never run out for good while torn copies hold them, and no backup whose bytes
// are not in the new copy is ever replaced.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "os/File.h"
#include "store/SettingsFile.h"
#include "tests/native/TestFiles.h"

namespace {

using testfiles::ReadBytes;
using testfiles::WriteBytes;

class Backup : public ::testing::Test {
 protected:
  void TearDown() override { os::ClearFaults(); }
  std::string Name(int n) const { return Unit2z::BackupPathFor(path, n); }
  // The backups there are, by number.
  std::map<int, std::string> Backups() const {
    std::map<int, std::string> found;
    for (int n = 1; n <= Unit2z::kBackupNames; ++n) {
      if (auto bytes = ReadBytes(Name(n))) found[n] = *bytes;
    }
    return found;
  }
  testfiles::TempFolder dir;
  const std::string path = dir.File("k318z.dat");
  // A file of more than one read chunk, so that a copy can be cut short between chunks.
  const std::string file = std::string(70000, 'a') + "\r\n" + std::string(70000, 'b') + "\r\n";
};

struct NamesCase {
  const char* name;
  // What each backup name holds before the keeping, by number; the rest are free.
  std::map<int, std::string> before;
  bool kept;
  int copyAt;  // the name that holds the file afterwards (0: none, every other name unchanged)
};

TEST_F(Backup, TheFileGoesUnderAFreeNameOrInPlaceOfATornCopyAndNothingElseIsReplaced) {
  const std::string other = "another file\r\n";
  const std::string longer = file + "more\r\n";
  auto all = [](const std::string& a, const std::string& b) {
    std::map<int, std::string> names;
    for (int n = 1; n <= Unit2z::kBackupNames; ++n) names[n] = n % 2 ? a : b;
    return names;
  };
  auto allBut = [&](int free) {
    std::map<int, std::string> names = all(other, longer);
    names.erase(free);
    return names;
  };
  const NamesCase cases[] = {
      {.name = "the last name free", .before = allBut(100), .kept = true, .copyAt = 100},
      {.name = "a free name before a torn copy",
       .before = {{1, other}, {2, ""}, {3, other}},
       .kept = true,
       .copyAt = 4},
      {.name = "every name torn (empty, or cut at 4096 bytes)",
       .before = all("", file.substr(0, 4096)),
       .kept = true,
       .copyAt = 1},
      {.name = "every name another file's, the last one torn",
       .before =
           [&] {
             std::map<int, std::string> names = all(other, longer);
             names[100] = file.substr(0, file.size() - 1);
             return names;
           }(),
       .kept = true,
       .copyAt = 100},
      {.name = "every name another file's, or longer, or the file's beginning changed",
       .before =
           [&] {
             std::map<int, std::string> names = all(other, longer);
             names[7] = "X" + file.substr(1, 4095);
             return names;
           }(),
       .kept = false,
       .copyAt = 0},
      {.name = "a backup holds the file already",
       .before = {{1, other}, {3, file}, {5, ""}},
       .kept = true,
       .copyAt = 0},
  };
  for (const NamesCase& c : cases) {
    SCOPED_TRACE(c.name);
    testfiles::TempFolder folder;
    const std::string at = folder.File("k318z.dat");
    WriteBytes(at, file);
    for (const auto& [n, bytes] : c.before) WriteBytes(Unit2z::BackupPathFor(at, n), bytes);
    EXPECT_EQ(Unit2z::KeepAsBackup(at), c.kept);
    EXPECT_EQ(ReadBytes(at), file);
    for (int n = 1; n <= Unit2z::kBackupNames; ++n) {
      auto now = ReadBytes(Unit2z::BackupPathFor(at, n));
      if (n == c.copyAt) {
        EXPECT_EQ(now, file) << n;
      } else {
        auto was = c.before.find(n);
        EXPECT_EQ(now, was == c.before.end() ? std::nullopt : std::optional(was->second)) << n;
      }
      EXPECT_EQ(testfiles::TempFilesBeside(Unit2z::BackupPathFor(at, n)),
                std::vector<std::string>{});
    }
  }
}

// A copy cut short (as by a full disk) takes no name and is not reported as made: the file stays
// where it is, every name stays free, and the next keeping makes the whole copy.
TEST_F(Backup, ACopyCutShortTakesNoNameAndTheNextOneIsWhole) {
  WriteBytes(path, file);
  for (os::Op op : {os::Op::Create, os::Op::Write, os::Op::Flush, os::Op::Replace}) {
    SCOPED_TRACE(static_cast<int>(op));
    os::FailNext(op, op == os::Op::Write ? 2 : 1);
    EXPECT_FALSE(Unit2z::KeepAsBackup(path));
    EXPECT_EQ(Backups(), (std::map<int, std::string>{}));
    EXPECT_EQ(testfiles::TempFilesBeside(Name(1)), std::vector<std::string>{});
  }
  os::ClearFaults();
  ASSERT_TRUE(Unit2z::KeepAsBackup(path));
  EXPECT_EQ(Backups(), (std::map<int, std::string>{{1, file}}));
  EXPECT_EQ(ReadBytes(path), file);
}

}  // namespace
