// The stage entered from the world map: what Enter sets up on the first frame.
#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

#include "data/game_progress.h"
#include "data/system_data.h"
#include "media/music/bgm.h"
#include "platform/window/msgbox.h"
#include "tests/support/fixture_game.h"
#include "tests/support/stage_env.h"

namespace {

class StageEntryTest : public StageSceneTest {};

}  // namespace

TEST_F(StageEntryTest, EnemiesLeaderAndGridAfterTheFirstFrame) {
  EnterStage(kFixtureStage1);
  // A second leader in a later slot: the stage takes the last one.
  AddPartyMember(g_FriendTable.at(2));
  g_Party[1].m_bLeader = 1;
  g_Party[1].m_bPlaced = 1;  // left over from an earlier stage
  RunFrames(1);
  StageScene* s = Stage();
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->m_lpLeader, &g_Party[1]);
  EXPECT_EQ(g_Party[1].m_bPlaced, 0);
  // Both grids have one entry per map tile, so a tile's index is valid in either of them.
  EXPECT_EQ(s->m_UnitGrid.count(), g_StageData.m_Tiles.count());
  EXPECT_EQ(s->m_MoveGrid.count(), g_StageData.m_Tiles.count());
  ASSERT_EQ(s->m_Enemies.count(), 2);
  // The first slime stands on (9, 2); the second belongs to group 1, still
  // switched off, and is not on the map.
  EXPECT_EQ(s->UnitAtPoint(9, 2), s->m_Enemies[0]);
  EXPECT_EQ(s->m_Enemies[0]->m_bPlaced, 1);
  EXPECT_EQ(s->m_Enemies[1]->m_bPlaced, 0);
  EXPECT_EQ(s->UnitAtPoint(10, 3), nullptr);
  // The view is centred on the placement group's anchor (1, 7).
  EXPECT_EQ(s->m_nViewX, 1 - 9);
  EXPECT_EQ(s->m_nViewY, 7 - 7);
  EXPECT_EQ(g_StageData.m_lpPlaceGroup.get(), &g_StageData.m_Groups[0]);
  EXPECT_EQ(s->m_bReplay, 0);
}

TEST_F(StageEntryTest, LaterEnemyOnTheSameCellTakesIt) {
  EnterStage(kFixtureStage1);
  {
    // The stage's bounds are in force only while the two placements are made and added; the scope
    // closes before the first frame.
    StageBoundsScope scope(g_StageData.Bounds());
    g_StageData.m_Units.push_back(FixturePlacement(1, 9, 2, 0, 0, 0));
    // A unit at (-1, -1) is outside the map. It still gets its entry in m_Enemies, which keeps the
    // indexes in step with the placements, but it is not placed.
    g_StageData.m_Units.push_back(FixturePlacement(1, -1, -1, 0, 0, 0));
  }
  RunFrames(1);
  StageScene* s = Stage();
  ASSERT_EQ(s->m_Enemies.count(), 4);
  // A cell holds one unit and the enemies are put down in list order, so the third placement
  // replaces the first slime on (9, 2).
  EXPECT_EQ(s->UnitAtPoint(9, 2), s->m_Enemies[2]);
  EXPECT_EQ(s->m_Enemies[3]->m_bPlaced, 0);
}

TEST_F(StageEntryTest, MenusTakeAtMostTheirSizeFromSystemData) {
  struct Case {
    std::vector<int> place, unit, sys;
    // A menu's codes are the indexes of its enabled flags, in order: {0, 1, 0, 1} gives {1, 3}.
    // The menus read at most 7, 5 and 4 flags, so in the last case the place flag at index 7 and
    // the system flag at index 4 are ignored, and both menus fall back to the single code 0.
    std::vector<int> wantPlace, wantUnit, wantSys;
  };
  const Case cases[] = {
      // Nothing enabled: the single code 0.
      {{0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, {0, 0, 0, 0}, {0}, {0}, {0}},
      // Longer lists than the menus: the extra entries are never codes.
      {{1, 1, 1, 1, 1, 1, 1, 1, 1},
       {1, 1, 1, 1, 1, 1},
       {1, 1, 1, 1, 1, 1},
       {0, 1, 2, 3, 4, 5, 6},
       {0, 1, 2, 3, 4},
       {0, 1, 2, 3}},
      {{0, 0, 0, 0, 0, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 0, 0, 1}, {0}, {1, 3}, {0}},
  };
  auto flags = [](const std::vector<int>& on) {
    Vector<CommandFlag> list;
    for (int v : on) {
      list.push_back(CommandFlag());
      list.back().m_nEnable = v;
    }
    return list;
  };
  for (const Case& c : cases) {
    EnterStage(kFixtureStage1);
    g_SystemData.m_PlaceCmd = flags(c.place);
    g_SystemData.m_UnitCmd = flags(c.unit);
    g_SystemData.m_SysCmd = flags(c.sys);
    // The flags are read when the stage is entered. Deleting the scenes makes the next frame enter
    // it again, now with the lists set above.
    g_SceneManager.DeleteAll();
    RunFrames(1);
    StageScene* s = Stage();
    // Only the first entries, up to the count, are valid codes, so the comparison stops there.
    EXPECT_EQ(std::vector<int>(s->m_aPlaceCmd, s->m_aPlaceCmd + s->m_nPlaceCmdCount), c.wantPlace);
    EXPECT_EQ(std::vector<int>(s->m_aUnitCmd, s->m_aUnitCmd + s->m_nUnitCmdCount), c.wantUnit);
    EXPECT_EQ(std::vector<int>(s->m_aSysCmd, s->m_aSysCmd + s->m_nSysCmdCount), c.wantSys);
  }
}

TEST_F(StageEntryTest, StageMusicIsNamedAndSent) {
  // Either a successful Init or music that is already enabled will do. The Release at the end
  // keeps it from staying on for later tests.
  ASSERT_TRUE(Bgm.Init(2, kBgmDefaultOggNames, kBgmDefaultMidNames, kBgmTrackCount) || Bgm.Enabled());
  EnterStage(kFixtureStage1);
  RunFrames(1);
  EXPECT_EQ(Bgm.MidName(BGM_STAGE), "bgm\\Field.mid");
  EXPECT_EQ(g_GameProgress.m_strBgm[BGMKIND_STAGE], "bgm\\Field.mid");
  // The whole record is compared, so entering the stage must send the music once and nothing else.
  EXPECT_EQ(TakeMusic(), (std::vector<std::pair<int, int>>{{0, BGM_STAGE}}));
  Bgm.Release();
}

TEST_F(StageEntryTest, ReplayFlagComesFromTheClearFlagOrStageZero) {
  // The second argument is the stage number. Number 0 counts as a replay with no clear flag
  // needed.
  EnterStage(kFixtureStage1, 0);
  RunFrames(1);
  EXPECT_EQ(Stage()->m_bReplay, 1);
  // The replay flag is worked out on entry, so the scene is dropped and entered again under number
  // 5, whose clear flag is set.
  g_SceneManager.DeleteAll();
  g_GameProgress.m_nStageNo = 5;
  g_GameProgress.m_ClearFlag.at(5) = 1;
  RunFrames(1);
  EXPECT_EQ(Stage()->m_bReplay, 1);
}

TEST_F(StageEntryTest, AMissingSheetEndsTheRunButTheFrameGoesOn) {
  // A result of 0 also proves that the sheet was there, so the failure below comes from its
  // removal.
  ASSERT_EQ(std::remove("bmp/Event.bmp"), 0);
  // Empties the record, so the two boxes counted below can only come from entering the stage.
  MessageBoxTakeRecord();
  EnterStage(kFixtureStage1);
  RunFrames(1);
  const std::vector<RecordedBox> boxes = MessageBoxTakeRecord();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].text, "bmp\\Event.bmp の読み込みに失敗！");
  EXPECT_EQ(boxes[1].text, "メモリが不足しています！");
  EXPECT_TRUE(TakeClose());
  EXPECT_TRUE(RunUntilState(STAGE_PLACEMENU)) << "the frames go on until the window closes";
}
