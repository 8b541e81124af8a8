// The title: its menu, the load list and the new game.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "data/event_data.h"
#include "data/game_progress.h"
#include "data/save_slot.h"
#include "data/system_data.h"
#include "game/cursor_stack.h"
#include "game/title/title_scene.h"
#include "media/draw/device.h"
#include "media/music/bgm.h"
#include "platform/core/random.h"
#include "tests/support/fixture_game.h"
#include "tests/support/scene_env.h"
#include "tests/support/world_bytes.h"

namespace {

using Sounds = std::vector<std::string>;

class TitleTest : public SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    ASSERT_TRUE(RunUntil(SCENE_TITLE, TITLE_MENU));
    Frame();
    TakeSounds();
  }
  TitleScene& Title() { return *static_cast<TitleScene*>(g_SceneManager.Scene(SCENE_TITLE)); }
  void OpenLoadList() {
    if (Row() != 1) Frame(DIR_DOWN);
    Press(BUTTON_DECIDE);
    Frame();
    ASSERT_EQ(State(SCENE_TITLE), TITLE_LOAD);
    TakeSounds();
  }
  static int Row() { return g_CursorStack.Current()->row; }
};

}  // namespace

TEST_F(TitleTest, ShowsThePictureAndMenuWithTheTitleMusic) {
  EXPECT_EQ(TakeMusic(), (std::vector<std::pair<int, int>>{{0, BGM_TITLE}}));
  EXPECT_TRUE(CellAt(0, 0, SampleCellOf(CELL_TITLE_PICTURE)));
  EXPECT_TRUE(CellAt(0, 16, SampleCellOf(CELL_TITLE_BAND)));
  EXPECT_TRUE(CellAt(240, 360, SampleCellOf(CELL_TITLE_MENU)));
  EXPECT_TRUE(CellAt(208, 360, SampleCellOf(CELL_HAND)));  // the cursor on the first row
}

// Up from the first row wraps to the third; the cursor follows by 32 pixels.
TEST_F(TitleTest, MenuCursorWrapsAndPlaysTheCursorSound) {
  Frame(DIR_UP);
  EXPECT_EQ(Row(), 2);
  EXPECT_TRUE(CellAt(208, 424, SampleCellOf(CELL_HAND)));
  Frame(DIR_DOWN);
  EXPECT_EQ(Row(), 0);
  EXPECT_EQ(TakeSounds(), (Sounds{"CURSOR", "CURSOR"}));
}

TEST_F(TitleTest, QuitClosesTheProgramAndStaysInTheMenu) {
  Frame(DIR_UP);
  Press(BUTTON_DECIDE);
  EXPECT_TRUE(TakeClose());
  Frame();
  EXPECT_EQ(State(SCENE_TITLE), TITLE_MENU);
  EXPECT_EQ(TakeSounds(), (Sounds{"CURSOR", "DECIDE"}));
}

TEST_F(TitleTest, LoadListShowsTwentySlotsAndPagesByNineteen) {
  ASSERT_TRUE(WriteFixtureSaves());
  OpenLoadList();
  EXPECT_EQ(Title().m_nListRows, 20);
  EXPECT_TRUE(g_SaveSlots[0].m_bExist && g_SaveSlots[1].m_bExist && !g_SaveSlots[2].m_bExist);
  EXPECT_TRUE(PixelIs(151, 31, SC_FRAME));                 // the list's frame
  EXPECT_TRUE(CellAt(152, 48, SampleCellOf(CELL_ARROW)));  // the arrow on slot 1
  const int expect[][2] = {{19, 19}, {38, 38}, {57, 57}, {76, 76}, {95, 79}, {98, 79}};
  for (const auto& e : expect) {
    Frame(DIR_RIGHT);
    EXPECT_EQ(Row(), e[0]);
    EXPECT_EQ(Title().m_nListTop, e[1]);
  }
  Frame(DIR_LEFT);
  EXPECT_EQ(Row(), 79);
  EXPECT_EQ(Title().m_nListTop, 60);
}

// An empty slot refuses; cancel goes back to the menu with "continue" chosen.
TEST_F(TitleTest, EmptySlotRefusesAndCancelReturnsToContinue) {
  ASSERT_TRUE(WriteFixtureSaves());
  OpenLoadList();
  Frame(DIR_DOWN);
  Frame(DIR_DOWN);
  Press(BUTTON_DECIDE);
  EXPECT_EQ(State(SCENE_TITLE), TITLE_LOAD);
  Press(BUTTON_CANCEL);
  EXPECT_EQ(State(SCENE_TITLE), TITLE_MENU);
  EXPECT_EQ(g_CursorStack.levels.count(), 1);
  EXPECT_EQ(Row(), 1);
  EXPECT_EQ(TakeSounds(), (Sounds{"CURSOR", "CURSOR", "ERROR", "CANCEL"}));
}

TEST_F(TitleTest, ContinueLoadsTheSlotAndLeavesForTheCamp) {
  ASSERT_TRUE(WriteFixtureSaves());
  g_GameProgress = GameProgress();
  OpenLoadList();
  Frame(DIR_DOWN);
  Press(BUTTON_DECIDE);
  EXPECT_EQ(State(SCENE_TITLE), TITLE_LEAVE);
  EXPECT_EQ(g_SceneManager.m_nNext, SCENE_CAMP);
  EXPECT_EQ(g_GameProgress.m_nMoney, 450);
  EXPECT_EQ(g_GameProgress.m_nLastSlot, 1);
  EXPECT_TRUE(RunUntil(SCENE_CAMP, 0, 60));
  EXPECT_EQ(g_SceneManager.m_nPrev, SCENE_TITLE);
  EXPECT_EQ(g_SceneManager.Scene(SCENE_TITLE), nullptr);
}

// A slot whose file vanished or was cut after the list was read loads
// nothing: the error sound, the list read again, the game unchanged. A cut in
// the party part is found only by the load, so the slot stays listed.
TEST_F(TitleTest, FailedLoadStaysInTheListAndChangesNothing) {
  ASSERT_TRUE(WriteFixtureSaves());
  const std::string bytes = TempGameDir::ReadFile("user_data/SaveData02.dat");
  struct Case {
    const char* name;
    size_t keep;  // bytes left in the file; 0 removes it
    bool listedAfter;
  };
  const Case cases[] = {{"vanished", 0, false}, {"party cut", bytes.size() - 40, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    g_GameProgress = GameProgress();
    g_GameProgress.m_nLastSlot = 7;
    const std::string before = SavedBytes(g_GameProgress), party = SavedListBytes(g_Party);
    OpenLoadList();
    ASSERT_TRUE(g_SaveSlots[1].m_bExist);
    std::remove("user_data/SaveData02.dat");
    if (c.keep) {
      FILE* f = std::fopen("user_data/SaveData02.dat", "wb");
      ASSERT_NE(f, nullptr);
      std::fwrite(bytes.data(), 1, c.keep, f);
      std::fclose(f);
    }
    Frame(DIR_DOWN);
    Press(BUTTON_DECIDE);
    EXPECT_EQ(State(SCENE_TITLE), TITLE_LOAD);
    EXPECT_EQ(g_SaveSlots[1].m_bExist != 0, c.listedAfter);
    EXPECT_EQ(SavedBytes(g_GameProgress), before);
    EXPECT_EQ(SavedListBytes(g_Party), party);
    EXPECT_EQ(TakeSounds(), (Sounds{"CURSOR", "ERROR"}));
    Press(BUTTON_CANCEL);
    TakeSounds();
    FILE* f = std::fopen("user_data/SaveData02.dat", "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }
}

namespace {
class NewGameTest : public WorldDataTest {};
}  // namespace

// A new game is the fixture's started game: the reset, then the start
// event's party, money, items, variable and music commands (its message and
// wait are skipped), with the same random draws.
TEST_F(NewGameTest, ResetsAndRunsTheStartEventsImmediateCommands) {
  g_WorldMapData = FixtureWorldMap();
  g_StartEvent = FixtureStartEvent();
  GameSRand(7);
  NewGame();
  const std::string progress = SavedBytes(g_GameProgress), party = SavedListBytes(g_Party);
  EXPECT_EQ(g_GameProgress.m_nMoney, 100);
  EXPECT_EQ(g_GameProgress.m_nScoutPoint, 1);
  EXPECT_EQ(g_GameProgress.m_Items.count(), g_ItemTable.count());
  EXPECT_EQ(g_GameProgress.m_nWorldX, 1);
  EXPECT_EQ(g_GameProgress.m_nWorldY, 3);
  EXPECT_EQ(g_GameProgress.m_strBgm[BGMKIND_STAGE], "bgm\\Start.mid");
  EXPECT_EQ(g_GameProgress.m_strBgm[BGMKIND_WORLDMAP], g_SystemData.m_strBgm[BGMKIND_WORLDMAP]);
  EXPECT_EQ(CountFriends(g_Party), 1);
  EXPECT_EQ(g_Party[0].m_bLeader, 1);

  g_GameProgress = GameProgress();
  GameSRand(7);
  StartFixtureGame();
  g_GameProgress.m_strBgm[BGMKIND_STAGE] = "bgm\\Start.mid";
  EXPECT_EQ(SavedBytes(g_GameProgress), progress);
  EXPECT_EQ(SavedListBytes(g_Party), party);
}

// Commands without an immediate form do nothing, and the page's order holds.
TEST_F(NewGameTest, SkipsOtherCommandsAndKeepsTheirOrder) {
  g_WorldMapData = FixtureWorldMap();
  g_StartEvent = FixtureStartEvent();
  Vector<EventAct>& acts = g_StartEvent.m_Pages.at(0).m_Acts;
  EventAct set = acts.at(5), add = acts.at(5);
  set.m_nValParam.at(2) = 2;
  add.m_nValParam.at(1) = VALUEOP_ADD;
  add.m_nValParam.at(2) = 3;
  EventAct clear;
  clear.m_nType = EVENTCMD_STAGECLEAR;
  acts = {set, clear, add};
  NewGame();
  EXPECT_EQ(g_GameProgress.m_Var.at(1), 5);
  EXPECT_EQ(CountFriends(g_Party), 0);
  EXPECT_EQ(g_GameProgress.m_nMoney, 0);
}
