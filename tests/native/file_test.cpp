#include "os/File.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/native/TestFiles.h"

namespace {

using namespace std::string_literals;
using testfiles::ReadBytes;
using testfiles::WriteBytes;

// The reader fills its buffer in chunks of this size; lines that straddle it are the risky ones.
constexpr std::size_t kChunk = std::size_t{64} * 1024;

class FileTest : public ::testing::Test {
 protected:
  void TearDown() override {
    os::ClearFaults();
    os::SetOpObserver(nullptr);
  }

  // The first count lines of the file, read through the layer.
  std::vector<std::string> ReadLines(const std::string& path, std::size_t count) {
    os::LineReader in;
    std::vector<std::string> lines;
    EXPECT_TRUE(in.Open(path));
    std::string line;
    for (std::size_t i = 0; i < count; ++i) {
      EXPECT_TRUE(in.ReadLine(line)) << "line " << i + 1;
      lines.push_back(line);
    }
    EXPECT_TRUE(in.Close());
    return lines;
  }

  testfiles::TempFolder dir;
};

struct ReaderCase {
  const char* name;
  std::string bytes;
  std::vector<std::string> lines;  // then two more lines, read as empty
};

TEST_F(FileTest, ReaderSplitsLinesAtLfDroppingOneCrBeforeIt) {
  // clang-format off
  const ReaderCase cases[] = {
      {.name = "LF",                          .bytes = "a\nb\n",                 .lines = {"a", "b"}},
      {.name = "CRLF",                        .bytes = "a\r\nb\r\n",             .lines = {"a", "b"}},
      {.name = "mixed",                       .bytes = "a\r\nb\nc\r\n",          .lines = {"a", "b", "c"}},
      {.name = "lone CR is a byte",           .bytes = "a\rb\r\n\rc\n",          .lines = {"a\rb", "\rc"}},
      {.name = "only one CR dropped",         .bytes = "a\r\r\n",                .lines = {"a\r"}},
      {.name = "no final line break",         .bytes = "a\r\nlast",              .lines = {"a", "last"}},
      {.name = "NUL bytes",                   .bytes = "a\0b\r\n\0\n"s,          .lines = {"a\0b"s, "\0"s}},
      {.name = "bytes no CP932 text has",     .bytes = "\x81\r\n\xFD\xFF\x80\n", .lines = {"\x81", "\xFD\xFF\x80"}},
      {.name = "empty lines",                 .bytes = "\r\n\n\r\n",             .lines = {"", "", ""}},
      {.name = "leading and trailing blanks", .bytes = " a \t\r\n",              .lines = {" a \t"}},
      {.name = "empty file",                  .bytes = "",                       .lines = {}},
  };
  // clang-format on
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir.File("lines.txt");
    WriteBytes(path, c.bytes);
    std::vector<std::string> expected = c.lines;
    expected.insert(expected.end(), {"", ""});
    EXPECT_EQ(ReadLines(path, expected.size()), expected);
  }
}

TEST_F(FileTest, ReaderReportsTheEndOnlyAfterTheLastByte) {
  const std::string path = dir.File("end.txt");
  WriteBytes(path, "a\r\nb");
  os::LineReader in;
  ASSERT_TRUE(in.Open(path));
  std::string line;
  ASSERT_TRUE(in.ReadLine(line));
  EXPECT_FALSE(in.AtEnd());
  ASSERT_TRUE(in.ReadLine(line));
  EXPECT_EQ(line, "b");
  EXPECT_TRUE(in.AtEnd());
}

// A CR that ends one buffer fill and its LF that starts the next must still make one line end.
TEST_F(FileTest, ReaderJoinsCrAndLfAcrossBufferFills) {
  const std::string path = dir.File("boundary.txt");
  for (std::size_t crAt = kChunk - 2; crAt <= kChunk + 1; ++crAt) {
    SCOPED_TRACE("CR at offset " + std::to_string(crAt));
    const std::string first(crAt, 'a');
    WriteBytes(path, first + "\r\nsecond\r\n" + first + "\rx\r\n");
    EXPECT_EQ(ReadLines(path, 4), (std::vector<std::string>{first, "second", first + "\rx", ""}));
  }
  // Same at the second fill, after a line that started inside the first.
  const std::string shortLine(100, 'b'), rest(kChunk - 100 - 2 + kChunk - 1, 'c');
  WriteBytes(path, shortLine + "\r\n" + rest + "\r\nend");
  EXPECT_EQ(ReadLines(path, 3), (std::vector<std::string>{shortLine, rest, "end"}));
}

TEST_F(FileTest, ReaderReadsALineOfOneMebibyte) {
  const std::string path = dir.File("long.txt");
  std::string big(1 << 20, 'x');
  for (std::size_t i = 0; i < big.size(); i += 4099) big[i] = static_cast<char>('0' + i % 10);
  WriteBytes(path, "head\r\n" + big + "\r\ntail");
  EXPECT_EQ(ReadLines(path, 4), (std::vector<std::string>{"head", big, "tail", ""}));
}

TEST_F(FileTest, ReaderFailuresAreReportedAndStick) {
  const std::string path = dir.File("f.txt");
  WriteBytes(path, "a\r\nb\r\n");
  os::LineReader in;
  EXPECT_FALSE(in.Open(dir.File("missing.txt")));
  EXPECT_FALSE(in.IsOpen());

  os::FailNext(os::Op::Open);
  EXPECT_FALSE(in.Open(path));
  EXPECT_FALSE(in.IsOpen());

  ASSERT_TRUE(in.Open(path));
  std::string line = "stale";
  os::FailNext(os::Op::Read);
  EXPECT_FALSE(in.ReadLine(line));
  EXPECT_EQ(line, "");
  EXPECT_FALSE(in.ReadLine(line)) << "a failed reader must not go on as if nothing happened";

  os::FailNext(os::Op::Close);
  EXPECT_FALSE(in.Close());
  EXPECT_FALSE(in.IsOpen());
  EXPECT_TRUE(in.Close()) << "closing a closed reader is a no-op";
}

// Reading a folder as a file fails instead of yielding empty lines.
TEST_F(FileTest, ReaderOnAFolderDoesNotReadEmptyLines) {
  ASSERT_TRUE(testfiles::MakeFolder(dir.File("sub")));
  os::LineReader in;
  std::string line;
  const bool opened = in.Open(dir.File("sub"));
  EXPECT_EQ(in.IsOpen(), opened);
  // Refused at the open, or opened (as POSIX allows) and failed at the first read: no line.
  EXPECT_FALSE(in.ReadLine(line)) << (opened ? "opened" : "refused") << ", then read a line";
}

TEST_F(FileTest, ExistenceMarkAndRemovalIgnoreFolders) {
  const std::string file = dir.File("f.txt"), folder = dir.File("sub");
  WriteBytes(file, "12345");
  ASSERT_TRUE(testfiles::MakeFolder(folder));

  EXPECT_TRUE(os::FileExists(file));
  EXPECT_FALSE(os::FileExists(folder));
  EXPECT_FALSE(os::FileExists(dir.File("missing")));
  EXPECT_FALSE(os::GetFileMark(folder));
  EXPECT_FALSE(os::GetFileMark(dir.File("missing")));
  ASSERT_TRUE(os::GetFileMark(file));
  EXPECT_EQ(os::GetFileMark(file)->Size, 5);

  EXPECT_FALSE(os::RemoveFile(folder));
  EXPECT_TRUE(testfiles::PathExists(folder));
  EXPECT_FALSE(os::RemoveFile(dir.File("missing")));
  os::FailNext(os::Op::Remove);
  EXPECT_FALSE(os::RemoveFile(file));
  EXPECT_TRUE(os::FileExists(file));
  EXPECT_TRUE(os::RemoveFile(file));
  EXPECT_FALSE(testfiles::PathExists(file));
}

TEST_F(FileTest, MarkChangesWithWriteTimeOrSizeAlone) {
  const std::string file = dir.File("f.txt");
  WriteBytes(file, "abc");
  testfiles::SetWriteTime(file, 1700000000);
  const auto first = os::GetFileMark(file);
  ASSERT_TRUE(first);
  EXPECT_EQ(os::GetFileMark(file), first);

  testfiles::SetWriteTime(file, 1700000001);  // same two-second step of an MS-DOS time
  EXPECT_NE(os::GetFileMark(file), first);

  WriteBytes(file, "abcd");
  testfiles::SetWriteTime(file, 1700000000);
  EXPECT_NE(os::GetFileMark(file), first);
}

TEST_F(FileTest, WriterEndsEveryLineWithCrLfAndReplacesTheTarget) {
  const std::string target = dir.File("out.txt");
  WriteBytes(target, "old content that is longer than the new one\r\n");
  os::LineWriter out;
  ASSERT_TRUE(out.Create(target));
  for (std::string_view line : {"a"s, ""s, "漢字 "s, "x\0y"s}) ASSERT_TRUE(out.WriteLine(line));
  ASSERT_TRUE(out.Commit({}));
  EXPECT_EQ(ReadBytes(target), "a\r\n\r\n漢字 \r\nx\0y\r\n"s);
  EXPECT_EQ(testfiles::TempFilesBeside(target), std::vector<std::string>{});
}

// Enough lines that the writer hands chunks to the system before Commit.
TEST_F(FileTest, WriterKeepsTheTargetUntilCommitEvenForLargeFiles) {
  const std::string target = dir.File("big.txt");
  WriteBytes(target, "old\r\n");
  std::string expected;
  os::LineWriter out;
  ASSERT_TRUE(out.Create(target));
  for (int i = 0; i < 20000; ++i) {
    std::string line = "line " + std::to_string(i);
    ASSERT_TRUE(out.WriteLine(line));
    expected += line + "\r\n";
  }
  EXPECT_EQ(testfiles::TempFilesBeside(target).size(), 1u);
  EXPECT_EQ(ReadBytes(target), "old\r\n");
  ASSERT_TRUE(out.Commit({}));
  EXPECT_EQ(ReadBytes(target), expected);
  EXPECT_EQ(testfiles::TempFilesBeside(target), std::vector<std::string>{});
}

TEST_F(FileTest, WriterAbandonedOrAbortedLeavesTargetAndNoTempFile) {
  const std::string target = dir.File("out.txt"), fresh = dir.File("fresh.txt");
  WriteBytes(target, "old\r\n");
  {
    os::LineWriter out;
    ASSERT_TRUE(out.Create(target));
    ASSERT_TRUE(out.WriteLine("new"));
  }
  {
    os::LineWriter out;
    ASSERT_TRUE(out.Create(fresh));
    ASSERT_TRUE(out.WriteLine("new"));
    out.Abort();
    EXPECT_FALSE(out.Commit({}));
  }
  EXPECT_EQ(ReadBytes(target), "old\r\n");
  EXPECT_FALSE(testfiles::PathExists(fresh));
  EXPECT_EQ(testfiles::TempFilesBeside(target), std::vector<std::string>{});
  EXPECT_EQ(testfiles::TempFilesBeside(fresh), std::vector<std::string>{});
}

struct FaultCase {
  os::Op op;
  int nth;
  const char* name;
};

// Every step of a write failing: the target keeps its old bytes (or stays absent), no temp file.
TEST_F(FileTest, WriterFailureAtAnyStepLeavesTheTargetAsItWas) {
  const FaultCase faults[] = {
      {.op = os::Op::Create, .nth = 1, .name = "create"},
      {.op = os::Op::Write, .nth = 1, .name = "first line"},
      {.op = os::Op::Write, .nth = 2, .name = "second line"},
      {.op = os::Op::Write, .nth = 3000, .name = "line after a chunk went out"},
      {.op = os::Op::Write, .nth = 5000, .name = "last line"},
      {.op = os::Op::Flush, .nth = 1, .name = "flush"},
      {.op = os::Op::Close, .nth = 1, .name = "close"},
      {.op = os::Op::Replace, .nth = 1, .name = "replace"},
  };
  for (bool hadOld : {true, false}) {
    for (const auto& f : faults) {
      SCOPED_TRACE(std::string(f.name) + (hadOld ? ", old file" : ", no old file"));
      const std::string target = dir.File(hadOld ? "old.txt" : "none.txt");
      if (hadOld) WriteBytes(target, "old\r\n");
      os::FailNext(f.op, f.nth);
      os::LineWriter out;
      bool ok = out.Create(target);
      for (int i = 0; i < 5000; ++i)
        ok = out.WriteLine("a line of text " + std::to_string(i)) && ok;
      ok = out.Commit({}) && ok;
      os::ClearFaults();
      EXPECT_FALSE(ok);
      EXPECT_EQ(ReadBytes(target), hadOld ? std::optional<std::string>("old\r\n") : std::nullopt);
      EXPECT_EQ(testfiles::TempFilesBeside(target), std::vector<std::string>{});
    }
  }
}

TEST_F(FileTest, WriterRefusesTargetsItCannotPlace) {
  const std::string folder = dir.File("sub");
  ASSERT_TRUE(testfiles::MakeFolder(folder));
  os::LineWriter out;
  EXPECT_FALSE(out.Create(dir.File("missing/out.txt")));
  EXPECT_FALSE(out.WriteLine("x"));
  EXPECT_FALSE(out.Commit({}));

  ASSERT_TRUE(out.Create(folder));
  ASSERT_TRUE(out.WriteLine("x"));
  EXPECT_FALSE(out.Commit({}));
  EXPECT_FALSE(os::FileExists(folder));
  EXPECT_TRUE(testfiles::PathExists(folder));
  EXPECT_EQ(testfiles::TempFilesBeside(folder), std::vector<std::string>{});
}

// The temporary name is the writer's own: whatever holds another name (the fixed name of older
// versions as a folder, the next candidates as a folder or as files a killed run left), the
// write goes through under a fresh name and leaves everything else as it was.
TEST_F(FileTest, WriterTakesAFreshTempNameAndTouchesOnlyItsOwn) {
  const std::string target = dir.File("k318.dat");
  WriteBytes(target, "old\r\n");
  os::LineWriter probe;
  ASSERT_TRUE(probe.Create(target));
  const std::string last = probe.TempPath();
  probe.Abort();
  // "<target>.<pid>-<serial>.tmp": the next writer of this process takes the serials after it.
  const std::size_t dash = last.rfind('-');
  const unsigned serial = static_cast<unsigned>(std::stoul(last.substr(dash + 1)));
  auto candidate = [&](unsigned n) {
    return last.substr(0, dash + 1) + std::to_string(n) + ".tmp";
  };
  ASSERT_TRUE(testfiles::MakeFolder(target + ".tmp"));
  ASSERT_TRUE(testfiles::MakeFolder(candidate(serial + 1)));
  WriteBytes(candidate(serial + 2), "stale\r\n");
  WriteBytes(candidate(serial + 3), "stale\r\n");

  for (const char* content : {"new", "newer"}) {
    os::LineWriter out;
    ASSERT_TRUE(out.Create(target)) << content;
    ASSERT_TRUE(out.WriteLine(content));
    ASSERT_TRUE(out.Commit({}));
    EXPECT_EQ(ReadBytes(target), std::string(content) + "\r\n");
  }
  EXPECT_TRUE(testfiles::PathExists(target + ".tmp"));
  EXPECT_TRUE(testfiles::PathExists(candidate(serial + 1)));
  EXPECT_EQ(ReadBytes(candidate(serial + 2)), "stale\r\n");
  EXPECT_EQ(ReadBytes(candidate(serial + 3)), "stale\r\n");
  EXPECT_EQ(testfiles::TempFilesBeside(target).size(), 3u) << "only the obstacles are left";
}

// A replace refused while a reader holds the target is tried again, as often as the policy says.
TEST_F(FileTest, CommitRetriesAReplaceRefusedWhileTheTargetIsHeld) {
  if (!testfiles::HeldFile::Enforced()) GTEST_SKIP() << "no share modes on this system";
  struct Case {
    int tries;
    bool placed;
  };
  for (const Case& c : {Case{.tries = 5, .placed = true}, Case{.tries = 2, .placed = false}}) {
    SCOPED_TRACE(c.tries);
    const std::string target = dir.File("held.txt");
    WriteBytes(target, "old\r\n");
    testfiles::HeldUntil reader(target, os::Op::Replace, 3);
    ASSERT_TRUE(reader.Held());
    os::LineWriter out;
    ASSERT_TRUE(out.Create(target));
    ASSERT_TRUE(out.WriteLine("new"));
    EXPECT_EQ(out.Commit({.Tries = c.tries, .PauseMs = 1}), c.placed);
    EXPECT_EQ(reader.Attempts(), c.placed ? 3 : 2);
    reader.Release();
    EXPECT_EQ(ReadBytes(target), c.placed ? "new\r\n" : "old\r\n");
    EXPECT_EQ(testfiles::TempFilesBeside(target), std::vector<std::string>{});
  }
}

// Others may read a file while we read or write it, but not write it.
TEST_F(FileTest, OpenFilesGrantReadSharingOnly) {
  if (!testfiles::HeldFile::Enforced()) GTEST_SKIP() << "no share modes on this system";
  const std::string path = dir.File("shared.txt");
  WriteBytes(path, "a\r\n");
  {
    os::LineReader in;
    ASSERT_TRUE(in.Open(path));
    EXPECT_TRUE(testfiles::CanOpen(path, false));
    EXPECT_FALSE(testfiles::CanOpen(path, true));
  }
  os::LineWriter out;
  ASSERT_TRUE(out.Create(path));
  const std::string temp = out.TempPath();
  EXPECT_TRUE(testfiles::CanOpen(temp, false));
  EXPECT_FALSE(testfiles::CanOpen(temp, true));
  out.Abort();
}

// A reader that locks others out of reading makes the open fail.
TEST_F(FileTest, ReaderOpenFailsWhileAWriterHoldsTheFile) {
  if (!testfiles::HeldFile::Enforced()) GTEST_SKIP() << "no share modes on this system";
  const std::string path = dir.File("held.txt");
  WriteBytes(path, "a\r\n");
  testfiles::HeldFile writer(path, true, false);
  ASSERT_TRUE(writer.Held());
  os::LineReader in;
  EXPECT_FALSE(in.Open(path));
  writer.Release();
  EXPECT_TRUE(in.Open(path));
}

}  // namespace
