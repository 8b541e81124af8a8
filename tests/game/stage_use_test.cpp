// A healing skill and a medicine used on the map through their states, and
// the system menu's inventory view.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/game_progress.h"
#include "tests/support/fixture_game.h"
#include "tests/support/stage_env.h"

namespace {

using Strings = std::vector<std::string>;

// Stage 1 in the player's turn: ミナ (who knows ヒール) on (1, 7) has just
// moved and chosen a command; a hurt アレン stands on (2, 7).
class StageUseTest : public StagePlacementTest {
 protected:
  StageUseTest() : StagePlacementTest(true) {}
  void SetUp() override {
    StagePlacementTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    mina_->m_Skills.at(0) = LearnedSkill(1);
    mina_->m_Param[STAT_SP].m_nNow = mina_->m_Param[STAT_SP].m_nBase;
    allen_->m_Param[STAT_HP].m_nNow = 1;
    s_->PlaceUnit(mina_, 1, 7);
    s_->PlaceUnit(allen_, 2, 7);
    s_->m_lpActor = mina_;
    // The one-step area around her, as the range search leaves it.
    for (auto [x, y] : {std::pair{1, 7}, {0, 7}, {2, 7}, {1, 6}, {1, 8}}) s_->m_AttackGrid[MapIndex(x, y)] = 1;
    g_CursorStack.Clear();
    s_->SetCursorCell(g_CursorStack, 1, 7);
    g_CursorStack.Push(true);
    g_CursorStack.Push(false);  // the command menu's level
  }
};

}  // namespace

TEST_F(StageUseTest, AHealingSkillOnANeighbour) {
  s_->SetState(STAGE_SKILL);
  RunFrames(1);
  EXPECT_EQ(s_->m_nStep, STEP_USE_LIST);
  EXPECT_EQ(g_CursorStack.Current()->row, 0) << "on the first healing skill";
  const int sp = mina_->m_Param[STAT_SP].m_nNow;
  Press("Z");
  ASSERT_EQ(s_->m_nStep, STEP_USE_TARGET);
  EXPECT_EQ(g_CursorStack.Current()->col, 1) << "the target cursor starts on the user";
  Press("Z");  // herself, at full health
  EXPECT_EQ(s_->m_nState, STAGE_SKILL);
  Press("RIGHT");
  Press("Z");
  // The action ended (state 13, the second frame of the press) and the cursor is back.
  EXPECT_EQ(s_->m_nState, STAGE_CURSOR);
  EXPECT_EQ(s_->m_lpActor->m_bActed, 1);
  EXPECT_GT(allen_->m_Param[STAT_HP].m_nNow, 1);
  EXPECT_EQ(mina_->m_Param[STAT_SP].m_nNow, sp - 3);
  EXPECT_EQ(TakeSounds(), (Strings{"DECIDE", "ERROR", "CURSOR", "HEAL"}));
}

TEST_F(StageUseTest, CancelReturnsToTheCommandMenu) {
  s_->SetState(STAGE_SKILL);
  RunFrames(1);
  Press("Z");
  Press("X");
  EXPECT_EQ(s_->m_nStep, STEP_USE_LIST);
  Press("X");
  EXPECT_EQ(s_->m_nState, STAGE_MOVE);
  EXPECT_EQ(s_->m_nStep, STEP_MOVE_MENU);
  EXPECT_EQ(g_CursorStack.levels.count(), 2);
}

TEST_F(StageUseTest, ASkillThatCannotBePaidIsRefusedInTheList) {
  mina_->m_Param[STAT_SP].m_nNow = 2;
  s_->SetState(STAGE_SKILL);
  RunFrames(1);
  Press("Z");
  EXPECT_EQ(s_->m_nStep, STEP_USE_LIST);
  EXPECT_EQ(TakeSounds(), Strings{"ERROR"});
}

TEST_F(StageUseTest, AMedicineIsUsedUp) {
  g_GameProgress.AddItem(1, 1);
  s_->SetState(STAGE_ITEM);
  RunFrames(1);
  const int row = g_GameProgress.FindItemOfKind(ITEMKIND_MEDICINE);
  EXPECT_EQ(g_CursorStack.Current()->row, row) << "on the first medicine";
  Press("Z");
  ASSERT_EQ(s_->m_nStep, STEP_USE_TARGET);
  Press("RIGHT");
  Press("Z");
  // The action ended (state 13, the second frame of the press) and the cursor is back.
  EXPECT_EQ(s_->m_nState, STAGE_CURSOR);
  EXPECT_EQ(s_->m_lpActor->m_bActed, 1);
  EXPECT_EQ(allen_->m_Param[STAT_HP].m_nNow, std::min(1 + 30, allen_->m_Param[STAT_HP].m_nBase));
  EXPECT_EQ(g_GameProgress.GetItemCount(1), 0);
  EXPECT_EQ(TakeSounds(), (Strings{"DECIDE", "CURSOR", "HEAL"}));
}

TEST_F(StageUseTest, OnlyMedicineCanBeUsed) {
  s_->SetState(STAGE_ITEM);
  RunFrames(1);
  // The swords of the started game are the first stack.
  while (g_CursorStack.Current()->row > 0) Press("UP");
  TakeSounds();
  Press("Z");
  EXPECT_EQ(s_->m_nStep, STEP_USE_LIST);
  EXPECT_EQ(TakeSounds(), Strings{"ERROR"});
}

TEST_F(StageUseTest, TheInventoryViewOnlyLooks) {
  g_CursorStack.Clear();
  g_CursorStack.Push(false);
  s_->SetState(STAGE_ITEMLIST);
  RunFrames(1);
  Press("DOWN");
  // Left and right jump a page without the cursor sound, which is for up and down.
  Press("RIGHT");
  EXPECT_EQ(g_CursorStack.Current()->row, g_GameProgress.m_Items.count() - 1);
  Press("LEFT");
  EXPECT_EQ(g_CursorStack.Current()->row, 0);
  Press("Z");
  EXPECT_EQ(s_->m_nState, STAGE_ITEMLIST);
  Press("X");
  EXPECT_EQ(s_->m_nState, STAGE_SYSMENU);
  EXPECT_EQ(g_CursorStack.levels.count(), 1);
  EXPECT_EQ(TakeSounds(), (Strings{"CURSOR", "CANCEL"}));
}
