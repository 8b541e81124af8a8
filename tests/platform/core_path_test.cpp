/*
 * Checks how game paths, written in CP932 with either slash and any case, are turned into names on
 * a case-sensitive disk. SetUp puts a small tree into a temporary folder, and the tests look names
 * up for reading or writing, then compare the status and the relative host path, or the file's
 * contents where two names could match.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/core/path.h"
#include "tests/support/temp_dir.h"

namespace {
std::string U8(const char8_t* s) { return std::string(reinterpret_cast<const char*>(s)); }
}  // namespace

// A tree copied from Windows: mixed case, and one name stored as raw CP932.
class PathTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir.WriteFile("Data/DataBase/System.dat", "s");
    dir.WriteFile(U8(u8"Wave/カーソル移動.wav"), "w");
    dir.WriteFile(std::string("bgm/") + std::string("ソング.mid"), "raw");  // CP932 bytes on disk
    dir.WriteFile("BMP/Back/Title.bmp", "b");
  }
  TempGameDir dir;
};

TEST_F(PathTest, MatchesEachComponentWhateverItsCase) {
  std::string host;
  ASSERT_EQ(ResolveDataPath("data\\database\\system.dat", host), PathStatus::Ok);
  EXPECT_EQ(host, "Data/DataBase/System.dat");
  ASSERT_EQ(ResolveDataPath("bmp/back\\TITLE.BMP", host), PathStatus::Ok);
  EXPECT_EQ(host, "BMP/Back/Title.bmp");
  EXPECT_EQ(ResolveDataPath("data\\database\\Land.dat", host), PathStatus::NotFound);
}

TEST_F(PathTest, DecodesBeforeSplittingOnBackslash) {
  // "ソ" is 0x83 0x5C: split byte by byte, the name would break in two.
  std::string host;
  ASSERT_EQ(ResolveDataPath("wave\\カーソル移動.wav", host), PathStatus::Ok);
  EXPECT_EQ(host, U8(u8"Wave/カーソル移動.wav"));
  ASSERT_EQ(ResolveDataPath("bgm\\ソング.mid", host), PathStatus::Ok);
  EXPECT_EQ(host, std::string("bgm/") + std::string("ソング.mid"));
  EXPECT_EQ(TempGameDir::ReadFile(host), "raw");
}

TEST_F(PathTest, PrefersUtf8NameOverRawName) {
  // Both files decode to the same name, so the contents are what tells which one was opened.
  dir.WriteFile(U8(u8"bgm/ソング.mid"), "utf8");
  std::string host;
  ASSERT_EQ(ResolveDataPath("BGM\\ソング.MID", host), PathStatus::Ok);
  EXPECT_EQ(TempGameDir::ReadFile(host), "utf8");
}

TEST_F(PathTest, RefusesPathsLeavingTheGameFolder) {
  std::string host;
  // The last path would end inside the folder and is refused all the same: the ".." itself counts,
  // not where it leads.
  for (const char* p : {"/etc/passwd", "\\etc\\passwd", "C:\\x", "data\\..\\..\\x", "..", "data/../Data/x"})
    EXPECT_EQ(ResolveDataPath(p, host), PathStatus::Refused) << p;
  EXPECT_EQ(ResolveDataPathForWrite("..\\save.dat", host), PathStatus::Refused);
}

TEST_F(PathTest, WritesFindExistingCaseOrCreateUtf8) {
  std::string host;
  ASSERT_EQ(ResolveDataPathForWrite("DATA\\database\\SYSTEM.DAT", host), PathStatus::Ok);
  EXPECT_EQ(host, "Data/DataBase/System.dat");
  // The folder part still has to match an existing one; a new file name is stored as UTF-8.
  ASSERT_EQ(ResolveDataPathForWrite("data\\新規.dat", host), PathStatus::Ok);
  EXPECT_EQ(host, U8(u8"Data/新規.dat"));
  EXPECT_EQ(ResolveDataPathForWrite("nofolder\\x.dat", host), PathStatus::NotFound);
}

TEST_F(PathTest, CreatesFoldersOnlyWhenNoneOfAnyCaseExists) {
  EXPECT_TRUE(CreateDataDirectory("data"));
  EXPECT_TRUE(CreateDataDirectory("user_data"));
  std::vector<std::string> names;
  ASSERT_TRUE(ListDataDirectory("", names));
  std::sort(names.begin(), names.end());
  // "data" found "Data", so no second folder appears. The sort goes by bytes, capitals first.
  EXPECT_EQ(names, (std::vector<std::string>{"BMP", "Data", "Wave", "bgm", "user_data"}));
  ASSERT_TRUE(ListDataDirectory("wave", names));
  EXPECT_EQ(names, std::vector<std::string>{std::string("カーソル移動.wav")});
}
