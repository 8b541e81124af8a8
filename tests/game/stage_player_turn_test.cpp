// The player turn, driven by scripted keys through the whole frame loop.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/event_cmd.h"
#include "data/game_progress.h"
#include "data/system_data.h"
#include "platform/core/clock.h"
#include "platform/input/input_devices.h"
#include "tests/support/event_build.h"
#include "tests/support/fixture_game.h"
#include "tests/support/stage_env.h"

namespace {

using Strings = std::vector<std::string>;

// The fixture's stage 1 at the placement menu, with アレン (the leader, slot 0)
// and ミナ (slot 1) in the party; the slime of group 0 stands at (9, 2).
class StagePlayerTurnTest : public StagePlacementTest {
 protected:
  StagePlayerTurnTest() : StagePlacementTest(true) {}
  void SetUp() override {
    StagePlacementTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    slime_ = s_->m_Enemies.at(0);
  }
  // The start confirmation opened from the placement menu.
  void OpenStart() {
    g_CursorStack.Push(false);
    s_->SetState(STAGE_START);
    RunFrames(1);
  }
  // Both placed (アレン at (1, 7), ミナ at (2, 7)) and the turn started.
  void StartTurn() {
    s_->PlaceUnit(allen_, 1, 7);
    s_->PlaceUnit(mina_, 2, 7);
    OpenStart();
    Press("UP");
    Press("Z");
    ASSERT_EQ(s_->m_nState, STAGE_CURSOR);
    TakeSounds();
  }
  // The map cursor on a cell, as the browse step shows it.
  void CursorTo(int x, int y) {
    s_->SetCursorCell(g_CursorStack, x, y);
    RunFrames(1);
  }
  // From the browse step: the unit at (x, y) moved by `moves` (script key
  // names), then its command menu.
  void MoveUnitBy(int x, int y, const Strings& moves) {
    CursorTo(x, y);
    Press("Z");
    ASSERT_EQ(s_->m_nState, STAGE_MOVE);
    for (const std::string& key : moves) Press(key);
    Press("Z");
    ASSERT_EQ(s_->m_nStep, STEP_MOVE_MENU);
  }
  // A frame without keys, then one with decide: the state decide leads to
  // has not run yet.
  void Decide() {
    ASSERT_TRUE(InputScriptLoad("0 Z up\n1 Z down\n2 Z up\n"));
    RunFrames(2);
  }
  std::vector<int> Commands() const { return {s_->m_UnitCmds.begin(), s_->m_UnitCmds.end()}; }
  int CursorCol() const { return g_CursorStack.Current()->col; }
  int CursorRow() const { return g_CursorStack.Current()->row; }

  EnemyData* slime_ = nullptr;
};

TEST_F(StagePlayerTurnTest, TheStartWantsTheLeaderThenAConfirmation) {
  s_->PlaceUnit(mina_, 2, 7);
  OpenStart();
  EXPECT_EQ(s_->m_nStep, STEP_START_NOTICE);
  Press("Z");
  EXPECT_EQ(s_->m_nState, STAGE_PLACEMENU);
  EXPECT_EQ(TakeSounds(), (Strings{"ERROR", "DECIDE"}));

  s_->PlaceUnit(allen_, 1, 7);
  OpenStart();
  EXPECT_EQ(s_->m_nStep, STEP_START_CONFIRM);
  EXPECT_EQ(CursorRow(), 1) << "the second line is chosen first";
  Press("Z");
  EXPECT_EQ(s_->m_nState, STAGE_PLACEMENU);
  OpenStart();
  Press("X");
  EXPECT_EQ(s_->m_nState, STAGE_PLACEMENU);
  EXPECT_EQ(TakeSounds(), (Strings{"DECIDE", "CANCEL"}));

  OpenStart();
  Press("UP");
  Press("Z");
  EXPECT_EQ(s_->m_nState, STAGE_CURSOR);
  EXPECT_EQ(s_->m_PlacedUnits.count(), 2);
  EXPECT_EQ(s_->m_PlacedUnits[0], allen_) << "in slot order";
  EXPECT_EQ(s_->m_nTurn, 1);
  EXPECT_EQ(s_->m_bPlayerPhase, 1);
}

TEST_F(StagePlayerTurnTest, TheUnitMenuOffersWhatTheUnitCanDo) {
  StartTurn();
  g_StageData.m_Events = {MakeEvent(5, 5, {MakePage(EVENTTIMING_ALLY_SPECIALCMD, {})})};
  EventPage& special = g_StageData.m_Events[0].m_Pages[0];
  special.m_strSpecialCmd = "しらべる";
  special.m_nPlaceCond = EVENTPLACECOND_EVENTCELL;
  special.m_nCharKind = EVENTCHARKIND_ACTING;
  s_->m_nUnitCmdCount = 5;
  for (int i = 0; i < 5; ++i) s_->m_aUnitCmd[i] = i;

  s_->BuildUnitCommands(allen_);
  EXPECT_EQ(Commands(), (std::vector<int>{UNITCMD_WAIT, UNITCMD_SKILL, UNITCMD_ITEM}));
  s_->MoveUnit(slime_, 1, 6, nullptr);  // beside アレン
  s_->BuildUnitCommands(allen_);
  EXPECT_EQ(Commands(), (std::vector<int>{UNITCMD_ATTACK, UNITCMD_WAIT, UNITCMD_SKILL, UNITCMD_ITEM}));
  s_->m_GroupSwitch[0] = 0;  // an enemy off the map is no opponent
  s_->BuildUnitCommands(allen_);
  EXPECT_EQ(Commands().front(), UNITCMD_WAIT);
  s_->m_GroupSwitch[0] = 1;
  s_->MoveUnit(allen_, 5, 5, nullptr);  // on the special page's cell
  s_->BuildUnitCommands(allen_);
  EXPECT_EQ(Commands(), (std::vector<int>{UNITCMD_SPECIAL, UNITCMD_WAIT, UNITCMD_SKILL, UNITCMD_ITEM}));
  EXPECT_STREQ(g_szUnitCmdLabel[UNITCMD_SPECIAL], "しらべる");
}

TEST_F(StagePlayerTurnTest, AnEmptyUnitMenuRefusesDecide) {
  StartTurn();
  // A game that offers only the special command and the attack.
  s_->m_nUnitCmdCount = 2;
  s_->m_aUnitCmd[0] = UNITCMD_SPECIAL;
  s_->m_aUnitCmd[1] = UNITCMD_ATTACK;
  MoveUnitBy(1, 7, {"UP"});
  EXPECT_TRUE(Commands().empty());
  TakeSounds();
  Press("Z");
  EXPECT_EQ(s_->m_nState, STAGE_MOVE);
  EXPECT_EQ(s_->m_nStep, STEP_MOVE_MENU);
  EXPECT_EQ(TakeSounds(), Strings{"ERROR"});
  Press("X");
  EXPECT_EQ(s_->m_nStep, STEP_MOVE_MOVE);
}

TEST_F(StagePlayerTurnTest, CancellingTheMenuPutsTheUnitBack) {
  StartTurn();
  MoveUnitBy(1, 7, {"UP", "UP"});
  EXPECT_EQ(s_->UnitAtPoint(1, 5), allen_);
  Press("X");
  EXPECT_EQ(s_->m_nStep, STEP_MOVE_MOVE);
  EXPECT_EQ(s_->UnitAtPoint(1, 7), allen_);
  EXPECT_EQ(s_->UnitAtPoint(1, 5), nullptr);
  EXPECT_EQ(CursorCol(), 1);
  EXPECT_EQ(CursorRow(), 7);
  Press("RIGHT");
  Press("UP");
  Press("Z");  // another destination
  EXPECT_EQ(s_->m_nStep, STEP_MOVE_MENU);
  EXPECT_EQ(s_->UnitAtPoint(2, 6), allen_);
  Press("X");
  Press("X");  // and back to the map cursor
  EXPECT_EQ(s_->m_nState, STAGE_CURSOR);
  EXPECT_EQ(s_->UnitAtPoint(1, 7), allen_);
}

TEST_F(StagePlayerTurnTest, TheAttackTakesAnOpponentBesideTheUnit) {
  StartTurn();
  s_->MoveUnit(slime_, 2, 5, nullptr);
  MoveUnitBy(1, 7, {"UP"});  // to (1, 6), next to nothing; (2, 5) is diagonal
  EXPECT_EQ(Commands().front(), UNITCMD_WAIT);
  Press("X");
  Press("UP");
  Press("RIGHT");
  Press("Z");  // to (2, 6), below the slime
  ASSERT_EQ(Commands().front(), UNITCMD_ATTACK);
  Press("Z");
  ASSERT_EQ(s_->m_nState, STAGE_ATTACK);
  EXPECT_EQ(CursorCol(), 2);
  EXPECT_EQ(CursorRow(), 6);
  TakeSounds();
  Press("Z");  // itself
  Press("DOWN");
  Press("Z");  // ミナ, a friend
  Press("LEFT");
  Press("Z");  // an empty cell, outside the four neighbours
  EXPECT_EQ(TakeSounds(), (Strings{"ERROR", "CURSOR", "ERROR", "CURSOR", "ERROR"}));
  Press("X");
  EXPECT_EQ(s_->m_nState, STAGE_MOVE);
  EXPECT_EQ(s_->m_nStep, STEP_MOVE_MENU);
  Press("Z");
  Press("UP");
  Decide();
  EXPECT_EQ(s_->m_nState, STAGE_BEFOREBATTLE);
  EXPECT_EQ(s_->m_lpBattleFriend, allen_);
  EXPECT_EQ(s_->m_lpBattleEnemy, slime_);
  EXPECT_EQ(s_->m_nBattleLand, GetMapChip(2, 5));
  RunFrames(1);
  EXPECT_EQ(s_->m_nState, STAGE_LEAVE);
  EXPECT_EQ(g_SceneManager.m_nNext, SCENE_BATTLE);
}

TEST_F(StagePlayerTurnTest, ABeforeBattlePageThatTakesTheEnemyAwayCancelsTheBattle) {
  StartTurn();
  g_StageData.m_Events = {MakeEvent(0, 0, {MakePage(EVENTTIMING_BATTLESTART, {MakeAct(EVENTCMD_ENEMYGROUP, {0, 0})})})};
  s_->m_lpActor = allen_;
  s_->m_lpBattleFriend = allen_;
  s_->m_lpBattleEnemy = slime_;
  s_->SetState(STAGE_BEFOREBATTLE);
  RunFrames(1);
  EXPECT_EQ(s_->m_nState, STAGE_ACTIONEND);
  EXPECT_NE(g_SceneManager.m_nNext, SCENE_BATTLE);
  RunFrames(1);
  EXPECT_EQ(allen_->m_bActed, 1);
  EXPECT_EQ(s_->m_nState, STAGE_CURSOR);
}

TEST_F(StagePlayerTurnTest, ActionEndMoveAgainAndTheAutomaticTurnEnd) {
  g_SystemData.m_bAutoTurnEnd = 1;
  StartTurn();
  s_->m_lpActor = allen_;
  s_->m_bMoveAgain = 1;  // felled its opponent
  s_->SetState(STAGE_ACTIONEND);
  RunFrames(1);
  EXPECT_EQ(allen_->m_bActed, 0) << "may act again";
  EXPECT_EQ(s_->m_bMoveAgain, 0);
  EXPECT_EQ(s_->m_nState, STAGE_CURSOR);
  s_->SetState(STAGE_ACTIONEND);
  RunFrames(1);
  EXPECT_EQ(allen_->m_bActed, 1);
  EXPECT_EQ(s_->m_nState, STAGE_CURSOR) << "ミナ has yet to act";

  mina_->m_bDead = 1;  // a fallen unit holds nothing up
  s_->m_lpActor = allen_;
  const DWORD before = timeGetTime();
  s_->SetState(STAGE_ACTIONEND);
  RunFrames(1);
  EXPECT_EQ(s_->m_nState, STAGE_ENEMYTURN);
  EXPECT_EQ(s_->m_bPlayerPhase, 0);
  EXPECT_GE(timeGetTime() - before, 1000u);
}

TEST_F(StagePlayerTurnTest, BrowsingLooksAndTheSystemMenuEndsTheTurn) {
  StartTurn();
  CursorTo(4, 4);
  Press("X");  // a look at an empty cell: the sound of a look, nothing else
  EXPECT_EQ(TakeSounds(), Strings{"DECIDE"});
  EXPECT_EQ(s_->m_nStep, STEP_CURSOR_BROWSE);

  allen_->m_bActed = 1;
  Press("Z");
  ASSERT_EQ(s_->m_nState, STAGE_SYSMENU);
  Press("Z");  // サーチ: the first unit yet to act
  EXPECT_EQ(s_->m_nState, STAGE_CURSOR);
  EXPECT_EQ(CursorCol(), 2);
  EXPECT_EQ(CursorRow(), 7);

  CursorTo(4, 4);
  Press("Z");
  Press("UP");  // ターンエンド, the last row
  Press("Z");
  ASSERT_EQ(s_->m_nState, STAGE_TURNEND);
  Press("X");
  EXPECT_EQ(s_->m_nState, STAGE_SYSMENU);
  Press("Z");
  Press("UP");
  Decide();
  EXPECT_EQ(s_->m_nState, STAGE_ENEMYTURN);
  EXPECT_EQ(s_->m_bPlayerPhase, 0);
  EXPECT_EQ(allen_->m_bActed, 0);
}

}  // namespace
