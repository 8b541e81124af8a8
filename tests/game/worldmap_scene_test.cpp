// The world map: walking, the view, the confirmation and stage entry.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/game_progress.h"
#include "data/stage_data.h"
#include "game/cursor_stack.h"
#include "game/worldmap/worldmap_scene.h"
#include "media/draw/blit.h"
#include "media/draw/device.h"
#include "media/music/bgm.h"
#include "platform/window/msgbox.h"
#include "tests/support/fixture_game.h"
#include "tests/support/scene_env.h"

namespace {

using Sounds = std::vector<std::string>;

// Stage numbers of the nodes the tests add to the fixture's world map.
enum { kDecideOnly = 3, kClearedOnce = 4, kReplayable = 5, kMissing = 6, kNeverOpen = 9 };

WorldMapNode StageNode(int x, int y, int stageNo, const char* file) {
  WorldMapNode n;
  n.m_nX = x;
  n.m_nY = y;
  WorldMapEntry& e = n.m_Entries[0];
  e.m_nKind = WORLDENTRY_STAGE;
  e.m_nStageNo = stageNo;
  e.m_nGraphic = 2;
  e.m_strStageFile = file;
  return n;
}

// The fixture's map (road along row 3 from x 1 to 8, every other chip
// blocked; stage 1 at (3, 3), a road at (5, 3), a wall at (6, 2), the castle
// at (7, 3) a wall until stage 1 is cleared) with more nodes:
//   (1, 4) decide-only stage 3 on a blocked chip,  (1, 2) a node whose only
//   entry needs stage 9 (none active, blocked chip), (2, 2) stage 4 cleared,
//   not replayable, (4, 2) stage 5 cleared and replayable, (4, 4) stage 6
//   whose file is missing.
void AddTestNodes() {
  Vector<WorldMapNode>& nodes = g_WorldMapData.m_Nodes;
  nodes.push_back(StageNode(1, 4, kDecideOnly, kFixtureStage1));
  nodes.back().m_Entries[0].m_bDecideOnly = 1;
  nodes.push_back(StageNode(1, 2, 7, kFixtureStage1));
  nodes.back().m_Entries[0].m_nNeedStage = kNeverOpen;
  nodes.push_back(StageNode(2, 2, kClearedOnce, kFixtureStage1));
  nodes.push_back(StageNode(4, 2, kReplayable, kFixtureStage1));
  nodes.back().m_Entries[0].m_bReplayable = 1;
  nodes.push_back(StageNode(4, 4, kMissing, "data\\stg\\Missing.stg"));
  g_GameProgress.m_ClearFlag.at(kClearedOnce) = 1;
  g_GameProgress.m_ClearFlag.at(kReplayable) = 1;
}

class WorldMapTest : public SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    g_SceneCreate[SCENE_WORLDMAP] = CreateWorldMapScene;
    StartFixtureGame();
    AddTestNodes();
    WorldMapScene::s_nWalkerCount = 0;
  }
  // Enters the world map with the walker on (x, y) and runs it to walking
  // (and one walking frame, unless `firstWalkFrame` is false).
  void EnterAt(int x, int y, bool firstWalkFrame = true) {
    g_GameProgress.m_nWorldX = x;
    g_GameProgress.m_nWorldY = y;
    g_SceneManager.m_nCurrent = g_SceneManager.m_nNext = SCENE_WORLDMAP;
    ASSERT_TRUE(RunUntil(SCENE_WORLDMAP, WORLD_WALK));
    if (firstWalkFrame) Frame();
    TakeSounds();
    TakeMusic();
  }
  WorldMapScene& World() { return *static_cast<WorldMapScene*>(g_SceneManager.Scene(SCENE_WORLDMAP)); }
  static CursorRec Walker() { return g_CursorStack.levels.at(0); }
  static void ExpectWalkerAt(int x, int y) {
    EXPECT_EQ(Walker().col, x);
    EXPECT_EQ(Walker().row, y);
  }
  // The chip picture of cell number n at screen cell (c, r).
  static bool ChipAt(int c, int r, int n) { return CellAt(32 * c, 32 * r, WorldChipCell(n)); }
  static bool NodeAt(int c, int r, bool cleared, int row) {
    return CellAt(32 * c, 32 * r, WorldEventCell(row, cleared));
  }
  static bool WalkerFaces(int facing, int frame) { return CellAt(288, 224, WalkerCell(facing, frame)); }
};

constexpr int kRoad = 5;  // the chip cell of the road east

}  // namespace

TEST_F(WorldMapTest, EntersWithTheMusicTheRestoredPartyAndTheMapAroundTheWalker) {
  g_Party[0].m_Param[0].m_nNow = 1;
  EnterAt(2, 3);
  EXPECT_EQ(g_Party[0].m_Param[0].m_nNow, g_Party[0].m_Param[0].m_nBase);
  EXPECT_EQ(World().m_nViewX, -7);
  EXPECT_EQ(World().m_nViewY, -4);
  EXPECT_TRUE(ChipAt(8, 7, kRoad));         // world (1, 3)
  EXPECT_TRUE(NodeAt(10, 7, false, 1));     // stage 1 at (3, 3)
  EXPECT_TRUE(NodeAt(11, 6, true, 2));      // stage 5, cleared
  EXPECT_TRUE(PixelIs(1, 1, SC_BACKDROP));  // outside the map: the background colour
  EXPECT_TRUE(WalkerFaces(0, 0));           // facing down
}

// A step turns the walker, records the cell it left and moves the view; the
// world position itself is written only on arrival, confirmation or cancel.
TEST_F(WorldMapTest, StepsRefusalsAndTheMapEdge) {
  EnterAt(1, 3);
  Frame(DIR_RIGHT);
  ExpectWalkerAt(2, 3);
  EXPECT_EQ(World().m_nFacing, 3);
  EXPECT_EQ(g_GameProgress.m_nFacing, 3);
  EXPECT_EQ(g_GameProgress.m_nPrevX, 1);
  EXPECT_EQ(g_GameProgress.m_nWorldX, 1);
  EXPECT_EQ(World().m_nViewX, -7);
  EXPECT_TRUE(WalkerFaces(3, 0));

  struct Case {
    const char* name;
    int x, y;
    WORD dir;
    int toX, toY, facing;
  };
  const Case cases[] = {
      {"blocked chip", 2, 3, DIR_DOWN, 2, 3, 0},
      {"wall on a road chip", 6, 3, DIR_RIGHT, 6, 3, 3},
      {"no active entry, blocked chip", 1, 3, DIR_UP, 1, 3, 1},
      {"stage on a blocked chip", 1, 3, DIR_DOWN, 1, 4, 0},
      {"diagonal goes sideways", 2, 3, DIR_LEFT | DIR_UP, 1, 3, 2},
      {"left edge", 0, 3, DIR_LEFT, 0, 3, 2},
      {"bottom edge", 8, 7, DIR_DOWN, 8, 7, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    g_SceneManager.DeleteAll();
    EnterAt(c.x, c.y);
    Frame(c.dir);
    ExpectWalkerAt(c.toX, c.toY);
    EXPECT_EQ(World().m_nFacing, c.facing);
    EXPECT_EQ(g_GameProgress.m_nPrevX, c.x);
    EXPECT_EQ(g_GameProgress.m_nPrevY, c.y);
    EXPECT_EQ(TakeSounds(), (Sounds{"CURSOR"}));
  }
}

TEST_F(WorldMapTest, NodeEntriesFallThroughTheirConditions) {
  WorldMapNode& castle = g_WorldMapData.m_Nodes[3];
  WorldMapNode& gate = g_WorldMapData.m_Nodes[4];
  EXPECT_EQ(WorldMapScene::SelectEntry(&castle), &castle.m_Entries[1]);  // the wall
  g_GameProgress.m_ClearFlag.at(1) = 1;
  EXPECT_EQ(WorldMapScene::SelectEntry(&castle), &castle.m_Entries[0]);
  EXPECT_EQ(WorldMapScene::SelectEntry(&gate), &gate.m_Entries[0]);  // variable 1 is 5
  g_GameProgress.m_Var.at(1) = 4;
  EXPECT_EQ(WorldMapScene::SelectEntry(&gate), nullptr);
  EXPECT_EQ(WorldMapScene::SelectEntry(nullptr), nullptr);
  EXPECT_FALSE(WorldMapScene::NeedsDecide(nullptr));
  EXPECT_FALSE(WorldMapScene::IsCleared(nullptr));
}

// Stepping onto an uncleared stage opens the confirmation on that frame;
// turning it down puts the walker back where it came from.
TEST_F(WorldMapTest, AutoStartOpensOnArrivalAndCancelStepsBack) {
  EnterAt(2, 3);
  Frame(DIR_RIGHT);
  EXPECT_EQ(State(SCENE_WORLDMAP), WORLD_CONFIRM);
  EXPECT_EQ(g_GameProgress.m_nWorldX, 3);
  Frame();
  EXPECT_EQ(g_StageData.m_strName, "はじまりの草原");
  EXPECT_EQ(g_CursorStack.Current()->row, 1);
  EXPECT_TRUE(CellAt(80, 304, SampleCellOf(CELL_ARROW)));  // on "やっぱりやめる"
  Press(BUTTON_CANCEL);
  EXPECT_EQ(State(SCENE_WORLDMAP), WORLD_WALK);
  EXPECT_EQ(g_CursorStack.levels.count(), 1);
  ExpectWalkerAt(2, 3);
  EXPECT_EQ(World().m_nViewX, -7);
  Frame();
  EXPECT_TRUE(NodeAt(10, 7, false, 1));
  EXPECT_EQ(State(SCENE_WORLDMAP), WORLD_WALK);
  EXPECT_EQ(TakeSounds(), (Sounds{"CURSOR", "DECIDE", "CANCEL"}));
}

// A walker that stands on an uncleared stage without having stepped there (a
// new game starting on it) is not held in its confirmation: once turned down,
// the stage waits for decide until the walker leaves the cell.
TEST_F(WorldMapTest, StandingOnAnAutoStartStageCanBeLeft) {
  EnterAt(3, 3);
  EXPECT_EQ(State(SCENE_WORLDMAP), WORLD_CONFIRM);
  Frame();
  Frame(DIR_DOWN);  // onto "やっぱりやめる" from row 1 wraps to row 0 ...
  Frame(DIR_DOWN);  // ... and back
  Press(BUTTON_DECIDE);
  ExpectWalkerAt(3, 3);
  for (int i = 0; i < 3; ++i) Frame();
  EXPECT_EQ(State(SCENE_WORLDMAP), WORLD_WALK);
  Press(BUTTON_DECIDE);
  EXPECT_EQ(State(SCENE_WORLDMAP), WORLD_CONFIRM);
  Frame();
  Press(BUTTON_CANCEL);
  Frame(DIR_LEFT);
  ExpectWalkerAt(2, 3);
  Frame(DIR_RIGHT);
  EXPECT_EQ(State(SCENE_WORLDMAP), WORLD_CONFIRM);  // arriving again starts it at once
  Frame();
  Press(BUTTON_CANCEL);
  Press(BUTTON_CANCEL);
  EXPECT_EQ(State(SCENE_WORLDMAP), WORLD_LEAVE);
  EXPECT_EQ(g_SceneManager.m_nNext, SCENE_CAMP);
}

TEST_F(WorldMapTest, DecideOnlyAndClearedStagesWaitForDecide) {
  struct Case {
    const char* name;
    int x, y;
    bool opens;
  };
  const Case cases[] = {{"decide only", 1, 4, true}, {"cleared", 2, 2, false}, {"cleared, replayable", 4, 2, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    g_SceneManager.DeleteAll();
    EnterAt(c.x, c.y);
    EXPECT_EQ(State(SCENE_WORLDMAP), WORLD_WALK);
    Press(BUTTON_DECIDE);
    EXPECT_EQ(State(SCENE_WORLDMAP), c.opens ? WORLD_CONFIRM : WORLD_WALK);
    if (c.opens) {
      Frame();
      Press(BUTTON_CANCEL);
      EXPECT_EQ(State(SCENE_WORLDMAP), WORLD_WALK);
      ExpectWalkerAt(c.x, c.y);  // a decided confirmation keeps the walker where it is
    }
  }
}

TEST_F(WorldMapTest, ConfirmingEntersTheStage) {
  EnterAt(2, 3);
  Frame(DIR_RIGHT);
  Frame();
  Frame(DIR_UP);
  Press(BUTTON_DECIDE);
  EXPECT_EQ(State(SCENE_WORLDMAP), WORLD_LEAVE);
  EXPECT_EQ(g_SceneManager.m_nNext, SCENE_STAGE);
  EXPECT_EQ(g_GameProgress.m_nStageNo, 1);
  EXPECT_EQ(g_GameProgress.m_lpWorldEntry.get(), &g_WorldMapData.m_Nodes[0].m_Entries[0]);
  EXPECT_EQ(g_GameProgress.m_nFacing, 3);
  EXPECT_TRUE(RunUntil(SCENE_STAGE, 0, 60));
  EXPECT_EQ(g_SceneManager.m_nPrev, SCENE_WORLDMAP);
  EXPECT_EQ(g_SceneManager.Scene(SCENE_WORLDMAP), nullptr);
  EXPECT_EQ(g_CursorStack.levels.count(), 1);
  EXPECT_EQ(TakeSounds(), (Sounds{"CURSOR", "DECIDE", "CURSOR", "DECIDE"}));
}

TEST_F(WorldMapTest, MissingStageFileLeavesOnlyTheWayBack) {
  EnterAt(4, 3);
  Frame(DIR_DOWN);
  Frame();
  std::vector<RecordedBox> boxes = MessageBoxTakeRecord();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "ステージファイル data\\stg\\Missing.stg が読み込めません！");
  Frame(DIR_UP);
  Press(BUTTON_DECIDE);
  EXPECT_EQ(State(SCENE_WORLDMAP), WORLD_WALK);
  ExpectWalkerAt(4, 3);
}

TEST_F(WorldMapTest, NoLeaderRefusesUntilDecide) {
  g_Party[0].m_bLeader = 0;
  EnterAt(2, 3);
  Frame(DIR_RIGHT);
  Frame();
  Frame(DIR_UP);
  TakeSounds();
  Press(BUTTON_DECIDE);
  EXPECT_EQ(TakeSounds(), (Sounds{"DECIDE", "ERROR"}));
  EXPECT_EQ(World().m_nStep, 2);
  DDFillSurface(&g_BackBuffer, 1);
  Frame();
  EXPECT_EQ(World().m_nStep, 2);
  EXPECT_FALSE(PixelIs(320, 240, 1));  // the map and the message window
  Press(BUTTON_DECIDE);
  EXPECT_EQ(State(SCENE_WORLDMAP), WORLD_WALK);
  ExpectWalkerAt(2, 3);
}

TEST_F(WorldMapTest, CancelLeavesForTheCamp) {
  EnterAt(5, 3);
  Press(BUTTON_CANCEL);
  EXPECT_EQ(g_GameProgress.m_nWorldX, 5);
  EXPECT_TRUE(RunUntil(SCENE_CAMP, 0, 60));
  EXPECT_EQ(g_SceneManager.m_nPrev, SCENE_WORLDMAP);
  EXPECT_EQ(TakeSounds(), (Sounds{"CANCEL"}));
}

// Back from a retreat the walker stands on the cell before the stage, and the
// pre-drawn map is the one around it: a step held through the fade-in back
// onto the stage draws the view of the stage's cell, whatever origin was drawn
// last before the stage.
TEST_F(WorldMapTest, RetreatPutsTheWalkerBackAndTheViewStaysTrue) {
  g_GameProgress.m_bRetreat = 1;
  g_GameProgress.m_nPrevX = 2;
  g_GameProgress.m_nPrevY = 3;
  WorldMapScene::s_nDrawnViewX = 3 - 9;
  WorldMapScene::s_nDrawnViewY = 3 - 7;
  EnterAt(3, 3, false);
  ExpectWalkerAt(2, 3);
  EXPECT_EQ(g_GameProgress.m_bRetreat, 0);
  Frame(DIR_RIGHT);
  Frame();
  EXPECT_EQ(State(SCENE_WORLDMAP), WORLD_CONFIRM);
  EXPECT_TRUE(ChipAt(10, 7, kRoad));  // world (4, 3), not the stage one cell off
  EXPECT_FALSE(NodeAt(10, 7, false, 1));
  EXPECT_TRUE(ChipAt(8, 7, kRoad));
}

TEST_F(WorldMapTest, RetreatFromAClearedStageKeepsTheWalkerThere) {
  g_GameProgress.m_bRetreat = 1;
  g_GameProgress.m_nPrevX = 4;
  g_GameProgress.m_nPrevY = 3;
  EnterAt(4, 2);
  ExpectWalkerAt(4, 2);
  EXPECT_EQ(g_GameProgress.m_bRetreat, 0);
}

TEST_F(WorldMapTest, WalkerAlternatesEveryFortyDrawnFrames) {
  EnterAt(5, 3);
  WorldMapScene::s_nWalkerCount = 0;
  const int expect[][2] = {{1, 0}, {40, 0}, {41, 1}, {80, 1}, {81, 0}};
  int drawn = 0;
  for (const auto& e : expect) {
    while (drawn < e[0]) {
      Frame();
      ++drawn;
    }
    EXPECT_TRUE(WalkerFaces(0, e[1])) << "frame " << e[0];
  }
}

// A restore that left the pre-drawn map blank has it drawn again.
TEST_F(WorldMapTest, LostMapIsDrawnAgain) {
  EnterAt(5, 3);
  DDFillSurface(&g_SD[22], 1);
  g_SD[22].bLostContent = 1;
  Frame();
  EXPECT_EQ(g_SD[22].bLostContent, 0);
  EXPECT_TRUE(ChipAt(8, 7, kRoad));
}

// Turned down on arrival, a stage sends the walker back to the cell it came
// from; when that cell is itself a stage that starts on arrival, it waits for
// decide too, or its confirmation would open at once.
TEST_F(WorldMapTest, SteppingBackOntoAStageAfterTurningOneDownWaitsForDecide) {
  g_WorldMapData.m_Nodes.push_back(StageNode(2, 3, 8, kFixtureStage1));
  EnterAt(3, 3);
  Frame();
  Press(BUTTON_CANCEL);  // stage 1, where the walker starts, is turned down
  Frame(DIR_LEFT);
  EXPECT_EQ(State(SCENE_WORLDMAP), WORLD_CONFIRM);
  Frame();
  Press(BUTTON_CANCEL);  // and so is stage 8 beside it
  ExpectWalkerAt(3, 3);
  for (int i = 0; i < 3; ++i) Frame();
  EXPECT_EQ(State(SCENE_WORLDMAP), WORLD_WALK);
  Press(BUTTON_DECIDE);
  EXPECT_EQ(State(SCENE_WORLDMAP), WORLD_CONFIRM);
}
