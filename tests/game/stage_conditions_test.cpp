// The conditions window: its rows, the cursor that skips headings, and the
// targets its lines show.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/game_progress.h"
#include "tests/support/fixture_game.h"
#include "tests/support/stage_env.h"

namespace {

using Strings = std::vector<std::string>;

// Fills a StageTarget from positional arguments, in the order kind, unit, group, column, row,
// destination group and text. Callers pass 0 for fields their kind does not need, so a destination
// of 0 stands for no destination.
StageTarget Line(int kind, int unit, int group, int x, int y, int dest, const char* text) {
  StageTarget t;
  t.m_nKind = kind;
  t.m_nUnit = unit;
  t.m_nGroup = group;
  t.m_nX = x;
  t.m_nY = y;
  t.m_nDestGroup = dest;
  t.m_strText = text;
  return t;
}

class StageConditionsTest : public StageSceneTest {
 protected:
  // Stage 1 with these lines, at the placement menu.
  void Open(Vector<StageTarget> victory, Vector<StageTarget> defeat, Vector<StageTarget> other) {
    // The lists are replaced after EnterStage and before the first frame, so the window opens on
    // these lines and not on the stage's own.
    EnterStage(kFixtureStage1);
    g_StageData.m_Victory = std::move(victory);
    g_StageData.m_Defeat = std::move(defeat);
    g_StageData.m_Other = std::move(other);
    ASSERT_TRUE(RunUntilState(STAGE_PLACEMENU));
    s_ = Stage();
    // Four steps down from row 0 reach row 4 of the placement menu, the row that must be back
    // under the cursor once the window closes.
    for (int i = 0; i < 4; ++i) Press("DOWN");
    Press("Z");  // じょうけんをみる
    ASSERT_EQ(s_->m_nState, STAGE_VIEWCOND);
    // Drops the sounds of the key presses made on the way here, so a test sees only the sounds of
    // its own keys.
    TakeSounds();
  }
  int Row() const { return g_CursorStack.Current()->row; }
  const CursorRec& Cursor() const { return *g_CursorStack.Current(); }
  StageScene* s_ = nullptr;
};

}  // namespace

TEST_F(StageConditionsTest, WithoutLinesTheCursorRestsAnywhereAndDecideDoesNothing) {
  Open({}, {}, {});
  EXPECT_EQ(s_->m_bCondEmpty, 1);
  EXPECT_EQ(Row(), 0);
  // With all three lists empty there is no line to jump to, so the row simply goes up by one for
  // each press: 0, 1, 2.
  Press("DOWN");
  Press("DOWN");
  EXPECT_EQ(Row(), 2);
  TakeSounds();
  Press("Z");
  EXPECT_EQ(s_->m_nStep, STEP_COND_LIST);
  EXPECT_TRUE(TakeSounds().empty());
  Press("X");
  EXPECT_EQ(s_->m_nState, STAGE_PLACEMENU);
  EXPECT_EQ(Row(), 4) << "the menu's row is kept";
}

TEST_F(StageConditionsTest, HeadingsAndBlankRowsAreSkippedBothWays) {
  // Each list takes six rows: a heading, four line slots and a blank. Line j of list i is
  // therefore on row 6 * i + 1 + j, which puts the two victory lines on rows 1 and 2 and the
  // defeat line on 6 + 1 = 7. The unused slots 3 and 4 are passed over as well.
  Open({Line(STAGETARGET_ENEMY, 0, 0, 0, 0, 0, "てきをたおす"), Line(STAGETARGET_NONE, 0, 0, 0, 0, 0, "ひみつ")},
       {Line(STAGETARGET_LEADER, 0, 0, 0, 0, 0, "リーダー")}, {});
  EXPECT_EQ(Row(), 1) << "the first victory line";
  Press("DOWN");
  EXPECT_EQ(Row(), 2);
  Press("DOWN");
  EXPECT_EQ(Row(), 7) << "past the blank row and the defeat heading";
  Press("DOWN");
  EXPECT_EQ(Row(), 1) << "round to the first line";
  Press("UP");
  EXPECT_EQ(Row(), 7) << "up from the first line: the last line shown";
  EXPECT_EQ(Cursor().y, 72 + 32 + 16 * 7);
}

TEST_F(StageConditionsTest, OnlyTheFirstFourLinesOfAListAreShown) {
  Vector<StageTarget> many;
  for (int i = 0; i < 6; ++i) many.push_back(Line(STAGETARGET_POINT, 0, 0, i, 0, 0, "ここ"));
  Open(many, {}, many);
  // The rows hold pointers into the lists of g_StageData. Index 3 is the fourth and last line to
  // get a row; indexes 4 and 5 get none, and row 5 stays the blank one.
  EXPECT_EQ(s_->m_CondRows[4], &g_StageData.m_Victory[3]);
  EXPECT_EQ(s_->m_CondRows[5], nullptr);
  EXPECT_EQ(s_->m_CondRows[16], &g_StageData.m_Other[3]);
  EXPECT_EQ(s_->m_CondRows[17], nullptr);
  // Up from row 1 wraps to the last line shown. The defeat list is empty, so that is the fourth of
  // the other lines, on row 12 + 1 + 3 = 16.
  Press("UP");
  EXPECT_EQ(Row(), 16);
}

TEST_F(StageConditionsTest, LinesShowTheirTargets) {
  struct Case {
    StageTarget line;
    int wantCol, wantRow;  // -1: the view's centre as it was
    const char* name;
  };
  const Case cases[] = {
      {Line(STAGETARGET_ENEMY, 0, 0, 0, 0, 0, "a"), 9, 2, "the first enemy"},
      {Line(STAGETARGET_ENEMY, 1, 0, 0, 0, 0, "b"), -1, -1, "an enemy whose group is off"},
      {Line(STAGETARGET_ENEMY, 7, 0, 0, 0, 0, "c"), -1, -1, "an index past the roster"},
      {Line(STAGETARGET_GROUP, 0, 1, 0, 0, 0, "d"), 10, 8, "a group's anchor"},
      {Line(STAGETARGET_GROUP, 0, 9, 0, 0, 0, "e"), -1, -1, "a group index past the groups"},
      {Line(STAGETARGET_POINT, 0, 0, 4, 5, 0, "f"), 4, 5, "a point"},
      {Line(STAGETARGET_LEADER, 0, 0, 0, 0, 0, "g"), -1, -1, "a leader not yet placed"},
      {Line(STAGETARGET_NONE, 0, 0, 0, 0, 1, "h"), 0, 0, "a destination only"},
  };
  for (const Case& c : cases) {
    Open({c.line}, {}, {});
    // The centre is 9 columns and 7 rows from the view's top-left cell. It has to be read before
    // the key press, because looking at a target moves the view.
    const int centreCol = s_->m_nViewX + 9, centreRow = s_->m_nViewY + 7;
    Press("Z");
    ASSERT_EQ(s_->m_nStep, STEP_COND_LOOK) << c.name;
    EXPECT_EQ(Cursor().col, c.wantCol < 0 ? centreCol : c.wantCol) << c.name;
    EXPECT_EQ(Cursor().row, c.wantRow < 0 ? centreRow : c.wantRow) << c.name;
    EXPECT_EQ(s_->m_nViewX, Cursor().col - 9) << c.name;
    // A line that names a target is accepted even when that target cannot be found on the map; the
    // cursor then stays at the old centre. Only a line that names nothing is refused.
    EXPECT_EQ(TakeSounds(), Strings{"DECIDE"}) << c.name;
    Press("X");
    EXPECT_EQ(s_->m_nStep, STEP_COND_LIST) << c.name;
    Press("X");
    EXPECT_EQ(s_->m_nState, STAGE_PLACEMENU) << c.name;
    // Drops the scene so that the next case enters the stage afresh, with its own lines and view.
    g_SceneManager.DeleteAll();
  }
}

TEST_F(StageConditionsTest, ALineWithoutTargetIsRefused) {
  // Kind NONE together with destination 0 leaves nothing to look at. The same kind with
  // destination 1 is accepted in LinesShowTheirTargets.
  Open({Line(STAGETARGET_NONE, 0, 0, 0, 0, 0, "ひみつ")}, {}, {});
  Press("Z");
  EXPECT_EQ(s_->m_nStep, STEP_COND_LIST);
  EXPECT_EQ(TakeSounds(), Strings{"ERROR"});
}

TEST_F(StageConditionsTest, TheSystemMenusWindowReturnsThere) {
  Open({}, {}, {});
  Press("X");
  // STAGE_VIEWCOND2 goes back to the state and step stored here, where STAGE_VIEWCOND goes back to
  // the placement menu. Both must be set before the window opens.
  s_->m_nRetState = STAGE_SYSMENU;
  s_->m_nRetStep = STEP_MENU;
  g_CursorStack.Push(false);
  s_->SetState(STAGE_VIEWCOND2);
  RunFrames(1);
  EXPECT_EQ(s_->m_nStep, STEP_COND_LIST);
  Press("X");
  EXPECT_EQ(s_->m_nState, STAGE_SYSMENU);
  EXPECT_EQ(g_CursorStack.levels.count(), 1);
}
