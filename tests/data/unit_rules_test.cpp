/*
 * Tests the rules that build and change a unit: growth by level, random setup, experience,
 * equipment, skills and validation. RecordsFixture fills the global tables the rules read, and
 * PlainFriend supplies a unit with known stats, so a test can alter one entry and see its effect.
 * The tests that count draws seed GameSRand and an Lcg alike, take one reference draw for each
 * draw the rules should make, and then compare the next value of both. One draw too many or too
 * few puts the two out of step.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "data/chara_data.h"
#include "data/event_data.h"
#include "data/system_data.h"
#include "platform/core/random.h"
#include "tests/support/record_bytes.h"
#include "tests/support/records_fixture.h"
#include "tests/support/temp_dir.h"

namespace {

// The game's documented generator, stepped beside the real one to know each
// draw the rules take.
struct Lcg {
  uint32_t state;
  int operator()() {
    state = state * 214013u + 2531011u;
    return static_cast<int>((state >> 16) & 0x7FFF);
  }
};

TEST(UnitRules, GrowthReachesTheHighestStatsExactly) {
  RecordsFixture db;  // class 1: 10 -> 40 over 31 levels
  FriendData f = PlainFriend();
  EXPECT_EQ(f.m_nMaxLevel, 31);
  EXPECT_EQ(f.m_Growth[0].count(), 31);
  // Entry n is added on the step from level n to n + 1, so entry 0 holds nothing and 31 levels use
  // entries 1 to 30. At 100 hundredths each they make the 30 points from 10 to 40.
  EXPECT_EQ(f.m_Growth[0][0], 0);
  EXPECT_EQ(f.m_Growth[0][1], 100);
  EXPECT_EQ(f.m_Growth[0][30], 100);
  for (int level = 1; level <= 31; ++level) {
    f.SetLevel(level);
    EXPECT_EQ(f.m_nLevel, level);
    EXPECT_EQ(f.m_Param[STAT_SPEED].m_nBase, 9 + level) << level;
    EXPECT_EQ(f.m_nGrowthRest[STAT_SPEED], 50);
  }
  EXPECT_EQ(f.m_nExp, 0);
  // Beyond the highest level, and below the first.
  f.SetLevel(50);
  EXPECT_EQ(f.m_nLevel, 31);
  for (int low : {0, -5}) {
    f.SetLevel(low);
    EXPECT_EQ(f.m_nLevel, 1);
    EXPECT_EQ(f.m_nExp, 0);
    EXPECT_EQ(f.m_Param[STAT_HP].m_nBase, 10);
  }
}

TEST(UnitRules, NegativeGrowthCarriesFlooredRemainders) {
  RecordsFixture db;
  struct Case {
    int growth, baseChange, rest;
  };
  // -150 is floored to -2 points with 50 left over, not cut to -1 with -50, which keeps the
  // remainder within 0..99.
  for (Case c : {Case{-100, -1, 0}, Case{-150, -2, 50}, Case{250, 2, 50}, Case{99, 0, 99}}) {
    FriendData f = PlainFriend();
    f.m_nGrowthRest[STAT_ATTACK] = 0;
    f.m_Growth[STAT_ATTACK][1] = c.growth;
    f.m_nExp = 100;
    f.LevelUp();
    EXPECT_EQ(f.m_Param[STAT_ATTACK].m_nBase, 10 + c.baseChange) << c.growth;
    EXPECT_EQ(f.m_nGrowthRest[STAT_ATTACK], c.rest) << c.growth;
  }
}

TEST(UnitRules, AClassOfOneLevelNeitherGrowsNorDraws) {
  RecordsFixture db;
  // Equal limits still cost one draw for the bonus; an inverted range costs none.
  g_SystemData.m_nBonusMin = g_SystemData.m_nBonusMax = 10;
  FriendData f;
  f.m_nClass = 2;
  f.m_bRandomName = f.m_bRandomSkill = 0;
  GameSRand(3);
  Lcg ref{3};
  f.Setup();
  // Two remainder rolls and the bonus: 9 + 1 + 27 + 9 draws, none per level.
  for (int i = 0; i < 46; ++i) ref();
  EXPECT_EQ(GameRand(), ref());
  EXPECT_EQ(f.m_Growth[4].count(), 1);
  f.SetLevel(5);
  EXPECT_EQ(f.m_nLevel, 1);
  EXPECT_EQ(f.m_nExp, 0);
}

TEST(UnitRules, SetupDrawsInTheDocumentedOrder) {
  TempGameDir dir;
  RecordsFixture db;
  // The blank line does not count and `last` has no line end, so three names remain.
  WriteDataFileBytes("data/RandomName.txt", "アン\r\n\r\nベス\r\nカイ\r\nlast");
  SystemData& s = g_SystemData;
  s.m_nBonusMin = 2;
  s.m_nBonusMax = 4;
  s.m_dBonusPerLevel = 0.5;
  for (double& w : s.m_dBonusWeight) w = 1.0;
  s.m_nAptitudeMin = 1;
  s.m_nAptitudeMax = 3;
  for (int k = 1; k <= 2; ++k) {
    g_SkillTable[k].m_nLearnBase = 100;
    g_SkillTable[k].m_nLearnLevelMin = 3;
    g_SkillTable[k].m_nLearnLevelMax = 6;
    g_SkillTable[k].m_dLevelCut = 0.5;
  }
  db.scoutPoint = 2;
  FriendData f;
  f.m_nClass = 1;
  f.m_nLevel = 5;
  GameSRand(12345);
  Lcg r{12345};
  f.Setup();

  const char* names[] = {"アン", "ベス", "カイ"};
  EXPECT_EQ(f.m_strName, names[r() % 3]);
  for (int i = 0; i < 9; ++i) r();  // first remainders, overwritten below
  const int p = 2 + r() % 3;
  const int t = std::min(p + 1, 4);  // 0.5 per point of the level offset 2
  int bonus[9] = {};
  // The 27 shares are truncated one by one: t = 3 gives 300 / 27 = 11 points for each share, t = 4
  // gives 14.
  for (int n = 0; n < 27; ++n) bonus[r() % 9] += static_cast<int>(t * 100 * 1.0 * 0.037037037037037035);
  int extra[9][31] = {};
  // Bonus points are spread stat by stat, and each point draws its own level from 1 to 30, so the
  // reference has to walk the stats in the same order.
  for (int st = 0; st < 9; ++st)
    for (int n = 0; n < bonus[st]; ++n) extra[st][r() % 30 + 1] += 1;
  for (int st = 0; st < 9; ++st)
    for (int l = 1; l < 31; ++l) ASSERT_EQ(f.m_Growth[st][l], 100 + extra[st][l]) << st << " " << l;
  int aptitude[2] = {0, 0};
  const int a = 1 + r() % 3;
  for (int n = 0; n < a; ++n) aptitude[r() % 2] += 1;
  EXPECT_EQ(f.m_Aptitude, (Vector<int>{aptitude[0], aptitude[1]}));
  // Skills learned at a level above 5 wait in the list; the others are learned.
  for (int k = 1; k <= 2; ++k) {
    const int apt = aptitude[g_SkillTable[k].m_nCategory];
    // A category without aptitude is skipped before anything is drawn.
    if (apt == 0) continue;
    r();  // the learn chance of 100 percent still draws
    // A roll of 6 with aptitude 3 gives 6 - 1.5 = 4.5, cut to 4; a result below 2 is raised to 2.
    const int level = std::max(static_cast<int>(3 + r() % 4 - apt * 0.5), 2);
    const bool pending = std::any_of(f.m_SkillAtLevel.begin(), f.m_SkillAtLevel.end(),
                                     [&](const SkillAtLevel& e) { return e.m_nSkill == k && e.m_nLevel == level; });
    EXPECT_EQ(f.FindSkill(k) >= 0, level <= 5) << k;
    EXPECT_EQ(pending, level > 5) << k;
  }
  int rest[9];
  // The final remainders, 0 to 90, are drawn after the skills and replace the first nine.
  for (int& x : rest) x = r() % 91;
  EXPECT_EQ(f.m_nLevel, 5);
  int base = 10;
  for (int l = 1; l < 5; ++l) {
    rest[8] += f.m_Growth[8][l];
    base += rest[8] / 100;
    rest[8] %= 100;
  }
  EXPECT_EQ(f.m_Param[8].m_nBase, base);
  EXPECT_EQ(f.m_nGrowthRest[8], rest[8]);
  EXPECT_EQ(GameRand(), r());
}

TEST(UnitRules, InvertedRangesTakeTheirMinimumWithoutDrawing) {
  RecordsFixture db;
  SystemData& s = g_SystemData;
  s.m_nBonusMin = 5;
  s.m_nBonusMax = 4;
  s.m_bBonusCap = 0;
  s.m_nAptitudeMin = 3;
  s.m_nAptitudeMax = 2;
  s.m_bAptitudeCap = 0;
  g_SkillTable[1].m_nLearnBase = 100;
  g_SkillTable[1].m_nLearnLevelMin = 6;
  g_SkillTable[1].m_nLearnLevelMax = 5;
  g_SystemData.m_dBonusWeight[0] = 1.0;
  FriendData f;
  f.m_nClass = 1;
  f.m_bRandomName = 0;
  f.m_bRandomSkill = 1;
  GameSRand(7);
  Lcg r{7};
  // Called directly, SetupFromClass does not roll the remainders a second time, so no nine draws
  // close the sequence as they do after Setup.
  f.SetupFromClass(1, 0);
  for (int i = 0; i < 9; ++i) r();
  int hp = 0;
  // The bonus limits are inverted, so 5 is taken without a draw. Each share that lands on stat 0
  // is worth 500 / 27 = 18 points, and each point then draws its level.
  for (int n = 0; n < 27; ++n) hp += r() % 9 == 0 ? 5 * 100 / 27 : 0;
  for (int n = 0; n < hp; ++n) r();
  int apt0 = 0;
  for (int n = 0; n < 3; ++n) apt0 += r() % 2 == 0;
  EXPECT_EQ(f.m_Aptitude[0] + f.m_Aptitude[1], 3);
  // The level limits 6 and 5 are inverted too, so the chance is the only draw and the pending
  // level is 6.
  if (apt0) {
    r();  // the learn chance of skill 1
    ASSERT_EQ(f.m_SkillAtLevel.count(), 1);
    EXPECT_EQ(f.m_SkillAtLevel[0].m_nLevel, 6);
  }
  if (3 - apt0) r();  // skill 2 draws its chance of 0 and fails
  EXPECT_EQ(GameRand(), r());
}

TEST(UnitRules, ExpGainTable) {
  RecordsFixture db;  // class 1 has the EX rate 150
  g_SystemData.m_nExpBase = 10;
  g_SystemData.m_dExpPerLevel = 2.5;
  g_SystemData.m_dExpKillFactor = 2.0;
  FriendData f = PlainFriend();
  f.SetLevel(10);
  struct Case {
    int opponent, fell, want;
  };
  // For opponent 13, 10 + 3 * 2.5 = 17.5 is cut to 17 before the other factors. Then 17 * 1.5 =
  // 25.5 gives 25, and a fallen opponent doubles 17 to 34, which gives 51. A negative sum, as for
  // opponent 5, ends at 0.
  for (Case c : {Case{13, 0, 25}, Case{5, 0, 0}, Case{13, 1, 51}, Case{10, 0, 15}, Case{6, 0, 0}}) {
    EXPECT_EQ(f.CalcExpGain(c.opponent, c.fell), c.want) << c.opponent << " " << c.fell;
  }
  g_ClassTable[1].m_nExpRate = 100;
  EXPECT_EQ(f.CalcExpGain(11, 0), 12);  // 12.5 truncated
}

TEST(UnitRules, RandomNamesFromTheNameFile) {
  TempGameDir dir;
  RecordsFixture db;
  struct Case {
    const char* file;
    int result;
    const char* name;
  };
  const Case cases[] = {
      {"\n\r\n\n", 0, "元"},
      {"ひとつだけ", 0, "元"},
      {"abcdefghijklmnopqrst\n", 1, "abcdefghijklmnop"},
      {"\n\nname\r\n", 1, "name"},
  };
  // A call that finds no name with a line end returns 0 and keeps the old name. A long name is cut
  // to 16 bytes. The good files hold a single name, so the result does not depend on the random
  // state.
  for (const Case& c : cases) {
    WriteDataFileBytes("data/RandomName.txt", c.file);
    FriendData f;
    f.m_strName = "元";
    EXPECT_EQ(f.SetRandomName(), c.result) << c.file;
    EXPECT_EQ(f.m_strName, c.name);
  }
  std::remove("data/RandomName.txt");
  FriendData f;
  EXPECT_EQ(f.SetRandomName(), 0);
}

TEST(UnitRules, EquipmentMovesThroughThePartyInventory) {
  RecordsFixture db;  // item 2 weapon (+5 attack, hit 80), 3 and 4 other equipment
  FriendData f = PlainFriend();
  EXPECT_EQ(f.GetWeaponHit(), 90);
  db.party[2] = ItemStack(2, 3);
  // Equip takes one item from the party's stack. Taking the last one also clears the stack's item
  // id, as happens with item 4 further down.
  EXPECT_EQ(f.Equip(0, db.party[2]), 1);
  EXPECT_EQ(db.party[2].m_nCount, 2);
  EXPECT_EQ(f.m_Equip[0].m_nItem, 2);
  EXPECT_EQ(f.m_Equip[0].m_nCount, 1);
  EXPECT_EQ(f.m_Param[STAT_ATTACK].m_nNow, 15);
  EXPECT_EQ(f.GetWeaponHit(), 80);

  // The old weapon cannot go back onto a full stack: nothing changes.
  db.party[2].m_nCount = 99;
  // Passing an empty stack takes the weapon off, which needs room in the party; 99 is full, so the
  // call returns 0.
  EXPECT_EQ(f.Equip(0, ItemStack()), 0);
  EXPECT_EQ(f.Unequip(0), 0);
  EXPECT_EQ(f.m_Equip[0].m_nItem, 2);
  db.party[2].m_nCount = 4;
  EXPECT_EQ(f.Equip(0, ItemStack()), 1);
  EXPECT_EQ(db.party[2].m_nCount, 5);
  EXPECT_EQ(f.m_Equip[0].m_nItem, 0);
  EXPECT_EQ(f.Unequip(1), 1);  // an empty slot counts as done

  // A percent item rounds half away from zero; current values stay within 999.
  db.party[4] = ItemStack(4, 1);
  f.m_Param[STAT_ATTACK].m_nBase = 15;
  EXPECT_EQ(f.Equip(1, db.party[4]), 1);
  EXPECT_EQ(f.m_Param[STAT_ATTACK].m_nNow, 23);
  EXPECT_EQ(db.party[4].m_nItem, 0);
  f.m_Param[STAT_ATTACK].m_nBase = 998;
  f.m_Param[STAT_HP].m_nBase = 1500;
  // Attack passes 999 only in its current value, but the HP base is itself too high, and Recalc
  // cuts that base as well.
  f.Recalc();
  EXPECT_EQ(f.m_Param[STAT_ATTACK].m_nNow, 999);
  EXPECT_EQ(f.m_Param[STAT_HP].m_nBase, 999);
  EXPECT_EQ(f.m_Param[STAT_HP].m_nNow, 999);
  f.UnequipAll();
  EXPECT_EQ(CountItem(db.party, 4), 1);
  EXPECT_EQ(f.m_Equip[1].m_nItem, 0);
}

TEST(UnitRules, SkillsAreLearnedOnceAndFound) {
  RecordsFixture db;
  FriendData f = PlainFriend();
  ASSERT_EQ(f.m_Skills.count(), 3);
  EXPECT_EQ(f.FindSkill(2), -1);
  EXPECT_EQ(f.LearnSkill(0), 0);
  EXPECT_EQ(f.LearnSkill(2), 1);
  EXPECT_EQ(f.LearnSkill(2), 0);
  EXPECT_EQ(f.FindSkill(2), 0);
  EXPECT_EQ(f.CountSkills(), 1);
  EXPECT_EQ(f.FindSkillByEffect(SKILLEFFECT_MAGIC), 0);
  // Entries due by level 4 leave the list whether or not they teach anything: id 0 is no skill,
  // skill 1 is learned, and skill 2 is already known. The entry for level 9 stays.
  f.m_SkillAtLevel = {SkillAtLevel(0, 1), SkillAtLevel(1, 3), SkillAtLevel(2, 1), SkillAtLevel(1, 9)};
  f.LearnLevelSkills(4);
  EXPECT_EQ(f.FindSkill(1), 1);
  EXPECT_EQ(f.FindSkillByEffect(SKILLEFFECT_HEAL), 1);
  ASSERT_EQ(f.m_SkillAtLevel.count(), 1);
  EXPECT_EQ(f.m_SkillAtLevel[0].m_nLevel, 9);
  EXPECT_EQ(f.LearnSkill(3), 1);
  EXPECT_EQ(f.LearnSkill(4), 0);  // no empty entry left
}

TEST(UnitRules, ValidationBringsIdsWithinTheTables) {
  RecordsFixture db;
  FriendData f = PlainFriend();
  f.m_nClass = -1;
  f.m_Equip[0] = ItemStack(3, 1);  // not a weapon
  f.m_Equip[1] = ItemStack(99, 1);
  f.m_Skills[0].m_nSkill = 3;
  f.m_Skills[1].m_nSkill = -2;
  f.m_SkillAtLevel = {SkillAtLevel(7, 2)};
  f.Validate();
  EXPECT_EQ(f.m_nClass, 1);
  EXPECT_EQ(f.m_Equip[0].m_nItem, 0);
  // Only the item id is cleared; the count stays as it was.
  EXPECT_EQ(f.m_Equip[0].m_nCount, 1);
  EXPECT_EQ(f.m_Equip[1].m_nItem, 0);
  EXPECT_EQ(f.m_Skills[0].m_nSkill, 0);
  EXPECT_EQ(f.m_Skills[1].m_nSkill, 0);
  EXPECT_EQ(f.m_SkillAtLevel[0].m_nSkill, 0);

  // A stored highest level beyond 999 is used as 999.
  g_ClassTable[1].m_nMaxLevel = 2000000000;
  f.Validate();
  EXPECT_EQ(f.m_nMaxLevel, 999);
  EXPECT_EQ(f.m_Growth[0].count(), 999);
}

TEST(UnitRules, AnAttachedEventMovesWithTheUnit) {
  RecordsFixture db;
  FriendData f = PlainFriend();
  EXPECT_EQ(f.SyncAttachedEvent(), 0);
  Event ev;
  f.m_lpEvent = &ev;
  f.m_nX = 7;
  f.m_nY = 3;
  EXPECT_EQ(f.SyncAttachedEvent(), 1);
  EXPECT_EQ(ev.m_nX, 7);
  EXPECT_EQ(ev.m_nY, 3);
}

TEST(UnitRules, StatPercentSparesStatsTheUnitFixes) {
  RecordsFixture db;
  FriendData f = PlainFriend();
  f.m_nStatLv1[STAT_ATTACK] = 12;
  f.m_Param[STAT_DEFENCE].m_nBase = 15;
  f.m_Param[STAT_SPEED].m_nBase = 800;
  // Attack keeps its 10 because the unit sets its own level 1 value for it. Defence 15 at 50
  // percent is 7.5, rounded to 8, and speed 800 at 200 percent is held at 999.
  int pct[9] = {100, 100, 50, 50, 100, 100, 100, 100, 200};
  f.ApplyStatPercent(pct);
  EXPECT_EQ(f.m_Param[STAT_ATTACK].m_nBase, 10);
  EXPECT_EQ(f.m_Param[STAT_DEFENCE].m_nBase, 8);
  EXPECT_EQ(f.m_Param[STAT_SPEED].m_nBase, 999);
  EXPECT_EQ(f.m_Param[STAT_SPEED].m_nNow, 999);
}

}  // namespace
