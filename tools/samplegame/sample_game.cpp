/*
 * Turns the fixture's small test records into a playable game, in memory first and then on disk.
 * WriteSampleGame fills the global tables, lets WriteWorld create the folders and hand the maps,
 * events and stages to WriteGameFiles, and adds the media last. The Sample... builders each take a
 * fixture record and return a changed one, so they can be called again. StartSampleGame and
 * WriteSampleSaves work on the global progress and party instead, and count on tables that are
 * already filled.
 */
#include "tools/samplegame/sample_game.h"

#include "data/game_progress.h"
#include "data/land_item_data.h"
#include "data/save_slot.h"
#include "data/skill_class_data.h"
#include "data/system_data.h"
#include "data/value_op.h"
#include "game/title/title_scene.h"
#include "platform/core/path.h"
#include "tools/samplegame/builders.h"
#include "tools/samplegame/fixture_game.h"
#include "tools/samplegame/sample_art.h"
#include "tools/samplegame/sample_sound.h"

using namespace build;

namespace {

// World chip kinds of the default table: 0..4 blocked, 5..9 open.
enum { WK_SEA = 0, WK_MOUNTAIN = 1, WK_FOREST = 2, WK_GRASS = 5, WK_ROAD = 6 };
// World event rows of WorldEvent.bmp.
enum { WROW_TOWN = 1, WROW_CASTLE = 2, WROW_ROCK = 3, WROW_CLOSED = 4 };

// Edits a land row in place, so the fixture must already have made that row.
void SetLand(int id, int chip, const char* text, const char* back) {
  LandData& l = g_LandTable.at(id);
  l.m_nChip = chip;
  l.m_strText = text;
  l.m_strBack = back;
}

// A page of one event that runs `acts` at `timing`.
Event OnePageEvent(const char* name, int timing, std::initializer_list<EventAct> acts) {
  Event e;
  e.m_strName = name;
  e.m_Pages[0] = Page(timing, acts);
  return e;
}

// Appends to s.m_Events, after the events the fixture stage brings. The catalogue counts go into
// the bounds before the scope opens on them, and the scope lasts to the end of the function, so
// every command here is built under it.
void AddPlayPages(StageData& s, bool withShop) {
  StageBounds bounds = s.Bounds();
  FillCatalogueCounts(bounds);
  StageBoundsScope scope(bounds);
  s.m_Events.push_back(OnePageEvent("しょうり", EVENTTIMING_BATTLEWON,
                                    {Act(EVENTCMD_ITEM, {kSampleTreasure, 1}), Act(EVENTCMD_STAGECLEAR, {})}));
  s.m_Events.push_back(OnePageEvent("はいぼく", EVENTTIMING_LEADERLOST, {Act(EVENTCMD_GAMEOVER, {})}));
  if (!withShop) return;
  EventAct shop = Act(EVENTCMD_SHOP, {1});
  // Items 1 and 3 are the herb and the shield. WriteSampleSaves stocks the camp shop with the same
  // pair, so change both lists together.
  for (int item : {1, 3}) {
    EventItemRef ref;
    ref.m_nItem = item;
    shop.m_Goods.push_back(ref);
  }
  s.m_Events.push_back(OnePageEvent("ぎょうしょう", EVENTTIMING_STAGESTART, {shop}));
}

// Parent folders stand before their children in the list, and the first folder that fails ends the
// run before a record is written.
bool WriteWorld() {
  for (const char* dir : {"user_data", "data", "data\\database", "data\\stg", "data\\plt", "data\\wplt", "bmp",
                          "bmp\\back", "bmp\\convert", "bmp\\plt", "wave", "wave\\SkillAndItem", "bgm"})
    if (!CreateDataDirectory(dir)) return false;
  GameFiles files{
      .enemies = SampleEnemies(),
      .world = SampleWorldMap(),
      .start = SampleStartEvent(),
      .stage1 = SampleStage(1),
      .stage2 = SampleStage(2),
      .randomNames = "リリィ\nソフィア\nエマ\nノア\n",
  };
  return WriteGameFiles(files);
}

}  // namespace

void FillSampleDatabases() {
  // Has to run first: the lines below change rows by number and would otherwise find no rows or
  // lose their changes.
  FillFixtureDatabases();
  SystemData& sys = g_SystemData;
  sys.m_strTitle = "ちいさなぼうけん";
  sys.m_strBgm[BGMKIND_WORLDMAP] = "bgm\\WorldMap.ogg";
  sys.m_nHireBase = 100;
  sys.m_nHirePerLevel = 20;
  sys.m_nReviveBase = 50;
  sys.m_nRevivePerLevel = 10;
  sys.m_nReleaseBase = 10;
  sys.m_bAutoTurnEnd = 1;
  // A kill's EX grows with the fallen enemy's level, so players see EX and
  // level-ups from the first battle on.
  sys.m_dExpKillFactor = 1.5;
  sys.m_dExpPerLevel = 2.5;
  // Icons are numbered by letter from 'a', in the order SymbolSheet draws them: 'i' gives 8, 'e'
  // 4, 'h' 7 and 'm' 12.
  sys.m_ItemCategory[0].m_nIcon = 'i' - 'a';
  sys.m_ItemCategory[1].m_nIcon = 'e' - 'a';
  sys.m_SkillCategory[0].m_nIcon = 'h' - 'a';
  sys.m_SkillCategory[1].m_nIcon = 'm' - 'a';

  SetLand(1, CHIP_GRASS, "ひらけた草原。", "bmp\\back\\Back_Grass.bmp");
  SetLand(2, CHIP_FOREST, "木々がしげる森。うごきにくい。", "");
  SetLand(3, CHIP_MOUNTAIN, "けわしい山。とおれない。", "");
  g_LandTable[2].m_nValue[STAT_DEFENCE] = 2;

  // The gem must land on row kSampleTreasure (4), so the fixture table has to end at row 3 here.
  // NumberTable follows the push so that it covers the new row too.
  g_ItemTable.push_back(Item("ほうせき", ITEMKIND_TREASURE, 200));
  NumberTable(g_ItemTable);
  g_ItemTable[1].m_strText = "HPを30かいふくする。";
  g_ItemTable[1].m_nAnime = 2;
  g_ItemTable[1].m_nHit = 100;
  g_ItemTable[2].m_strText = "どうでできたつるぎ。";
  g_ItemTable[2].m_nIcon = 1;
  g_ItemTable[2].m_nColorAnime = COLORANIME_PLAIN;
  g_ItemTable[3].m_strText = "かわでできたたて。";
  g_ItemTable[3].m_nIcon = 1;
  g_ItemTable[kSampleTreasure].m_strText = "きらきらひかる石。うるとお金になる。";

  // A reference into the table, like fire below: add no skill rows while either is in use.
  SkillData& heal = g_SkillTable.at(1);
  heal.m_strText = "みかたひとりのHPをかいふくする。";
  heal.m_nPower = 20;
  heal.m_nHit = 100;
  heal.m_nAnime = 2;
  heal.m_nColorAnime = COLORANIME_PLAIN;
  SkillData& fire = g_SkillTable.at(2);
  fire.m_strText = "ほのおでてきをやく。";
  fire.m_nPower = 4;
  fire.m_nHit = 90;
  fire.m_nAnime = 1;
  fire.m_nColorAnime = COLORANIME_RED;

  g_ClassTable.at(1).m_nMove = 5;
  g_FriendTable.at(1).m_bHireAtStart = 0;  // the start event makes him the leader
  g_FriendTable.at(2).m_SkillAtLevel.push_back(SkillAtLevel(1, 1));
}

Vector<EnemyData> SampleEnemies() {
  Vector<EnemyData> enemies = FixtureEnemies();
  enemies.at(2).m_nLevel = 1;  // the castle's mage falls to one good blow
  return enemies;
}

WorldMapData SampleWorldMap() {
  const WorldMapData small = FixtureWorldMap();
  WorldMapData w;
  w.m_strName = "ちいさなせかい";
  // Sizing comes before the first set, which indexes tiles by m_nBits. A row takes 1 << m_nBits
  // cells rather than m_nWidth, so each map needs its own shift.
  w.ResizeMap(20, 15);
  auto set = [&](int x, int y, int kind) { w.m_Tiles.at(x + (y << w.m_nBits)) = kind; };
  for (int y = 3; y <= 12; ++y)
    for (int x = 5; x <= 18; ++x) set(x, y, WK_GRASS);
  for (int x : {6, 7, 17}) set(x, 4, WK_MOUNTAIN);
  for (int x : {5, 6, 12, 13}) set(x, 11, WK_FOREST);
  // Roads are laid last and replace grass, mountain or forest. Small cell (1, 3) becomes (9, 7).
  for (int y = 0; y < small.m_nHeight; ++y)
    for (int x = 0; x < small.m_nWidth; ++x) {
      // Every open cell of the small map is road here, in the open country.
      if (small.m_Tiles.at(x + (y << small.m_nBits)) != 0) set(x + kSampleWorldShiftX, y + kSampleWorldShiftY, WK_ROAD);
    }
  w.m_nStartX = small.m_nStartX + kSampleWorldShiftX;
  w.m_nStartY = small.m_nStartY + kSampleWorldShiftY;
  for (WorldMapNode n : small.m_Nodes) {
    n.m_nX += kSampleWorldShiftX;
    n.m_nY += kSampleWorldShiftY;
    // The castle ends the game; until it opens, its wall shows the castle too.
    const bool castle = n.m_Entries.at(0).m_nEnding == ENDING_NEXTCYCLE;
    // The castle test above is taken once, before this loop, because the loop rewrites the very
    // ending it looks at.
    for (WorldMapEntry& e : n.m_Entries) {
      if (e.m_nKind == WORLDENTRY_WALL) e.m_nGraphic = castle ? WROW_CLOSED : WROW_ROCK;
      if (castle && e.m_nKind == WORLDENTRY_STAGE) {
        e.m_nEnding = ENDING_GAMEEND;
        e.m_nGraphic = WROW_CASTLE;
      }
    }
    w.m_Nodes.push_back(n);
  }
  return w;
}

Event SampleStartEvent() {
  // Opened before the fixture event is built, so that its commands and the ones added here share
  // the same bounds.
  StageBoundsScope scope(DefaultStageBounds());
  Event e = FixtureStartEvent();
  Vector<EventAct>& acts = e.m_Pages[0].m_Acts;
  acts.push_back(Act(EVENTCMD_MONEY, {400}));
  acts.push_back(Act(EVENTCMD_ITEM, {1, 3}));
  acts.push_back(Act(EVENTCMD_HIRESHOP, {2, 1}));
  return e;
}

StageData SampleStage(int which) {
  StageData s = FixtureStage(which);
  // The first enemy waits within a turn's walk of the placement cells.
  if (which != 2) {
    s.m_nReward = kSampleStage1Reward;
    s.m_Units[0].m_nX = 5;
    s.m_Units[0].m_nY = 6;
  } else {
    s.m_Units[0].m_nX = 4;
    s.m_Units[0].m_nY = 2;
  }
  AddPlayPages(s, which != 2);
  return s;
}

bool WriteSampleGame(const SampleOptions& options) {
  // GameFiles carries no databases, so the tables must stand ready in memory before WriteWorld
  // runs.
  FillSampleDatabases();
  if (!WriteWorld()) return false;
  if (!options.media) return true;
  return WriteSamplePictures() && WriteSampleMedia(options.bgm);
}

void StartSampleGame() {
  g_WorldMapData = SampleWorldMap();
  g_StartEvent = SampleStartEvent();
  // Progress and party are cleared before NewGame, so nothing of an earlier game carries over.
  g_GameProgress = GameProgress();
  g_Party.assign(static_cast<size_t>(PARTY_SLOT_COUNT), FreePartySlot());
  NewGame();
}

// Slot 1 goes on from the very state saved in slot 0, so the order of the two saves matters. A
// failure in between leaves slot 0 written.
bool WriteSampleSaves() {
  if (!CreateDataDirectory("user_data")) return false;
  StartSampleGame();
  if (!SaveGame(0)) return false;
  // What the demo's first half leaves: ミナ hired and the sword worn in the
  // first camp, stage 1's reward and gem, then in the second camp the shield
  // bought and worn and the gem sold.
  GameProgress& p = g_GameProgress;
  if (p.m_HireList.empty() || !p.Hire(&p.m_HireList.at(0))) return false;
  // The price is taken by hand after Hire, and is read from party slot 1, where ミナ must have
  // landed.
  p.m_nMoney -= g_Party.at(1).GetHireCost();
  g_Party.at(0).Equip(0, ItemStack(2, 1));
  p.m_nMoney += kSampleStage1Reward;
  p.m_ClearFlag.at(1) = 1;
  p.m_nStageNo = 1;
  for (int item : {1, 3}) p.AddShopGoods(g_ItemTable.at(item));
  p.SortShopGoods();
  p.AddItem(3, 1);
  p.m_nMoney -= g_ItemTable.at(3).m_nPrice;
  g_Party.at(0).Equip(1, ItemStack(3, 1));
  // The gem itself never enters the bag: gaining and selling it cancel out, and only the money
  // remains.
  p.m_nMoney += g_ItemTable.at(kSampleTreasure).GetSellPrice();
  for (const WorldMapNode& n : g_WorldMapData.m_Nodes)
    if (n.m_Entries.at(0).m_nKind == WORLDENTRY_STAGE && n.m_Entries.at(0).m_nStageNo == 1) {
      p.m_nWorldX = n.m_nX;
      p.m_nWorldY = n.m_nY;
    }
  return SaveGame(1) != 0;
}
