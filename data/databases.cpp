// The game databases as globals, all defined here so that they are built in
// one order: the system database first, then the tables. The tables are
// constant-initialised (empty) before any code runs, so a record built early
// elsewhere (the party's default units) that validates against them finds them
// empty, never unbuilt.
#include "data/databases.h"

#include "data/chara_data.h"
#include "data/land_item_data.h"
#include "data/skill_class_data.h"
#include "data/stage_bounds.h"
#include "data/system_data.h"

SystemData g_SystemData;
constinit Vector<LandData> g_LandTable;
constinit Vector<SkillData> g_SkillTable;
constinit Vector<ItemData> g_ItemTable;
constinit Vector<ClassData> g_ClassTable;
constinit Vector<FriendData> g_FriendTable;

namespace {
// A start-up table: read, carriage returns removed, each id its position.
template <class T>
bool LoadDatabase(DATAPATH row, Vector<T>& table, size_t minBytesEach = 8) {
  if (!LoadTable(DataPathTable[row], table, T(), minBytesEach)) return false;
  for (int i = 0; i < table.count(); ++i) table[i].m_nIndex = i;
  return true;
}
}  // namespace

bool LoadSystemData() { return g_SystemData.LoadFile(DataPathTable[DATAPATH_SYSTEM], 1) != 0; }
bool LoadLandTable() { return LoadDatabase(DATAPATH_LAND, g_LandTable); }
bool LoadSkillTable() { return LoadDatabase(DATAPATH_SKILL, g_SkillTable); }
bool LoadItemTable() { return LoadDatabase(DATAPATH_ITEM, g_ItemTable); }
bool LoadClassTable() { return LoadDatabase(DATAPATH_CLASS, g_ClassTable, 16); }

bool LoadFriendTable() {
  if (!LoadDatabase(DATAPATH_FRIEND, g_FriendTable, CharaData::kMinBodyBytes)) return false;
  g_FriendTable.at(0).m_nClass = 0;  // Friend 0 never stands for a unit
  return true;
}

const DatabaseLoad kGameDatabases[kGameDatabaseCount] = {
    {DATAPATH_SYSTEM, LoadSystemData}, {DATAPATH_LAND, LoadLandTable},   {DATAPATH_SKILL, LoadSkillTable},
    {DATAPATH_ITEM, LoadItemTable},    {DATAPATH_CLASS, LoadClassTable}, {DATAPATH_FRIEND, LoadFriendTable},
};

void FillCatalogueCounts(StageBounds& b) {
  b.landCount = g_LandTable.count();
  b.itemCount = g_ItemTable.count();
  b.friendCount = g_FriendTable.count();
  b.skillCount = g_SkillTable.count();
}

StageBounds DefaultStageBounds() {
  StageBounds b;
  FillCatalogueCounts(b);
  return b;
}
