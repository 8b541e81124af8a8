/*
 * Keeps the state of one play-through and moves units between the hire list, the fallen list and
 * the party. Load and Save go through the same order: the registered members, then the item, unit
 * and integer lists. Normalize fits the result to the world map and the item table, so both tables
 * have to be loaded before it runs. Hire, Revive and AddPartyMember fill slots of g_Party, where
 * class 0 marks a free one.
 */
#include "data/game_progress.h"

#include <algorithm>

#include "data/worldmap_data.h"

GameProgress g_GameProgress;
Vector<FriendData> g_Party(static_cast<size_t>(PARTY_SLOT_COUNT), FreePartySlot());

namespace {
// Equipping and friend set-up work against the party's inventory and scout
// points.
const bool g_partyStoreBound = (BindPartyStore(&g_GameProgress.m_Items, &g_GameProgress.m_nScoutPoint), true);

// The two integers ItemStack registers, item id and count, at 4 bytes each; it has to change with
// ItemStack::RegisterMembers.
constexpr size_t kItemStackBytes = 8;

int FindFreeSlot(const Vector<FriendData>& party) {
  for (int i = 0; i < party.count(); ++i)
    if (party[i].m_nClass == 0) return i;
  return -1;
}

// The position of `p` in `list`, or -1 when it is no entry of it.
int IndexOf(const Vector<FriendData>& list, const FriendData* p) {
  for (int i = 0; i < list.count(); ++i)
    if (&list[i] == p) return i;
  return -1;
}

void ReadUnitList(DataFile& file, Vector<FriendData>& list) {
  list.clear();
  ReadRecordList(file, list, UnitListPrototype(FriendData()), CharaData::kMinBodyBytes);
}
}  // namespace

FriendData FreePartySlot() {
  FriendData f;
  f.m_nClass = 0;
  return f;
}

GameProgress::GameProgress() {
  Register(DATA_VERSION);
  Init();
}

// The order of the calls is the order in the file, and each version test keeps a member out of
// older layouts. A new member needs its own test, or every later value of an old file is read from
// the wrong place.
void GameProgress::RegisterMembers(int version) {
  ClearMembers();
  AddMember(&m_nMoney, 1);
  AddMember(&m_nScoutPoint, 1);
  AddMember(&m_nWorldX, 1);
  AddMember(&m_nWorldY, 1);
  AddMember(&m_nStageNo, 1);
  if (version >= 85) AddMember(&m_nWorldEntrySlot, 1);
  AddMember(&m_nCycle, 1);
  if (version >= 324) {
    AddMember(&m_nFacing, 1);
    AddMember(&m_bRetreat, 1);
    AddMember(&m_nPrevX, 1);
    AddMember(&m_nPrevY, 1);
  }
  if (version >= 100) AddMember(&m_bLandWindow, 1);
  AddMember(&m_nLastSlot, 1);
  AddMember(&m_nDifficulty, 1);
  if (version >= 77) AddStrings(m_strBgm, BGMKIND_COUNT);
}

void GameProgress::Load(DataFile& file) {
  const int v = file.Version();
  DataObject::Load(file);
  // Drops the slot value just read, since m_lpWorldEntry is not restored from a save.
  m_nWorldEntrySlot = 0;
  m_Items.clear();
  ReadRecordList(file, m_Items, ItemStack(), kItemStackBytes);
  if (v >= 103) {
    m_ShopGoods.clear();
    ReadRecordList(file, m_ShopGoods, ItemStack(), kItemStackBytes);
  }
  ReadUnitList(file, m_HireList);
  ReadUnitList(file, m_FallenList);
  ReadIntList(file, m_Reserved);
  ReadIntList(file, m_ClearFlag);
  ReadIntList(file, m_Var);
  // These four are not registered before version 324, so without this line they would keep the
  // values of the game played before the load.
  if (v < 324) m_nFacing = m_bRetreat = m_nPrevX = m_nPrevY = 0;
  Normalize();
}

void GameProgress::Save(DataFile& file) {
  Normalize();
  m_nWorldEntrySlot = 0;
  DataObject::Save(file);
  WriteRecordList(file, m_Items);
  WriteRecordList(file, m_ShopGoods);
  WriteRecordList(file, m_HireList);
  WriteRecordList(file, m_FallenList);
  WriteIntList(file, m_Reserved);
  WriteIntList(file, m_ClearFlag);
  WriteIntList(file, m_Var);
}

void GameProgress::Init() {
  DataObject::Reset();
  // resize fills only the entries it adds, so a second Init leaves existing flags and variables as
  // they were.
  m_Reserved.resize(64, 0);
  m_ClearFlag.resize(CLEAR_FLAG_COUNT, 0);
  m_Var.resize(GAME_VAR_COUNT, 0);
  m_ClearFlag[0] = 1;
  m_bLandWindow = 1;
}

void GameProgress::Normalize() {
  // With a width of 20, x = 20 goes to the start column while y stays, because each axis is tested
  // alone.
  if (m_nWorldX >= g_WorldMapData.m_nWidth) m_nWorldX = g_WorldMapData.m_nStartX;
  if (m_nWorldY >= g_WorldMapData.m_nHeight) m_nWorldY = g_WorldMapData.m_nStartY;
  // One stack per Item record leaves AddItem an empty stack for a new item, as long as no item
  // occupies two. If the table has shrunk, the stacks at the end are dropped.
  m_Items.resize(static_cast<size_t>(g_ItemTable.count()), ItemStack());
  if (m_ShopGoods.count() > g_ItemTable.count()) m_ShopGoods.resize(static_cast<size_t>(g_ItemTable.count()));
  // The walker's picture has four rows.
  if (m_nFacing < 0 || m_nFacing > 3) m_nFacing = 0;
}

// Money, inventory, variables, hire list and party carry over into the next cycle.
void GameProgress::NewCycle() {
  ++m_nCycle;
  std::fill(m_ClearFlag.begin(), m_ClearFlag.end(), 0);
  m_nWorldX = g_WorldMapData.m_nStartX;
  m_nWorldY = g_WorldMapData.m_nStartY;
}

int GameProgress::FindItemOfKind(int kind) const { return ::FindItemOfKind(m_Items, kind); }

int GameProgress::GetItemCount(int itemId) const { return CountItem(m_Items, itemId); }

int GameProgress::AddItem(int itemId, int delta) { return ::AddItem(m_Items, itemId, delta); }

void GameProgress::CollectItemsOfKind(Vector<ItemStack>& out, int kind, int withEmpty) const {
  CopyItemsOfKind(m_Items, out, kind, withEmpty);
}

int GameProgress::AddShopGoods(const ItemData& item) {
  if (FindItem(m_ShopGoods, item.m_nIndex) >= 0) return 0;
  // The list holds only goods already on sale, so AddItem needs this empty stack to place the new
  // item in.
  m_ShopGoods.push_back(ItemStack());
  // AddItem cuts the 99 to the item's stack limit: a limit of 20 puts 20 on sale. The good lands
  // at the end, so SortShopGoods has to follow to restore the id order.
  return ::AddItem(m_ShopGoods, item.m_nIndex, 99);
}

void GameProgress::SortShopGoods() {
  std::stable_sort(m_ShopGoods.begin(), m_ShopGoods.end(),
                   [](const ItemStack& a, const ItemStack& b) { return a.m_nItem < b.m_nItem; });
}

void GameProgress::SetBgmNames(const std::string names[BGMKIND_COUNT]) {
  for (int i = 0; i < BGMKIND_COUNT; ++i) m_strBgm[i] = names[i];
}

void GameProgress::SetBgmName(int kind, const std::string& name) {
  if (kind >= 0 && kind < BGMKIND_COUNT) m_strBgm[kind] = name;
}

int GameProgress::InitHireList() {
  // Candidates are appended to whatever the list holds, and AddHireCandidate skips records without
  // a class.
  for (const FriendData& f : g_FriendTable)
    if (f.m_bHireAtStart) AddHireCandidate(f);
  return 1;
}

int GameProgress::AddHireCandidate(const FriendData& unit) {
  if (unit.m_nClass == 0) return 0;
  m_HireList.push_back(unit);
  m_HireList.back().Setup();
  return 1;
}

int GameProgress::Hire(FriendData* candidate) {
  // IndexOf compares addresses, so the pointer must lead into m_HireList itself; a copy of a
  // candidate is refused. Both checks come before the first change, so a refusal leaves list and
  // party untouched.
  const int at = IndexOf(m_HireList, candidate);
  const int slot = FindFreeSlot(g_Party);
  if (at < 0 || slot < 0) return 0;
  g_Party[slot] = *candidate;
  if (!candidate->m_bStayForHire) {
    // Comes after the copy into the party, because the erase ends or shifts the entry behind
    // `candidate`. The caller must not use that pointer afterwards.
    m_HireList.erase(m_HireList.begin() + at);
  } else if (static_cast<unsigned>(candidate->m_nIndex) < static_cast<unsigned>(g_FriendTable.count())) {
    *candidate = g_FriendTable[candidate->m_nIndex];
    candidate->Setup();
  }
  return 1;
}

int GameProgress::AddFallen(FriendData& unit) {
  if (unit.m_nClass == 0) return 0;
  // Unequipping comes before the copy, so the fallen entry holds no equipment that is also back in
  // the inventory. The caller's unit is changed as well.
  unit.UnequipAll();
  unit.RecoverAll();
  m_FallenList.push_back(unit);
  return 1;
}

int GameProgress::Revive(FriendData* fallen) {
  const int at = IndexOf(m_FallenList, fallen);
  const int slot = FindFreeSlot(g_Party);
  if (at < 0 || slot < 0) return 0;
  g_Party[slot] = *fallen;
  // Only the party's copy is marked alive; the entry in the fallen list is erased next.
  g_Party[slot].m_bDead = 0;
  m_FallenList.erase(m_FallenList.begin() + at);
  return 1;
}

int AddPartyMember(const FriendData& unit) {
  const int slot = FindFreeSlot(g_Party);
  if (slot < 0) return 0;
  g_Party[slot] = unit;
  // Hire needs no such call, since its candidates were set up when they joined the hire list.
  g_Party[slot].Setup();
  return 1;
}
