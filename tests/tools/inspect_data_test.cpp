/*
 * Saves a fixture game's databases to a temporary folder, runs the inspect tool on it as a
 * separate process and compares what it prints, both for a complete game and with database files
 * removed.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "data/system_data.h"
#include "tests/support/records_fixture.h"
#include "tests/support/run_command.h"
#include "tests/support/temp_dir.h"

namespace {

// The inspect tool's standard output and, with errors, its error output.
std::string RunInspectData(const std::string& dir, bool withErrors, int* code) {
  std::string cmd = std::string(VT_INSPECT_PATH) + " data " + dir;
  // The error output joins the captured standard output, with the braces keeping that redirection
  // inside the group.
  return RunCommand(withErrors ? "{ " + cmd + " 2>&1; }" : cmd, code);
}

// The tool's output is compared as UTF-8, whatever encoding plain literals have in this program;
// the cast turns char8_t text into an ordinary string.
std::string Utf8(const char8_t* s) { return reinterpret_cast<const char*>(s); }

TEST(InspectData, PrintsEveryTableOfAFixtureGame) {
  TempGameDir dir;
  RecordsFixture db;
  g_SystemData.m_strTitle = "テスト";
  ASSERT_TRUE(SaveFixtureDatabases());
  int code = -1;
  std::string out = RunInspectData(dir.path(), false, &code);
  EXPECT_EQ(code, 0);
  ASSERT_EQ(out.substr(0, 22), "{\"system\":{\"members\":[");
  // Each search starts where the last key was found, so the tables must also appear in this order.
  size_t at = 0;
  for (const char* key : {"\"iniKey\":[", "\"land\":[", "\"skill\":[", "\"item\":[", "\"class\":[", "\"friend\":["}) {
    size_t next = out.find(key, at);
    EXPECT_NE(next, std::string::npos) << key;
    at = next;
  }
  EXPECT_NE(out.find(Utf8(u8"\"texts\":[\"\",\"\",\"\",\"\",\"テスト\"]")), std::string::npos);
  EXPECT_NE(out.find(Utf8(u8"\"texts\":[\"腕輪\",")), std::string::npos);
  EXPECT_NE(out.find(Utf8(u8"\"texts\":[\"ボブ\",\"\"],\"param\":[{\"members\":[0,")), std::string::npos);
  EXPECT_NE(out.find("\"aptitude\":[0,0],\"resist\":[100,100]"), std::string::npos);
}

TEST(InspectData, AMissingDatabaseGivesTheLoadFailureText) {
  TempGameDir dir;
  RecordsFixture db;
  ASSERT_TRUE(SaveFixtureDatabases());
  std::remove("data/database/Item.dat");
  int code = -1;
  EXPECT_EQ(RunInspectData(dir.path(), true, &code), Utf8(u8"data\\database\\Item.dat のロードに失敗！\n"));
  EXPECT_NE(code, 0);
  // Item.dat is still missing here, yet the exact match allows only the System.dat message: the
  // tool must report System.dat first and stop there.
  std::remove("data/database/System.dat");
  EXPECT_EQ(RunInspectData(dir.path(), true, &code), Utf8(u8"data\\database\\System.dat のロードに失敗！\n"));
  EXPECT_NE(code, 0);
}

}  // namespace
