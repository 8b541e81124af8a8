// The enemy turn and the two ends of a stage, through the whole frame loop.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/event_cmd.h"
#include "data/game_progress.h"
#include "data/value_op.h"
#include "data/worldmap_data.h"
#include "game/battle/battle_scene.h"
#include "platform/core/random.h"
#include "platform/input/input_devices.h"
#include "tests/support/event_build.h"
#include "tests/support/fixture_game.h"
#include "tests/support/stage_env.h"
#include "tools/samplegame/sample_art.h"

namespace {

using Strings = std::vector<std::string>;

// The fixture's stage 1 after the start: アレン (the leader) at (1, 7), the
// slime of group 0 at (9, 2), the other slime's group off.
class StageEnemyTurnTest : public StagePlacementTest {
 protected:
  StageEnemyTurnTest() : StagePlacementTest(false) {}
  void SetUp() override {
    StagePlacementTest::SetUp();
    // A skip or fatal failure in the base SetUp only returns from that function, so it is checked
    // here before s_ and its enemies are used.
    if (IsSkipped() || HasFatalFailure()) return;
    slime_ = s_->m_Enemies.at(0);
    s_->PlaceUnit(allen_, 1, 7);
    s_->m_PlacedUnits = {allen_};
    // The tests start from an empty cursor stack, so the level they find later was pushed by the
    // turn itself.
    g_CursorStack.Clear();
  }
  void EnemyTurn() {
    s_->m_bPlayerPhase = 0;
    s_->SetState(STAGE_ENEMYTURN);
  }
  // Frames until the state changes; their number.
  int FramesInState(int limit = 500) {
    // The state is remembered on entry, so the count includes the frame that leaves it. A result
    // equal to the limit means that the state may never have changed.
    const int state = s_->m_nState;
    int n = 0;
    while (s_->m_nState == state && n < limit) {
      RunFrames(1);
      ++n;
    }
    return n;
  }
  // A frame without keys, then one with decide.
  void Decide() {
    // Only frames 0 and 1 are run, so Z is still down when this returns. The "up" on frame 0 of
    // the next call is what makes its "down" count as a new press.
    ASSERT_TRUE(InputScriptLoad("0 Z up\n1 Z down\n2 Z up\n"));
    RunFrames(2);
  }

  EnemyData* slime_ = nullptr;
};

TEST_F(StageEnemyTurnTest, WithNobodyToActTheTurnGoesBackAtOnce) {
  // Each timing's page appends its digit + 1 to variable 10.
  auto trace = [](int timing) {
    // The variable becomes value * 10 + timing + 1, so its digits record the order in which the
    // timings ran: 0, 6, 69, 691, 6918.
    return MakePage(timing, {VarAct(10, VALUEOP_MUL, 10), VarAct(10, VALUEOP_ADD, timing + 1)});
  };
  g_StageData.m_Events = {
      MakeEvent(0, 0, {trace(EVENTTIMING_ENEMY_TURNEND)}), MakeEvent(0, 1, {trace(EVENTTIMING_ANY_TURNEND)}),
      MakeEvent(0, 2, {trace(EVENTTIMING_ALLY_TURNSTART)}), MakeEvent(0, 3, {trace(EVENTTIMING_ANY_TURNSTART)})};
  // An enemy that has already acted is not picked again, so the enemy turn finds nobody and ends.
  // The flag must be 0 again once the next turn has begun.
  slime_->m_bActed = 1;
  allen_->m_bActed = 1;
  EnemyTurn();
  // One frame has to carry the whole change: the end of the enemy turn, both end timings, the turn
  // count, both start timings and the cursor.
  RunFrames(1);
  EXPECT_EQ(s_->m_nState, STAGE_CURSOR);
  EXPECT_EQ(g_GameProgress.m_Var.at(10), 6918);  // timings 5, 8, then 0, 7
  EXPECT_EQ(s_->m_nTurn, 2);
  EXPECT_EQ(s_->m_bPlayerPhase, 1);
  EXPECT_EQ(slime_->m_bActed, 0);
  EXPECT_EQ(g_CursorStack.Current()->col, 1) << "the cursor on the leader";
  EXPECT_EQ(g_CursorStack.Current()->row, 7);
}

TEST_F(StageEnemyTurnTest, EachStepIsAFifthOfASecondAtAnyRate) {
  for (int rate : {30, 60, 120}) {
    g_SceneManager.SetFrameRate(rate);
    // The round before left the slime marked as having acted; without this reset the next enemy
    // turn would end at once.
    slime_->m_bActed = 0;
    EnemyTurn();
    RunFrames(1);
    ASSERT_EQ(s_->m_nState, STAGE_ENEMYAI);
    // Four steps of 12 frames at 60 a second, scaled by the rate: 24 frames at 30, 48 at 60 and 96
    // at 120. All are far below the limit of FramesInState.
    EXPECT_EQ(FramesInState(), 4 * 12 * rate / 60) << rate << " frames a second";
    EXPECT_EQ(s_->m_nState, STAGE_ENEMYTURN) << "out of reach: no battle";
    EXPECT_EQ(slime_->m_bActed, 1);
  }
}

TEST_F(StageEnemyTurnTest, AnEnemyInReachMovesBesideItsTargetAndAttacks) {
  // From (4, 6) to アレン at (1, 7) is 3 + 1 = 4 cells, so three steps bring the slime next to him.
  s_->MoveUnit(slime_, 4, 6, nullptr);
  EnemyTurn();
  RunFrames(1);
  ASSERT_EQ(s_->m_nState, STAGE_ENEMYAI);
  EXPECT_EQ(s_->m_lpActor, slime_);
  FramesInState();
  EXPECT_EQ(s_->m_nState, STAGE_BEFOREBATTLE);
  EXPECT_EQ(s_->m_lpBattleFriend, allen_);
  EXPECT_EQ(s_->m_lpBattleEnemy, slime_);
  // The battle's land is the one under アレン, who is attacked, not the one under the slime.
  EXPECT_EQ(s_->m_nBattleLand, GetMapChip(1, 7));
  EXPECT_EQ(std::abs(slime_->m_nX - 1) + std::abs(slime_->m_nY - 7), 1) << "beside アレン";
  RunFrames(1);
  EXPECT_EQ(s_->m_nState, STAGE_LEAVE);
  EXPECT_EQ(g_SceneManager.m_nNext, SCENE_BATTLE);
}

TEST_F(StageEnemyTurnTest, AnEnemyBattleReturnsToTheEnemyTurnAndThenThePlayers) {
  g_SceneCreate[SCENE_BATTLE] = CreateBattleScene;
  ResetBattleGlobals();
  // A fixed seed makes the random rolls of the battle the same on each run.
  GameSRand(5);
  s_->MoveUnit(slime_, 4, 6, nullptr);
  slime_->m_Param[STAT_HP].m_nNow = 1;  // アレン's first blow fells it
  EnemyTurn();
  bool fought = false;
  // Decide is pressed to get through the battle, while the stage runs without keys. The loop stops
  // at the player's cursor or after 3000 rounds, so a battle that never ends fails the checks
  // below instead of hanging.
  for (int i = 0; i < 3000 && !(g_SceneManager.m_nCurrent == SCENE_STAGE && s_->m_nState == STAGE_CURSOR); ++i) {
    if (g_SceneManager.m_nCurrent == SCENE_BATTLE) {
      fought = true;
      Press("Z");
    } else {
      RunFrames(1);
    }
  }
  // The creator is taken out before the first ASSERT, so a failing check cannot leave it in place
  // for later tests.
  g_SceneCreate[SCENE_BATTLE] = nullptr;
  // The stage could also come back to the cursor without a battle, which would make the checks
  // below say nothing about the return.
  ASSERT_TRUE(fought);
  ASSERT_EQ(g_SceneManager.m_nCurrent, SCENE_STAGE);
  EXPECT_EQ(Stage(), s_);
  EXPECT_EQ(s_->m_nState, STAGE_CURSOR);
  EXPECT_EQ(s_->m_bPlayerPhase, 1);
  EXPECT_EQ(s_->m_nTurn, 2);
  EXPECT_EQ(slime_->m_bDead, 1);
  // The slime keeps its last coordinates after death, so they can be used to see that its cell was
  // freed.
  EXPECT_EQ(s_->UnitAtPoint(slime_->m_nX, slime_->m_nY), nullptr) << "the fallen enemy is off the map";
  EXPECT_EQ(allen_->m_bDead, 0);
  EXPECT_FALSE(TakeClose());
}

TEST_F(StageEnemyTurnTest, TheClearPaysTheRewardAndSetsTheFlag) {
  struct Case {
    int replay, reward, percent, money;
    int wantMoney;
    bool shown;
  };
  // A first clear pays the full reward: 100 + 200 = 300. A replay pays the percentage: 15 * 50 /
  // 100 = 7.5, paid as 8. Money stops at 0 and 999999, and a negative reward is not shown. In the
  // last row 2000000000 * 90 does not fit in 32 bits, so the percentage needs a wider type.
  const Case cases[] = {
      {0, 200, 50, 100, 300, true},
      {1, 15, 50, 0, 8, true},  // 7.5, halves away from zero
      {0, -500, 50, 100, 0, false},
      {1, 2000000000, 90, 999000, 999999, true},
  };
  for (const Case& c : cases) {
    s_->m_bReplay = c.replay;
    g_StageData.m_nReward = c.reward;
    g_StageData.m_nReplayRewardPercent = c.percent;
    g_GameProgress.m_nMoney = c.money;
    s_->SetState(STAGE_CLEAR);
    RunFrames(1);
    EXPECT_EQ(g_GameProgress.m_nMoney, c.wantMoney) << "reward " << c.reward;
    EXPECT_EQ(s_->m_nRewardShown > 0, c.shown);
  }
  EXPECT_EQ(TakeSounds().front(), "CLEAR");
  Decide();  // during the slide: the still banner
  EXPECT_EQ(s_->m_nStep, STEP_END_STILL);
  RunFrames(2);
  const SampleCell& banner = SampleCellOf(CELL_CLEAR_BANNER);
  EXPECT_TRUE(PixelIs(160 + banner.probeX, 176 + banner.probeY, banner.colour));
  // The reward is paid on the first frame of the clear, but the flag is set only by the decide
  // that leaves the still banner.
  EXPECT_EQ(g_GameProgress.m_ClearFlag.at(1), 0);
  Decide();
  EXPECT_EQ(g_GameProgress.m_ClearFlag.at(1), 1);
  EXPECT_EQ(s_->m_nState, STAGE_LEAVE);
  EXPECT_EQ(g_SceneManager.m_nNext, SCENE_WORLDMAP);
  EXPECT_FALSE(TakeClose());
}

TEST_F(StageEnemyTurnTest, TheClearOfAnEndingStartsTheNextCycleOrEndsTheGame) {
  WorldMapEntry* entry = g_GameProgress.m_lpWorldEntry.get();
  ASSERT_NE(entry, nullptr);
  // A flag of another stage, set to show that the next cycle clears them all and not just this
  // stage's.
  g_GameProgress.m_ClearFlag.at(5) = 1;
  entry->m_nEnding = ENDING_NEXTCYCLE;
  const int cycle = g_GameProgress.m_nCycle;
  // Starting at the still banner leaves out the slide, so a single decide finishes the clear.
  s_->SetState(STAGE_CLEAR, STEP_END_STILL);
  Decide();
  EXPECT_EQ(g_GameProgress.m_nCycle, cycle + 1);
  EXPECT_EQ(g_GameProgress.m_ClearFlag.at(1), 0) << "every flag, this stage's too";
  EXPECT_EQ(g_GameProgress.m_ClearFlag.at(5), 0);
  EXPECT_FALSE(TakeClose());

  entry->m_nEnding = ENDING_GAMEEND;
  s_->SetState(STAGE_CLEAR, STEP_END_STILL);
  Decide();
  EXPECT_EQ(g_GameProgress.m_ClearFlag.at(1), 1);
  EXPECT_TRUE(TakeClose());
  EXPECT_EQ(g_SceneManager.m_nNext, SCENE_WORLDMAP);
}

TEST_F(StageEnemyTurnTest, GameOverWavesThenEveryDecideAsksToClose) {
  s_->SetState(STAGE_GAMEOVER);
  RunFrames(1);
  // The amplitude falls by 2 a frame: 198 after the first, 198 - 99 * 2 = 0 after the hundredth.
  // The frame after that changes to the still banner.
  EXPECT_EQ(s_->m_nWaveAmplitude, 198);
  RunFrames(99);
  EXPECT_EQ(s_->m_nWaveAmplitude, 0);
  RunFrames(1);
  EXPECT_EQ(s_->m_nStep, STEP_END_STILL);
  const SampleCell& banner = SampleCellOf(CELL_GAMEOVER_BANNER);
  EXPECT_TRUE(PixelIs(160 + banner.probeX, 176 + banner.probeY, banner.colour));
  EXPECT_FALSE(TakeClose());
  Decide();
  EXPECT_TRUE(TakeClose());
  RunFrames(1);
  Decide();
  EXPECT_TRUE(TakeClose());
  EXPECT_EQ(s_->m_nState, STAGE_GAMEOVER);
}

}  // namespace
