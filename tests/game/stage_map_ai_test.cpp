#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/enemy_action.h"
#include "data/skill_class_data.h"
#include "data/system_data.h"
#include "game/stage/stage_scene.h"
#include "tests/support/stage_board.h"

namespace {
// The maps are drawn one row a line.
// clang-format off

MapAIAction Entry(int range, int target, int mode, int destGroup = 0) {
  MapAIAction a;
  a.m_nRange = range;
  a.m_nTarget = target;
  a.m_nMode = mode;
  a.m_nDestGroup = destGroup;
  return a;
}

class EnemyBehaviour : public StageBoardTest {
 protected:
  EnemyBehaviour() {
    g_SystemData.m_dExpectedActions[0] = 2.0;
    g_SystemData.m_dAttackCoef = 1.0;
    g_SystemData.m_dDefenceCoef = 1.0;
  }

  // The enemy turn's calls for one enemy.
  CharaData* Choose(EnemyData* e, std::vector<MapAIAction> entries) {
    e->m_MapAI.assign(entries.begin(), entries.end());
    // Copies drop the run-time link: link the groups as the roster does.
    for (MapAIAction& a : e->m_MapAI)
      if (a.m_nDestGroup > 0 && a.m_nDestGroup < g_StageData.m_Groups.count())
        a.m_lpDestGroup = &g_StageData.m_Groups[a.m_nDestGroup];
    stage_->m_bPlayerPhase = 0;
    stage_->CalcMoveRange(e, e->m_nX, e->m_nY);
    stage_->CalcReachRange(e, e->m_nX, e->m_nY);
    stage_->CalcAttackRange(e, e->m_nX, e->m_nY, 1);
    return stage_->AIChooseAction(e);
  }
  static std::pair<int, int> Dest(const CharaData* u) { return {u->m_nTargetX, u->m_nTargetY}; }
};

using P = std::pair<int, int>;

TEST_F(EnemyBehaviour, AttacksTheNearestFriendInReachFromBesideIt) {
  Load({"e.....",
        "...A..",
        "......",
        ".....B"});
  CharaData* t = Choose(Enemy('e'), {Entry(MAPAIRANGE_MAP, MAPAITARGET_NEAREST_FRIEND, MAPAIMODE_BATTLE)});
  EXPECT_EQ(t, At('A'));
  EXPECT_EQ(stage_->m_nAIAction, MAPAIMODE_BATTLE);
  EXPECT_EQ(Dest(Enemy('e')), P(2, 1));  // beside A; (3, 0) ties and is found later
}

TEST_F(EnemyBehaviour, AFailedBattleEntryFallsToTheNextAndNoEntryStaysPut) {
  Load({"e.......A"});
  EnemyData* e = Enemy('e');
  const MapAIAction attack = Entry(MAPAIRANGE_MAP, MAPAITARGET_NEAREST_FRIEND, MAPAIMODE_BATTLE);
  const MapAIAction approach = Entry(MAPAIRANGE_MAP, MAPAITARGET_NEAREST_FRIEND, MAPAIMODE_WAIT);
  EXPECT_EQ(Choose(e, {attack, approach}), nullptr);
  EXPECT_EQ(stage_->m_nAIAction, MAPAIMODE_WAIT);
  EXPECT_EQ(Dest(e), P(3, 0));  // moves toward A, never fights

  // Nothing in reach and nothing else to do: no action, stays where it is.
  EXPECT_EQ(Choose(e, {attack, Entry(MAPAIRANGE_REACH, MAPAITARGET_NEAREST_FRIEND, MAPAIMODE_WAIT)}), nullptr);
  EXPECT_EQ(stage_->m_nAIAction, MAPAIMODE_WAIT);
  EXPECT_EQ(Dest(e), P(0, 0));
}

TEST_F(EnemyBehaviour, TargetKindsAndTheirTies) {
  Load({"..A...",
        ".e..B.",
        "..L...",
        "....L."});
  EnemyData* e = Enemy('e');
  At('B')->m_Param[STAT_HP].m_nNow = 5;
  // A and the first L are equally near: the earlier in the list wins.
  EXPECT_EQ(Choose(e, {Entry(MAPAIRANGE_MAP, MAPAITARGET_NEAREST_FRIEND, MAPAIMODE_BATTLE)}), At('A'));
  // Kind 4: every leader in turn, so the last one.
  EXPECT_EQ(Choose(e, {Entry(MAPAIRANGE_MAP, MAPAITARGET_LEADER, MAPAIMODE_WAIT)}), nullptr);
  EXPECT_EQ(Dest(e), P(3, 2));  // toward the leader at (4, 3)
  // Kind 3: the fewest HP left.
  CharaData* weakest = Choose(e, {Entry(MAPAIRANGE_REACH, MAPAITARGET_WEAKEST_FRIEND, MAPAIMODE_BATTLE)});
  EXPECT_EQ(weakest, At('B'));
  // Kind 2 without a usable magic attack finds nobody.
  EXPECT_EQ(Choose(e, {Entry(MAPAIRANGE_MAP, MAPAITARGET_MAGIC_FRIEND, MAPAIMODE_BATTLE)}), nullptr);
  EXPECT_EQ(Dest(e), P(1, 1));
}

TEST_F(EnemyBehaviour, ExpectedDamageRanksByWhatIsLeftAfterTheBlows) {
  Load({".A.",
        "Be.",
        "..."});
  EnemyData* e = Enemy('e');
  e->m_Param[STAT_ATTACK].m_nNow = 10;
  At('A')->m_Param[STAT_DEFENCE].m_nNow = 8;  // 2 x 2 - 20: -16
  At('B')->m_Param[STAT_DEFENCE].m_nNow = 0;  // 10 x 2 - 10: 10
  At('B')->m_Param[STAT_HP].m_nNow = 10;
  const MapAIAction weapon = Entry(MAPAIRANGE_NEIGHBOURS, MAPAITARGET_WEAPON_FRIEND, MAPAIMODE_BATTLE);
  EXPECT_EQ(Choose(e, {weapon}), At('B'));
  At('B')->m_Param[STAT_HP].m_nNow = 30;
  At('B')->m_Param[STAT_DEFENCE].m_nNow = 9;  // 1 x 2 - 30: -28, below A
  EXPECT_EQ(Choose(e, {weapon}), At('A'));
}

TEST_F(EnemyBehaviour, AnUnreachableTargetRanksBelowAReachableOne) {
  Load({"e..#A.",
        "...#..",
        "...#..",
        "...#..",
        "..B#.."});
  EXPECT_EQ(Choose(Enemy('e'), {Entry(MAPAIRANGE_MAP, MAPAITARGET_NEAREST_FRIEND, MAPAIMODE_WAIT)}), nullptr);
  EXPECT_EQ(Dest(Enemy('e')), P(0, 3));  // toward B, though A, behind the wall, is nearer
}

TEST_F(EnemyBehaviour, DestinationGroupCellsInRangeOnly) {
  Load({"e.....",
        "......"});
  g_StageData.m_Groups.resize(2);
  g_StageData.m_Groups[1].m_Cells = {{-1, 0}, {5, 1}, {2, 1}};
  const MapAIAction go = Entry(MAPAIRANGE_REACH, MAPAITARGET_DESTINATION, MAPAIMODE_WAIT, 1);
  EnemyData* e = Enemy('e');
  EXPECT_EQ(Choose(e, {go}), nullptr);
  EXPECT_EQ(stage_->m_nAIAction, MAPAIMODE_WAIT);
  EXPECT_EQ(Dest(e), P(2, 1));  // (5, 1) is beyond the movement, (-1, 0) no cell
  g_StageData.m_Groups[1].m_Cells = {{5, 1}};
  EXPECT_EQ(Choose(e, {go, Entry(MAPAIRANGE_NEIGHBOURS, MAPAITARGET_SELF, MAPAIMODE_WAIT)}), nullptr);
  EXPECT_EQ(Dest(e), P(0, 0));
}

// clang-format on
}  // namespace
