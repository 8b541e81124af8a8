// The sample game: its pictures fit the surface table and hold the colours
// its cell table promises, its records load through the runtime's loaders and
// carry what a whole play needs, its sounds and music load, and the program
// rewrites a game folder without touching the player's files.
#include "tools/samplegame/sample_game.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>

#include "data/chara_data.h"
#include "data/game_progress.h"
#include "data/land_item_data.h"
#include "data/save_slot.h"
#include "data/system_data.h"
#include "media/draw/surface.h"
#include "media/music/midi_stream.h"
#include "media/sound/ds.h"
#include "platform/core/file.h"
#include "platform/core/path.h"
#include "platform/gfx/bmp.h"
#include "shell/helpers.h"
#include "tests/support/temp_dir.h"
#include "tests/support/world_test_env.h"
#include "tools/samplegame/fixture_game.h"
#include "tools/samplegame/sample_art.h"
#include "tools/samplegame/sample_demo.h"
#include "tools/samplegame/sample_sound.h"

namespace {

// Writes a fresh sample game before each test and keeps the pictures a test has decoded, so a
// sheet probed by many cells is read from disk once.
class SampleGameTest : public WorldDataTest {
 protected:
  void SetUp() override { ASSERT_TRUE(WriteSampleGame()); }

  // The picture a surface row loads (row 21: the grass background).
  const BmpImage& Picture(const std::string& path) {
    // References handed out stay valid while more pictures are added, because std::map does not
    // move its elements. A picture that failed to load stays in the map as well, so the load
    // failure is reported once and later probes fail on their own.
    auto it = pictures_.find(path);
    if (it != pictures_.end()) return it->second;
    BmpImage& img = pictures_[path];
    EXPECT_EQ(LoadBmp(path.c_str(), img), BmpError::None) << path;
    return img;
  }
  const BmpImage& SurfacePicture(int row) { return Picture(g_SurfaceDef[row].szFile); }

  std::map<std::string, BmpImage> pictures_;
};

// Names a cell by file, surface, position and probe, so a failed check in the long cell loop tells
// which one it was.
std::string CellText(const SampleCell& c) {
  return std::string(c.file) + " surface " + std::to_string(c.surface) + " cell (" + std::to_string(c.x) + ", " +
         std::to_string(c.y) + ") probe (" + std::to_string(c.probeX) + ", " + std::to_string(c.probeY) + ")";
}

// Returns the palette number of a pixel from rows stored without padding: in a 640-wide picture
// (5, 2) is element 1285. A point outside the picture, or a picture without palette numbers, gives
// -1, which no palette number equals.
int IndexAt(const BmpImage& img, int x, int y) {
  if (x < 0 || y < 0 || x >= img.width || y >= img.height || img.index.empty()) return -1;
  return img.index[static_cast<size_t>(y) * img.width + x];
}

}  // namespace

// Sizes are lower bounds, so a sheet may grow without breaking the test, but the palette must
// match in full. The cell test compares palette numbers, which stand for the same colours on these
// sheets only while they share one palette.
TEST_F(SampleGameTest, EveryPictureOfTheSurfaceTableLoadsAtItsSize) {
  // The least size each sheet needs for the cells the scenes draw from it.
  const struct {
    int row, w, h;
  } sizes[] = {{1, 128, 256}, {2, 640, 480}, {3, 640, 480},  {4, 640, 160},  {5, 416, 16},  {6, 128, 192},
               {7, 144, 48},  {9, 160, 64},  {10, 64, 32},   {12, 256, 32},  {13, 64, 480}, {15, 64, 480},
               {16, 556, 32}, {17, 128, 48}, {19, 160, 128}, {20, 320, 256}, {21, 640, 480}};
  for (const auto& s : sizes) {
    const BmpImage& img = SurfacePicture(s.row);
    EXPECT_EQ(img.bitCount, 8) << s.row;
    EXPECT_GE(img.width, s.w) << s.row;
    EXPECT_GE(img.height, s.h) << s.row;
    EXPECT_EQ(std::vector<uint32_t>(img.colorTable, img.colorTable + 256), SamplePalette()) << s.row;
  }
  // The character sheet stays narrower than 288 so faces and battle cells
  // are read one picture to a row.
  EXPECT_LT(SurfacePicture(7).width, 288);
  const BmpImage& back = Picture("bmp\\back\\デフォルト.bmp");
  EXPECT_EQ(back.width, 640);

  const BmpImage& pal = SurfacePicture(0);
  ASSERT_EQ(pal.index.size(), 16u * 24u);
  EXPECT_EQ(IndexAt(pal, 0, 0), 0);
  // From row 8 down the picture is a 16 x 16 chart of the palette, each pixel holding its own
  // number: 37 is at x = 5, y = 8 + 2 = 10.
  for (int i = 0; i < 256; ++i) EXPECT_EQ(IndexAt(pal, i % 16, 8 + i / 16), i);
  // A set drops repeats, so five entries mean that these five palette places hold five different
  // colours.
  const std::set<uint32_t> named = {pal.colorTable[0], pal.colorTable[SC_BACKDROP], pal.colorTable[SC_FRAME],
                                    pal.colorTable[SC_TEXT], pal.colorTable[SC_TEXT_OFF]};
  EXPECT_EQ(named.size(), 5u);
}

// Gathers the cells from the helpers that describe them into one list, then compares one pixel of
// each with the colour the helper promises. A new kind of cell is covered only once it is added to
// this list.
TEST_F(SampleGameTest, EveryCellHoldsItsProbeColour) {
  std::vector<SampleCell> cells;
  for (int i = 0; i < CELL_COUNT; ++i) cells.push_back(SampleCellOf(static_cast<SAMPLECELL>(i)));
  for (int f = 0; f < 4; ++f)
    for (int k = 0; k < 2; ++k) cells.push_back(WalkerCell(f, k));
  for (int p = 0; p < kSamplePictures; ++p) {
    cells.push_back(UnitChipCell(p, false));
    cells.push_back(UnitChipCell(p, true));
    for (int c = 0; c < 3; ++c) cells.push_back(BattleCell(p, c));
  }
  for (int n = 0; n < kSampleMapChips; ++n) cells.push_back(MapChipCell(n));
  for (int n = 0; n < 10; ++n) cells.push_back(WorldChipCell(n));
  for (int r = 0; r < kSampleWorldRows; ++r) {
    cells.push_back(WorldEventCell(r, false));
    cells.push_back(WorldEventCell(r, true));
  }
  for (int g = 1; g < kSampleEventGraphics; ++g) {
    cells.push_back(EventCell(g, 0));
    cells.push_back(EventCell(g, 1));
  }
  for (char c = 'a'; c <= 'z'; ++c) cells.push_back(LetterIcon(c));
  for (int k = 1; k <= 3; ++k)
    for (int d = 0; d < 10; ++d) cells.push_back(DigitCell(k, d));
  for (int a = 0; a < kSampleEffects; ++a) {
    cells.push_back(EffectCell(a, 0));
    cells.push_back(EffectCell(a, 1));
  }
  for (const SampleCell& c : cells) {
    // The probe is relative to the cell's corner. Keeping it inside the cell's own width and
    // height stops a check from passing on a neighbour's pixel.
    EXPECT_TRUE(c.probeX >= 0 && c.probeY >= 0 && c.probeX < c.w && c.probeY < c.h) << CellText(c);
    const BmpImage& img = Picture(c.file);
    EXPECT_EQ(IndexAt(img, c.x + c.probeX, c.y + c.probeY), c.colour) << CellText(c);
  }
  // Every mark of the accessory sheet has a colour of its own, and the
  // walker's frames differ, so a probe tells which one a scene drew.
  std::set<int> marks;
  int accessoryCells = 0;
  for (const SampleCell& c : cells)
    if (c.surface == 6) {
      marks.insert(c.colour);
      ++accessoryCells;
    }
  // The set holds distinct colours, so the two counts are equal only when no two cells on surface
  // 6 share one.
  EXPECT_EQ(static_cast<int>(marks.size()), accessoryCells);
}

TEST_F(SampleGameTest, MapCharactersDimOnTheRecolouredSheet) {
  // The recoloured copy moves palette numbers 7..181 (but 43) up by three:
  // every coloured pixel of a unit must be one of those whose twin is dimmer.
  const BmpImage& img = SurfacePicture(13);
  const std::vector<uint32_t> pal = SamplePalette();
  // Brightness is the plain sum of the three colour bytes: 0x102030 gives 16 + 32 + 48 = 96.
  auto brightness = [&](int c) { return (pal[c] >> 16 & 0xFF) + (pal[c] >> 8 & 0xFF) + (pal[c] & 0xFF); };
  // Reduces the sheet to its distinct palette numbers, so each colour is judged once however many
  // pixels use it.
  std::set<int> used(img.index.begin(), img.index.end());
  for (int c : used) {
    if (c == SC_TRANSPARENT || c == SC_BLACK) continue;
    // Stops the test at a colour outside the moved range, which also keeps the lookups of its twin
    // below inside the palette.
    ASSERT_TRUE(c >= 7 && c <= 181 && c != 43) << c;
    EXPECT_NE(pal[c], pal[c + kUnitDim]) << c;
    // A colour in use must not be the twin of another one in use; otherwise one unit's dimmed
    // shade would look like a normal shade of the sheet.
    EXPECT_FALSE(used.count(c + kUnitDim)) << c;
    EXPECT_LE(brightness(c + kUnitDim), brightness(c)) << c;
  }
}

// Loads the records in turn through the runtime's loaders and checks the globals they fill. The
// order matters: the tables come before the world map and start event, and the stages come last
// because each load is checked through the same g_StageData.
TEST_F(SampleGameTest, RecordsCarryThePlayFromTitleToEnding) {
  ClearFixtureDatabases();
  ASSERT_TRUE(LoadSystemData());
  ASSERT_TRUE(LoadLandTable() && LoadSkillTable() && LoadItemTable() && LoadClassTable() && LoadFriendTable());
  ASSERT_EQ(LoadWorldMap(), 1);
  ASSERT_EQ(LoadStartEvent(), 1);
  EXPECT_EQ(g_SystemData.m_strTitle, "ちいさなぼうけん");
  EXPECT_EQ(g_ItemTable.at(kSampleTreasure).m_nKind, ITEMKIND_TREASURE);
  EXPECT_GT(g_ItemTable.at(kSampleTreasure).m_nPrice, 0);
  EXPECT_EQ(g_FriendTable.at(1).m_bHireAtStart, 0);
  EXPECT_EQ(g_FriendTable.at(2).m_bHireAtStart, 1);

  // The world: 20 x 15, the start on an open cell without a node, the
  // castle opening after stage 1 and ending the game.
  WorldMapData& w = g_WorldMapData;
  EXPECT_EQ(w.m_nWidth, 20);
  EXPECT_EQ(w.m_nHeight, 15);
  // Tiles lie in rows whose stride is a power of two, not the map width. With m_nBits at 5, for
  // example, cell (3, 2) is element 3 + 64 = 67; multiplying by the width of 20 would read another
  // cell.
  const int startKind = w.m_Tiles.at(w.m_nStartX + (w.m_nStartY << w.m_nBits));
  EXPECT_EQ(w.m_ChipKinds.at(startKind).m_bBlocked, 0);
  EXPECT_EQ(w.FindNode(w.m_nStartX, w.m_nStartY), nullptr);
  int endings = 0, stages = 0;
  for (const WorldMapNode& n : w.m_Nodes)
    for (const WorldMapEntry& e : n.m_Entries) {
      const int kind = w.m_Tiles.at(n.m_nX + (n.m_nY << w.m_nBits));
      if (e.m_nKind == WORLDENTRY_STAGE) {
        ++stages;
        // An entry that leads to a stage must stand on a cell that is not blocked, or the player
        // could not walk to it.
        EXPECT_EQ(w.m_ChipKinds.at(kind).m_bBlocked, 0) << n.m_strName;
      }
      if (e.m_nEnding == ENDING_GAMEEND) {
        ++endings;
        EXPECT_EQ(e.m_nNeedStage, 1);
      }
    }
  EXPECT_EQ(stages, 2);
  EXPECT_EQ(endings, 1);

  // The start event hires a leader and fills the hire list.
  std::set<int> commands;
  // Collects the command types of the first page only, so the commands looked for below must be on
  // that page.
  for (const EventAct& a : g_StartEvent.m_Pages[0].m_Acts) commands.insert(a.m_nType);
  for (int cmd : {EVENTCMD_PARTY, EVENTCMD_MONEY, EVENTCMD_ITEM, EVENTCMD_HIRESHOP})
    EXPECT_TRUE(commands.count(cmd)) << cmd;

  // Each stage: placement cells, an enemy, condition lines, a reward, and
  // the pages that end it; stage 1 also stocks the camp shop.
  for (const char* stage : {kFixtureStage1, kFixtureStage2}) {
    ASSERT_EQ(LoadStageFile(stage), 1) << stage;
    const StageData& s = g_StageData;
    EXPECT_GE(s.m_Groups.at(0).m_Cells.count(), 2) << stage;
    EXPECT_GE(s.m_Units.count(), 1) << stage;
    EXPECT_FALSE(s.m_Victory.empty());
    EXPECT_FALSE(s.m_Defeat.empty());
    EXPECT_GT(s.m_nReward, 0);
    // Groups command types by the timing of their page. A stage-clear command therefore counts
    // only on a battle-won page, and a game-over command only on a leader-lost page.
    std::map<int, std::set<int>> byTiming;
    int campShops = 0;
    for (const Event& e : s.m_Events)
      for (const EventPage& p : e.m_Pages)
        for (const EventAct& a : p.m_Acts) {
          byTiming[p.m_nTiming].insert(a.m_nType);
          // Counts a shop command only when its first parameter is not zero and it carries goods,
          // so an empty shop does not pass.
          if (a.m_nType == EVENTCMD_SHOP && a.m_nValParam.at(0) != 0 && !a.m_Goods.empty()) ++campShops;
        }
    // Indexing a timing that has no page creates an empty set, so a missing page shows up as a
    // failed check and not as an exception.
    EXPECT_TRUE(byTiming[EVENTTIMING_BATTLEWON].count(EVENTCMD_STAGECLEAR)) << stage;
    EXPECT_TRUE(byTiming[EVENTTIMING_LEADERLOST].count(EVENTCMD_GAMEOVER)) << stage;
    // Compares pointers, not text. That works because the loop takes its values from these same
    // constants.
    EXPECT_EQ(campShops, stage == kFixtureStage1 ? 1 : 0) << stage;
  }
}

TEST_F(SampleGameTest, SoundsAndMusicLoad) {
  for (const SEDef& se : g_SEDefTable) {
    WaveData wave;
    EXPECT_TRUE(DSLoadWave(se.szFile.c_str(), &wave)) << se.szFile;
    EXPECT_GT(wave.dwSize, 0u) << se.szFile;
  }
  int ogg = 0;
  for (const SampleFile& f : SampleMusic()) {
    std::string host;
    ASSERT_EQ(ResolveDataPath(f.path, host), PathStatus::Ok) << f.path;
    std::string ext;
    if (GetFileExt(ext, f.path) && ext == "ogg") {
      // An Ogg stream begins with the page signature OggS. The file leaves the loop here because
      // the header check below is for MIDI files.
      EXPECT_EQ(f.bytes.compare(0, 4, "OggS"), 0);
      ++ogg;
      continue;
    }
    std::vector<BYTE> image;
    EXPECT_TRUE(MidiStream::CheckHeader(reinterpret_cast<const BYTE*>(f.bytes.data()), f.bytes.size(), f.path, image))
        << f.path;
  }
  EXPECT_EQ(ogg, 1);
  // Each background music name in the system data must resolve to a file, so a renamed piece of
  // music fails here even if it loads under its new name.
  for (int i = 0; i < BGMKIND_COUNT; ++i) {
    std::string host;
    EXPECT_EQ(ResolveDataPath(g_SystemData.m_strBgm[i], host), PathStatus::Ok) << g_SystemData.m_strBgm[i];
  }
  const std::string ini = TempGameDir::ReadFile("System.ini");
  EXPECT_NE(ini.find("Direct3D=1\r\n"), std::string::npos);
  EXPECT_NE(ini.find("TestMode=0\r\n"), std::string::npos);
  // The six characters are the four of Exit and its CR LF, which must be the very end of the file.
  EXPECT_EQ(ini.substr(ini.size() - 6), "Exit\r\n");
}

// Runs the program twice on one folder. Between the runs it plants a save and damages a database:
// the second run must leave the save as it is and replace the database. Without an argument the
// program must exit with a code other than 0.
TEST(SampleGameProgram, RewritesTheGameAndKeepsThePlayersFiles) {
  TempGameDir dir;
  const std::string game = dir.path() + "/sample";
  const std::string cmd = std::string(VT_SAMPLEGAME_PATH) + " " + game;
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  dir.WriteFile("sample/user_data/SaveData01.dat", "the player's own");
  dir.WriteFile("sample/data/database/Item.dat", "damaged");
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  EXPECT_EQ(TempGameDir::ReadFile("sample/user_data/SaveData01.dat"), "the player's own");
  EXPECT_NE(TempGameDir::ReadFile("sample/data/database/Item.dat"), "damaged");
  EXPECT_EQ(TempGameDir::ReadFile(std::string("sample/") + kSampleDemoScriptFile), SampleDemoScript());
  EXPECT_EQ(TempGameDir::ReadFile(std::string("sample/") + kSampleDemoFramesFile), SampleDemoFrames());
  EXPECT_NE(std::system((std::string(VT_SAMPLEGAME_PATH) + " >/dev/null 2>&1").c_str()), 0);
}

// Loads two saves in turn into the same globals, so the checks on the first must come before the
// second load. The first is compared with the state at the start of the game, the second with the
// state after the first stage.
TEST_F(SampleGameTest, SavesHoldTheNewGameAndTheGameAfterStage1) {
  ASSERT_TRUE(WriteSampleSaves());
  ScanSaveSlots(g_SaveSlots);
  ASSERT_EQ(g_SaveSlots[0].m_bExist, 1);
  ASSERT_EQ(g_SaveSlots[1].m_bExist, 1);
  EXPECT_EQ(g_SaveSlots[2].m_bExist, 0);

  ASSERT_EQ(LoadGame(0), 1);
  EXPECT_EQ(g_GameProgress.m_nMoney, 500);
  EXPECT_EQ(g_GameProgress.GetItemCount(1), 3);
  EXPECT_EQ(g_GameProgress.GetItemCount(2), 2);
  EXPECT_EQ(g_GameProgress.m_Var.at(1), 5);
  ASSERT_EQ(g_GameProgress.m_HireList.count(), 2);
  for (const FriendData& f : g_GameProgress.m_HireList) EXPECT_EQ(f.m_nIndex, 2);
  EXPECT_EQ(g_Party[0].m_nIndex, 1);
  EXPECT_EQ(g_Party[0].m_bLeader, 1);
  EXPECT_EQ(g_Party[1].m_nClass, 0);
  EXPECT_EQ(g_GameProgress.m_nWorldX, g_WorldMapData.m_nStartX);
  EXPECT_EQ(g_GameProgress.m_ShopGoods.count(), 0);

  ASSERT_EQ(LoadGame(1), 1);
  // The steps are kept apart to show how the sum arises; together they make 400 plus the reward of
  // stage 1.
  EXPECT_EQ(g_GameProgress.m_nMoney, 500 - 120 + kSampleStage1Reward - 80 + 100);
  EXPECT_EQ(g_GameProgress.m_ClearFlag.at(1), 1);
  EXPECT_EQ(g_GameProgress.GetItemCount(kSampleTreasure), 0);
  EXPECT_EQ(g_GameProgress.m_ShopGoods.count(), 2);
  EXPECT_EQ(g_Party[0].m_Equip[0].m_nItem, 2);
  EXPECT_EQ(g_Party[0].m_Equip[1].m_nItem, 3);
  EXPECT_EQ(g_Party[1].m_nIndex, 2);
  // The saved position must be a node of the world map whose first entry is stage 1, whereas the
  // first save stands at the map's start.
  const WorldMapNode* node = g_WorldMapData.FindNode(g_GameProgress.m_nWorldX, g_GameProgress.m_nWorldY);
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(node->m_Entries.at(0).m_nStageNo, 1);
}
