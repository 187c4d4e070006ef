#include "os/File.h"

#include <gtest/gtest.h>

#include <ctime>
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
  // Faults and the observer are set through free functions and so outlive the fixture object.
  // Without this reset, a fault that a test armed but did not use up would strike in a later test.
  void TearDown() override {
    os::ClearFaults();
    os::SetOpObserver(nullptr);
  }

  // The first count lines of the file, read through the layer.
  std::vector<std::string> ReadLines(const std::string& path, std::size_t count) {
    // EXPECT instead of ASSERT throughout, because gtest's ASSERT macros return without a value
    // and cannot stand in a function that returns one. After a failure the loop goes on and the
    // caller's comparison shows which lines differ.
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

  // gtest builds a new fixture object for each test, so each test gets its own TempFolder and can
  // reuse plain names such as "f.txt".
  testfiles::TempFolder dir;
};

struct ReaderCase {
  const char* name;
  // A std::string so that a case can hold NUL bytes. Such cases need the s suffix, since
  // converting a plain literal stops at the first NUL.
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
  // One byte, "b", is still unread here. It has no line break after it, yet the next read returns
  // it as a full line, and only then does AtEnd turn true.
  EXPECT_FALSE(in.AtEnd());
  ASSERT_TRUE(in.ReadLine(line));
  EXPECT_EQ(line, "b");
  EXPECT_TRUE(in.AtEnd());
}

// A CR that ends one buffer fill and its LF that starts the next must still make one line end.
TEST_F(FileTest, ReaderJoinsCrAndLfAcrossBufferFills) {
  const std::string path = dir.File("boundary.txt");
  // The offsets run from 65534 to 65537. At 65534 CR and LF both fit in the first 65536 bytes, at
  // 65535 the CR is its last byte and the LF opens the next fill, and from 65536 on both lie in
  // the second. The third line puts a lone CR at the same distance from its start, which must stay
  // in the text.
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
  // A digit every 4099 bytes breaks up the run of x. Since 4099 does not divide the chunk size, a
  // chunk that was lost, doubled or swapped moves the digits and the comparison fails, where a
  // uniform line could hide it.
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

  // A fault is used up when it strikes: the same Open succeeds a few lines below without
  // ClearFaults in between.
  os::FailNext(os::Op::Open);
  EXPECT_FALSE(in.Open(path));
  EXPECT_FALSE(in.IsOpen());

  ASSERT_TRUE(in.Open(path));
  // The old text must be gone after a failed read, so that a caller who misses the result does not
  // process the previous line again.
  std::string line = "stale";
  os::FailNext(os::Op::Read);
  EXPECT_FALSE(in.ReadLine(line));
  EXPECT_EQ(line, "");
  // No fault is armed any more and the file still holds both lines, so only the reader's own
  // memory of the failure can make this call fail.
  EXPECT_FALSE(in.ReadLine(line)) << "a failed reader must not go on as if nothing happened";

  os::FailNext(os::Op::Close);
  // A close that fails still leaves the reader closed. That is why the second Close has nothing to
  // do and succeeds.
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
  // Whether a folder can be opened depends on the system, so the test fixes only that IsOpen
  // agrees with what Open returned.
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
  // A folder and a missing path both give an empty mark, so the mark alone cannot tell them apart.
  EXPECT_FALSE(os::GetFileMark(folder));
  EXPECT_FALSE(os::GetFileMark(dir.File("missing")));
  ASSERT_TRUE(os::GetFileMark(file));
  EXPECT_EQ(os::GetFileMark(file)->Size, 5);

  EXPECT_FALSE(os::RemoveFile(folder));
  EXPECT_TRUE(testfiles::PathExists(folder));
  EXPECT_FALSE(os::RemoveFile(dir.File("missing")));
  // The refused removal must leave the file in place. The fault is then spent, and the same call
  // removes the file for real.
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
  // Writing the bytes sets a new time, so the old time is put back afterwards. The mark then
  // differs from the first one by size alone, 4 bytes against 3.
  testfiles::SetWriteTime(file, 1700000000);
  EXPECT_NE(os::GetFileMark(file), first);
}

TEST_F(FileTest, WriterEndsEveryLineWithCrLfAndReplacesTheTarget) {
  const std::string target = dir.File("out.txt");
  // The old text is longer than the new one, so any tail of it left behind would show in the byte
  // comparison.
  WriteBytes(target, "old content that is longer than the new one\r\n");
  os::LineWriter out;
  ASSERT_TRUE(out.Create(target));
  // The views are valid because the list of strings lives until the loop ends. The empty string
  // must come out as a bare CR LF, and the NUL and the trailing blank must be kept.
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
  // The 20000 lines add up to 228890 bytes with their line breaks.
  for (int i = 0; i < 20000; ++i) {
    std::string line = "line " + std::to_string(i);
    ASSERT_TRUE(out.WriteLine(line));
    expected += line + "\r\n";
  }
  // Before Commit the new text is in one temporary file next to the target, and the target still
  // has its old bytes.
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
    // No Commit and no Abort: the destructor alone has to drop the temporary file. The braces make
    // it run before the checks below.
    os::LineWriter out;
    ASSERT_TRUE(out.Create(target));
    ASSERT_TRUE(out.WriteLine("new"));
  }
  {
    os::LineWriter out;
    ASSERT_TRUE(out.Create(fresh));
    ASSERT_TRUE(out.WriteLine("new"));
    out.Abort();
    // Abort is final for this write. A Commit after it must report failure and must not create the
    // target.
    EXPECT_FALSE(out.Commit({}));
  }
  EXPECT_EQ(ReadBytes(target), "old\r\n");
  EXPECT_FALSE(testfiles::PathExists(fresh));
  EXPECT_EQ(testfiles::TempFilesBeside(target), std::vector<std::string>{});
  EXPECT_EQ(testfiles::TempFilesBeside(fresh), std::vector<std::string>{});
}

// nth counts the calls of op from the moment the fault is armed: {Write, 2} lets the first write
// pass and fails the second.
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

  // Create succeeds although a folder has the target's name, because the temporary file gets a
  // name of its own. The conflict comes up only when Commit tries to replace the folder. The same
  // writer is usable again after its failed Create.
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
  // The path is taken before Abort, while the probe still has its temporary file.
  const std::string last = probe.TempPath();
  probe.Abort();
  // "<target>.<pid>-<serial>.tmp": the next writer of this process takes the serials after it.
  const std::size_t dash = last.rfind('-');
  // stoul stops at the first character that is not a digit, so "7.tmp" gives 7. The obstacles then
  // take 8, 9 and 10.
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
  // Four obstacles were set up and this helper counts three of them. A higher number would mean
  // that a writer left a file of its own.
  EXPECT_EQ(testfiles::TempFilesBeside(target).size(), 3u) << "only the obstacles are left";
}

// A replace refused while a reader holds the target is tried again, as often as the policy says.
TEST_F(FileTest, CommitRetriesAReplaceRefusedWhileTheTargetIsHeld) {
  // Where a held file does not block others, no replace would be refused and the test would prove
  // nothing.
  if (!testfiles::HeldFile::Enforced()) GTEST_SKIP() << "no share modes on this system";
  struct Case {
    int tries;
    bool placed;
  };
  for (const Case& c : {Case{.tries = 5, .placed = true}, Case{.tries = 2, .placed = false}}) {
    SCOPED_TRACE(c.tries);
    const std::string target = dir.File("held.txt");
    WriteBytes(target, "old\r\n");
    // The holder lets go in time for the third replace. Five tries place the file at attempt 3 and
    // stop there; two tries are used up while it is still held, and the old bytes stay.
    testfiles::HeldUntil reader(target, os::Op::Replace, 3);
    ASSERT_TRUE(reader.Held());
    os::LineWriter out;
    ASSERT_TRUE(out.Create(target));
    ASSERT_TRUE(out.WriteLine("new"));
    EXPECT_EQ(out.Commit({.Tries = c.tries, .PauseMs = 1}), c.placed);
    EXPECT_EQ(reader.Attempts(), c.placed ? 3 : 2);
    // With two tries the target is still held here. It has to be free before it is read, and
    // before the next case writes it again.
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
  // The file a writer has open is the temporary one, so the sharing is checked there and not on
  // the target.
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
  // The same reader opens the file once it is free, so a refused open leaves the object usable.
  EXPECT_TRUE(in.Open(path));
}

// ---- Copy to a new name ------------------------------------------------------------------------

// Whatever holds the name, before the copy or from the moment the copy is complete, keeps it.
TEST_F(FileTest, CopyToANewNameNeverOverwritesWhatHasTheName) {
  const std::string from = dir.File("from.txt"), to = dir.File("to.txt");
  const std::string bytes = "a\r\nb\nc\0d\re"s + std::string(3 * kChunk, 'x');
  WriteBytes(from, bytes);
  ASSERT_TRUE(os::CopyToNewFile(from, to, {}));
  EXPECT_EQ(ReadBytes(to), bytes);
  EXPECT_EQ(ReadBytes(from), bytes);
  EXPECT_EQ(testfiles::TempFilesBeside(to), std::vector<std::string>{});

  WriteBytes(to, "there before");
  EXPECT_FALSE(os::CopyToNewFile(from, to, {}));
  EXPECT_EQ(ReadBytes(to), "there before");

  const std::string folder = dir.File("folder");
  ASSERT_TRUE(testfiles::MakeFolder(folder));
  EXPECT_FALSE(os::CopyToNewFile(from, folder, {}));
  EXPECT_FALSE(os::FileExists(folder));

  // Another writer takes the name while the copy is being put in place.
  static std::string* racer = nullptr;
  const std::string late = dir.File("late.txt");
  racer = new std::string(late);
  os::SetOpObserver([](os::Op op) {
    if (op == os::Op::Replace && racer) {
      WriteBytes(*racer, "took the name");
      delete racer;
      racer = nullptr;
    }
  });
  EXPECT_FALSE(os::CopyToNewFile(from, late, {}));
  os::SetOpObserver(nullptr);
  EXPECT_EQ(ReadBytes(late), "took the name");
  for (const std::string& name : {to, folder, late}) {
    EXPECT_EQ(testfiles::TempFilesBeside(name), std::vector<std::string>{}) << name;
  }
}

// A copy that fails at any step, in its middle as at its ends, leaves nothing under the new name
// and no temporary file, and the source as it was.
TEST_F(FileTest, CopyFailingAtAnyStepLeavesNoPartialFile) {
  const std::string from = dir.File("from.txt"), to = dir.File("to.txt");
  const std::string bytes(3 * kChunk + 17, 'y');
  WriteBytes(from, bytes);
  const FaultCase faults[] = {
      {os::Op::Copy, 1, "start"},
      {os::Op::Open, 1, "opening the source"},
      {os::Op::Create, 1, "creating"},
      {os::Op::Read, 2, "second chunk read"},
      {os::Op::Write, 2, "second chunk written"},
      {os::Op::Write, 4, "last chunk written"},
      {os::Op::Flush, 1, "flush"},
      {os::Op::Close, 1, "close"},
      {os::Op::Replace, 1, "naming the copy"},
  };
  for (const auto& f : faults) {
    SCOPED_TRACE(f.name);
    os::FailNext(f.op, f.nth);
    EXPECT_FALSE(os::CopyToNewFile(from, to, {}));
    os::ClearFaults();
    EXPECT_FALSE(testfiles::PathExists(to));
    EXPECT_EQ(testfiles::TempFilesBeside(to), std::vector<std::string>{});
    EXPECT_EQ(ReadBytes(from), bytes);
  }
}

// ---- Temporary files a killed write left --------------------------------------------------------

// The writer's own names for its target, untouched for long, are cleared at its first write and
// after a failed one; a recent one, another target's, another name and a folder stay.
TEST_F(FileTest, WriterClearsOnlyItsOwnStaleTemporaryFiles) {
  const std::string target = dir.File("k318.dat");
  const std::int64_t longAgo = 1700000000, now = static_cast<std::int64_t>(std::time(nullptr));
  const std::int64_t recent = now - os::LineWriter::kStaleTempSeconds / 2;
  struct Left {
    std::string name;
    std::int64_t writtenAt;
    bool cleared;
  };
  const std::vector<Left> left = {
      {.name = "k318.dat.4242-7.tmp", .writtenAt = longAgo, .cleared = true},
      {.name = "k318.dat.1-12345.tmp", .writtenAt = longAgo, .cleared = true},
      {.name = "k318.dat.4242-8.tmp", .writtenAt = recent, .cleared = false},
      {.name = "k318.dat.4242-9.tmp", .writtenAt = now + 3600, .cleared = false},
      {.name = "k318.dat.tmp", .writtenAt = longAgo, .cleared = false},
      {.name = "k318.dat.x-1.tmp", .writtenAt = longAgo, .cleared = false},
      {.name = "k318.dat.12-.tmp", .writtenAt = longAgo, .cleared = false},
      {.name = "k318.dat.12-3.tmp.txt", .writtenAt = longAgo, .cleared = false},
      {.name = "k318.dat.bak.12-3.tmp", .writtenAt = longAgo, .cleared = false},
      {.name = "k318.da.12-3.tmp", .writtenAt = longAgo, .cleared = false},
      {.name = "xk318.dat.12-3.tmp", .writtenAt = longAgo, .cleared = false},
  };
  auto plant = [&] {
    for (const Left& l : left) {
      WriteBytes(dir.File(l.name), "left\r\n");
      testfiles::SetWriteTime(dir.File(l.name), l.writtenAt);
    }
  };
  auto write = [&](const char* content) {
    os::LineWriter out;
    return out.Create(target) && out.WriteLine(content) && out.Commit({});
  };
  const std::string folder = dir.File("k318.dat.4242-10.tmp");
  ASSERT_TRUE(testfiles::MakeFolder(folder));
  plant();
  ASSERT_TRUE(write("first"));
  for (const Left& l : left)
    EXPECT_EQ(testfiles::PathExists(dir.File(l.name)), !l.cleared) << l.name;
  EXPECT_TRUE(testfiles::PathExists(folder));

  // A write that fails: the next one clears again.
  plant();
  os::FailNext(os::Op::Write);
  EXPECT_FALSE(write("failed"));
  plant();
  ASSERT_TRUE(write("after"));
  EXPECT_EQ(ReadBytes(target), "after\r\n");
  for (const Left& l : left)
    EXPECT_EQ(testfiles::PathExists(dir.File(l.name)), !l.cleared) << l.name;
}

// On Windows a writer holds its temporary file without delete sharing: however old its time, a
// file someone still holds is not cleared.
TEST_F(FileTest, WriterLeavesAStaleNameThatSomeoneHolds) {
  if (!testfiles::HeldFile::Enforced()) GTEST_SKIP() << "no share modes on this system";
  const std::string target = dir.File("k318.dat"), held = dir.File("k318.dat.4242-7.tmp");
  WriteBytes(held, "being written\r\n");
  testfiles::SetWriteTime(held, 1700000000);
  testfiles::HeldFile writer(held, true, true);
  ASSERT_TRUE(writer.Held());
  os::LineWriter out;
  ASSERT_TRUE(out.Create(target));
  ASSERT_TRUE(out.WriteLine("new"));
  ASSERT_TRUE(out.Commit({}));
  writer.Release();
  EXPECT_EQ(ReadBytes(held), "being written\r\n");
}

}  // namespace
