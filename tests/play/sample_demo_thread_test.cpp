// The demo play.sh shows without a display, played by the built runtime as a
// player would see it: from the title through a new game, the camp (equip,
// hire, save), the world map, stage 1 with its merchant and a won battle, the
// camp again (shop, save) and the castle, whose clear ends the game. It runs in the normal,
// sanitizer and thread-sanitizer builds; under ThreadSanitizer without music,
// since the synthesiser's own threads are not ours to check.
#include <unistd.h>

#include <algorithm>
#include <map>

#include "data/chara_data.h"
#include "data/game_progress.h"
#include "data/save_slot.h"
#include "tests/play/play_env.h"
#include "tools/samplegame/fixture_game.h"
#include "tools/samplegame/sample_demo.h"
#include "tools/samplegame/sample_game.h"
#include "tools/samplegame/sample_sound.h"

namespace {

#if defined(__SANITIZE_THREAD__)
constexpr int kBgm = 0;
#else
constexpr int kBgm = 1;
#endif

using SampleDemo = SamplePlayTest;

// Where the screens put the cells the demo looks for.
struct Probe {
  const char* shot;
  const char* what;
  int x, y;
  SampleCell cell;
};

std::vector<Probe> DemoProbes() {
  return {
      {"title", "the band", 0, 16, SampleCellOf(CELL_TITLE_BAND)},
      {"title", "the menu picture", 240, 360, SampleCellOf(CELL_TITLE_MENU)},
      {"title", "the hand on はじめから", 208, 360, SampleCellOf(CELL_HAND)},
      {"camp", "the list cursor on ステータス", 64, 192, SampleCellOf(CELL_ARROW)},
      {"camp", "アレン in the party grid", 208, 192, UnitChipCell(1, false)},
      {"camp", "the leader's mark", 224, 192, SampleCellOf(CELL_LEADER)},
      {"equipped", "アレン's face", 16, 16, FaceCell(1)},
      {"equipped", "the sword's icon in the weapon row", 32, 144, LetterIcon('e')},
      {"equipped", "the slot cursor", 16, 144, SampleCellOf(CELL_ARROW)},
      {"hire list", "the hand on ミナ", 0, 128, SampleCellOf(CELL_HAND)},
      {"hire list", "ミナ's face", 24, 64, FaceCell(2)},
      {"hired", "ミナ in the party grid", 240, 192, UnitChipCell(2, false)},
      {"hired", "the list cursor on やとう", 64, 256, SampleCellOf(CELL_ARROW)},
      {"world map", "stage 1, not cleared", 352, 224, WorldEventCell(1, false)},
      {"world map", "the castle, still closed", 480, 224, WorldEventCell(4, true)},
      {"stage 1 offered", "the cursor on このステージにいどむ", 80, 288, SampleCellOf(CELL_ARROW)},
      {"stage message", "the message window", 80, 366, SampleCellOf(CELL_WINDOW)},
      {"stage shop", "the cursor on でる", 296, 304, SampleCellOf(CELL_ARROW)},
      {"placement", "the cursor on はいち", 32, 192, SampleCellOf(CELL_ARROW)},
      {"placement", "ミナ in the placement grid", 240, 192, UnitChipCell(2, false)},
      {"placing", "the map cursor on the anchor", 288, 224, SampleCellOf(CELL_MAP_CURSOR)},
      {"player turn", "the map cursor", 288, 224, SampleCellOf(CELL_MAP_CURSOR)},
      {"player turn", "ミナ under it", 288, 224, UnitChipCell(2, false)},
      {"unit menu", "the cursor on たたかう", 208, 224, SampleCellOf(CELL_ARROW)},
      {"battle", "the time line", 70, 40, SampleCellOf(CELL_TIME_BAR)},
      {"battle", "the cursor on こうげき", 160, 224, SampleCellOf(CELL_ARROW)},
      {"world map again", "the castle, open", 416, 224, WorldEventCell(2, false)},
      {"camp shop", "the cursor on やくそう", 192, 80, SampleCellOf(CELL_ARROW)},
      {"last battle", "the cursor on こうげき", 160, 224, SampleCellOf(CELL_ARROW)},
  };
}

// Presents of the end of the last stage, where its clear banner shows.
constexpr int kEndFrom = 150, kEndTo = 450, kEndStep = 5;

int LastBattlePresent() {
  for (const SampleDemoShot& s : SampleDemoShots())
    if (std::string(s.name) == "last battle") return s.present;
  return 0;
}

std::string EndFrames() {
  std::string list;
  for (int f = kEndFrom; f <= kEndTo; f += kEndStep) list += "," + std::to_string(LastBattlePresent() + f);
  return list;
}

}  // namespace

TEST_F(SampleDemo, PlaysFromTheTitleToTheEndingAsThePlayerSeesIt) {
  WriteGameFile("System.ini", SampleSystemIni(kBgm));
  GameRun run;
  run.script = SampleDemoScript();
  run.captureFrames = SampleDemoFrames() + EndFrames();
  run.captureFrames.erase(std::remove(run.captureFrames.begin(), run.captureFrames.end(), '\n'),
                          run.captureFrames.end());
  run.timeoutSeconds = 400;
  GameRunResult r = Play(run);
  // The script has no ESC: the castle's ending closes the program.
  ExpectCleanEnd(r);

  std::map<std::string, Capture> shots;
  for (const SampleDemoShot& s : SampleDemoShots()) {
    shots[s.name] = ReadCapture(captures_, s.present);
    EXPECT_TRUE(shots[s.name].ok) << "no capture of " << s.name << " (present " << s.present << ")";
  }
  for (const Probe& p : DemoProbes()) {
    const Capture& c = shots[p.shot];
    EXPECT_TRUE(ShowsCell(c, p.x, p.y, p.cell))
        << p.shot << ": " << p.what << ": " << DescribePixel(c, p.x + p.cell.probeX, p.y + p.cell.probeY);
  }
  // The walker stands in the middle of the world map, in one of its frames.
  const Capture& world = shots["world map"];
  EXPECT_TRUE(ShowsCell(world, 288, 224, WalkerCell(0, 0)) || ShowsCell(world, 288, 224, WalkerCell(0, 1)))
      << DescribePixel(world, 288 + 16, 224 + 18);
  // The last stage is cleared before the program ends.
  bool banner = false;
  for (int f = kEndFrom; f <= kEndTo && !banner; f += kEndStep) {
    const Capture c = ReadCapture(captures_, LastBattlePresent() + f);
    banner = ShowsCell(c, 160, 176, SampleCellOf(CELL_CLEAR_BANNER));
  }
  EXPECT_TRUE(banner) << "no capture shows the last stage's clear";

  // The two saves of the camp: the first with the sword on アレン and ミナ
  // hired for 120; the second after stage 1's reward, the shield bought for 80
  // and worn, the gem sold for 100, the castle open.
  ASSERT_EQ(chdir(game_.c_str()), 0);
  FillSampleDatabases();
  ASSERT_EQ(LoadGame(0), 1);
  EXPECT_EQ(g_GameProgress.m_nMoney, 500 - 120);
  EXPECT_EQ(g_Party[0].m_nIndex, 1);
  EXPECT_EQ(g_Party[0].m_bLeader, 1);
  EXPECT_EQ(g_Party[0].m_Equip[0].m_nItem, 2);
  EXPECT_EQ(g_Party[1].m_nIndex, 2);
  EXPECT_EQ(g_GameProgress.GetItemCount(2), 1);
  EXPECT_EQ(g_GameProgress.m_HireList.count(), 2);  // ミナ stays for hire
  ASSERT_EQ(LoadGame(1), 1);
  EXPECT_EQ(g_GameProgress.m_nMoney, 500 - 120 + kSampleStage1Reward - 80 + 100);
  EXPECT_EQ(g_GameProgress.m_ClearFlag.at(1), 1);
  EXPECT_EQ(g_GameProgress.m_ClearFlag.at(2), 0);
  EXPECT_EQ(g_Party[0].m_Equip[0].m_nItem, 2);
  EXPECT_EQ(g_Party[0].m_Equip[1].m_nItem, 3);
  EXPECT_EQ(g_Party[1].m_nIndex, 2);
  EXPECT_EQ(g_GameProgress.GetItemCount(kSampleTreasure), 0);
  EXPECT_EQ(g_GameProgress.m_ShopGoods.count(), 2);
  ClearFixtureDatabases();
  ASSERT_EQ(chdir(dir_.path().c_str()), 0);
}
