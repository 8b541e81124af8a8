// Placement before the stage starts, driven by scripted keys through the
// whole frame loop.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/game_progress.h"
#include "tests/support/fixture_game.h"
#include "tests/support/stage_env.h"

namespace {

using Strings = std::vector<std::string>;

// The fixture's stage 1 (placement cells (1..3, 7) and (1..2, 8), anchor
// (1, 7)) with アレン in slot 0 and ミナ in slot 1, at the placement menu.
class StagePlaceTest : public StagePlacementTest {
 protected:
  StagePlaceTest() : StagePlacementTest(true) {}
  // From the placement menu: down `row` times, then decide.
  void Choose(int row) {
    // Counts from the row the cursor is on, so the menu has to be on row 0 for `row` to name the
    // entry. SwapCases goes back up after each case for this reason.
    for (int i = 0; i < row; ++i) Press("DOWN");
    Press("Z");
  }
  void PressTimes(const std::string& key, int n) {
    for (int i = 0; i < n; ++i) Press(key);
  }
  CharaData* At(int x, int y) const { return s_->UnitAtPoint(x, y); }
  const CursorRec& Cursor() const { return *g_CursorStack.Current(); }
};

}  // namespace

TEST_F(StagePlaceTest, PlaceTheLeaderThenMoveItAndBack) {
  Choose(0);  // はいち
  EXPECT_EQ(s_->m_nState, STAGE_PLACE);
  EXPECT_EQ(s_->m_nStep, STEP_PLACE_PICK);
  // The slot under the cursor is already in m_lpPicked before decide is pressed.
  EXPECT_EQ(s_->m_lpPicked, &g_Party[0]);
  Press("Z");  // アレン
  EXPECT_EQ(s_->m_nStep, STEP_PLACE_CELL);
  EXPECT_EQ(Cursor().col, 1) << "the cursor starts on the placement anchor";
  EXPECT_EQ(Cursor().row, 7);
  Press("Z");
  EXPECT_EQ(At(1, 7), &g_Party[0]);
  EXPECT_EQ(g_Party[0].m_bPlaced, 1);
  // Placing keeps the cell step and the same unit, so the next decide moves it from (1, 7) to (2,
  // 7).
  Press("RIGHT");
  Press("Z");  // the same unit again: it moves
  EXPECT_EQ(At(1, 7), nullptr);
  EXPECT_EQ(At(2, 7), &g_Party[0]);
  EXPECT_EQ(g_Party[0].m_nX, 2);
  Press("UP");
  Press("Z");  // (2, 6) is no placement cell
  EXPECT_EQ(At(2, 6), nullptr);
  EXPECT_EQ(At(2, 7), &g_Party[0]);
  // Decides for the menu, the unit and the first cell, then right, the move, up and the refusal.
  // TakeSounds empties the list, so the later check sees the two cancels alone.
  EXPECT_EQ(TakeSounds(), (Strings{"DECIDE", "DECIDE", "DECIDE", "CURSOR", "DECIDE", "CURSOR", "ERROR"}));
  Press("X");
  EXPECT_EQ(s_->m_nStep, STEP_PLACE_PICK);
  Press("X");
  EXPECT_EQ(s_->m_nState, STAGE_PLACEMENU);
  EXPECT_EQ(g_CursorStack.levels.count(), 1);
  EXPECT_EQ(Cursor().row, 0) << "back on はいち";
  EXPECT_EQ(TakeSounds(), (Strings{"CANCEL", "CANCEL"}));
}

TEST_F(StagePlaceTest, PickingAFreeSlotIsRefused) {
  Choose(0);
  PressTimes("RIGHT", 2);  // slot 2 is free
  EXPECT_EQ(s_->m_lpPicked, nullptr);
  TakeSounds();
  Press("Z");
  EXPECT_EQ(s_->m_nStep, STEP_PLACE_PICK);
  EXPECT_EQ(TakeSounds(), Strings{"ERROR"});
}

TEST_F(StagePlaceTest, PlacingOverAFriendTakesItOffAndEnemiesBlock) {
  ASSERT_EQ(s_->PlaceUnit(&g_Party[0], 1, 7), 1);
  ASSERT_EQ(s_->PlaceUnit(&g_Party[1], 1, 7), 1);
  EXPECT_EQ(At(1, 7), &g_Party[1]);
  EXPECT_EQ(g_Party[0].m_bPlaced, 0) << "the friend there is taken off";
  // ミナ is on the map, but the leader is the unit in slot 0, which was just taken off.
  EXPECT_EQ(s_->FindLeaderOnMap(), -1);

  EnemyData* slime = s_->m_Enemies[0];
  // A null range lets the slime onto (3, 7), a placement cell, so the refusal below comes from the
  // enemy and not from the cell.
  s_->MoveUnit(slime, 3, 7, nullptr);
  EXPECT_EQ(s_->PlaceUnit(&g_Party[0], 3, 7), 0);
  EXPECT_EQ(At(3, 7), slime);
  EXPECT_EQ(s_->PlaceUnit(nullptr, 1, 7), 1) << "no unit: the friend there is taken off";
  EXPECT_EQ(At(1, 7), nullptr);
  // ミナ has already been taken off, and a unit that is not on the grid gives 0, as null does.
  EXPECT_EQ(s_->TakeOffGrid(&g_Party[1]), 0);
  EXPECT_EQ(s_->TakeOffGrid(nullptr), 0);
}

TEST_F(StagePlaceTest, SwapCases) {
  struct Case {
    const char* name;
    bool first, second;  // a friend stands on the first (1, 7) / second (2, 8) cell
    int dx, dy;          // from the first cell to the second
  };
  const Case cases[] = {
      {"friend with friend", true, true, 1, 1},
      {"friend onto empty", true, false, 1, 1},
      {"empty with friend", false, true, 1, 1},
      {"same cell", true, false, 0, 0},
  };
  for (const Case& c : cases) {
    // Clears what the case before left on the map; a unit that is already off just gives 0.
    for (FriendData& u : g_Party) s_->TakeOffGrid(&u);
    if (c.first) s_->PlaceUnit(&g_Party[0], 1, 7);
    if (c.second) s_->PlaceUnit(&g_Party[1], 1 + c.dx, 7 + c.dy);
    // Read before the swap, and null for an empty cell, so the expected result is the two pointers
    // exchanged. For a friend onto an empty cell, a is アレン and b null: afterwards (1, 7) is empty
    // and (2, 8) holds アレン.
    CharaData* a = At(1, 7);
    CharaData* b = At(1 + c.dx, 7 + c.dy);
    // The centre lies (9, 7) cells from the view's corner, so a corner of (-8, 0) starts the
    // cursor on (1, 7).
    s_->m_nViewX = 1 - 9;  // the swap's cursor starts at the view's centre
    s_->m_nViewY = 7 - 7;
    Choose(1);  // いちこうかん
    ASSERT_EQ(s_->m_nState, STAGE_SWAP) << c.name;
    Press("Z");
    ASSERT_EQ(s_->m_nStep, STEP_SWAP_SECOND) << c.name;
    PressTimes("RIGHT", c.dx);
    PressTimes("DOWN", c.dy);
    Press("Z");
    EXPECT_EQ(s_->m_nStep, STEP_SWAP_FIRST) << c.name;
    EXPECT_EQ(At(1, 7), c.dx ? b : a) << c.name;
    EXPECT_EQ(At(1 + c.dx, 7 + c.dy), c.dx ? a : b) << c.name;
    EXPECT_EQ(Cursor().col, 1 + c.dx) << c.name << ": the cursor stays on the second cell";
    EXPECT_EQ(Cursor().row, 7 + c.dy) << c.name;
    EXPECT_EQ(g_CursorStack.levels.count(), 2) << c.name;
    Press("X");
    ASSERT_EQ(s_->m_nState, STAGE_PLACEMENU) << c.name;
    PressTimes("UP", 1);  // back to row 0
  }
}

TEST_F(StagePlaceTest, SwapRefusesEnemiesAndOtherCells) {
  // Stands the slime on a placement cell, so the first refusal is due to the enemy and the second
  // to the cell.
  s_->MoveUnit(s_->m_Enemies[0], 2, 7, nullptr);
  Choose(1);
  Press("RIGHT");
  TakeSounds();
  Press("Z");  // the enemy's cell
  Press("UP");
  Press("Z");  // (2, 6): no placement cell
  EXPECT_EQ(s_->m_nStep, STEP_SWAP_FIRST);
  EXPECT_EQ(TakeSounds(), (Strings{"ERROR", "CURSOR", "ERROR"}));
}

TEST_F(StagePlaceTest, RemoveTakesOffFriendsOnly) {
  s_->PlaceUnit(&g_Party[0], 1, 7);
  s_->MoveUnit(s_->m_Enemies[0], 2, 7, nullptr);
  Choose(2);  // とりけす
  ASSERT_EQ(s_->m_nState, STAGE_REMOVE);
  TakeSounds();
  Press("Z");
  EXPECT_EQ(At(1, 7), nullptr);
  EXPECT_EQ(g_Party[0].m_bPlaced, 0);
  Press("Z");  // now empty
  Press("RIGHT");
  Press("Z");  // the enemy
  EXPECT_EQ(At(2, 7), s_->m_Enemies[0]);
  EXPECT_EQ(TakeSounds(), (Strings{"DECIDE", "ERROR", "CURSOR", "ERROR"}));
}

TEST_F(StagePlaceTest, ViewMapShowsAUnitsSkillsAndReturns) {
  s_->PlaceUnit(&g_Party[0], 1, 7);
  Choose(3);  // マップをみる
  ASSERT_EQ(s_->m_nState, STAGE_VIEWMAP);
  Press("Z");
  EXPECT_EQ(s_->m_nStep, STEP_VIEWMAP_SKILLS);
  EXPECT_EQ(s_->m_lpActor, &g_Party[0]);
  TakeSounds();
  Press("RIGHT");  // a page jump: silent
  // The jump lands on the last skill; UP from there is a single step with a sound, so the list
  // below holds one CURSOR.
  EXPECT_EQ(Cursor().row, g_Party[0].m_Skills.count() - 1);
  Press("UP");
  EXPECT_EQ(TakeSounds(), Strings{"CURSOR"});
  Press("X");
  EXPECT_EQ(s_->m_nStep, STEP_VIEWMAP_BROWSE);
  Press("X");
  EXPECT_EQ(s_->m_nState, STAGE_PLACEMENU);
  EXPECT_EQ(Cursor().row, 3);
}

TEST_F(StagePlaceTest, WithoutPlacementCellsEveryPlacementIsRefused) {
  g_StageData.m_lpPlaceGroup = nullptr;
  Choose(0);
  Press("Z");
  TakeSounds();
  Press("Z");
  EXPECT_EQ(At(1, 7), nullptr);
  EXPECT_EQ(TakeSounds(), Strings{"ERROR"});
  RunFrames(2);  // and the map draws without marks
  // The second way to have no cells: the group exists but its list is empty. The refused decide
  // left the cell step open, so one more Z tries again.
  g_StageData.m_lpPlaceGroup = &g_StageData.m_Groups[0];
  g_StageData.m_Groups[0].m_Cells.clear();
  Press("Z");
  EXPECT_EQ(At(1, 7), nullptr);
  EXPECT_EQ(TakeSounds(), Strings{"ERROR"});
}
