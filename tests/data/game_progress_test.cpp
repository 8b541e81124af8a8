/*
 * Exercises the state of a running game: its starting values, the reset for a new cycle, the fit
 * to map and item table, loads of older versions, and units moving between hire list, party and
 * fallen list. Some tests use a local GameProgress, others g_GameProgress, and both depend on
 * shared globals. Positions are held against g_WorldMapData, so a test installs the fixture map
 * before it resets, normalizes or loads. Hired and revived units land in g_Party, where the
 * results are then checked.
 */
#include "data/game_progress.h"

#include <gtest/gtest.h>

#include "data/system_data.h"
#include "data/worldmap_data.h"
#include "tests/support/fixture_game.h"
#include "tests/support/world_bytes.h"
#include "tests/support/world_test_env.h"

namespace {

using GameProgressTest = WorldDataTest;

// Counts the occupied slots; the length of g_Party would include the free ones.
int PartySize() { return CountFriends(g_Party); }

}  // namespace

TEST_F(GameProgressTest, InitAndNewCycle) {
  GameProgress p;
  EXPECT_EQ(p.m_Reserved, Vector<int>(64, 0));
  ASSERT_EQ(p.m_ClearFlag.count(), 1000);
  EXPECT_EQ(p.m_ClearFlag[0], 1);
  EXPECT_EQ(p.m_ClearFlag[1], 0);
  EXPECT_EQ(p.m_Var, Vector<int>(256, 0));
  EXPECT_EQ(p.m_bLandWindow, 1);
  EXPECT_TRUE(p.m_Items.empty());

  // NewCycle moves the player to the start of the world map, so the map has to be in place first.
  g_WorldMapData = FixtureWorldMap();
  p.m_ClearFlag[7] = 1;
  p.m_nWorldX = 5;
  p.m_nCycle = 2;
  p.m_nMoney = 300;
  p.NewCycle();
  EXPECT_EQ(p.m_nCycle, 3);
  // The whole flag list is cleared, both flag 7 set above and flag 0, which a fresh object has
  // set. Money carries over.
  EXPECT_EQ(p.m_ClearFlag, Vector<int>(1000, 0));
  EXPECT_EQ(p.m_nWorldX, 1);
  EXPECT_EQ(p.m_nWorldY, 3);
  EXPECT_EQ(p.m_nMoney, 300);
}

TEST_F(GameProgressTest, NormalizeFitsTheWorldAndTheItemTable) {
  g_WorldMapData = FixtureWorldMap();  // 10 x 8, start (1, 3)
  struct Case {
    int x, y, expectX, expectY;
  };
  // Each axis is checked on its own and only at its upper end. With width 10, x 12 and x 10 go to
  // the start column 1 while a good y stays; with height 8, y 8 goes to row 3. The negative x -2
  // is left alone.
  for (Case c : {Case{12, 2, 1, 2}, Case{4, 8, 4, 3}, Case{10, 9, 1, 3}, Case{-2, 7, -2, 7}}) {
    GameProgress p;
    p.m_nWorldX = c.x;
    p.m_nWorldY = c.y;
    p.Normalize();
    EXPECT_EQ(p.m_nWorldX, c.expectX) << c.x << "," << c.y;
    EXPECT_EQ(p.m_nWorldY, c.expectY) << c.x << "," << c.y;
  }
  GameProgress p;
  // Both lists are longer than the item table, so 9 and 6 stacks are cut to 4. Facing 7 is out of
  // range and becomes 0, while 3 below is kept.
  p.m_Items.assign(9, ItemStack(1, 1));
  p.m_ShopGoods.assign(6, ItemStack(2, 99));
  p.m_nFacing = 7;
  p.Normalize();
  EXPECT_EQ(p.m_Items.count(), 4);
  EXPECT_EQ(p.m_ShopGoods.count(), 4);
  EXPECT_EQ(p.m_nFacing, 0);
  // A list that is too short is filled up with empty stacks, which is why slot 3 exists but is not
  // valid.
  p.m_Items.resize(1);
  p.m_nFacing = 3;
  p.Normalize();
  EXPECT_EQ(p.m_Items.count(), 4);
  EXPECT_FALSE(p.m_Items[3].IsValid());
  EXPECT_EQ(p.m_nFacing, 3);
}

TEST_F(GameProgressTest, OlderSavesKeepWhatTheyLack) {
  g_WorldMapData = FixtureWorldMap();
  SaveSpec s;
  s.f = {120, 3, 2, 3, 1, 777, 0, 2, 1, 4, 5, 0, 6, 1};
  s.bgm = {"a", "b", "c", "d"};
  s.items = {{2, 5}};
  s.shop = {{1, 99}};
  s.var[1] = -4;
  struct Case {
    int version;
    bool shop, facing, landWindow, texts;
  };
  // Each version lacks a little more than the one before: 323 has no facing, 102 no shop goods
  // either, 99 no land window setting, and 76 no music names, which 84 still has.
  for (Case c : {Case{410, true, true, true, true}, Case{323, true, false, true, true},
                 Case{102, false, false, true, true}, Case{99, false, false, false, true},
                 Case{84, false, false, false, true}, Case{76, false, false, false, false}}) {
    SCOPED_TRACE(c.version);
    GameProgress p;
    // These values differ from those in the file, so a kept value can be told from a loaded one.
    // Shop goods, music names and the land window setting survive a file without them, but facing
    // 3 falls back to 0.
    p.m_ShopGoods = {ItemStack(3, 7)};
    p.m_strBgm[2] = "kept";
    p.m_bLandWindow = 1;
    p.m_nFacing = 3;
    ASSERT_TRUE(LoadsWhole(p, ProgressFileBytes(s, c.version)));
    EXPECT_EQ(p.m_nMoney, 120);
    EXPECT_EQ(p.m_nStageNo, 1);
    EXPECT_EQ(p.m_nDifficulty, 1);
    EXPECT_EQ(p.m_nLastSlot, 6);
    EXPECT_EQ(p.m_ShopGoods[0].m_nItem, c.shop ? 1 : 3);
    EXPECT_EQ(p.m_nFacing, c.facing ? 2 : 0);
    EXPECT_EQ(p.m_bRetreat, c.facing ? 1 : 0);
    EXPECT_EQ(p.m_nPrevY, c.facing ? 5 : 0);
    EXPECT_EQ(p.m_bLandWindow, c.landWindow ? 0 : 1);
    EXPECT_EQ(p.m_strBgm[2], c.texts ? "c" : "kept");
    EXPECT_EQ(p.m_Items[0].m_nItem, 2);
    // The file holds one stack; loading also fits the list to the item table, hence 4.
    EXPECT_EQ(p.m_Items.count(), 4);
    EXPECT_EQ(p.m_Var[1], -4);
    EXPECT_FALSE(p.m_lpWorldEntry);
  }
}

TEST_F(GameProgressTest, HireFallAndRevive) {
  // Adding an item needs a stack of it or an empty slot, so the inventory gets its slots before
  // equipment is added and given back.
  g_GameProgress.m_Items.assign(4, ItemStack());
  ASSERT_TRUE(WriteFixtureGame());  // RandomName.txt
  g_GameProgress.InitHireList();
  ASSERT_EQ(g_GameProgress.m_HireList.count(), 2);  // Friend 0 has no class
  EXPECT_EQ(g_GameProgress.m_HireList[0].m_strName, "アレン");
  EXPECT_NE(g_GameProgress.m_HireList[1].m_strName, "ミナ");  // drawn from the list

  // Staying for hire: a fresh, set-up copy of Friend 2 takes the candidate's place.
  g_GameProgress.m_HireList[1].m_nExp = 55;
  ASSERT_EQ(g_GameProgress.Hire(&g_GameProgress.m_HireList[1]), 1);
  EXPECT_EQ(g_Party[0].m_nClass, 2);
  // The 55 tells the two units apart: the hired one takes its experience along, its replacement in
  // the list starts at 0.
  EXPECT_EQ(g_Party[0].m_nExp, 55);
  ASSERT_EQ(g_GameProgress.m_HireList.count(), 2);
  EXPECT_EQ(g_GameProgress.m_HireList[1].m_nIndex, 2);
  EXPECT_EQ(g_GameProgress.m_HireList[1].m_nExp, 0);

  // Without this flag the candidate leaves the list for good, so the count drops from 2 to 1.
  g_GameProgress.m_HireList[0].m_bStayForHire = 0;
  ASSERT_EQ(g_GameProgress.Hire(&g_GameProgress.m_HireList[0]), 1);
  EXPECT_EQ(g_GameProgress.m_HireList.count(), 1);
  EXPECT_EQ(g_Party[1].m_strName, "アレン");
  // Friend 1 has just left the hire list, so this copy is no candidate. Hire refuses it with 0,
  // just as it does null.
  FriendData stranger = g_FriendTable[1];
  EXPECT_EQ(g_GameProgress.Hire(&stranger), 0);
  EXPECT_EQ(g_GameProgress.Hire(nullptr), 0);

  // A fallen unit gives back its equipment and recovers.
  g_GameProgress.AddItem(2, 1);
  // Equipping takes the item out of the inventory, so the count goes from 1 to 0 until AddFallen
  // returns it.
  ASSERT_EQ(g_Party[1].Equip(0, g_GameProgress.m_Items[0]), 1);
  EXPECT_EQ(g_GameProgress.GetItemCount(2), 0);
  g_Party[1].m_Param[STAT_HP].m_nNow = 1;
  g_Party[1].m_bDead = 1;
  ASSERT_EQ(g_GameProgress.AddFallen(g_Party[1]), 1);
  EXPECT_EQ(g_GameProgress.GetItemCount(2), 1);
  // This refers to the entry inside the list, so it must not be used once Revive has removed that
  // entry.
  const FriendData& fallen = g_GameProgress.m_FallenList[0];
  EXPECT_EQ(fallen.m_Equip[0].m_nItem, 0);
  EXPECT_EQ(fallen.m_Param[STAT_HP].m_nNow, fallen.m_Param[STAT_HP].m_nBase);
  // Freeing the slot does two things: the next AddFallen gets a unit without a class, and Revive
  // finds slot 1 free for the returning unit.
  g_Party[1] = FreePartySlot();
  EXPECT_EQ(g_GameProgress.AddFallen(g_Party[1]), 0);  // no class
  EXPECT_EQ(g_GameProgress.m_FallenList.count(), 1);

  ASSERT_EQ(g_GameProgress.Revive(&g_GameProgress.m_FallenList[0]), 1);
  EXPECT_TRUE(g_GameProgress.m_FallenList.empty());
  EXPECT_EQ(g_Party[1].m_strName, "アレン");
  EXPECT_EQ(g_Party[1].m_bDead, 0);
  EXPECT_EQ(PartySize(), 2);
}

TEST_F(GameProgressTest, AFullPartyTakesNobody) {
  // The same friend fills all the slots, since duplicates are allowed and only the lack of a free
  // slot stops the next one.
  for (int i = 0; i < PARTY_SLOT_COUNT; ++i) ASSERT_EQ(AddPartyMember(g_FriendTable[1]), 1) << i;
  EXPECT_EQ(AddPartyMember(g_FriendTable[1]), 0);
  g_GameProgress.AddHireCandidate(g_FriendTable[1]);
  g_GameProgress.m_FallenList.push_back(g_FriendTable[1]);
  EXPECT_EQ(g_GameProgress.Hire(&g_GameProgress.m_HireList[0]), 0);
  EXPECT_EQ(g_GameProgress.Revive(&g_GameProgress.m_FallenList[0]), 0);
  // A refused hire or revival leaves the unit in its list, so nobody is lost when the party is
  // full.
  EXPECT_EQ(g_GameProgress.m_HireList.count(), 1);
  EXPECT_EQ(g_GameProgress.m_FallenList.count(), 1);
  EXPECT_EQ(PartySize(), 64);
  EXPECT_EQ(g_GameProgress.AddHireCandidate(FreePartySlot()), 0);
}

TEST_F(GameProgressTest, ShopGoodsAndMusicNames) {
  GameProgress& p = g_GameProgress;
  EXPECT_EQ(p.AddShopGoods(g_ItemTable[3]), 1);
  EXPECT_EQ(p.AddShopGoods(g_ItemTable[1]), 1);
  // Item 3 is already on sale, so the second call returns 0 and adds no entry.
  EXPECT_EQ(p.AddShopGoods(g_ItemTable[3]), 0);
  ASSERT_EQ(p.m_ShopGoods.count(), 2);
  EXPECT_EQ(p.m_ShopGoods[0].m_nCount, 99);
  p.SortShopGoods();
  EXPECT_EQ(p.m_ShopGoods[0].m_nItem, 1);
  EXPECT_EQ(p.m_ShopGoods[1].m_nItem, 3);

  p.SetBgmNames(g_SystemData.m_strBgm);
  EXPECT_EQ(p.m_strBgm[BGMKIND_WORLDMAP], "bgm\\World.mid");
  p.SetBgmName(BGMKIND_STAGE, "bgm\\Other.mid");
  // Valid kinds run from 0 to 3; 4 and -1 are dropped without touching the four names.
  p.SetBgmName(4, "ignored");
  p.SetBgmName(-1, "ignored");
  EXPECT_EQ(p.m_strBgm[BGMKIND_STAGE], "bgm\\Other.mid");
  EXPECT_EQ(p.m_strBgm[BGMKIND_TITLE], "bgm\\Title.mid");
}
