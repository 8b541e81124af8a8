// The stage across a battle: kept, resumed in state 0 without a second
// Enter, and deleted once the world map follows.
#include <gtest/gtest.h>

#include "data/game_progress.h"
#include "game/battle/battle_handover.h"
#include "media/music/bgm.h"
#include "shell/scene.h"
#include "tests/support/fixture_game.h"
#include "tests/support/stage_env.h"
#include "tools/samplegame/builders.h"

namespace {

// A battle that only takes the hand-over, lets the enemy side fall when asked
// and goes back to the stage.
int g_battles = 0;
bool g_enemyFalls = false;
FriendData* g_seenFriend = nullptr;

class TestBattle final : public SceneBase {
 public:
  TestBattle() : SceneBase(3, kStates) {}
  void StateFadeIn() override {
    ++g_battles;
    BattleHandover* h = FindBattleHandover();
    g_seenFriend = h ? h->BattleFriend() : nullptr;
    if (h && g_enemyFalls && h->BattleEnemy()) {
      h->BattleEnemy()->m_bDead = 1;
      h->RemoveUnit(h->BattleEnemy());
    }
    g_SceneManager.m_nNext = SCENE_STAGE;
    m_nState = 1;
  }
  void StateLeave() override { g_SceneManager.FinishLeave(*this, SCENE_BATTLE); }
  static const Handler kStates[2];
};
const SceneBase::Handler TestBattle::kStates[2] = {&SceneBase::StateFadeIn, &SceneBase::StateLeave};

// A page at `timing` that appends `digit` to variable 1 (x 10 + digit), so
// the variable spells the order the pages ran in.
EventPage Recorder(int timing, int digit, bool clears = false) {
  EventPage p = build::Page(
      timing, {build::Act(EVENTCMD_VAR, {1, VALUEOP_MUL, 10}), build::Act(EVENTCMD_VAR, {1, VALUEOP_ADD, digit})});
  if (clears) p.m_Acts.push_back(build::Act(EVENTCMD_STAGECLEAR, {}));
  return p;
}
Event EventOf(std::initializer_list<EventPage> pages) {
  Event e;
  e.m_Pages.assign(pages.begin(), pages.end());
  return e;
}

class StageResumeTest : public StageAttackTest {
 protected:
  StageResumeTest() : StageAttackTest([] { return static_cast<SceneBase*>(new TestBattle); }) {}
  void SetUp() override {
    g_battles = 0;
    g_enemyFalls = false;
    g_seenFriend = nullptr;
    StageAttackTest::SetUp();
  }
};

}  // namespace

TEST_F(StageResumeTest, TheStageSurvivesABattleAndResumes) {
  Attack();
  ASSERT_TRUE(RunUntilState(STAGE_ACTIONEND));
  EXPECT_EQ(g_battles, 1);
  EXPECT_EQ(g_seenFriend, &g_Party[0]);
  EXPECT_EQ(Stage(), s_) << "the same object";
  EXPECT_EQ(g_SceneManager.m_lpBattle, nullptr) << "the battle was deleted";
  EXPECT_EQ(g_SceneManager.m_bKeepScenes, 0);
  // No second Enter: the placed unit is still placed, the enemy still there.
  EXPECT_EQ(g_Party[0].m_bPlaced, 1);
  EXPECT_EQ(s_->UnitAtPoint(8, 2), &g_Party[0]);
  EXPECT_EQ(s_->UnitAtPoint(9, 2), s_->m_Enemies[0]);
  // The cursor on the friend-side unit; the stage music resumed.
  EXPECT_EQ(g_CursorStack.Current()->col, 8);
  EXPECT_EQ(g_CursorStack.Current()->row, 2);
  EXPECT_EQ(TakeMusic(), (std::vector<std::pair<int, int>>{{0, BGM_STAGE}}));
  EXPECT_EQ(s_->m_bMoveAgain, 0);
}

TEST_F(StageResumeTest, AKillGrantsAnotherMoveWhenTheGameAllowsIt) {
  g_enemyFalls = true;
  for (int option : {0, 1}) {
    g_SystemData.m_bMoveAfterKill = option;
    s_->m_bMoveAgain = 0;
    s_->m_Enemies[0]->m_bDead = 0;
    s_->PutUnit(s_->m_Enemies[0], 9, 2);
    Attack();
    ASSERT_TRUE(RunUntilState(STAGE_ACTIONEND));
    EXPECT_EQ(s_->m_bMoveAgain, option);
    EXPECT_EQ(s_->UnitAtPoint(9, 2), nullptr) << "the battle took the fallen enemy off";
  }
}

TEST_F(StageResumeTest, AfterTheEnemysAttackTheEnemyTurnGoesOn) {
  s_->m_bPlayerPhase = 0;
  Attack();
  ASSERT_TRUE(RunUntilState(STAGE_ENEMYTURN));
  EXPECT_EQ(g_CursorStack.levels.count(), 1);
}

TEST_F(StageResumeTest, LeavingForTheWorldMapLetsTheObjectGo) {
  g_SceneManager.m_nNext = SCENE_WORLDMAP;
  s_->SetState(STAGE_LEAVE);
  for (int i = 0; i < 40 && g_SceneManager.m_nCurrent == SCENE_STAGE; ++i) RunFrames(1);
  EXPECT_EQ(g_SceneManager.m_nCurrent, SCENE_WORLDMAP);
  EXPECT_EQ(g_SceneManager.m_nPrev, SCENE_STAGE);
  EXPECT_EQ(s_->m_nState, -1);
  g_SceneCreate[SCENE_WORLDMAP] = nullptr;
  RunFrames(1);
  EXPECT_EQ(g_SceneManager.m_lpStage, nullptr) << "deleted at the next scene change";
}

TEST_F(StageResumeTest, AfterBattleTimingsRunInTheirOrder) {
  struct Case {
    const char* name;
    bool enemyFalls, friendFalls, leader;
    int want;
  };
  const Case cases[] = {
      {"nobody fell", false, false, false, 12},
      {"the enemy fell", true, false, false, 1234},
      {"a friend fell", false, true, false, 1267},
      {"the leader fell", false, true, true, 12567},
  };
  StageBoundsScope scope(g_StageData.Bounds());
  // Each plain timing has an event of its own; the friend-side unit holds the
  // event of the three held timings.
  g_StageData.m_Events = {EventOf({Recorder(EVENTTIMING_BATTLEEND, 1)}), EventOf({Recorder(EVENTTIMING_BATTLEWON, 3)}),
                          EventOf({Recorder(EVENTTIMING_LEADERLOST, 5)}),
                          EventOf({Recorder(EVENTTIMING_BATTLELOST, 6)}),
                          EventOf({Recorder(EVENTTIMING_HOLDER_BATTLEEND, 2), Recorder(EVENTTIMING_HOLDER_BATTLEWON, 4),
                                   Recorder(EVENTTIMING_HOLDER_BATTLELOST, 7)})};
  for (const Case& c : cases) {
    g_GameProgress.m_Var.at(1) = 0;
    g_enemyFalls = c.enemyFalls;
    g_Party[0].m_bLeader = c.leader;
    g_Party[0].m_bDead = c.friendFalls;  // as the battle writes it back
    g_Party[0].m_lpEvent = &g_StageData.m_Events[4];
    s_->m_Enemies[0]->m_bDead = 0;
    s_->PutUnit(s_->m_Enemies[0], 9, 2);
    Attack();
    ASSERT_TRUE(RunUntilState(STAGE_ACTIONEND)) << c.name;
    EXPECT_EQ(g_GameProgress.m_Var.at(1), c.want) << c.name;
    g_Party[0].m_bDead = 0;
  }
}

TEST_F(StageResumeTest, APageThatEndsTheStageStopsTheRest) {
  StageBoundsScope scope(g_StageData.Bounds());
  g_StageData.m_Events = {EventOf({Recorder(EVENTTIMING_BATTLEEND, 1, true)}),
                          EventOf({Recorder(EVENTTIMING_BATTLEWON, 3)})};
  g_GameProgress.m_Var.at(1) = 0;
  g_enemyFalls = true;
  Attack();
  ASSERT_TRUE(RunUntilState(STAGE_CLEAR));
  EXPECT_EQ(g_GameProgress.m_Var.at(1), 1);
  EXPECT_EQ(s_->m_nResult, STAGERESULT_CLEAR);
}
