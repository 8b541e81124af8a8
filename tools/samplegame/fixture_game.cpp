/*
 * Builds the records of a small game in memory and saves them by two routes. FillFixtureDatabases
 * must run before either: WriteFixtureGame gathers enemies, world map, start event and stages into
 * a GameFiles for WriteGameFiles, while WriteFixtureSaves calls StartFixtureGame and saves the
 * global progress twice. Records refer to each other by row number, and row 0 of each table is a
 * blank, so inserting a row shifts the numbers used by the enemies, events, stages and saves.
 */
#include "tools/samplegame/fixture_game.h"

#include "data/game_progress.h"
#include "data/save_slot.h"
#include "data/system_data.h"
#include "platform/core/path.h"
#include "tools/samplegame/builders.h"

using namespace build;

// Base names as the world map entries hold them; WriteGameFiles appends _000 to get the name it
// writes.
const char* const kFixtureStage1 = "data\\stg\\Stage1.stg";
const char* const kFixtureStage2 = "data\\stg\\表.stg";

// The destination group keeps its default here; a caller passing MAPAITARGET_DESTINATION sets
// m_nDestGroup afterwards, as FixtureStage does.
StageUnit FixturePlacement(int enemy, int x, int y, int group, int target, int mode) {
  StageUnit u;
  u.m_nEnemy = enemy;
  u.m_nX = x;
  u.m_nY = y;
  u.m_nGroup = group;
  MapAIAction a;
  a.m_nTarget = target;
  a.m_nMode = mode;
  u.m_MapAI.push_back(a);
  return u;
}

// Each table is assigned whole, a blank row 0 and then the records, so a second call adds no rows.
void FillFixtureDatabases() {
  SystemData& sys = g_SystemData;
  sys.Init();
  sys.m_strTitle = "フィクスチャ";
  sys.m_strBgm[BGMKIND_STAGE] = "bgm\\Stage.mid";
  sys.m_strBgm[BGMKIND_BATTLE] = "bgm\\Battle.mid";
  sys.m_strBgm[BGMKIND_WORLDMAP] = "bgm\\World.mid";
  sys.m_strBgm[BGMKIND_TITLE] = "bgm\\Title.mid";
  sys.m_Element.resize(2);
  sys.m_Element[1].m_strName = "ほのお";
  sys.m_SkillCategory.resize(2);
  sys.m_SkillCategory[0].m_strName = "かいふく";
  sys.m_SkillCategory[1].m_strName = "まほう";
  sys.m_ItemCategory.resize(2);
  sys.m_nDifficultyMax = 2;
  for (int i = 0; i < STAT_COUNT; ++i) {
    sys.m_nEnemyStatPercent[i] = 100;
    sys.m_nDifficultyGrowth[i] = 10;
  }
  sys.m_nExpBase = 10;
  sys.m_nSellPercent = 50;

  g_LandTable = {LandData(), Land("草原", 1, 0), Land("森", 2, 0), Land("山", 1, 1)};
  NumberTable(g_LandTable);
  g_SkillTable = {SkillData(), Skill("ヒール", SKILLEFFECT_HEAL, 3), Skill("ファイア", SKILLEFFECT_MAGIC, 5)};
  g_SkillTable[2].m_nCategory = 1;
  NumberTable(g_SkillTable);
  g_ItemTable = {ItemData(), Item("やくそう", ITEMKIND_MEDICINE, 10), Item("どうのつるぎ", ITEMKIND_WEAPON, 100),
                 Item("かわのたて", ITEMKIND_EQUIP, 80)};
  g_ItemTable[1].m_nValue[STAT_HP] = 30;
  g_ItemTable[2].m_nValue[STAT_ATTACK] = 5;
  g_ItemTable[3].m_nValue[STAT_DEFENCE] = 3;
  NumberTable(g_ItemTable);
  g_ClassTable = {ClassData(), Class("せんし", 1, 12, 60), Class("まどうし", 2, 8, 50), Class("スライム", 3, 5, 30)};
  NumberTable(g_ClassTable);
  FriendData none;
  none.m_nClass = 0;
  g_FriendTable = {none, Friend("アレン", 1, 0), Friend("ミナ", 2, 1)};
  NumberTable(g_FriendTable);
  g_FriendTable[0].m_nClass = 0;
}

void ClearFixtureDatabases() {
  g_FriendTable.clear();
  g_ClassTable.clear();
  g_ItemTable.clear();
  g_SkillTable.clear();
  g_LandTable.clear();
  g_SystemData.m_Element.clear();
  g_SystemData.m_SkillCategory.clear();
  g_SystemData.m_ItemCategory.clear();
  g_SystemData.Init();
}

Vector<EnemyData> FixtureEnemies() {
  Vector<EnemyData> list(1);
  list[0].m_nClass = 0;
  list.push_back(Enemy("スライム", 3, 2));
  list.push_back(Enemy("まどうし", 2, 3));
  EnemyAction fire;
  fire.m_nKind = ENEMYACTKIND_SKILL;
  // Row 2 is ファイア. The 5 in the condition below matches its SP cost in FillFixtureDatabases, so
  // change both together.
  fire.m_nSkill = 2;
  fire.m_nPriority = 2;
  EnemyActionCond hasSp;
  hasSp.m_nType = ENEMYCONDTYPE_HP + 1;  // SP
  hasSp.m_nValue = 5;
  hasSp.m_nCompare = COMPARE_ATLEAST;
  fire.m_Conds.push_back(hasSp);
  list[2].m_Actions.push_back(fire);
  NumberTable(list);
  return list;
}

WorldMapData FixtureWorldMap() {
  WorldMapData w;
  w.m_strName = "フィクスチャ";
  w.ResizeMap(10, 8);
  // Rows lie 1 << m_nBits cells apart, not the map's width of 10: with 4 bits, (1, 3) would be 1 +
  // 48 = 49.
  for (int x = 1; x <= 8; ++x) w.m_Tiles[x + (3 << w.m_nBits)] = 5;  // the road east
  // Starts at y = 3, so the corner (8, 3) changes from 5 to 6.
  for (int y = 3; y <= 5; ++y) w.m_Tiles[8 + (y << w.m_nBits)] = 6;  // and south
  w.m_nStartX = 1;
  w.m_nStartY = 3;
  w.m_Nodes.push_back(Node(3, 3, "はじまりの草原", WORLDENTRY_STAGE, 1, kFixtureStage1));
  w.m_Nodes.push_back(Node(5, 3, "みち", WORLDENTRY_ROAD, 0, ""));
  w.m_Nodes.push_back(Node(6, 2, "かべ", WORLDENTRY_WALL, 0, ""));
  WorldMapNode castle = Node(7, 3, "おしろ", WORLDENTRY_STAGE, 2, kFixtureStage2);
  castle.m_Entries[0].m_nNeedStage = 1;
  castle.m_Entries[0].m_nEnding = ENDING_NEXTCYCLE;
  castle.m_Entries.push_back(WorldMapEntry());
  castle.m_Entries[1].m_nKind = WORLDENTRY_WALL;  // until stage 1 is cleared
  w.m_Nodes.push_back(castle);
  WorldMapNode gate = Node(8, 5, "もん", WORLDENTRY_ROAD, 0, "");
  // StartFixtureGame sets variable 1 to 5, which just meets this condition.
  gate.m_Entries[0].m_nVarIndex = 1;
  gate.m_Entries[0].m_nVarValue = 5;
  gate.m_Entries[0].m_nVarCompare = COMPARE_ATLEAST;
  w.m_Nodes.push_back(gate);
  return w;
}

Event FixtureStartEvent() {
  // Lives until the return, so every command below is built under the bounds WriteGameFiles also
  // saves with.
  StageBoundsScope scope(DefaultStageBounds());
  Event e;
  e.m_strName = "スタート";
  e.m_Pages[0] = Page(EVENTTIMING_STAGESTART,
                      {Act(EVENTCMD_MESSAGE, {}, {"ぼうけんのはじまり"}), Act(EVENTCMD_WAIT, {30}),
                       Act(EVENTCMD_PARTY, {1, 1}), Act(EVENTCMD_MONEY, {100}), Act(EVENTCMD_ITEM, {2, 2}),
                       Act(EVENTCMD_VAR, {1, VALUEOP_SET, 5}), Act(EVENTCMD_BGM, {BGMKIND_STAGE}, {"bgm\\Start.mid"})});
  return e;
}

// Order matters: map size and groups are set first, because the bounds are taken from the stage
// and then apply to the units and events added under the scope.
StageData FixtureStage(int which) {
  StageData s;
  if (which == 2) {
    s.ResizeMap(8, 6);
    s.m_strName = "おしろ";
    s.m_Groups = {Group("はいち", 1, 1, {{1, 1}, {1, 2}}), Group("ぎょくざ", 6, 4, {{6, 4}})};
  } else {
    s.ResizeMap(12, 10);
    s.m_strName = "はじまりの草原";
    s.m_strBgm = "bgm\\Field.mid";
    s.m_Groups = {Group("はいち", 1, 7, {{1, 7}, {2, 7}, {3, 7}, {1, 8}, {2, 8}}), Group("ゴール", 10, 8, {{10, 8}})};
  }
  // Diagonal stripes of land 2 on land 1: (2, 3) sums to 5 and gets 2, (1, 1) gets 1.
  for (int y = 0; y < s.m_nHeight; ++y)
    for (int x = 0; x < s.m_nWidth; ++x) s.m_Tiles[x + (y << s.m_nBits)] = (x + y) % 5 == 0 ? 2 : 1;
  // Row 0 needs no shift, so this is the top-right corner; land 3 is impassable.
  s.m_Tiles[s.m_nWidth - 1] = 3;
  s.m_nReward = which == 2 ? 500 : 200;

  StageBounds bounds = s.Bounds();
  FillCatalogueCounts(bounds);
  StageBoundsScope scope(bounds);
  if (which == 2) {
    // The mage stands on (6, 4), the same cell as the goal event below.
    s.m_Units.push_back(FixturePlacement(2, 6, 4, 0, MAPAITARGET_NEAREST_FRIEND, MAPAIMODE_BATTLE));
  } else {
    s.m_Units.push_back(FixturePlacement(1, 9, 2, 0, MAPAITARGET_NEAREST_FRIEND, MAPAIMODE_BATTLE));
    s.m_Units.push_back(FixturePlacement(1, 10, 3, 1, MAPAITARGET_DESTINATION, MAPAIMODE_WAIT));
    s.m_Units.back().m_MapAI[0].m_nDestGroup = 1;
  }
  Event start;
  start.m_strName = "かいし";
  start.m_Pages[0] = Page(EVENTTIMING_STAGESTART, {Act(EVENTCMD_MESSAGE, {}, {"てきをたおせ！"})});
  s.m_Events.push_back(start);
  Event goal;
  goal.m_strName = "ゴール";
  // Read from group 1, so the event follows when the group is moved: (10, 8) in stage 1, (6, 4) in
  // stage 2.
  goal.m_nX = s.m_Groups[1].m_nX;
  goal.m_nY = s.m_Groups[1].m_nY;
  goal.m_Pages[0] = Page(EVENTTIMING_ALLY_ACTIONEND, {Act(EVENTCMD_STAGECLEAR, {})});
  goal.m_Pages[0].m_nPlaceCond = EVENTPLACECOND_EVENTCELL;
  goal.m_Pages[0].m_nCharKind = EVENTCHARKIND_FRIEND;
  s.m_Events.push_back(goal);
  s.m_Victory.push_back(Target(STAGETARGET_ENEMY, 0, "てきをぜんめつさせる"));
  s.m_Defeat.push_back(Target(STAGETARGET_LEADER, 0, "リーダーがたおれる"));
  return s;
}

// Each step runs only while ok holds, so the first failure skips the rest; files already written
// stay on disk.
bool WriteGameFiles(GameFiles& files) {
  bool ok = g_SystemData.SaveFile(DataPathTable[DATAPATH_SYSTEM]) != 0;
  ok = ok && SaveTable(DataPathTable[DATAPATH_LAND], g_LandTable);
  ok = ok && SaveTable(DataPathTable[DATAPATH_SKILL], g_SkillTable);
  ok = ok && SaveTable(DataPathTable[DATAPATH_ITEM], g_ItemTable);
  ok = ok && SaveTable(DataPathTable[DATAPATH_CLASS], g_ClassTable);
  ok = ok && SaveTable(DataPathTable[DATAPATH_FRIEND], g_FriendTable);
  ok = ok && SaveTable(DataPathTable[DATAPATH_ENEMY], files.enemies);
  ok = ok && files.world.SaveFile(DataPathTable[DATAPATH_WORLDMAP]);
  {
    StageBoundsScope scope(DefaultStageBounds());
    ok = ok && files.start.SaveFile(DataPathTable[DATAPATH_STARTEVENT]);
  }
  ok = ok && files.stage1.SaveFile((std::string(kFixtureStage1) + "_000").c_str());
  ok = ok && files.stage2.SaveFile((std::string(kFixtureStage2) + "_000").c_str());
  ok = ok && WriteDataFile("data\\RandomName.txt", files.randomNames);
  return ok;
}

// Needs the tables filled, since WriteGameFiles saves them as they stand. A folder that cannot be
// created ends it before any file is written.
bool WriteFixtureGame() {
  for (const char* dir : {"data", "data\\database", "data\\stg", "user_data"})
    if (!CreateDataDirectory(dir)) return false;
  // The initialisers must keep the struct's member order. The name list has an empty line between
  // two names.
  GameFiles files{
      .enemies = FixtureEnemies(),
      .world = FixtureWorldMap(),
      .start = FixtureStartEvent(),
      .stage1 = FixtureStage(1),
      .stage2 = FixtureStage(2),
      .randomNames = "リリィ\n\nソフィア\nエマ\n",
  };
  return WriteGameFiles(files);
}

void StartFixtureGame() {
  g_WorldMapData = FixtureWorldMap();
  g_GameProgress.Init();
  g_GameProgress.m_nScoutPoint = 1;
  g_GameProgress.m_nDifficulty = g_SystemData.m_nDifficultyStart;
  g_GameProgress.m_nWorldX = g_WorldMapData.m_nStartX;
  g_GameProgress.m_nWorldY = g_WorldMapData.m_nStartY;
  // One stack per item row, the blank included, so four here. This has to precede AddItem, since
  // assign replaces the whole list.
  g_GameProgress.m_Items.assign(static_cast<size_t>(g_ItemTable.count()), ItemStack());
  g_GameProgress.m_HireList.clear();
  g_GameProgress.m_FallenList.clear();
  g_GameProgress.m_ShopGoods.clear();
  g_GameProgress.SetBgmNames(g_SystemData.m_strBgm);
  g_GameProgress.InitHireList();
  // All slots are freed first so that Friend 1 lands in slot 0, which is then marked as leader.
  for (FriendData& slot : g_Party) slot = FreePartySlot();
  AddPartyMember(g_FriendTable.at(1));
  g_Party[0].m_bLeader = 1;
  g_GameProgress.m_nMoney = 100;
  g_GameProgress.AddItem(2, 2);
  g_GameProgress.m_Var.at(1) = 5;
}

// The second save builds on the state of the first, so their order is fixed, and g_GameProgress is
// left in the second state.
bool WriteFixtureSaves() {
  if (!CreateDataDirectory("user_data")) return false;
  StartFixtureGame();
  if (!SaveGame(0)) return false;
  g_GameProgress.m_nMoney = 450;
  g_GameProgress.m_ClearFlag.at(1) = 1;
  g_GameProgress.m_nStageNo = 1;
  // A separate copy, so Setup leaves the friend table's row unchanged.
  FriendData mina = g_FriendTable.at(2);
  mina.Setup();
  g_GameProgress.AddFallen(mina);
  g_GameProgress.AddShopGoods(g_ItemTable.at(3));
  return SaveGame(1) != 0;
}
