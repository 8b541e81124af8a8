/*
 * Runs inspect's stage, worldmap and save commands on a fixture game and searches the JSON for
 * expected parts. The fixture writes the game and its saves before each test, and RunInspect
 * passes a command line through the shell and collects its output. Successful runs drop stderr,
 * while failure runs merge it into the output so the error text itself can be compared. Each test
 * damages or removes a file last, after its checks of good data.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "tests/support/fixture_game.h"
#include "tests/support/temp_dir.h"
#include "tests/support/world_test_env.h"

namespace {

// Leaves the code untouched when popen fails, so callers start it at -1. A program that did not
// exit normally, such as one ended by a signal, also gives -1.
std::string RunInspect(const std::string& args, int* code) {
  std::string out;
  FILE* p = popen((std::string(VT_INSPECT_PATH) + " " + args).c_str(), "r");
  if (!p) return out;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  int st = pclose(p);
  *code = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  return out;
}

// A u8 literal has type char8_t in C++20 and does not convert to std::string, hence the cast.
std::string Utf8(const char8_t* s) { return reinterpret_cast<const char*>(s); }

class InspectWorldTest : public WorldDataTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(WriteFixtureGame());
    ASSERT_TRUE(WriteFixtureSaves());
  }
};

}  // namespace

TEST_F(InspectWorldTest, StageFile) {
  int code = -1;
  std::string out = RunInspect("stage " + dir_.path() + "/data/stg/Stage1.stg_000 2>/dev/null", &code);
  EXPECT_EQ(code, 0);
  // Finding the text at position 0 with rfind(..., 0) is a starts-with test.
  ASSERT_EQ(out.rfind("{\"version\":410,\"members\":[12,10,", 0), 0u) << out.substr(0, 40);
  // Each search starts at the previous hit, so the keys must appear in this order; after one miss
  // the later ones miss too.
  size_t at = 0;
  for (const char* key : {"\"tiles\":[", "\"groups\":[", "\"units\":[", "\"events\":[", "\"eventTemplates\":[",
                          "\"victory\":[", "\"defeat\":[", "\"other\":[]"}) {
    size_t next = out.find(key, at);
    EXPECT_NE(next, std::string::npos) << key;
    at = next;
  }
  EXPECT_NE(out.find(Utf8(u8"\"name\":\"メッセージの表示\",\"ints\":[],\"texts\":[\"てきをたおせ！\"]")),
            std::string::npos);

  dir_.WriteFile("data/stg/Broken.stg_000", std::string("\x9A\x01\0\0\x01\0\0\0", 8));
  EXPECT_EQ(RunInspect("stage " + dir_.path() + "/data/stg/Broken.stg_000 2>&1", &code),
            Utf8(u8"ステージファイル Broken.stg_000 が読み込めません！\n"));
  EXPECT_EQ(code, 1);
}

TEST_F(InspectWorldTest, WorldMapAndSave) {
  int code = -1;
  std::string out = RunInspect("worldmap " + dir_.path() + " 2>/dev/null", &code);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(out.rfind("{\"members\":[10,8,16,4,1,3,", 0), 0u) << out.substr(0, 40);
  EXPECT_NE(out.find(Utf8(u8"\"texts\":[\"data\\\\stg\\\\表.stg\"]")), std::string::npos);
  EXPECT_NE(out.find("\"nodeTemplates\":[{"), std::string::npos);

  out = RunInspect("save " + dir_.path() + "/user_data/SaveData02.dat 2>/dev/null", &code);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(out.rfind("{\"version\":410,\"members\":[450,", 0), 0u) << out.substr(0, 40);
  for (const char* key : {"\"items\":[", "\"shopGoods\":[", "\"hireList\":[", "\"fallenList\":[{",
                          "\"clearFlags\":[1,1,0", "\"party\":[{"})
    EXPECT_NE(out.find(key), std::string::npos) << key;

  // The relative path works because the test runs with the game folder as its working directory.
  std::remove("data/database/WorldMap.dat");
  EXPECT_EQ(RunInspect("worldmap " + dir_.path() + " 2>&1", &code),
            Utf8(u8"data\\database\\WorldMap.dat のロードに失敗！\n"));
  EXPECT_EQ(code, 1);
}
