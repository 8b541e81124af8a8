/*
 * Fills the global game tables with a few records, lends the unit rules a party store and can save
 * the tables as database files. A record's number is its place in its table, so the order of the
 * fills matters to the tests that name records by number. The globals are shared, so only one
 * fixture object should live at a time.
 */
#include "tests/support/records_fixture.h"

#include "data/system_data.h"
#include "platform/core/path.h"
#include "tests/support/fixture_game.h"

namespace {

ItemData Item(const char* name, int kind, int stackMax) {
  ItemData d;
  d.m_strName = name;
  d.m_nKind = kind;
  d.m_nStackMax = stackMax;
  return d;
}

}  // namespace

RecordsFixture::RecordsFixture() {
  // Comes first, so that the values set below are not reset by it.
  g_SystemData.Init();
  g_SystemData.m_SkillCategory.resize(2);
  g_SystemData.m_SkillCategory[0].m_nIcon = 3;
  g_SystemData.m_SkillCategory[1].m_nIcon = 4;
  g_SystemData.m_ItemCategory.resize(2);
  g_SystemData.m_nSellPercent = 50;

  g_ItemTable.clear();
  // Record 0 stands for no item, which makes the first real item number 1.
  g_ItemTable.push_back(ItemData());
  g_ItemTable.push_back(Item("薬", ITEMKIND_MEDICINE, 5));
  g_ItemTable.push_back(Item("剣", ITEMKIND_WEAPON, 99));
  g_ItemTable[2].m_nHit = 80;
  g_ItemTable[2].m_nValue[STAT_ATTACK] = 5;
  g_ItemTable.push_back(Item("盾", ITEMKIND_EQUIP, 99));
  g_ItemTable[3].m_nValue[STAT_DEFENCE] = 3;
  g_ItemTable.push_back(Item("腕輪", ITEMKIND_EQUIP, 99));
  g_ItemTable[4].m_bPercent = 1;
  g_ItemTable[4].m_nValue[STAT_ATTACK] = 50;
  g_ItemTable.push_back(Item("宝", ITEMKIND_TREASURE, 99));
  // Each record also carries its own number, which must match its place in the table.
  for (int i = 0; i < g_ItemTable.count(); ++i) g_ItemTable[i].m_nIndex = i;

  g_SkillTable.assign(3, SkillData());
  g_SkillTable[1].m_strName = "ヒール";
  g_SkillTable[1].m_nEffectType = SKILLEFFECT_HEAL;
  g_SkillTable[1].m_nCost = 3;
  g_SkillTable[2].m_strName = "ファイア";
  g_SkillTable[2].m_nEffectType = SKILLEFFECT_MAGIC;
  g_SkillTable[2].m_nCategory = 1;
  g_SkillTable[2].m_nCost = 5;
  for (int i = 0; i < g_SkillTable.count(); ++i) g_SkillTable[i].m_nIndex = i;

  g_ClassTable.assign(3, ClassData());
  // This reference holds only while g_ClassTable is not resized.
  ClassData& warrior = g_ClassTable[1];
  warrior.m_strName = "戦士";
  warrior.m_nMaxLevel = 31;
  warrior.m_nExpRate = 150;
  // The gap of 30 between lowest and highest equals the 30 steps from level 1 to 31, so even
  // growth is one point a level.
  for (int i = 0; i < 9; ++i) {
    warrior.m_nStatLv1[i] = 10;
    warrior.m_nStatMax[i] = 40;
  }
  g_ClassTable[2].m_strName = "単";
  g_ClassTable[2].m_nMaxLevel = 1;
  for (int i = 0; i < g_ClassTable.count(); ++i) g_ClassTable[i].m_nIndex = i;

  g_LandTable.assign(3, LandData());
  g_LandTable[1].m_strName = "草原";
  g_LandTable[2].m_strName = "山";
  g_LandTable[2].m_bImpassable = 1;
  for (int i = 0; i < g_LandTable.count(); ++i) g_LandTable[i].m_nIndex = i;

  // Sized from the item table, so it must follow the item fills.
  party.assign(g_ItemTable.size(), ItemStack());
  // The binding takes the addresses of two members, so the object must stay where it is until it
  // is destroyed.
  BindPartyStore(&party, &scoutPoint);
}

RecordsFixture::~RecordsFixture() {
  // Unbound before the members go, or the bound pointers would dangle.
  BindPartyStore(nullptr, nullptr);
  ClearFixtureDatabases();
}

FriendData PlainFriend() {
  FriendData f;
  f.m_nClass = 1;
  f.m_bRandomName = 0;
  f.m_bRandomGrowth = 0;
  f.m_bRandomSkill = 0;
  // The class and the cleared random flags must be in place before this call.
  f.Setup();
  return f;
}

bool SaveFixtureDatabases() {
  if (!CreateDataDirectory("data") || !CreateDataDirectory("data\\database")) return false;
  Vector<FriendData> friends(3, PlainFriend());
  friends[1].m_strName = "アリス";
  friends[2].m_strName = "ボブ";
  // Only the level number changes; Setup() is not run again for it.
  friends[2].m_nLevel = 3;
  // The first failed save ends the chain, leaving the files before it written.
  return g_SystemData.SaveFile(DataPathTable[DATAPATH_SYSTEM]) &&
         SaveTable(DataPathTable[DATAPATH_LAND], g_LandTable) &&
         SaveTable(DataPathTable[DATAPATH_SKILL], g_SkillTable) &&
         SaveTable(DataPathTable[DATAPATH_ITEM], g_ItemTable) &&
         SaveTable(DataPathTable[DATAPATH_CLASS], g_ClassTable) && SaveTable(DataPathTable[DATAPATH_FRIEND], friends);
}
