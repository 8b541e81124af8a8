/*
 * Checks enemy records from their reset state through their saved bytes to the roster a stage
 * builds, with expected bytes and stats worked out by hand. Records start from the fixture list,
 * are changed in place, and are then saved, read back or set up. Setup and roster building read
 * the global stage, system and progress data, so a test assigns those globals before the call that
 * depends on them.
 */
#include "data/enemy_data.h"

#include <gtest/gtest.h>

#include "data/game_progress.h"
#include "data/stage_data.h"
#include "data/system_data.h"
#include "platform/core/random.h"
#include "platform/window/msgbox.h"
#include "shell/window_link.h"
#include "tests/support/fixture_game.h"
#include "tests/support/record_bytes.h"
#include "tests/support/world_bytes.h"
#include "tests/support/world_test_env.h"

namespace {

// A placement going for the destination group `dest`.
StageUnit Placement(int enemy, int x, int y, int group, int dest) {
  StageUnit u = FixturePlacement(enemy, x, y, group, MAPAITARGET_DESTINATION, MAPAIMODE_WAIT);
  // The destination belongs to the first map action and is separate from the group the unit itself
  // is in.
  u.m_MapAI[0].m_nDestGroup = dest;
  return u;
}

class EnemyDataTest : public WorldDataTest {
 protected:
  // Enemy.dat of four records; record 3 is a slime drawing a random name.
  void WriteEnemies() {
    Vector<EnemyData> list = FixtureEnemies();
    // The copy lands at index 3, so the flag set on it leaves record 1 with its fixed name.
    list.push_back(list[1]);
    list[3].m_bRandomName = 1;
    ASSERT_TRUE(WriteFixtureGame());
    // Saved last, so this four-record table is the one on disk whatever the fixture game put at
    // that path.
    ASSERT_TRUE(SaveTable(DataPathTable[DATAPATH_ENEMY], list));
  }
};

}  // namespace

TEST_F(EnemyDataTest, ResetGivesAnAttackingEnemy) {
  EnemyData e;
  // Dirty the list and the class first, so that the reset has something to undo.
  e.m_MapAI.push_back(MapAIAction());
  e.m_nClass = 2;
  e.Reset();
  EXPECT_EQ(e.m_nClass, 1);
  EXPECT_EQ(e.m_nLevel, 1);
  EXPECT_EQ(e.m_bEnemy, 1);
  EXPECT_EQ(e.m_bRandomGrowth, 0);
  EXPECT_EQ(e.m_bRandomSkill, 0);
  EXPECT_TRUE(e.m_MapAI.empty());
  ASSERT_EQ(e.m_Actions.count(), 1);
  const EnemyAction& a = e.m_Actions[0];
  EXPECT_EQ(a.m_nKind, ENEMYACTKIND_ATTACK);
  EXPECT_EQ(a.m_nSkill, 1);
  EXPECT_EQ(a.m_nPriority, 1);
  EXPECT_EQ(a.m_nWeight, 10);
  EXPECT_TRUE(a.m_Conds.empty());
}

TEST_F(EnemyDataTest, RecordsRoundTripWithTheirBehaviourLists) {
  Vector<EnemyData> list = FixtureEnemies();
  MapAIAction heal;
  heal.m_nRange = MAPAIRANGE_NEIGHBOURS;
  heal.m_nTarget = MAPAITARGET_WOUNDED_ALLY;
  heal.m_nMode = MAPAIMODE_HEAL;
  heal.m_nSkill = 1;
  // Record 2 is the last in the list, so its behaviour lists end the saved bytes. The tail
  // comparison below depends on that.
  list[2].m_MapAI.push_back(heal);
  std::string bytes = SavedListBytes(list);

  Vector<EnemyData> back;
  DataFilePtr f = OpenDataMemoryRead(bytes.data(), bytes.size());
  ReadEnemyList(back, *f);
  EXPECT_FALSE(f->Damaged());
  ASSERT_EQ(back.count(), 3);
  EXPECT_EQ(back[2].m_MapAI[0].m_nMode, MAPAIMODE_HEAL);
  ASSERT_EQ(back[2].m_Actions.count(), 2);
  EXPECT_EQ(back[2].m_Actions[1].m_nSkill, 2);
  ASSERT_EQ(back[2].m_Actions[1].m_Conds.count(), 1);
  EXPECT_EQ(back[2].m_Actions[1].m_Conds[0].m_nCompare, COMPARE_ATLEAST);
  // Saving again covers the fields that have no expectation of their own.
  EXPECT_TRUE(SavedListBytes(back) == bytes);

  // The tail after the unit body: map behaviour (N 5, M 0) and patterns (N 4,
  // M 0, then the conditions, N 5, M 0).
  RecordBytes tail;
  tail.I32(1).I32(5).I32s({MAPAIRANGE_NEIGHBOURS, MAPAITARGET_WOUNDED_ALLY, MAPAIMODE_HEAL, 1, 0}).I32(0);
  tail.I32(2).I32(4).I32s({0, 1, 1, 10}).I32(0).I32(0);
  // The condition list comes after its pattern's own ints and M. It starts with the count 1, then
  // holds N 5, the five ints and M 0.
  tail.I32(4).I32s({ENEMYACTKIND_SKILL, 2, 2, 10}).I32(0).I32(1).I32(5).I32s({0, 1, 5, COMPARE_ATLEAST, 0}).I32(0);
  EXPECT_EQ(bytes.substr(bytes.size() - tail.size()), tail.bytes());

  // The version word must be whole for the file to open, so cuts start at 4. Steps of 7 give 4,
  // 11, 18, 25 and so on, which hits every offset inside a 4-byte word.
  for (size_t n = 4; n < bytes.size(); n += 7) {
    Vector<EnemyData> cut;
    std::string part = bytes.substr(0, n);
    DataFilePtr g = OpenDataMemoryRead(part.data(), part.size());
    ReadEnemyList(cut, *g);
    EXPECT_TRUE(g->Damaged()) << n;
  }
}

TEST_F(EnemyDataTest, RosterHasOneSetUpCopyPerPlacementThatNamesAnEnemy) {
  WriteEnemies();
  g_StageData = FixtureStage(1);
  g_StageData.m_Groups.push_back(PosGroup());  // three groups
  // Enemy 0 names nobody and enemy 4 is one past the last index, 3, so two of the four placements
  // reach the roster, in placement order.
  Vector<StageUnit> units = {Placement(3, 4, 5, 7, 2), Placement(0, 1, 1, 0, 0), Placement(3, 6, 2, 1, 1),
                             Placement(4, 1, 1, 0, 0)};  // 4 is the record count
  Vector<EnemyData> roster;
  Vector<EnemyData*> pointers;
  // A fixed seed keeps the two name draws the same on every run; the check below needs them to
  // differ.
  GameSRand(2);
  ASSERT_EQ(LoadStageEnemies(roster, pointers, units), 1);
  ASSERT_EQ(roster.count(), 2);
  ASSERT_EQ(pointers.count(), 2);
  // The pointers lead into the roster's own storage, so growing the roster after this call would
  // leave them dangling.
  EXPECT_EQ(pointers[0], &roster[0]);
  EXPECT_EQ(pointers[1], &roster[1]);
  const EnemyData& a = roster[0];
  const EnemyData& b = roster[1];
  EXPECT_EQ(a.m_nIndex, 3);
  EXPECT_EQ(a.m_nX, 4);
  EXPECT_EQ(a.m_nY, 5);
  // Group 7 exceeds the three groups of the stage and is still copied unchanged.
  EXPECT_EQ(a.m_nGroup, 7);
  EXPECT_EQ(b.m_nX, 6);
  EXPECT_EQ(b.m_nGroup, 1);
  ASSERT_EQ(a.m_MapAI.count(), 1);
  // The destination index is resolved to a pointer into the global stage, so the groups must be in
  // place before the load and must not move afterwards.
  EXPECT_EQ(a.m_MapAI[0].m_lpDestGroup.get(), &g_StageData.m_Groups[2]);
  EXPECT_EQ(b.m_MapAI[0].m_lpDestGroup.get(), &g_StageData.m_Groups[1]);
  // Each copy is set up by itself: its own name drawn, its stats from the class
  // at the record's level, full HP.
  EXPECT_NE(a.m_strName, b.m_strName);
  EXPECT_GT(a.m_Param[STAT_HP].m_nBase, 5);
  EXPECT_EQ(a.m_Param[STAT_HP].m_nNow, a.m_Param[STAT_HP].m_nBase);
  // The skill list has one entry per skill in the table, not only the learned ones.
  EXPECT_EQ(a.m_Skills.count(), g_SkillTable.count());
}

TEST_F(EnemyDataTest, MissingEnemyFileLeavesTheRosterAlone) {
  Vector<EnemyData> roster(2);
  // No Enemy.dat is written in this test. The roster and pointers start filled so that a failed
  // load which cleared them would show.
  Vector<EnemyData*> pointers = {&roster[0]};
  EXPECT_EQ(LoadStageEnemies(roster, pointers, Vector<StageUnit>{Placement(1, 0, 0, 0, 0)}), 0);
  EXPECT_EQ(roster.count(), 2);
  EXPECT_EQ(pointers.count(), 1);
  std::vector<RecordedBox> boxes = MessageBoxTakeRecord();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "data\\database\\Enemy.dat のロードに失敗！");
  EXPECT_TRUE(CloseIsPending());
}

TEST_F(EnemyDataTest, SetupScalesByEnemyPercentAndDifficulty) {
  struct Case {
    int percent, difficulty, growth, percentFlag, ownAttack, expectedAttack;
  };
  // The class gives the slime 5 at level 1: scaled to 50 by 1000 %.
  const Case cases[] = {
      {1000, 2, 10, 1, 0, 60},                           // 50 + 50 x 10 x 2 / 100
      {1000, 2, 10, 0, 0, 70},                           // 50 + 10 x 2
      {1000, 0, 10, 1, 0, 50}, {1000, 2, 10, 0, 9, 29},  // the record's own 9 is not scaled, but grows
      {150, 1, 0, 1, 0, 8},                              // 7.5 rounds away from zero
      {1000, 1, 5, 1, 0, 53},                            // 2.5 rounds away from zero
  };
  for (const Case& c : cases) {
    for (int i = 0; i < STAT_COUNT; ++i) {
      g_SystemData.m_nEnemyStatPercent[i] = c.percent;
      g_SystemData.m_nDifficultyGrowth[i] = c.growth;
    }
    g_SystemData.m_bDifficultyPercent = c.percentFlag;
    g_GameProgress.m_nDifficulty = c.difficulty;
    EnemyData e = FixtureEnemies()[1];
    e.m_nLevel = 1;
    // A stored 0 falls back on the class value, 5, which is then scaled. A stored 9 replaces it
    // and skips the percentage, so flat growth gives 9 + 10 x 2 = 29.
    e.m_nStatLv1[STAT_ATTACK] = c.ownAttack;
    e.Setup();
    EXPECT_EQ(e.m_Param[STAT_ATTACK].m_nBase, c.expectedAttack)
        << c.percent << " " << c.difficulty << " " << c.ownAttack;
    EXPECT_EQ(e.m_Param[STAT_ATTACK].m_nNow, c.expectedAttack);
  }
}

TEST_F(EnemyDataTest, PatternSkillsAreLearnedAndMagicNeedsSp) {
  EnemyData mage = FixtureEnemies()[2];
  EnemyAction bogus;
  bogus.m_nKind = ENEMYACTKIND_QUICK;
  bogus.m_nSkill = 99;  // names no skill
  mage.m_Actions.push_back(bogus);
  mage.Setup();
  EXPECT_GE(mage.FindSkill(2), 0);
  EXPECT_EQ(mage.FindSkill(99), -1);
  // Only skill 2 counts as learned: the pattern naming skill 99 adds nothing, and neither does the
  // first pattern, which names skill 1.
  EXPECT_EQ(mage.CountSkills(), 1);
  // Having exactly the cost is enough: 5 SP passes and 4 does not.
  mage.m_Param[STAT_SP].m_nNow = 5;
  EXPECT_TRUE(mage.HasUsableMagicAttack());
  mage.m_Param[STAT_SP].m_nNow = 4;
  EXPECT_FALSE(mage.HasUsableMagicAttack());
  mage.m_Actions[1].m_nKind = ENEMYACTKIND_QUICK;  // only skill patterns count
  // Plenty of SP, so the refusal can only come from the changed pattern kind.
  mage.m_Param[STAT_SP].m_nNow = 50;
  EXPECT_FALSE(mage.HasUsableMagicAttack());
}
