#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "shell/entry/settings.h"
#include "tests/support/record_bytes.h"
#include "tests/support/report_log.h"
#include "tests/support/temp_dir.h"

namespace {

// The built-in key rows, with defaults unlike the built-in slot values so a
// default taken from the table shows.
Vector<IniKeyEntry> Keys() {
  const char* names[] = {"Direct3D", "Bgm", "SeVolume", "WindowMode", "Bpp", "FrameRate", "VSync", "TestMode"};
  Vector<IniKeyEntry> keys(8);
  for (int i = 0; i < 8; ++i) keys[i].Set(names[i], 100 + i);
  return keys;
}

SystemIni Defaults() {
  SystemIni ini;
  SetSystemIniDefault(&ini, Keys());
  return ini;
}

std::vector<int> Slots(SystemIni ini) {
  std::vector<int> v;
  for (int i = 0; i < SYSTEMINI_SLOTS; ++i) v.push_back(ini.Slot(i));
  return v;
}

}  // namespace

TEST(SystemIni, ReadsByTheExactGrammar) {
  struct Case {
    std::string text;
    bool ok;
    int slot;  // -1: every slot keeps its default
    int value;
  };
  const std::string longKey(3000, 'K');
  std::string manyLines;
  for (int i = 0; i < 10001; ++i) manyLines += "x\n";
  const Case cases[] = {
      {"Exit", true, -1, 0},
      {"Exit\n", true, -1, 0},
      {"Exi", false, -1, 0},
      {"  Ex it \r\n", true, -1, 0},
      {"Direct3D=1/comment\nExit\n", true, 0, 1},
      {"direct3d=1\nExit\n", true, -1, 0},  // case-sensitive
      {"Frame Rate=30\nExit\n", true, 5, 30},
      {"FrameRate= 30\nExit\n", true, 5, 0},  // the space ends an empty value
      {"FrameRate=30 a comment\nExit\n", true, 5, 30},
      {"VSync=1\r\nExit\r\n", true, 6, 1},  // the CR of the value reads as atoi reads it
      {"VSync=\r7\nExit\n", true, 6, 7},
      {"Bgm=-12x\nExit\n", true, 1, -12},
      {"FrameRate=99999999999\nExit\n", true, 5, INT_MAX},
      {"FrameRate=-99999999999\nExit\n", true, 5, INT_MIN},
      {"TestMode=0", false, -1, 0},                     // the end of the file inside the value
      {"TestMode=0\n", false, 7, 0},                    // values read before a failure stay; the caller resets
      {std::string("Bgm=1\0garbage", 14), true, 1, 1},  // a NUL ends the read, also after a value
      {std::string("Bgm=5\n\0garbage", 14), true, 1, 5},
      {longKey + "=1\nExit\n", false, -1, 0},
      {"A=" + std::string(2048, '1') + "\nExit\n", false, -1, 0},
      {std::string(2047, 'k') + "=1\nExit\n", true, -1, 0},
      {manyLines, true, -1, 0},  // 10000 passes end the read
  };
  for (const Case& c : cases) {
    SystemIni ini = Defaults();
    bool ok = ParseSystemIni(reinterpret_cast<const uint8_t*>(c.text.data()), c.text.size(), &ini, Keys());
    EXPECT_EQ(ok, c.ok) << c.text.substr(0, 40);
    std::vector<int> want = Slots(Defaults());
    if (c.slot >= 0) want[c.slot] = c.value;
    EXPECT_EQ(Slots(ini), want) << c.text.substr(0, 40);
  }
}

TEST(SystemIni, TakesTheFirstOfEightRowsByNameAndReadsTheFileByAnyCase) {
  Vector<IniKeyEntry> keys = Keys();
  keys[3].Set("Bgm", 7);  // a second row of the same name: the first wins
  keys.push_back(IniKeyEntry());
  keys[8].Set("Extra", 1);  // row 8 is never looked at
  TempGameDir dir;
  dir.WriteFile("system.INI", "Bgm=4\nExtra=9\nExit\n");
  SystemIni ini;
  SetSystemIniDefault(&ini, keys);
  ASSERT_TRUE(LoadSystemIni("System.ini", &ini, keys));
  EXPECT_EQ(ini.m_nBgm, 4);
  EXPECT_EQ(ini.m_nWindowMode, 7);
  EXPECT_FALSE(LoadSystemIni("Missing.ini", &ini, keys));
}

TEST(SystemIni, AShortKeyTableIsReportedAndLeavesTheBuiltInDefaults) {
  TempGameDir dir;
  OpenTestReportLog();
  Vector<IniKeyEntry> keys = Keys();
  keys.resize(6);
  SystemIni ini;
  SetSystemIniDefault(&ini, keys);
  EXPECT_EQ(Slots(ini), (std::vector<int>{100, 101, 102, 103, 104, 105, 2, 1}));
  std::vector<std::string> lines = ReportLogLines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "err Vector外参照 [6] ( 6 , 16 )");
}

TEST(SettingsRecords, BootAndWindowFilesHaveTheirLayoutAndReadBack) {
  TempGameDir dir;
  dir.MakeDir("user_data");
  BootConfig boot;
  EXPECT_EQ(boot.m_nDirect3D, 1);
  EXPECT_EQ(boot.m_bNoDialog, 0);
  boot.m_nDirect3D = 0;
  boot.m_bNoDialog = 1;
  ASSERT_EQ(boot.SaveFile("user_data\\Boot.dat"), 1);
  EXPECT_EQ(TempGameDir::ReadFile("user_data/Boot.dat"), RecordBytes().I32s({410, 2, 0, 1, 0}).bytes());
  BootConfig back;
  ASSERT_EQ(back.LoadFile("user_data\\Boot.dat", 0), 1);
  EXPECT_EQ(back.m_nDirect3D, 0);
  EXPECT_EQ(back.m_bNoDialog, 1);

  WindowSetting w;
  w.Set(30, 40, 640, 480, 1);
  ASSERT_EQ(w.SaveFile("user_data\\Window.dat"), 1);
  EXPECT_EQ(TempGameDir::ReadFile("user_data/Window.dat"),
            RecordBytes().I32s({410, 5, 30, 40, 640, 480, 1, 0}).bytes());
  WindowSetting wb;
  ASSERT_EQ(wb.LoadFile("user_data\\Window.dat", 0), 1);
  EXPECT_EQ((std::vector<int>{wb.m_nX, wb.m_nY, wb.m_nWidth, wb.m_nHeight, wb.m_bMaximized}),
            (std::vector<int>{30, 40, 640, 480, 1}));
}

TEST(SettingsRecords, WindowPlacementIsHeldToTheDesktop) {
  // The headless desktop: 1920 x 1080, a maximised client area of 1920 x 1040.
  struct Case {
    std::vector<int> in;
    std::vector<int> out;
  };
  const Case cases[] = {
      {{-50, 99999, 800, 600}, {0, 1040, 800, 600}}, {{5000, -1, 640, 480}, {1920, 0, 640, 480}},
      {{10, 10, 99, 480}, {10, 10, 640, 480}},  // too small to use
      {{10, 10, 100, 100}, {10, 10, 100, 100}},      {{10, 10, 1920, 1080}, {10, 10, 1920, 1080}},
      {{10, 10, 1921, 480}, {10, 10, 640, 480}},  // beyond the desktop
      {{10, 10, 640, -5}, {10, 10, 640, 480}},
  };
  TempGameDir dir;
  dir.MakeDir("user_data");
  for (const Case& c : cases) {
    dir.WriteFile("user_data/Window.dat",
                  RecordBytes().I32s({410, 5, c.in[0], c.in[1], c.in[2], c.in[3], 0, 0}).bytes());
    WindowSetting w;
    ASSERT_EQ(w.LoadFile("user_data\\Window.dat", 0), 1);
    EXPECT_EQ((std::vector<int>{w.m_nX, w.m_nY, w.m_nWidth, w.m_nHeight}), c.out);
  }
}

TEST(SettingsRecords, ADamagedWindowFileIsReadWithoutHarm) {
  TempGameDir dir;
  OpenTestReportLog();
  dir.MakeDir("user_data");
  // N = 7: the two surplus members are reported and read over the first.
  dir.WriteFile("user_data/Window.dat", RecordBytes().I32s({410, 7, 1, 2, 300, 200, 0, 8, 9, 0}).bytes());
  WindowSetting w;
  ASSERT_EQ(w.LoadFile("user_data\\Window.dat", 0), 1);
  EXPECT_EQ(w.m_nY, 2);
  EXPECT_EQ(w.m_nWidth, 300);
  EXPECT_EQ(ReportLogLines().size(), 2u);
  // Cut short: what the file holds is read, the rest reads as 0 and the size
  // falls back.
  dir.WriteFile("user_data/Window.dat", RecordBytes().I32s({410, 5, 70, 80}).bytes());
  WindowSetting cut;
  ASSERT_EQ(cut.LoadFile("user_data\\Window.dat", 0), 1);
  EXPECT_EQ((std::vector<int>{cut.m_nX, cut.m_nY, cut.m_nWidth, cut.m_nHeight}), (std::vector<int>{70, 80, 640, 480}));
  // A huge N stops at the file's end.
  dir.WriteFile("user_data/Window.dat", RecordBytes().I32s({410, 0x7FFFFFFF, 1, 2}).bytes());
  WindowSetting huge;
  EXPECT_EQ(huge.LoadFile("user_data\\Window.dat", 0), 1);
}
