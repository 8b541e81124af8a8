// The fixture game written by the runtime's own save code loads through the
// start-up and stage loaders, and every file it holds saves back byte for byte.
#include "tests/support/fixture_game.h"

#include <gtest/gtest.h>

#include "data/game_progress.h"
#include "data/save_slot.h"
#include "data/system_data.h"
#include "platform/core/file.h"
#include "platform/core/path.h"
#include "tests/support/record_bytes.h"
#include "tests/support/world_bytes.h"
#include "tests/support/world_test_env.h"

namespace {

using FixtureGameTest = WorldDataTest;

// A file by data path, resolved as the runtime resolves it (the second stage's
// name holds a 0x5C trail byte).
std::string ReadGameFile(const std::string& dataPath) {
  // An unresolved path or a failed read comes back as an empty string, which cannot equal the
  // saved bytes of a loaded stage, so the comparison in the test fails.
  std::string host;
  std::vector<uint8_t> bytes;
  if (ResolveDataPath(dataPath, host) != PathStatus::Ok || !ReadWholeFile(host, bytes, 1 << 24)) return "";
  return std::string(bytes.begin(), bytes.end());
}

}  // namespace

TEST_F(FixtureGameTest, LoadsThroughTheRuntimesLoadersAndSavesBackUnchanged) {
  ASSERT_TRUE(WriteFixtureGame());
  // The in-memory tables are emptied after the write, so the values checked below come out of the
  // files.
  ClearFixtureDatabases();
  // The order matters: a class's element lists are sized from the system data, and a unit's growth
  // lists from its class.
  ASSERT_TRUE(LoadSystemData());
  ASSERT_TRUE(LoadLandTable());
  ASSERT_TRUE(LoadSkillTable());
  ASSERT_TRUE(LoadItemTable());
  ASSERT_TRUE(LoadClassTable());
  ASSERT_TRUE(LoadFriendTable());
  ASSERT_EQ(LoadWorldMap(), 1);
  ASSERT_EQ(LoadStartEvent(), 1);
  EXPECT_EQ(g_SystemData.m_strTitle, "フィクスチャ");
  EXPECT_EQ(g_FriendTable.count(), 3);
  EXPECT_EQ(g_WorldMapData.m_Nodes.count(), 5);
  EXPECT_EQ(g_StartEvent.m_Pages[0].m_Acts.count(), 7);

  EXPECT_TRUE(SavedBytes(g_WorldMapData) == ReadDataFileBytes("data\\database\\WorldMap.dat"));
  {
    // The start event is saved under the default stage bounds, and the braces end them before the
    // stages are saved.
    StageBoundsScope scope(DefaultStageBounds());
    EXPECT_TRUE(SavedBytes(g_StartEvent) == ReadDataFileBytes("data\\database\\StartEvent.dat"));
  }
  for (const char* stage : {kFixtureStage1, kFixtureStage2}) {
    ASSERT_EQ(LoadStageFile(stage), 1) << stage;
    std::string file = std::string(stage) + "_000";
    EXPECT_TRUE(SavedBytes(g_StageData) == ReadGameFile(file)) << file;
    Vector<EnemyData> roster;
    Vector<EnemyData*> pointers;
    ASSERT_EQ(LoadStageEnemies(roster, pointers, g_StageData.m_Units), 1);
    EXPECT_EQ(roster.count(), g_StageData.m_Units.count());
  }
  // g_StageData still holds the last stage of the loop, the one whose name has the 0x5C byte.
  EXPECT_EQ(g_StageData.m_strName, "おしろ");

  Vector<EnemyData> enemies;
  // The stage rosters hold just the units placed there, so Enemy.dat is loaded once more as a
  // whole table to compare all of its bytes.
  ASSERT_TRUE(LoadTable(DataPathTable[DATAPATH_ENEMY], enemies, EnemyData(), CharaData::kMinBodyBytes));
  EXPECT_TRUE(SavedListBytes(enemies) == ReadDataFileBytes("data\\database\\Enemy.dat"));

  ASSERT_TRUE(WriteFixtureSaves());
  ScanSaveSlots(g_SaveSlots);
  EXPECT_EQ(g_SaveSlots[0].m_bExist, 1);
  EXPECT_EQ(g_SaveSlots[0].m_nMoney, 100);
  EXPECT_EQ(g_SaveSlots[1].m_nMoney, 450);
  EXPECT_EQ(g_SaveSlots[2].m_bExist, 0);
  ASSERT_EQ(LoadGame(0), 1);
  EXPECT_EQ(g_GameProgress.GetItemCount(2), 2);
  EXPECT_EQ(g_Party[0].m_bLeader, 1);
}
