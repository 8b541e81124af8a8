// The real stage and the real battle together: an attack on the stage opens
// the battle, the player presses through it, and the stage resumes with the
// battle's results written back.
#include <gtest/gtest.h>

#include "data/game_progress.h"
#include "data/stage_data.h"
#include "game/battle/battle_scene.h"
#include "media/music/bgm.h"
#include "platform/core/random.h"
#include "shell/scene.h"
#include "tests/support/fixture_game.h"
#include "tests/support/stage_env.h"

namespace {

class BattleOnStage : public StageAttackTest {
 protected:
  BattleOnStage() : StageAttackTest(CreateBattleScene) {}
  void SetUp() override {
    StageAttackTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    ResetBattleGlobals();
  }
  // Presses decide through the battle until the stage is back in `state`.
  bool PlayUntilStageState(int state) {
    for (int i = 0; i < 3000; ++i) {
      if (g_SceneManager.m_nCurrent == SCENE_STAGE && Stage()->m_nState == state) return true;
      if (g_SceneManager.m_nCurrent == SCENE_BATTLE)
        Press("Z");
      else
        RunFrames(1);
    }
    return false;
  }
};

TEST_F(BattleOnStage, AnAttackOnTheStagePlaysTheBattleAndTheStageResumes) {
  EnemyData* slime = s_->m_Enemies[0];
  slime->m_Param[STAT_HP].m_nNow = 1;  // the first hit fells it
  g_Party[0].m_Param[STAT_HP].m_nNow = g_Party[0].m_Param[STAT_HP].m_nBase;
  GameSRand(5);
  Attack();
  ASSERT_TRUE(PlayUntilStageState(STAGE_ACTIONEND));
  EXPECT_EQ(Stage(), s_);
  EXPECT_EQ(g_SceneManager.m_lpBattle, nullptr);
  EXPECT_EQ(slime->m_bDead, 1);
  EXPECT_EQ(s_->UnitAtPoint(9, 2), nullptr) << "the fallen enemy is off the map";
  EXPECT_EQ(s_->UnitAtPoint(8, 2), &g_Party[0]);
  EXPECT_EQ(g_Party[0].m_bDead, 0);
  const std::vector<std::pair<int, int>> music = TakeMusic();
  ASSERT_GE(music.size(), 2u);
  EXPECT_EQ(music.front(), std::make_pair(1, static_cast<int>(BGM_BATTLE)));
  EXPECT_EQ(music.back(), std::make_pair(0, static_cast<int>(BGM_STAGE)));
  EXPECT_FALSE(TakeClose());
}

}  // namespace
