// Whole plays through the title, the camp and the world map with scripted
// keys on the real frame services: a new game to the first stage, a continue
// from the save it made, and damaged saves that never load.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "data/game_progress.h"
#include "data/save_slot.h"
#include "data/stage_data.h"
#include "game/camp/camp_scene.h"
#include "game/frame_services_game.h"
#include "game/party_grid.h"
#include "game/title/title_scene.h"
#include "game/worldmap/worldmap_scene.h"
#include "platform/core/path.h"
#include "platform/input/input_devices.h"
#include "tests/support/fixture_game.h"
#include "tests/support/scene_env.h"
#include "tests/support/world_bytes.h"

namespace {

using Sounds = std::vector<std::string>;

class WorldScenarioTest : public SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    g_FrameServices = GameFrameServices(nullptr);
    g_Input.at(0).SetRepeat(18, 6);
    g_SceneCreate[SCENE_CAMP] = CreateCampScene;
    g_SceneCreate[SCENE_WORLDMAP] = CreateWorldMapScene;
    ASSERT_TRUE(CreateDataDirectory("user_data"));
  }
  void TearDown() override {
    InputScriptLoad("");
    SceneTest::TearDown();
  }
  // One press of a key: down for a frame, then up.
  void Key(const std::string& key, int times = 1) {
    for (int i = 0; i < times; ++i) {
      ASSERT_TRUE(InputScriptLoad("0 " + key + " down\n1 " + key + " up\n"));
      Frame();
      Frame();
    }
  }
  CampScene& Camp() { return *static_cast<CampScene*>(g_SceneManager.Scene(SCENE_CAMP)); }
  // From the camp menu's current row to the command's row, and decide.
  void ChooseInCamp(int cmd) {
    int row = 0;
    while (row < Camp().m_nCmdCount && Camp().m_nCmd[row] != cmd) ++row;
    Key("DOWN", row - g_CursorStack.Current()->row);
    Key("Z");
  }
  // A run that starts at the title, as the program does.
  void StartRun() {
    g_SceneManager.DeleteAll();
    g_SceneManager.m_nCurrent = g_SceneManager.m_nNext = SCENE_TITLE;
    ASSERT_TRUE(RunUntil(SCENE_TITLE, TITLE_MENU));
  }
  void NewGameToCamp() {
    StartRun();
    Key("Z");
    ASSERT_TRUE(RunUntil(SCENE_CAMP, CAMP_MENU));
  }
  // The camp's "セーブ" on slot 1 ("セーブする"), back to the menu.
  void SaveInSlotOne() {
    ChooseInCamp(CAMPCMD_SAVE);
    Key("Z");
    Key("UP");
    Key("Z");
    Key("X");
    ASSERT_EQ(State(SCENE_CAMP), CAMP_MENU);
  }
};

// Everything a save keeps, one field at a time.
struct Snapshot {
  std::vector<std::pair<std::string, std::string>> fields;
  static Snapshot Take() {
    const GameProgress& p = g_GameProgress;
    Snapshot s;
    auto add = [&s](const char* name, const std::string& value) { s.fields.emplace_back(name, value); };
    auto num = [&add](const char* name, int v) { add(name, std::to_string(v)); };
    num("money", p.m_nMoney);
    num("scout points", p.m_nScoutPoint);
    num("world x", p.m_nWorldX);
    num("world y", p.m_nWorldY);
    num("stage", p.m_nStageNo);
    num("cycle", p.m_nCycle);
    num("facing", p.m_nFacing);
    num("retreat", p.m_bRetreat);
    num("previous x", p.m_nPrevX);
    num("previous y", p.m_nPrevY);
    num("land window", p.m_bLandWindow);
    num("last slot", p.m_nLastSlot);
    num("difficulty", p.m_nDifficulty);
    for (int i = 0; i < BGMKIND_COUNT; ++i) add("music", p.m_strBgm[i]);
    GameProgress& q = g_GameProgress;
    add("items", SavedListBytes(q.m_Items));
    add("shop goods", SavedListBytes(q.m_ShopGoods));
    add("hire list", SavedListBytes(q.m_HireList));
    add("fallen list", SavedListBytes(q.m_FallenList));
    auto ints = [](const Vector<int>& list) {
      std::string out;
      for (int v : list) out += std::to_string(v) + ",";
      return out;
    };
    add("clear flags", ints(q.m_ClearFlag));
    add("variables", ints(q.m_Var));
    add("party", SavedListBytes(g_Party));
    return s;
  }
};

void ExpectSame(const Snapshot& want, const Snapshot& got) {
  ASSERT_EQ(want.fields.size(), got.fields.size());
  for (size_t i = 0; i < want.fields.size(); ++i)
    EXPECT_EQ(want.fields[i].second, got.fields[i].second) << want.fields[i].first;
}

void WriteBytes(const char* path, const std::string& bytes) {
  FILE* f = std::fopen(path, "wb");
  ASSERT_NE(f, nullptr);
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}

}  // namespace

// A new game: the start event's party (its leader), money and swords; a
// purchase in the camp's shop; a save into slot 1; the walk east onto the
// first stage, which is entered.
TEST_F(WorldScenarioTest, NewGameThroughTheCampToTheFirstStage) {
  NewGameToCamp();
  ASSERT_EQ(CountFriends(g_Party), 1);
  EXPECT_EQ(g_Party[0].m_strName, "アレン");
  EXPECT_EQ(FindLeader(), 0);
  EXPECT_EQ(g_GameProgress.m_nMoney, 100);
  EXPECT_EQ(g_GameProgress.GetItemCount(2), 2);

  g_Party[0].m_bLeader = 0;
  ChooseInCamp(CAMPCMD_LEADER);
  Key("Z");
  EXPECT_EQ(FindLeader(), 0);
  EXPECT_EQ(State(SCENE_CAMP), CAMP_MENU);

  g_GameProgress.AddShopGoods(g_ItemTable.at(1));  // a stage's shop command would have added it
  ChooseInCamp(CAMPCMD_SHOP);
  Key("Z");  // "かう"
  Key("Z");  // やくそう
  Key("Z");  // one
  EXPECT_EQ(g_GameProgress.m_nMoney, 90);
  EXPECT_EQ(g_GameProgress.GetItemCount(1), 1);
  Key("X");
  Key("X");
  EXPECT_EQ(State(SCENE_CAMP), CAMP_MENU);

  TakeSounds();
  SaveInSlotOne();
  EXPECT_EQ(TakeSounds(), (Sounds{"CURSOR", "CURSOR", "CURSOR", "CURSOR", "CURSOR", "DECIDE", "DECIDE", "CURSOR",
                                  "CLEAR", "CANCEL"}));
  EXPECT_FALSE(TempGameDir::ReadFile("user_data/SaveData01.dat").empty());

  Key("X");  // sets out
  ASSERT_TRUE(RunUntil(SCENE_WORLDMAP, WORLD_WALK));
  Key("RIGHT", 2);
  EXPECT_EQ(State(SCENE_WORLDMAP), WORLD_CONFIRM);
  Key("UP");
  Key("Z");
  ASSERT_TRUE(RunUntil(SCENE_STAGE, 0, 60));
  EXPECT_EQ(g_SceneManager.m_nPrev, SCENE_WORLDMAP);
  EXPECT_EQ(g_StageData.m_strName, "はじまりの草原");
  EXPECT_EQ(g_GameProgress.m_nStageNo, 1);
  EXPECT_EQ(g_GameProgress.m_nWorldX, 3);
}

// The next run continues from slot 1 into a camp with the progress the save
// held, field by field.
TEST_F(WorldScenarioTest, ContinueFromSlotOneRestoresTheProgress) {
  NewGameToCamp();
  g_GameProgress.m_nDifficulty = 2;
  g_GameProgress.m_ClearFlag.at(4) = 1;
  SaveInSlotOne();
  const Snapshot saved = Snapshot::Take();

  g_GameProgress = GameProgress();
  g_Party.assign(PARTY_SLOT_COUNT, FreePartySlot());
  StartRun();
  Key("DOWN");
  Key("Z");
  EXPECT_TRUE(g_SaveSlots[0].m_bExist);
  Key("Z");
  ASSERT_TRUE(RunUntil(SCENE_CAMP, CAMP_MENU));
  ExpectSame(saved, Snapshot::Take());
}

// Slot 2's file is damaged in its progress part (or is of a later version):
// the list shows it empty and decide is refused. Slot 3's party part is cut:
// it is listed, but loading it fails and changes nothing.
TEST_F(WorldScenarioTest, DamagedSavesNeverLoad) {
  StartFixtureGame();
  ASSERT_EQ(SaveGame(0), 1);
  const std::string good = TempGameDir::ReadFile("user_data/SaveData01.dat");
  std::string later = good;
  later[0] = static_cast<char>(411 & 0xFF);
  later[1] = static_cast<char>(411 >> 8);
  const Snapshot before = Snapshot::Take();

  for (const std::string& damaged : {good.substr(0, 30), later}) {
    WriteBytes("user_data/SaveData02.dat", damaged);
    WriteBytes("user_data/SaveData03.dat", good.substr(0, good.size() - 40));
    StartRun();
    Key("DOWN");
    Key("Z");
    EXPECT_TRUE(g_SaveSlots[0].m_bExist);
    EXPECT_FALSE(g_SaveSlots[1].m_bExist);
    EXPECT_TRUE(g_SaveSlots[2].m_bExist);
    TakeSounds();
    Key("DOWN");
    Key("Z");
    Key("DOWN");
    Key("Z");
    EXPECT_EQ(State(SCENE_TITLE), TITLE_LOAD);
    EXPECT_EQ(TakeSounds(), (Sounds{"CURSOR", "ERROR", "CURSOR", "ERROR"}));
    ExpectSame(before, Snapshot::Take());
  }
}
