// The stage from the world map's hand-over to the first turn, with the
// fixture stage's own events: the start message, placement and the start.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/game_progress.h"
#include "platform/input/input_devices.h"
#include "tests/support/fixture_game.h"
#include "tests/support/stage_env.h"

namespace {

using Strings = std::vector<std::string>;

class StageScenarioTest : public StageSceneTest {
 protected:
  // Entered with the stage's events; the start message is dismissed by a Z
  // scripted well after the fade-in, while the event thread shows it.
  void SetUp() override {
    StageSceneTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    EnterStage(kFixtureStage1, 1, true);
    ASSERT_TRUE(InputScriptLoad("40 Z down\n41 Z up\n"));
    ASSERT_TRUE(RunUntilState(STAGE_PLACEMENU, 100));
    s_ = Stage();
  }
  void Choose(int row) {
    while (g_CursorStack.Current()->row > row) Press("UP");
    while (g_CursorStack.Current()->row < row) Press("DOWN");
    Press("Z");
  }
  StageScene* s_ = nullptr;
};

}  // namespace

TEST_F(StageScenarioTest, FromTheWorldMapThroughPlacementToTheFirstTurn) {
  EXPECT_EQ(TakeSounds(), Strings{"MESSAGE"}) << "the start message was shown and dismissed";
  EXPECT_EQ(TakeMusic(), (std::vector<std::pair<int, int>>{{0, 2}}));
  EXPECT_EQ(s_->UnitAtPoint(9, 2), s_->m_Enemies[0]);
  EXPECT_EQ(s_->m_nViewX, 1 - 9);

  Choose(0);   // はいち
  Press("Z");  // アレン
  Press("Z");  // on the anchor (1, 7)
  Press("X");
  Press("X");
  ASSERT_EQ(s_->m_nState, STAGE_PLACEMENU);
  EXPECT_EQ(s_->UnitAtPoint(1, 7), &g_Party[0]);

  Choose(5);  // こうりゃくかいし
  ASSERT_EQ(s_->m_nState, STAGE_START);
  Press("UP");
  Press("Z");
  ASSERT_EQ(s_->m_nState, STAGE_CURSOR);
  ASSERT_EQ(s_->m_PlacedUnits.count(), 1);
  EXPECT_EQ(s_->m_PlacedUnits[0], &g_Party[0]);
  EXPECT_EQ(s_->m_nTurn, 1);
  // The view follows the map cursor.
  const int viewX = s_->m_nViewX;
  Press("RIGHT");
  EXPECT_EQ(s_->m_nViewX, viewX + 1);
  EXPECT_EQ(g_CursorStack.Current()->col, s_->m_nViewX + 9);
}

TEST_F(StageScenarioTest, TheStartWaitsForALeader) {
  TakeSounds();
  Choose(5);
  EXPECT_EQ(TakeSounds(), (Strings{"CURSOR", "CURSOR", "CURSOR", "CURSOR", "CURSOR", "DECIDE", "ERROR"}));
  Press("Z");
  EXPECT_EQ(s_->m_nState, STAGE_PLACEMENU);
  EXPECT_EQ(g_CursorStack.levels.count(), 1);
}
