// Healing on the map: which skills and items may be used on whom, and what a
// heal restores, with each random draw fixed.
#include <gtest/gtest.h>

#include "data/game_progress.h"
#include "game/stage/stage_scene.h"
#include "platform/core/random.h"
#include "tests/support/world_test_env.h"

namespace {

// A healer, a friend beside it and an enemy share one scene, each with 40 HP, 20 SP and no magic.
// The heal is reduced to a flat 10 HP with hit 100 and critical 0, so that a test changes only the
// numbers it is about.
class StageHealTest : public WorldDataTest {
 protected:
  StageHealTest() {
    g_StageData.ResizeMap(6, 6);
    // The grid needs its cells before Setup, whose PutUnit call places units on the map.
    scene_.m_UnitGrid.assign(static_cast<size_t>(g_StageData.m_Tiles.count()), nullptr);
    Setup(user_, 1, 1, false);
    Setup(target_, 2, 1, false);
    Setup(enemy_, 3, 1, true);
    g_GameProgress.m_Items.assign(static_cast<size_t>(g_ItemTable.count()), ItemStack());
    // ヒール: SP 3, heals power + magic x coefficient + 5 HP.
    SkillData& heal = g_SkillTable[1];
    heal.m_nPower = 0;
    heal.m_nValue[STAT_HP] = 10;
    heal.m_nValue[STAT_SP] = 0;
    heal.m_nHit = 100;
    heal.m_nCritical = 0;
    heal.m_nElement = 0;
  }
  // Ends the queue of draws even when a test stops early, so that none are left for the next test.
  ~StageHealTest() override { GameRandQueueEnd(); }
  void Setup(CharaData& u, int x, int y, bool enemy) {
    u.m_nClass = 1;
    u.m_bEnemy = enemy;
    u.m_bPlaced = 1;
    u.m_Param[STAT_HP].m_nBase = 40;
    u.m_Param[STAT_HP].m_nNow = 40;
    u.m_Param[STAT_SP].m_nBase = 20;
    u.m_Param[STAT_SP].m_nNow = 20;
    u.m_Param[STAT_MAGIC].m_nNow = 0;
    scene_.PutUnit(&u, x, y);
  }

  StageScene scene_;
  CharaData user_, target_, enemy_;
  LearnedSkill heal_{1};
  LearnedSkill fire_{2};
};

}  // namespace

TEST_F(StageHealTest, WhichSkillsAndTargetsAreAllowed) {
  EXPECT_TRUE(scene_.CanUseSkillOnMap(&user_, heal_));
  EXPECT_FALSE(scene_.CanUseSkillOnMap(&user_, fire_)) << "not a healing skill";
  EXPECT_FALSE(scene_.CanUseSkillOnMap(&user_, LearnedSkill(0)));
  // The skill costs 3 SP: 2 is refused, and exactly 3 is enough.
  user_.m_Param[STAT_SP].m_nNow = 2;
  EXPECT_FALSE(scene_.CanUseSkillOnMap(&user_, heal_)) << "SP below the cost";
  user_.m_Param[STAT_SP].m_nNow = 3;
  EXPECT_TRUE(scene_.CanUseSkillOnMap(&user_, heal_));

  EXPECT_FALSE(scene_.CanSkillTarget(&target_, &user_, heal_)) << "nothing to restore";
  target_.m_Param[STAT_HP].m_nNow = 39;
  EXPECT_TRUE(scene_.CanSkillTarget(&target_, &user_, heal_));
  // Wounded, so that a lack of anything to restore cannot be the reason for the refusal.
  enemy_.m_Param[STAT_HP].m_nNow = 1;
  EXPECT_FALSE(scene_.CanSkillTarget(&enemy_, &user_, heal_)) << "the other side";
  target_.m_bDead = 1;
  EXPECT_FALSE(scene_.CanSkillTarget(&target_, &user_, heal_)) << "not active on the map";
  target_.m_bDead = 0;
  // With HP full again, the missing SP is all there is to restore, and it counts only once the
  // skill gives SP.
  target_.m_Param[STAT_HP].m_nNow = 40;
  target_.m_Param[STAT_SP].m_nNow = 5;
  g_SkillTable[1].m_nValue[STAT_SP] = 4;
  EXPECT_TRUE(scene_.CanSkillTarget(&target_, &user_, heal_)) << "SP to restore";

  ItemStack herb;
  herb.m_nItem = 1;
  herb.m_nCount = 1;
  ItemStack sword;
  sword.m_nItem = 2;
  sword.m_nCount = 1;
  EXPECT_TRUE(scene_.CanUseItemOnMap(&user_, herb));
  EXPECT_FALSE(scene_.CanUseItemOnMap(&user_, sword));
  EXPECT_FALSE(scene_.CanUseItemOnMap(&user_, ItemStack()));
  EXPECT_FALSE(scene_.CanItemTarget(&target_, &user_, herb)) << "HP full, and the herb gives no SP";
  target_.m_Param[STAT_HP].m_nNow = 10;
  EXPECT_TRUE(scene_.CanItemTarget(&target_, &user_, herb));
}

TEST_F(StageHealTest, AMissStillSpendsTheSkillsSP) {
  target_.m_Param[STAT_HP].m_nNow = 10;
  g_SkillTable[1].m_nHit = 90;
  GameRandQueue({99});  // 90 >= 100 fails
  // The use counts and returns 1 although the heal misses: 20 - 3 leaves 17 SP.
  EXPECT_EQ(scene_.UseSkillOnMap(&target_, &user_, heal_), 1);
  EXPECT_TRUE(GameRandQueueEnd());
  EXPECT_EQ(user_.m_Param[STAT_SP].m_nNow, 17);
  EXPECT_EQ(target_.m_Param[STAT_HP].m_nNow, 10);
  // Refused uses cost nothing.
  EXPECT_EQ(scene_.UseSkillOnMap(&enemy_, &user_, heal_), 0);
  EXPECT_EQ(user_.m_Param[STAT_SP].m_nNow, 17);
}

TEST_F(StageHealTest, ASkillWithoutHitTakesTheWeaponsHit) {
  target_.m_Param[STAT_HP].m_nNow = 10;
  g_SkillTable[1].m_nHit = 0;
  // The hit is compared with the draw plus 1, so a draw of 90 misses by one and the 89 further
  // down just hits. The second value is for the critical.
  GameRandQueue({90, 99});  // hit 90 (no weapon) >= 91 fails
  EXPECT_EQ(scene_.UseSkillOnMap(&target_, &user_, heal_), 1);
  EXPECT_EQ(target_.m_Param[STAT_HP].m_nNow, 10);
  GameRandQueue({89, 99});  // 90 >= 90 holds; no critical
  EXPECT_EQ(scene_.UseSkillOnMap(&target_, &user_, heal_), 1);
  EXPECT_EQ(target_.m_Param[STAT_HP].m_nNow, 20);
}

TEST_F(StageHealTest, HealAmounts) {
  // Weakens heals of element 1 only: 20 HP becomes 10, and 4 SP becomes 2.
  g_ClassTable[1].m_Resist.at(1) = 50;
  struct Case {
    int maxHp, hp, sp, heal, healSp, crit, element, wantHp, wantSp;
  };
  // The SP maximum stays at the 20 from Setup. In the fourth row 35 + 2 x 10 stops at 40, and 19 +
  // 4 stops at 20.
  const Case cases[] = {
      {40, 10, 5, 10, 4, 0, 0, 20, 9},      // plain
      {40, 10, 5, 10, 4, 100, 0, 30, 9},    // a critical doubles HP only
      {40, 10, 5, 20, 4, 0, 1, 20, 7},      // resistance 50 halves both (truncated)
      {40, 35, 19, 10, 4, 100, 0, 40, 20},  // held at the maxima
      {40, 0, 0, 0, 0, 0, 0, 1, 0},         // HP never below 1
  };
  for (const Case& c : cases) {
    target_.m_Param[STAT_HP].m_nBase = c.maxHp;
    target_.m_Param[STAT_HP].m_nNow = c.hp;
    target_.m_Param[STAT_SP].m_nNow = c.sp;
    // With draws of 0 the hit of 100 succeeds, and the critical value of the row, 100 or 0, alone
    // decides the doubling.
    GameRandQueue({0, 0});
    EXPECT_EQ(scene_.ApplyMapHeal(&target_, c.heal, c.healSp, 100, c.crit, c.element), 1);
    EXPECT_TRUE(GameRandQueueEnd());
    EXPECT_EQ(target_.m_Param[STAT_HP].m_nNow, c.wantHp) << c.heal << " crit " << c.crit << " el " << c.element;
    EXPECT_EQ(target_.m_Param[STAT_SP].m_nNow, c.wantSp) << c.heal << " crit " << c.crit << " el " << c.element;
  }
}

TEST_F(StageHealTest, PercentMedicineRoundsHalvesUpAndIsUsedUp) {
  ItemData& herb = g_ItemTable[1];
  herb.m_bPercent = 1;
  herb.m_nValue[STAT_HP] = 30;
  herb.m_nHit = 100;
  herb.m_nCritical = 0;
  herb.m_nElement = 0;
  // The 30 percent is taken of the maximum, not of the 1 HP left: 47 gives 14.1, so 14; 45 gives
  // 13.5, so 14; 44 gives 13.2, so 13.
  for (auto [maxHp, want] : {std::pair{47, 14}, {45, 14}, {44, 13}}) {
    // Each round needs a herb of its own, since the round before used up the last one.
    g_GameProgress.AddItem(1, 1);
    target_.m_Param[STAT_HP].m_nBase = maxHp;
    target_.m_Param[STAT_HP].m_nNow = 1;
    GameRandQueue({0, 99});
    // This refers to a slot of the inventory itself, which the use changes, so what is left is
    // asked by item number afterwards.
    const ItemStack& stack = g_GameProgress.m_Items[g_GameProgress.FindItemOfKind(ITEMKIND_MEDICINE)];
    ASSERT_EQ(stack.m_nItem, 1);
    EXPECT_EQ(scene_.UseItemOnMap(&target_, &user_, stack), 1);
    EXPECT_EQ(target_.m_Param[STAT_HP].m_nNow, 1 + want) << "max " << maxHp;
    EXPECT_EQ(g_GameProgress.GetItemCount(1), 0) << "the last herb was used";
  }
}
