// The rule formulas against hand-computed tables, with the rounding cases that
// a multiply-first or a plain cast would get wrong.
#include "game/battle/battle_formula.h"

#include <gtest/gtest.h>

#include "data/rules_math.h"
#include "data/system_data.h"
#include "platform/core/random.h"
#include "shell/helpers.h"
#include "tests/support/records_fixture.h"

namespace {

class BattleFormula : public ::testing::Test {
 protected:
  // Class 1 resists element 1 by the percent given.
  void SetResist(int percent) { g_ClassTable[1].m_Resist[1] = percent; }
  // Tests change g_SystemData and g_ClassTable without putting them back. gtest builds a new
  // fixture for each test, and with it a new RecordsFixture.
  RecordsFixture records;
};

TEST_F(BattleFormula, PercentOfRoundsHalfAwayFromZero) {
  struct Case {
    int a, b, want;
  } cases[] = {{55, 10, 6}, {55, -10, -6}, {15, 50, 8},  {-15, 50, -8}, {1, 49, 0},
               {1, 50, 1},  {3, 50, 2},    {-3, 50, -2}, {0, 77, 0}};
  // 55 x 10 percent is 5.5 and gives 6, while -5.5 gives -6; a plain cast would stop at 5 and -5.
  for (const Case& c : cases) EXPECT_EQ(PercentOf(c.a, c.b), c.want) << c.a << " x " << c.b;
}

TEST_F(BattleFormula, DamageAndHealAmounts) {
  struct Case {
    double attackCoef, defenceCoef;
    int attack, defence, power, fixed, want;
  } damage[] = {
      {1, 1, 30, 10, 0, 0, 20},
      {1, 1, 30, 10, 5, 3, 22},
      {1, 1, 5, 20, 0, 0, 0},
      {1, 1, 5, 20, 0, 5, -5},
      {1, 1, 5, 20, 0, -5, 5},
      {1.5, 1, 7, 0, 0, 0, 10},
      {1, 1.5, 10, 7, 0, 0, 0},                      // -0.5 truncates to 0
      {1, 1, 0, 0, 0, -2147483647 - 1, 2147483647},  // saturates instead of wrapping
  };
  // The difference is floored at 0 before the fixed part is subtracted: 5 against 20 gives 0, then
  // fixed 5 makes -5. Flooring last would lose that negative result. With power, 30 + 5 - 10 - 3
  // is 22.
  for (const Case& c : damage) {
    g_SystemData.m_dAttackCoef = c.attackCoef;
    g_SystemData.m_dDefenceCoef = c.defenceCoef;
    EXPECT_EQ(CalcDamage(c.attack, c.defence, c.power, c.fixed), c.want)
        << c.attack << "/" << c.defence << "/" << c.power << "/" << c.fixed;
  }
  g_SystemData.m_dAttackCoef = g_SystemData.m_dDefenceCoef = 1.0;
  EXPECT_EQ(CalcHealAmount(20, 10, 5), 35);
  // The first two amounts are summed and floored at 0, then the last is added unfloored, so 0 - 30
  // + 5 gives 5 and not -25.
  EXPECT_EQ(CalcHealAmount(0, -30, 5), 5);
  EXPECT_EQ(CalcHealAmount(0, -30, -10), -10);
  g_SystemData.m_dAttackCoef = 1.5;
  EXPECT_EQ(CalcHealAmount(5, 0, 0), 7);
}

TEST_F(BattleFormula, DefendScaleHealAndStatDelta) {
  struct Case {
    int guard, resist, value, element, want;
  } defend[] = {{30, 100, 25, 0, 0}, {0, 100, 1500, 0, 999}, {0, 200, 600, 1, 999}, {0, 150, 7, 1, 10},
                {0, 0, 40, 1, 0},    {0, 100, -5, 0, 0},     {-20, 100, 10, 0, 30}, {0, -100, 10, 1, 0}};
  // The resist percent multiplies what gets through, so 150 strengthens and 0 blocks: 7 becomes
  // 10.5, cut to 10. A negative guard adds, 10 + 20 = 30, and results stay within 0 to 999.
  for (const Case& c : defend) {
    SetResist(c.resist);
    EXPECT_EQ(Defend(c.guard, 1, c.value, c.element), c.want) << c.guard << "/" << c.resist << "/" << c.value;
  }
  // Heal percent 50 by default.
  Case heal[] = {{0, 100, -35, 0, -18},
                 {0, 100, -3, 0, -2},
                 {0, 100, 10, 0, 0},
                 {0, 100, -3000, 0, -999},
                 {0, 150, -35, 1, -26}};  // -52, then -26
  // Healing amounts are negative, so a positive value yields 0. Resistance truncates but the heal
  // percent rounds: -35 at 150 is -52.5, cut to -52, then halved to -26. Rounding the first step
  // to -53 would end at -27. The guard column is unused here.
  for (const Case& c : heal) {
    SetResist(c.resist);
    EXPECT_EQ(ScaleHeal(1, c.value, c.element), c.want) << c.value << "/" << c.resist;
  }
  SetResist(150);
  EXPECT_EQ(StatDelta(1, -7, 1), -10);  // -10.5 truncates toward zero
  EXPECT_EQ(StatDelta(1, 900, 1), 999);
  EXPECT_EQ(StatDelta(1, -900, 1), -999);
  // Element 0 is untouched by the 150 set for element 1.
  EXPECT_EQ(StatDelta(1, 4, 0), 4);
}

TEST_F(BattleFormula, VarianceDrawsOnceWithinItsBounds) {
  struct Case {
    int v, k, want;
  } cases[] = {{10, 0, 9},  {10, 5, 10}, {10, 10, 10}, {10, 15, 11}, {10, 20, 11},
               {10, 21, 9}, {20, 0, 18}, {20, 20, 22}, {0, 7, 0}};
  for (const Case& c : cases) {
    // The draw is taken modulo 21 and added to 90: 15 means 105 percent, 10.5 rounded to 11, and
    // 21 comes round to 90 percent again. A value of 0 still uses up its draw.
    GameRandQueue({c.k});
    EXPECT_EQ(RandomVariance(c.v), c.want) << c.v << " with draw " << c.k;
    EXPECT_TRUE(GameRandQueueEnd());
  }
  // Reversed bounds use the minimum and draw nothing.
  g_SystemData.m_nVarianceMin = 90;
  // The span 89 - 90 + 1 is 0, which could not serve as a modulus.
  g_SystemData.m_nVarianceMax = 89;
  GameRandQueue({});
  EXPECT_EQ(RandomVariance(10), 9);
  EXPECT_EQ(GameRandDrawCount(), 0);
  EXPECT_TRUE(GameRandQueueEnd());
}

TEST_F(BattleFormula, HitAndCriticalAreTruncatedAndUnclamped) {
  // The difference of the first two arguments is scaled by 5 and added to the third: -2 x 5 + 90 =
  // 80. Results above 100 or below 0 are passed on as they are.
  EXPECT_EQ(HitPercent(10, 12, 90), 80);
  EXPECT_EQ(HitPercent(30, 10, 90), 190);
  EXPECT_EQ(HitPercent(0, 30, 90), -60);
  g_SystemData.m_dHitCoef = 0.3;
  EXPECT_EQ(HitPercent(10, 10, 100), 100);
  // Truncation comes after the sum: -1.5 + 100 is 98.5, cut to 98. Cutting -1.5 to -1 first would
  // give 99.
  EXPECT_EQ(HitPercent(0, 5, 100), 98);     // 98.5
  EXPECT_EQ(HitPercent(0, 5, -100), -101);  // -101.5 toward zero

  EXPECT_EQ(CriticalPercent(50, 0, 0), 0);
  EXPECT_EQ(CriticalPercent(15, 10, 10), 15);
  g_SystemData.m_dCriticalCoef = 0.5;
  // (3 - 10) x 0.5 + 5 is 1.5, cut to 1.
  EXPECT_EQ(CriticalPercent(3, 10, 5), 1);
}

TEST_F(BattleFormula, SpeedRatioDividesBeforeItMultiplies) {
  struct Case {
    int add, weight0, weight1, own, opponent, initiator, want;
  } cases[] = {
      {0, 100, 100, 10, 10, 1, 100}, {0, 100, 100, 20, 10, 1, 133}, {0, 100, 100, 10, 20, 0, 66},
      {0, 100, 100, 23, 17, 1, 114}, {0, 100, 100, 17, 23, 0, 85},  {0, 100, 100, 29, 71, 1, 57},
      {0, 100, 100, 0, 0, 1, 100},   {0, 100, 100, 10, 0, 1, 200},  {0, 100, 100, 0, 10, 0, 0},
      {-5, 100, 100, 3, 10, 1, 0},   {-5, 100, 100, 10, 3, 0, 200}, {-5, 100, 100, 3, 2, 1, 80},
      {-5, 100, 100, 2, 3, 1, 120},  {0, 150, 50, 10, 10, 1, 150},  {0, 150, 50, 10, 10, 0, 50},
      {0, 150, 50, 7, 7, 0, 46},  // each weighted speed truncates first: 3 against 10
  };
  for (const Case& c : cases) {
    g_SystemData.m_nSpeedAdd = c.add;
    g_SystemData.m_nSpeedWeight[0] = c.weight0;
    g_SystemData.m_nSpeedWeight[1] = c.weight1;
    // The ratio is own / (own + opponent) x 200, truncated and held to 0 to 200. Dividing first
    // matters: 23 / 40 x 200 falls just short of 115 in floating point and gives 114. A zero sum
    // gives 100. Two negative speeds still form a ratio, -2 / -5 giving 80. The initiator's speed
    // takes weight 0, the other side's weight 1.
    EXPECT_EQ(SpeedRatio(c.own, c.opponent, c.initiator), c.want)
        << c.own << " vs " << c.opponent << " add " << c.add << " initiator " << c.initiator;
  }
}

TEST_F(BattleFormula, RandPercentAlwaysDraws) {
  struct Case {
    int percent, k;
    bool want;
  } cases[] = {{80, 0, true},   {80, 79, true}, {80, 80, false}, {0, 0, false},  {0, 99, false},
               {100, 99, true}, {100, 0, true}, {-5, 0, false},  {250, 99, true}};
  for (const Case& c : cases) {
    // Success means the draw is below the percent, so 79 passes at 80 and 80 fails. Certain
    // outcomes draw too; skipping one would shift the random numbers that later calls receive.
    GameRandQueue({c.k});
    EXPECT_EQ(RandPercent(c.percent), c.want) << c.percent << " with draw " << c.k;
    EXPECT_TRUE(GameRandQueueEnd()) << "no draw for " << c.percent;
  }
}

}  // namespace
