// The stage's event commands that finish in the frame they start, called as
// the event thread calls them.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "data/event_cmd.h"
#include "data/game_progress.h"
#include "data/value_op.h"
#include "game/cursor_stack.h"
#include "game/stage/stage_scene.h"
#include "shell/window_link.h"
#include "tests/support/event_build.h"
#include "tests/support/stage_board.h"

namespace {

class CommandHandlers : public StageBoardTest {
 protected:
  CommandHandlers() {
    // clang-format off
    Load({"F.a....",
          ".L.b...",
          "..c....",
          "......."});
    // clang-format on
    g_StageData.m_Groups.resize(3);
    g_StageData.m_Groups[1].m_nX = 5;
    g_StageData.m_Groups[1].m_nY = 3;
    // The last cell lies left of the map, to show that area commands pass over cells outside it.
    g_StageData.m_Groups[1].m_Cells = {{5, 3}, {6, 3}, {-1, 2}};
    g_StageData.m_Groups[2].m_Cells = {{0, 0}};
    g_StageData.m_Events = {MakeEvent(4, 2, {MakePage(EVENTTIMING_STAGESTART, {})})};
    // The commands act on the running event and its page, which are set by hand here because
    // RunCommand is called directly.
    stage_->m_lpEvent = &Ev();
    stage_->m_lpPage = &Ev().m_Pages[0];
    g_CursorStack.Clear();
    ClearPendingClose();
  }
  // The pending close lies outside the fixture, and the enemy group test ends with one set, so it
  // is cleared before and after each test.
  ~CommandHandlers() override { ClearPendingClose(); }
  // The command is copied into a member because the stage keeps its address after this returns,
  // when a temporary from MakeAct would be gone. Step 0 makes RunCommand begin the command afresh.
  int Run(const EventAct& act) {
    act_ = act;
    stage_->m_lpAct = &act_;
    stage_->m_nCmdStep = 0;
    return stage_->RunCommand();
  }
  // The running event.
  static Event& Ev() { return g_StageData.m_Events.at(0); }
  std::pair<int, int> Cursor() { return {g_CursorStack.Current()->col, g_CursorStack.Current()->row}; }

  EventAct act_;
};
using P = std::pair<int, int>;

TEST_F(CommandHandlers, EnemyGroupsComeAndGoByTheirSwitch) {
  EnemyData* a = Enemy('a');
  EnemyData* b = Enemy('b');
  EnemyData* c = Enemy('c');
  a->m_nGroup = 3;
  b->m_nGroup = 3;
  c->m_nGroup = 0;
  // Group 3 starts off the map.
  stage_->m_GroupSwitch[3] = 0;
  for (EnemyData* e : {a, b}) {
    e->m_bPlaced = 0;
    // The placed flag and the grid are separate records, so taking an enemy off the map means
    // changing both.
    stage_->RemoveUnit(e);
  }
  CharaData* F = At('F');
  stage_->MoveUnit(F, 2, 0, nullptr);  // someone now stands on a's cell

  // The parameters are the group and the new state. Enemy a returns towards its own cell (2, 0),
  // finds F there and has to move aside, while b gets its old cell (3, 1) back.
  EXPECT_EQ(Run(MakeAct(EVENTCMD_ENEMYGROUP, {3, 1})), 1);
  EXPECT_EQ(a->m_bPlaced, 1);
  EXPECT_EQ(stage_->UnitAtPoint(2, 0), F);
  EXPECT_EQ(P(a->m_nX, a->m_nY), P(2, 1));  // the nearest free cell: below its own
  EXPECT_EQ(P(b->m_nX, b->m_nY), P(3, 1));
  Run(MakeAct(EVENTCMD_ENEMYGROUP, {3, 1}));  // on again: nothing moves
  EXPECT_EQ(P(a->m_nX, a->m_nY), P(2, 1));
  EXPECT_EQ(stage_->UnitAtPoint(2, 1), a);

  Run(MakeAct(EVENTCMD_ENEMYGROUP, {3, 0}));
  // The sum is 0 only if both flags are, so neither enemy may be left behind.
  EXPECT_EQ(a->m_bPlaced + b->m_bPlaced, 0);
  EXPECT_EQ(stage_->UnitAtPoint(2, 1), nullptr);
  EXPECT_EQ(stage_->UnitAtPoint(3, 1), nullptr);
  EXPECT_EQ(c->m_bPlaced, 1);  // group 0 is never moved

  Run(MakeAct(EVENTCMD_ENEMYGROUP, {0, 0}));  // switching group 0 off: its enemies stay on the grid, inactive
  EXPECT_EQ(stage_->UnitAtPoint(2, 2), c);
  EXPECT_FALSE(stage_->IsActiveOnMap(c));

  EXPECT_FALSE(CloseIsPending());
  // The count is one past the last valid index, the smallest number that must be refused.
  Run(MakeAct(EVENTCMD_ENEMYGROUP, {GROUP_SWITCH_COUNT, 1}));  // no such switch: reported, the run ends
  EXPECT_TRUE(CloseIsPending());
  // Still off from the call before: the refused command has not written to this switch.
  EXPECT_EQ(stage_->m_GroupSwitch[0], 0);
}

TEST_F(CommandHandlers, MapChipsChangeByAreaAndLand) {
  auto tile = [](int x, int y) { return g_StageData.m_Tiles.at(MapIndex(x, y)); };
  // Only one cell of group 1 gets land 2, so the land filter has one cell to change and one to
  // leave alone.
  g_StageData.m_Tiles[MapIndex(5, 3)] = 2;
  // The parameters are the area, the land to replace, the new chip and the group. Area 1 is the
  // whole map, 2 the event's cell and 3 a group; land -1 matches any land.
  Run(MakeAct(EVENTCMD_MAPCHIP, {3, 2, 4, 1}));  // group 1, only land 2
  EXPECT_EQ(tile(5, 3), 4);
  EXPECT_EQ(tile(6, 3), 1);
  Run(MakeAct(EVENTCMD_MAPCHIP, {3, -1, 5, 1}));  // group 1, any land; (-1, 2) is skipped
  EXPECT_EQ(tile(5, 3), 5);
  EXPECT_EQ(tile(6, 3), 5);
  EXPECT_EQ(tile(0, 2), 1);
  Run(MakeAct(EVENTCMD_MAPCHIP, {2, -1, 3, 0}));  // the event's cell
  EXPECT_EQ(tile(4, 2), 3);
  // Unlike a switch number out of range, an unknown group is passed over without a report, as the
  // check for a pending close at the end confirms.
  Run(MakeAct(EVENTCMD_MAPCHIP, {3, -1, 3, 9}));  // a group the stage does not have
  Run(MakeAct(EVENTCMD_MAPCHIP, {1, 1, 2, 0}));   // the whole map, land 1
  for (int y = 0; y < g_StageData.m_nHeight; ++y)
    for (int x = 0; x < g_StageData.m_nWidth; ++x) EXPECT_NE(tile(x, y), 1) << x << "," << y;
  // The event's cell held chip 3 and not land 1, so the change to the whole map left it alone.
  EXPECT_EQ(tile(4, 2), 3);
  EXPECT_FALSE(CloseIsPending());
}

TEST_F(CommandHandlers, StatusChangesWithinTheirLimits) {
  CharaData* F = At('F');
  CharaData* L = At('L');
  struct Case {
    std::vector<int> params;  // use matched, place, kind, group, HP/SP, amount, percent
    int wantHpF, wantHpL, wantSpF;
  };
  // The rows run in order on the same two units, so each expects what the rows before it left
  // behind. HP stops at 1 when lowered, while SP can fall to 0. A percentage is taken of the
  // maximum: 25 % of 20 adds 5 to an HP of 1 and gives 6. Group 2 holds only cell (0, 0), where F
  // stands.
  const Case cases[] = {
      {{0, EVENTPLACECOND_MAP, EVENTCHARKIND_FRIEND, 0, EVENTHPSP_HP, -9999, 0}, 1, 1, 10},
      {{0, EVENTPLACECOND_MAP, EVENTCHARKIND_FRIEND, 0, EVENTHPSP_HP, 25, 1}, 6, 6, 10},  // 25 % of 20
      {{0, EVENTPLACECOND_MAP, EVENTCHARKIND_LEADER, 0, EVENTHPSP_HP, 1000, 0}, 6, 20, 10},
      {{0, EVENTPLACECOND_GROUP, EVENTCHARKIND_FRIEND, 2, EVENTHPSP_SP, -50, 0}, 6, 20, 0},
      {{1, 0, 0, 0, EVENTHPSP_HP, 3, 0}, 9, 20, 0},                                       // the matched units: F
      {{0, EVENTPLACECOND_MAP, EVENTCHARKIND_FRIEND, 0, EVENTHPSP_SP, 25, 1}, 9, 20, 3},  // 25 % of 10: 2.5 -> 3
      {{0, EVENTPLACECOND_MAP, EVENTCHARKIND_FRIEND, 0, 5, 99, 0}, 9, 20, 3},             // no such stat
  };
  F->m_Param[STAT_HP].m_nNow = 17;
  // Used only by the row whose first parameter is 1, which raises F from 6 to 9 and leaves L at
  // 20.
  stage_->m_MatchUnits = {F};
  for (const Case& c : cases) {
    EventAct act = MakeAct(EVENTCMD_STATUS);
    act.m_nValParam.assign(c.params.begin(), c.params.end());
    Run(act);
    EXPECT_EQ(F->m_Param[STAT_HP].m_nNow, c.wantHpF) << "amount " << c.params[5];
    EXPECT_EQ(L->m_Param[STAT_HP].m_nNow, c.wantHpL) << "amount " << c.params[5];
    EXPECT_EQ(F->m_Param[STAT_SP].m_nNow, c.wantSpF) << "amount " << c.params[5];
  }
}

TEST_F(CommandHandlers, MapCursorTargets) {
  g_CursorStack.Push(false);
  Run(MakeAct(EVENTCMD_MAPCURSOR, {EVENTTARGET_EVENT}));
  EXPECT_EQ(Cursor(), P(4, 2));
  // The view follows the cursor, so that the event's column 4 appears at VIEW_CURSOR_COL within
  // it.
  EXPECT_EQ(stage_->m_nViewX, 4 - VIEW_CURSOR_COL);
  Run(MakeAct(EVENTCMD_MAPCURSOR, {EVENTTARGET_LEADER}));
  EXPECT_EQ(Cursor(), P(1, 1));
  Run(MakeAct(EVENTCMD_MAPCURSOR, {EVENTTARGET_GROUP, 1}));
  EXPECT_EQ(Cursor(), P(5, 3));
  Run(MakeAct(EVENTCMD_MAPCURSOR, {EVENTTARGET_POINT, 0, 6, 0}));
  EXPECT_EQ(Cursor(), P(6, 0));
  At('L')->m_bPlaced = 0;  // a leader off the map, a group the stage lacks: nowhere
  Run(MakeAct(EVENTCMD_MAPCURSOR, {EVENTTARGET_LEADER}));
  Run(MakeAct(EVENTCMD_MAPCURSOR, {EVENTTARGET_GROUP, 7}));
  // Neither target could be found, so the cursor keeps the point set by the last command that
  // succeeded.
  EXPECT_EQ(Cursor(), P(6, 0));
}

TEST_F(CommandHandlers, EventVariableGraphicAndTheEnd) {
  Ev().m_nVar = 999990;
  Run(MakeAct(EVENTCMD_EVENTVAR, {VALUEOP_ADD, 50}));
  // 999990 + 50 would be 1000040; the variable is held at 999999.
  EXPECT_EQ(Ev().m_nVar, 999999);
  Run(MakeAct(EVENTCMD_EVENTGRAPHIC, {12}));
  EXPECT_EQ(Ev().m_Pages[0].m_nGraphic, 12);
  // Neither command above ends the stage, so the result changes only through the game over that
  // follows.
  EXPECT_EQ(stage_->m_nResult, STAGERESULT_RUNNING);
  EXPECT_EQ(Run(MakeAct(EVENTCMD_GAMEOVER)), 1);
  EXPECT_EQ(stage_->m_nResult, STAGERESULT_GAMEOVER);
}

TEST_F(CommandHandlers, ARemovedPartyMemberLeavesTheMap) {
  CharaData* F = At('F');
  // The command names a party member by this number, so F is given one to be found by.
  const int id = F->m_nIndex = 2;
  // Event and holder refer to each other. Removing the unit has to cut both links, or the event
  // would go on naming a holder who has left the party.
  Ev().m_bHeld = 1;
  Ev().m_lpHolder = F;
  F->m_lpEvent = &Ev();
  F->m_bActed = 1;
  // The amount -1 takes the member out of the party.
  Run(MakeAct(EVENTCMD_PARTY, {id, -1}));
  EXPECT_EQ(F->m_nClass, 0);
  EXPECT_EQ(stage_->UnitAtPoint(0, 0), nullptr);
  EXPECT_FALSE(stage_->IsActiveOnMap(F));
  // The three flags add up to 0 only if each is cleared; m_bActed was set above so that its reset
  // can be seen.
  EXPECT_EQ(F->m_bPlaced + F->m_bActed + F->m_bDead, 0);
  EXPECT_EQ(F->m_lpEvent.get(), nullptr);
  EXPECT_EQ(Ev().m_lpHolder.get(), nullptr);
  EXPECT_EQ(At('L')->m_nClass, walkerClass_);  // the leader stays
}

}  // namespace
