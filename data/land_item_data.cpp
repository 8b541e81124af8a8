/*
 * Reads, writes and checks the land and item records, and does the arithmetic on lists of item
 * stacks. Both record types validate after loading and before saving, so out-of-range values are
 * corrected in either direction. Item validation depends on the category and element lists of
 * g_SystemData, which therefore have to be loaded first. The list functions look up kinds and
 * stack limits in g_ItemTable by item id.
 */
#include "data/land_item_data.h"

#include <algorithm>
#include <cstdint>

#include "data/rules_math.h"
#include "data/system_data.h"

const char* const g_szLandEffectName[LANDEFFECT_COUNT + 1] = {"なし", "戦闘時間の修正(%)", ""};
const char* const g_szItemKindName[ITEMKIND_COUNT + 1] = {"薬", "装備-武器", "装備-その他", "宝", ""};
const char* const g_szColorAnimeName[COLORANIME_COUNT + 1] = {
    "そのまま（カラーアニメなし）", "そのまま（カラーアニメあり）", "赤", "青", "紫", "黄", "緑", "黒", ""};

// ---------------------------------------------------------------- LandData

LandData::LandData() {
  Register(DATA_VERSION);
  Reset();
}

void LandData::RegisterMembers(int v) {
  ClearMembers();
  AddMember(&m_nIndex, 1);
  AddMember(&m_nMoveCost, 1);
  AddMember(&m_bImpassable, 1);
  AddMember(&m_nChip, 1);
  if (v > 81) AddMember(&m_bPercent, 1);
  AddMember(m_nValue, 9);
  AddMember(&m_nEffect, 1);
  AddMember(&m_nEffectValue, 1);
  // Registers m_strName, m_strText and m_strBack through the first one's address, so the three
  // must stay declared together in this order.
  AddStrings(&m_strName, 3);
}

void LandData::Load(DataFile& file) {
  DataObject::Load(file);
  Validate();
}

void LandData::Save(DataFile& file) {
  Validate();
  DataObject::Save(file);
}

void LandData::Reset() {
  DataObject::Reset();
  Validate();
  m_nMoveCost = 1;
}

void LandData::Validate() {
  if (m_nMoveCost <= 0) m_nMoveCost = 1;
}

// ---------------------------------------------------------------- ItemData

ItemData::ItemData() {
  Register(DATA_VERSION);
  DataObject::Reset();
  Validate();
  // Set after Reset, which would clear them. Files up to version 98 have no stack limit, so a
  // newly built record keeps this 99 when loaded from one.
  m_nStackMax = 99;
  m_nHit = 100;
}

void ItemData::RegisterMembers(int v) {
  ClearMembers();
  AddMember(&m_nExtra1, 1);
  AddMember(&m_nIndex, 1);
  AddMember(&m_nPrice, 1);
  if (v > 98) AddMember(&m_nStackMax, 1);
  AddMember(&m_nIcon, 1);
  AddMember(&m_nKind, 1);
  AddMember(&m_nElement, 1);
  if (v > 81) AddMember(&m_bPercent, 1);
  AddMember(m_nValue, 9);
  AddMember(&m_nHit, 1);
  AddMember(&m_nCritical, 1);
  AddMember(&m_nExtra2, 1);
  AddMember(&m_nExtra3, 1);
  AddMember(&m_nAnime, 1);
  AddMember(&m_nColorAnime, 1);
  AddStrings(&m_strName, 4);
}

void ItemData::Load(DataFile& file) {
  DataObject::Load(file);
  Validate();
}

void ItemData::Save(DataFile& file) {
  Validate();
  DataObject::Save(file);
}

void ItemData::Validate() {
  // The unsigned comparison catches negative values too: -1 becomes 4294967295, which is above any
  // count.
  if (static_cast<unsigned>(m_nIcon) >= static_cast<unsigned>(g_SystemData.m_ItemCategory.count())) m_nIcon = 0;
  if (static_cast<unsigned>(m_nElement) >= static_cast<unsigned>(g_SystemData.m_Element.count())) m_nElement = 0;
}

// At a sell percent of 50, a price of 25 gives 12.5, which rounds to 13.
int ItemData::GetSellPrice() const { return PercentOf(m_nPrice, g_SystemData.m_nSellPercent); }

int ItemData::GetTargetSide(int side) const { return side == 1 ? 1 : 0; }

// ---------------------------------------------------------------- ItemStack

void ItemStack::RegisterMembers(int) {
  ClearMembers();
  AddMember(&m_nItem, 1);
  AddMember(&m_nCount, 1);
}

// ---------------------------------------------------------------- inventory

int FindItemOfKind(const Vector<ItemStack>& list, int kind) {
  for (int i = 0; i < list.count(); ++i)
    if (g_ItemTable.at(list[i].m_nItem).m_nKind == kind) return i;
  // 0 is also the position of the first stack, so a caller has to check that stack's kind to tell
  // a match from none.
  return 0;
}

int FindItem(const Vector<ItemStack>& list, int id) {
  for (int i = 0; i < list.count(); ++i)
    if (list[i].m_nItem == id) return i;
  return -1;
}

int CountItem(const Vector<ItemStack>& list, int id) {
  int i = FindItem(list, id);
  return i < 0 ? 0 : list[i].m_nCount;
}

namespace {
int ClampedCount(int64_t count, int limit) {
  // Raising a negative limit to 0 keeps the upper bound from falling below the lower one, which
  // std::clamp requires.
  return static_cast<int>(std::clamp<int64_t>(count, 0, std::max(limit, 0)));
}
}  // namespace

int AddItem(Vector<ItemStack>& list, int id, int delta) {
  if (id == 0) return 0;
  if (delta == 0) return 1;
  int at = FindItem(list, id);
  if (delta > 0) {
    const int limit = g_ItemTable.at(id).m_nStackMax;
    if (limit < 1) return 0;
    if (at < 0) {
      // A stack is free only when both id and count are 0; the loop stops at the first such stack.
      for (int i = 0; i < list.count() && at < 0; ++i)
        if (list[i].m_nItem == 0 && list[i].m_nCount == 0) at = i;
      if (at < 0) return 0;
      list[at].m_nItem = id;
      list[at].m_nCount = 0;
    }
    // The sum is made in 64 bits so a large delta cannot overflow. With a limit of 99, 95 + 10
    // gives 99 and 6 are lost.
    list[at].m_nCount = ClampedCount(int64_t{list[at].m_nCount} + delta, limit);
    return 1;
  }
  if (at < 0) return 0;
  ItemStack& s = list[at];
  // Removing 5 from 3 gives -2, clamped to 0, and still returns 1. A count above the limit is also
  // cut here: 50 - 1 with a limit of 20 leaves 20.
  s.m_nCount = ClampedCount(int64_t{s.m_nCount} + delta, g_ItemTable.at(id).m_nStackMax);
  // Clearing the id makes the stack free for the search above.
  if (s.m_nCount <= 0) s.m_nItem = 0;
  return 1;
}

void CopyItemsOfKind(const Vector<ItemStack>& source, Vector<ItemStack>& dest, int kind, int addEmpty) {
  // `dest` must be another list than `source`, which would otherwise be emptied before it is read.
  dest.clear();
  for (const ItemStack& s : source)
    if (g_ItemTable.at(s.m_nItem).m_nKind == kind) dest.push_back(s);
  if (addEmpty) dest.push_back(ItemStack());
}
