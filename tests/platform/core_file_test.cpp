#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/core/file.h"
#include "tests/support/temp_dir.h"

TEST(FileReader, ReportsShortReadsAndBytesLeft) {
  TempGameDir dir;
  dir.WriteFile("f.bin", "0123456789");
  FileReader f;
  ASSERT_TRUE(f.Open("f.bin"));
  EXPECT_EQ(f.Size(), 10u);
  char buf[8];
  EXPECT_TRUE(f.ReadExact(buf, 4));
  EXPECT_EQ(f.Remaining(), 6u);
  EXPECT_EQ(f.Read(buf, 8), 6u);
  EXPECT_EQ(f.Remaining(), 0u);
  EXPECT_FALSE(f.ReadExact(buf, 1));
  EXPECT_FALSE(f.Open("missing.bin"));
  EXPECT_FALSE(f.Open("."));  // a folder is not a file
}

TEST(FileReader, WholeFileIsBounded) {
  TempGameDir dir;
  dir.WriteFile("f.bin", std::string(100, 'x'));
  std::vector<uint8_t> data;
  EXPECT_TRUE(ReadWholeFile("f.bin", data, 100));
  EXPECT_EQ(data.size(), 100u);
  EXPECT_FALSE(ReadWholeFile("f.bin", data, 99));
}

TEST(AtomicFileWriter, ReplacesTheTarget) {
  TempGameDir dir;
  dir.WriteFile("save.dat", "old");
  AtomicFileWriter w;
  ASSERT_TRUE(w.Open("save.dat"));
  ASSERT_TRUE(w.Write("new data", 8));
  ASSERT_TRUE(w.Commit());
  EXPECT_EQ(TempGameDir::ReadFile("save.dat"), "new data");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator("."), std::filesystem::directory_iterator()), 1);
}

// Whatever step fails, the previous file stays whole and the failure is reported.
TEST(AtomicFileWriter, InterruptedAtEachStepKeepsTheOldFile) {
  for (AtomicWriteStep step :
       {AtomicWriteStep::Open, AtomicWriteStep::Write, AtomicWriteStep::Sync, AtomicWriteStep::Rename}) {
    TempGameDir dir;
    dir.WriteFile("save.dat", "old");
    SetAtomicWriteFault(step);
    AtomicFileWriter w;
    bool ok = w.Open("save.dat");
    ok = ok && w.Write("new data", 8);
    ok = ok && w.Commit();
    SetAtomicWriteFault(AtomicWriteStep::None);
    EXPECT_FALSE(ok) << static_cast<int>(step);
    EXPECT_EQ(TempGameDir::ReadFile("save.dat"), "old") << static_cast<int>(step);
  }
}

TEST(AtomicFileWriter, AbandonedWriterLeavesNothingBehind) {
  TempGameDir dir;
  {
    AtomicFileWriter w;
    ASSERT_TRUE(w.Open("new.dat"));
    w.Write("x", 1);
  }
  EXPECT_FALSE(HostFileExists("new.dat"));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator("."), std::filesystem::directory_iterator()), 0);
}

// A write cut short by a crash leaves its temporary file; the next write of the
// same target removes every such file of its target (the fixed name and the
// random names of earlier writers) and nothing else.
TEST(AtomicFileWriter, TheNextWriteRemovesTheTemporaryFilesCrashesLeft) {
  TempGameDir dir;
  dir.WriteFile("save.dat", "old");
  for (const char* stale : {"save.dat.tmp", "save.dat.tmpAbC123", "save.dat.tmpzz9ZZ9"}) dir.WriteFile(stale, "half");
  for (const char* other : {"save.dat.tmpnotes", "save.dat.tmp.txt", "other.dat.tmpAbC123", "save.dat2.tmp"})
    dir.WriteFile(other, "keep");
  AtomicFileWriter w;
  ASSERT_TRUE(w.Open("save.dat"));
  ASSERT_TRUE(w.Write("new", 3));
  ASSERT_TRUE(w.Commit());
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(".")) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"other.dat.tmpAbC123", "save.dat", "save.dat.tmp.txt", "save.dat.tmpnotes",
                                             "save.dat2.tmp"}));
  EXPECT_EQ(TempGameDir::ReadFile("save.dat"), "new");
}

// A link planted where the temporary file goes is replaced, not written through.
TEST(AtomicFileWriter, NeverWritesThroughALinkAtTheTemporaryName) {
  TempGameDir dir;
  dir.WriteFile("victim.txt", "mine");
  std::filesystem::create_symlink("victim.txt", "save.dat.tmp");
  AtomicFileWriter w;
  ASSERT_TRUE(w.Open("save.dat"));
  ASSERT_TRUE(w.Write("new", 3));
  ASSERT_TRUE(w.Commit());
  EXPECT_EQ(TempGameDir::ReadFile("victim.txt"), "mine");
  EXPECT_EQ(TempGameDir::ReadFile("save.dat"), "new");
}
