/*
 * Checks how land and item tables of several versions are read, corrected and written back, and
 * how lists of item stacks are changed and searched. The loading tests write bytes to a temporary
 * game folder, spelled out by hand or built by TableFile from a layout, then run the loaders that
 * fill g_LandTable and g_ItemTable. RecordsFixture supplies small known tables. The stack
 * functions take limits and kinds from g_ItemTable, so changing an entry there changes what they
 * do.
 */
#include "data/land_item_data.h"

#include <gtest/gtest.h>

#include "data/system_data.h"
#include "tests/support/record_bytes.h"
#include "tests/support/records_fixture.h"
#include "tests/support/temp_dir.h"

namespace {

// Each entry gives a member's width in bytes, its number of values and the first version that has
// it. The fifth land member, the percent flag, thus appears from version 82 on, and {4, 9, 0} is
// one member of nine values.
const std::vector<FieldSpec> kLandLayout = {{4, 1, 0},  {4, 1, 0}, {4, 1, 0}, {4, 1, 0},
                                            {4, 1, 82}, {4, 9, 0}, {4, 1, 0}, {4, 1, 0}};
// Two members depend on the version: number 3, the stack limit, from 99 on, and number 7, the
// percent flag, from 82 on. FieldInt takes these positions counted from 0, and they do not shift
// when a member is absent.
const std::vector<FieldSpec> kItemLayout = {{4, 1, 0}, {4, 1, 0}, {4, 1, 0},  {4, 1, 99}, {4, 1, 0},
                                            {4, 1, 0}, {4, 1, 0}, {4, 1, 82}, {4, 9, 0},  {4, 1, 0},
                                            {4, 1, 0}, {4, 1, 0}, {4, 1, 0},  {4, 1, 0},  {4, 1, 0}};

// A table file of `count` records with the layout at `version` and `texts`
// texts holding a carriage return.
std::string TableFile(const std::vector<FieldSpec>& layout, int version, int count, int texts) {
  RecordBytes b;
  b.I32(version).I32(count);
  for (int i = 0; i < count; ++i) {
    b.Members(layout, version);
    b.I32(texts);
    // The record number at the end of the text shows which record was read: the third one loads as
    // "t\n2".
    for (int t = 0; t < texts; ++t) b.Text("t\r\n" + std::to_string(i));
  }
  return b.bytes();
}

TEST(LandItemData, Version81LandsHaveNoPercentMemberAndCostAtLeastOne) {
  TempGameDir dir;
  RecordsFixture db;
  RecordBytes b;
  b.I32(81).I32(2);
  // The record declares 7 members instead of 8, as the percent flag is absent: four single values,
  // the nine values as one member, then two more.
  b.I32(7).I32s({0, 0, 1, 9}).I32s({1, 2, 3, 4, 5, 6, 7, 8, 9}).I32s({1, 150}).Texts({"草原", "説明\r\n", "bg.bmp"});
  b.Members(kLandLayout, 81).Texts({"", "", ""});
  WriteDataFileBytes(DataPathTable[DATAPATH_LAND], b.bytes());
  ASSERT_TRUE(LoadLandTable());
  ASSERT_EQ(g_LandTable.count(), 2);
  const LandData& l = g_LandTable[0];
  EXPECT_EQ(l.m_nMoveCost, 1);
  EXPECT_EQ(l.m_bPercent, 0);
  EXPECT_EQ(l.m_nChip, 9);
  EXPECT_EQ(l.m_nValue[8], 9);
  EXPECT_EQ(l.m_nEffectValue, 150);
  // Loading drops the carriage return and keeps the line feed.
  EXPECT_EQ(l.m_strText, "説明\n");
  EXPECT_EQ(g_LandTable[1].m_nIndex, 1);
  EXPECT_EQ(g_LandTable[1].m_nEffect, FieldInt(6, 0));
}

TEST(LandItemData, ItemsOfOlderVersionsKeepTheirDefaultsAndClampIds) {
  TempGameDir dir;
  RecordsFixture db;  // 2 item categories, 2 elements
  // Version 81 lacks both the percent flag and the stack limit, 98 lacks only the limit, and 410
  // has both. What is missing keeps its default, 0 and 99.
  for (int version : {81, 98, 410}) {
    SCOPED_TRACE(version);
    WriteDataFileBytes(DataPathTable[DATAPATH_ITEM], TableFile(kItemLayout, version, 3, 4));
    ASSERT_TRUE(LoadItemTable());
    ASSERT_EQ(g_ItemTable.count(), 3);
    const ItemData& it = g_ItemTable[2];
    EXPECT_EQ(it.m_nIndex, 2);
    EXPECT_EQ(it.m_nPrice, FieldInt(2, 0));
    EXPECT_EQ(it.m_nStackMax, version > 98 ? FieldInt(3, 0) : 99);
    EXPECT_EQ(it.m_bPercent, version > 81 ? FieldInt(7, 0) : 0);
    EXPECT_EQ(it.m_nHit, FieldInt(9, 0));
    EXPECT_EQ(it.m_nIcon, 0);     // 500 categories do not exist
    EXPECT_EQ(it.m_nElement, 0);  // nor 700 elements
    EXPECT_EQ(it.m_nColorAnime, FieldInt(14, 0));
    EXPECT_EQ(it.m_strExtra, "t\n2");
  }
}

TEST(LandItemData, ValidationClampsCategoriesAndElementsAsUnsigned) {
  RecordsFixture db;
  struct Case {
    int category, element, wantCategory, wantElement;
  };
  // With two categories and two elements, 0 and 1 are valid, and 2 is already outside. Compared as
  // unsigned, -1 becomes 4294967295, so a single upper limit also sends negative ids to 0.
  for (Case c : {Case{1, 1, 1, 1}, Case{7, 5, 0, 0}, Case{2, 2, 0, 0}, Case{-1, -3, 0, 0}}) {
    ItemData it;
    it.m_nIcon = c.category;
    it.m_nElement = c.element;
    it.Validate();
    EXPECT_EQ(it.m_nIcon, c.wantCategory) << c.category;
    EXPECT_EQ(it.m_nElement, c.wantElement) << c.element;
  }
  ItemData fresh;
  EXPECT_EQ(fresh.m_nStackMax, 99);
  EXPECT_EQ(fresh.m_nHit, 100);
  LandData land;
  EXPECT_EQ(land.m_nMoveCost, 1);
}

TEST(LandItemData, TablesRoundTripByteForByte) {
  TempGameDir dir;
  RecordsFixture db;
  dir.MakeDir("data/database");
  ASSERT_TRUE(SaveTable(DataPathTable[DATAPATH_ITEM], g_ItemTable));
  ASSERT_TRUE(SaveTable(DataPathTable[DATAPATH_LAND], g_LandTable));
  std::string items = ReadDataFileBytes(DataPathTable[DATAPATH_ITEM]);
  std::string lands = ReadDataFileBytes(DataPathTable[DATAPATH_LAND]);
  // Offset 8 follows the version and the record count, 4 bytes each, and holds the first record's
  // member count: 15 for items and 8 for lands.
  EXPECT_EQ(items.substr(8, 4), RecordBytes().I32(15).bytes());
  EXPECT_EQ(lands.substr(8, 4), RecordBytes().I32(8).bytes());
  // Loading between the two saves makes the second one write what was read back, so a member lost
  // on the way would change the bytes.
  ASSERT_TRUE(LoadItemTable());
  ASSERT_TRUE(LoadLandTable());
  EXPECT_EQ(g_ItemTable[4].m_strName, "腕輪");
  ASSERT_TRUE(SaveTable(DataPathTable[DATAPATH_ITEM], g_ItemTable));
  ASSERT_TRUE(SaveTable(DataPathTable[DATAPATH_LAND], g_LandTable));
  EXPECT_EQ(ReadDataFileBytes(DataPathTable[DATAPATH_ITEM]), items);
  EXPECT_EQ(ReadDataFileBytes(DataPathTable[DATAPATH_LAND]), lands);
}

TEST(LandItemData, AddItemKeepsStacksWithinTheirLimit) {
  RecordsFixture db;  // medicine limit 5, weapon 99
  struct Case {
    std::vector<ItemStack> before;
    int id, delta, result;
    std::vector<ItemStack> after;
  };
  const ItemStack empty;
  // Each row holds the list before, the item, the change, the result and the list after. A result
  // of 1 does not mean that everything fitted: 97 + 5 stops at 99 and still gives 1. In the row
  // {1, 4}, {1, 1} the 9 new items fill the first stack to its limit of 5, and nothing spills into
  // the second. Taking 3 from a stack of 2 empties the slot.
  std::vector<Case> cases = {
      {{{2, 97}}, 2, 5, 1, {{2, 99}}},                // what exceeds the limit is lost
      {{{2, 1}}, 3, 1, 0, {{2, 1}}},                  // no stack and no empty slot
      {{{2, 1}, empty}, 3, 2, 1, {{2, 1}, {3, 2}}},   // the first empty slot
      {{{1, 2}}, 1, -3, 1, {empty}},                  // emptied
      {{{1, 2}}, 2, -1, 0, {{1, 2}}},                 // nothing to take
      {{{1, 2}}, 1, 0, 1, {{1, 2}}},                  // no change
      {{empty}, 0, 1, 0, {empty}},                    // item 0
      {{{1, 4}, {1, 1}}, 1, 9, 1, {{1, 5}, {1, 1}}},  // the first stack of the item
      {{{2, 3}}, 2, 2147483647, 1, {{2, 99}}},        // no overflow
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    Vector<ItemStack> list(cases[i].before.begin(), cases[i].before.end());
    EXPECT_EQ(AddItem(list, cases[i].id, cases[i].delta), cases[i].result) << i;
    // AddItem works within the slots it is given; the list neither grows nor shrinks.
    ASSERT_EQ(list.size(), cases[i].after.size()) << i;
    for (size_t k = 0; k < list.size(); ++k) {
      EXPECT_EQ(list[k].m_nItem, cases[i].after[k].m_nItem) << i;
      EXPECT_EQ(list[k].m_nCount, cases[i].after[k].m_nCount) << i;
    }
  }
  // A limit below 1 cannot take anything: reported, no slot claimed.
  g_ItemTable[5].m_nStackMax = 0;
  Vector<ItemStack> list(1);
  EXPECT_EQ(AddItem(list, 5, 3), 0);
  EXPECT_EQ(list[0].m_nItem, 0);
}

TEST(LandItemData, FindCountAndFilterStacks) {
  RecordsFixture db;
  Vector<ItemStack> list = {{3, 1}, {2, 4}, {0, 0}, {3, 2}};
  // Item 3 lies at positions 0 and 3, and the first one wins. Since 0 is a valid position, a
  // missing item gives -1.
  EXPECT_EQ(FindItem(list, 3), 0);
  EXPECT_EQ(FindItem(list, 5), -1);
  EXPECT_EQ(CountItem(list, 2), 4);
  EXPECT_EQ(CountItem(list, 5), 0);
  EXPECT_EQ(FindItemOfKind(list, ITEMKIND_WEAPON), 1);
  EXPECT_EQ(FindItemOfKind(list, ITEMKIND_TREASURE), 0);
  Vector<ItemStack> equip = {{9, 9}};
  // The old entry {9, 9} is replaced by the two stacks of item 3, with counts 1 and 2. The last
  // argument adds an empty slot at the end, which makes 3 entries.
  CopyItemsOfKind(list, equip, ITEMKIND_EQUIP, 1);
  ASSERT_EQ(equip.count(), 3);
  EXPECT_EQ(equip[1].m_nCount, 2);
  EXPECT_FALSE(equip[2].IsValid());
  EXPECT_TRUE(equip[0].IsValid());

  g_ItemTable[2].m_nPrice = 15;
  // Half the price, rounded up: 15 gives 8.
  EXPECT_EQ(g_ItemTable[2].GetSellPrice(), 8);
  EXPECT_EQ(g_ItemTable[2].GetTargetSide(1), 1);
  EXPECT_EQ(g_ItemTable[2].GetTargetSide(0), 0);
}

}  // namespace
