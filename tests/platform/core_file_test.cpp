#include <gtest/gtest.h>

#include <filesystem>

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
  for (AtomicWriteStep step : {AtomicWriteStep::Open, AtomicWriteStep::Write, AtomicWriteStep::Sync, AtomicWriteStep::Rename}) {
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
