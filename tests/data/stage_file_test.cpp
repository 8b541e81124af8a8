/*
 * Tests the arithmetic that turns map coordinates into a tile index, the check on a map header,
 * and the search for numbered files. The search tests create files in a temporary folder and
 * compare the returned paths. They reuse one result vector, which shows that each call replaces
 * its content.
 */
#include <gtest/gtest.h>

#include "data/stage_cell.h"
#include "data/stage_file.h"
#include "tests/support/temp_dir.h"

namespace {
std::string U8(const char8_t* s) { return std::string(reinterpret_cast<const char*>(s)); }
}  // namespace

TEST(CellIndex, ClampsIntoTheMap) {
  struct Case {
    int x, y, width, height, bits, expected;
  };
  const Case cases[] = {
      {-3, -1, 20, 15, 5, 0},
      {25, 3, 20, 15, 5, 19 + (3 << 5)},
      {5, 40, 20, 15, 5, 5 + (14 << 5)},
      {15, 2, 16, 4, 4, 15 + (2 << 4)},  // a world map 16 wide: stride 16
      {0, 0, 1, 1, 0, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(CellIndex(c.x, c.y, c.width, c.height, c.bits), c.expected) << c.x << "," << c.y;
}

TEST(CellIndex, BinaryDigitsAndHeaderCheck) {
  const unsigned in[] = {0, 1, 15, 16, 19, 20, 32};
  const int digits[] = {0, 1, 4, 5, 5, 5, 6};
  for (int i = 0; i < 7; ++i) EXPECT_EQ(CountBinaryDigits(in[i]), digits[i]) << in[i];

  EXPECT_TRUE(IsMapHeaderSound(20, 15, 5, 480));
  EXPECT_TRUE(IsMapHeaderSound(20, 15, 5, (14 << 5) + 20));  // the last row's spare cells may be absent
  EXPECT_FALSE(IsMapHeaderSound(20, 15, 5, (14 << 5) + 19));
  EXPECT_FALSE(IsMapHeaderSound(0, 15, 5, 480));
  EXPECT_FALSE(IsMapHeaderSound(20, 0, 5, 480));
  EXPECT_FALSE(IsMapHeaderSound(20, 15, 4, 1000));  // a row wider than its stride
  EXPECT_FALSE(IsMapHeaderSound(20, 15, 40, 1LL << 40));
  EXPECT_FALSE(IsMapHeaderSound(20, 15, -1, 480));
  // The needed count is 2^60 and has to be worked out in 64 bits; in 32 bits it would wrap to 0
  // and the header would pass.
  EXPECT_FALSE(IsMapHeaderSound(1 << 30, 1 << 30, 30, 1LL << 31));
}

TEST(ListNumberedFiles, HighestNumberFirstWhateverTheCase) {
  TempGameDir dir;
  dir.WriteFile("data/stg/S1.stg_000", "a");
  dir.WriteFile("data/stg/s1.STG_012", "b");
  dir.WriteFile("data/stg/S1.stg_12", "not three digits");
  dir.WriteFile("data/stg/S10.stg_013", "another stage");
  dir.MakeDir("data/stg/S1.stg_100");  // a folder is no file
  std::vector<std::string> found;
  ListNumberedFiles("data\\stg\\S1.dat", "stg", found);
  // Paths are built from the request, with its .dat replaced by the given extension, and not from
  // the names on disk: s1.STG_012 comes back as S1.stg_012.
  EXPECT_EQ(found, (std::vector<std::string>{"data\\stg\\S1.stg_012", "data\\stg\\S1.stg_000"}));

  dir.WriteFile("data/stg/S2_003", "no extension");
  // A name without an extension gets none, so the number follows it directly.
  ListNumberedFiles("DATA\\stg\\S2", "stg", found);
  EXPECT_EQ(found, (std::vector<std::string>{"DATA\\stg\\S2_003"}));

  ListNumberedFiles("data\\stg\\Missing.stg", "stg", found);
  EXPECT_TRUE(found.empty());
  ListNumberedFiles("nofolder\\S1.stg", "stg", found);
  EXPECT_TRUE(found.empty());
  ListNumberedFiles("..\\S1.stg", "stg", found);
  EXPECT_TRUE(found.empty());
}

TEST(ListNumberedFiles, FolderNameWithBackslashTrailByte) {
  TempGameDir dir;
  dir.WriteFile(U8(u8"表/S1.stg_001"), "a");  // 表 is 0x95 0x5C in CP932
  std::vector<std::string> found;
  // The second byte of the folder name equals a backslash. Splitting the path byte by byte would
  // cut the name in half, so lead bytes have to be recognised.
  ListNumberedFiles("\x95\x5C\\S1.stg", "stg", found);
  EXPECT_EQ(found, (std::vector<std::string>{"\x95\x5C\\S1.stg_001"}));
}
