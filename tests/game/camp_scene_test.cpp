// The camp menu and its own screens: status, leader, shop, items, saving,
// setting out, difficulty and quitting.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/game_progress.h"
#include "data/save_slot.h"
#include "data/system_data.h"
#include "game/camp/camp_scene.h"
#include "game/cursor_stack.h"
#include "game/party_grid.h"
#include "media/draw/device.h"
#include "media/music/bgm.h"
#include "platform/core/file.h"
#include "platform/core/path.h"
#include "platform/window/msgbox.h"
#include "tests/support/camp_env.h"
#include "tests/support/fixture_game.h"
#include "tests/support/report_log.h"
#include "tests/support/world_bytes.h"

namespace {
using Sounds = std::vector<std::string>;
}  // namespace

TEST_F(CampTest, EntersWithTheMusicAndEveryCommand) {
  g_Party[0].m_bActed = 1;
  EnterCamp();
  EXPECT_EQ(TakeMusic(), (std::vector<std::pair<int, int>>{{0, BGM_WORLDMAP}}));
  EXPECT_EQ(g_Party[0].m_bActed, 0);
  EXPECT_EQ(Camp().m_nCmdCount, 12);
  EXPECT_TRUE(PixelIs(63, 191, SC_FRAME));                 // the command window's frame
  EXPECT_TRUE(CellAt(64, 192, SampleCellOf(CELL_ARROW)));  // on the first command
  EXPECT_TRUE(PixelIs(207, 191, SC_FRAME));                // the party grid's window
  EXPECT_TRUE(CellAt(208, 192, UnitChipCell(g_ClassTable.at(g_Party[0].m_nClass).m_nPicture, false)));
}

// The flags past the twelfth name nothing; with none set the menu is
// "ステータス" alone, and cancel still sets out.
TEST_F(CampTest, CommandListFollowsTheFlags) {
  struct Case {
    const char* name;
    std::vector<int> enabled;  // of 14 flags
    std::vector<int> menu;
  };
  const Case cases[] = {
      {"none", {}, {CAMPCMD_STATUS}},
      {"a few", {CAMPCMD_SHOP, CAMPCMD_SAVE, CAMPCMD_SORTIE}, {CAMPCMD_SHOP, CAMPCMD_SAVE, CAMPCMD_SORTIE}},
      {"past the twelfth", {CAMPCMD_QUIT, 12, 13}, {CAMPCMD_QUIT}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    g_SceneManager.DeleteAll();
    g_SystemData.m_CampCmd.assign(14, CommandFlag());
    for (CommandFlag& f : g_SystemData.m_CampCmd) f.m_nEnable = 0;
    for (int i : c.enabled) g_SystemData.m_CampCmd.at(i).m_nEnable = 1;
    EnterCamp();
    EXPECT_EQ(std::vector<int>(Camp().m_nCmd, Camp().m_nCmd + Camp().m_nCmdCount), c.menu);
  }
  Press(BUTTON_CANCEL);
  EXPECT_EQ(State(SCENE_CAMP), CAMP_SORTIE);
  EXPECT_TRUE(RunUntil(SCENE_WORLDMAP, 0, 60));
  EXPECT_EQ(g_SceneManager.m_nPrev, SCENE_CAMP);
}

TEST_F(CampTest, HireAndReviveRefuseAnEmptyList) {
  g_GameProgress.m_HireList.clear();
  EnterCamp();
  for (int cmd : {CAMPCMD_HIRE, CAMPCMD_REVIVE}) {
    Choose(cmd);
    EXPECT_EQ(State(SCENE_CAMP), CAMP_MENU);
  }
  EXPECT_EQ(TakeSounds(), (Sounds{"ERROR", "ERROR"}));
}

// Two picks of one cell open that unit's skills; picks of two cells exchange
// the slots, a free one included, and the cursor stays on the second.
TEST_F(CampTest, StatusSwapsSlotsAndOpensSkills) {
  AddPartyMember(g_FriendTable.at(2));
  const std::string allen = g_Party[0].m_strName, mina = g_Party[1].m_strName;
  EnterCamp();
  Choose(CAMPCMD_STATUS);
  PickCell(0);
  PickCell(9);
  EXPECT_EQ(g_Party[9].m_strName, allen);
  EXPECT_EQ(g_Party[0].m_nClass, 0);
  EXPECT_EQ(g_CursorStack.levels.count(), 2);
  EXPECT_EQ(PartyGridIndex(*g_CursorStack.Current()), 9);
  PickCell(1);
  PickCell(1);
  EXPECT_EQ(Camp().m_nStep, 3);
  EXPECT_EQ(Camp().m_lpUnit, &g_Party[1]);
  Press(BUTTON_CANCEL);
  EXPECT_EQ(Camp().m_nStep, 1);
  EXPECT_EQ(g_CursorStack.levels.count(), 2);
  PickCell(5);
  PickCell(5);  // a free slot: refused, back to the first pick
  EXPECT_EQ(Camp().m_nStep, 1);
  EXPECT_EQ(g_CursorStack.levels.count(), 2);
  EXPECT_EQ(TakeSounds(), (Sounds{"DECIDE", "DECIDE", "DECIDE", "DECIDE", "DECIDE", "CANCEL", "DECIDE", "ERROR"}));
  EXPECT_EQ(g_Party[1].m_strName, mina);
}

TEST_F(CampTest, StatusReordersSkills) {
  g_Party[0].m_Skills = {LearnedSkill(1), LearnedSkill(2), LearnedSkill(0)};
  EnterCamp();
  Choose(CAMPCMD_STATUS);
  PickCell(0);
  PickCell(0);
  Frame();
  Press(BUTTON_DECIDE);
  Frame(DIR_DOWN);
  Press(BUTTON_DECIDE);
  EXPECT_EQ(g_Party[0].m_Skills[0].m_nSkill, 2);
  EXPECT_EQ(g_Party[0].m_Skills[1].m_nSkill, 1);
  EXPECT_EQ(Camp().m_nStep, 3);
  EXPECT_EQ(g_CursorStack.Current()->row, 1);
  Frame(DIR_DOWN);  // two skills: the list stops on the second
  EXPECT_EQ(g_CursorStack.Current()->row, 1);
}

TEST_F(CampTest, LeaderIsExactlyOneUnit) {
  AddPartyMember(g_FriendTable.at(2));
  g_Party[1].m_bLeader = 1;  // two leaders, from a careless event
  EnterCamp();
  Choose(CAMPCMD_LEADER);
  PickCell(3);
  EXPECT_EQ(State(SCENE_CAMP), CAMP_LEADER);
  PickCell(1);
  EXPECT_EQ(State(SCENE_CAMP), CAMP_MENU);
  EXPECT_EQ(g_Party[0].m_bLeader, 0);
  EXPECT_EQ(g_Party[1].m_bLeader, 1);
  EXPECT_EQ(g_CursorStack.levels.count(), 1);
  EXPECT_EQ(TakeSounds(), (Sounds{"DECIDE", "DECIDE", "ERROR", "DECIDE"}));
}

TEST_F(CampTest, ItemsSwapStacksAndAStackWithItself) {
  g_GameProgress.m_Items[0] = ItemStack();
  g_GameProgress.m_Items[0].m_nItem = 1;
  g_GameProgress.m_Items[0].m_nCount = 3;
  const std::string before = SavedListBytes(g_GameProgress.m_Items);
  EnterCamp();
  Choose(CAMPCMD_ITEMS);
  Press(BUTTON_DECIDE);
  Press(BUTTON_DECIDE);
  EXPECT_EQ(SavedListBytes(g_GameProgress.m_Items), before);
  Press(BUTTON_DECIDE);
  Frame(DIR_DOWN);
  Frame(DIR_DOWN);
  Press(BUTTON_DECIDE);
  EXPECT_EQ(g_GameProgress.m_Items[2].m_nItem, 1);
  EXPECT_EQ(g_GameProgress.m_Items[2].m_nCount, 3);
  EXPECT_EQ(g_GameProgress.m_Items[0].m_nItem, 0);
  Press(BUTTON_CANCEL);
  EXPECT_EQ(State(SCENE_CAMP), CAMP_MENU);
}

// Up and right at the maximum wrap to 0, down and left at 0 to the maximum;
// otherwise the steps stop at the ends. Cancel restores the first value.
TEST_F(CampTest, DifficultyWrapsAtTheEndsAndCancelRestores) {
  g_SystemData.m_nDifficultyMax = 7;
  struct Case {
    int from;
    WORD dir;
    int to;
  };
  const Case cases[] = {{0, DIR_DOWN, 7}, {7, DIR_UP, 0},   {5, DIR_RIGHT, 7}, {7, DIR_RIGHT, 0},
                        {0, DIR_LEFT, 7}, {3, DIR_LEFT, 0}, {3, DIR_UP, 4},    {3, DIR_UP | DIR_RIGHT, 4}};
  EnterCamp();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.from);
    g_GameProgress.m_nDifficulty = c.from;
    Choose(CAMPCMD_DIFFICULTY);
    Frame(c.dir);
    EXPECT_EQ(g_GameProgress.m_nDifficulty, c.to);
    Press(BUTTON_DECIDE);
    EXPECT_EQ(State(SCENE_CAMP), CAMP_MENU);
  }
  g_GameProgress.m_nDifficulty = 2;
  Choose(CAMPCMD_DIFFICULTY);
  Frame(DIR_UP);
  Frame(DIR_UP);
  Press(BUTTON_CANCEL);
  EXPECT_EQ(g_GameProgress.m_nDifficulty, 2);
}

TEST_F(CampTest, QuitAsksFirst) {
  EnterCamp();
  Choose(CAMPCMD_QUIT);
  Press(BUTTON_DECIDE);  // the cursor starts on "やっぱりやめる"
  EXPECT_EQ(State(SCENE_CAMP), CAMP_MENU);
  EXPECT_FALSE(TakeClose());
  Choose(CAMPCMD_QUIT);
  Frame(DIR_UP);
  Press(BUTTON_DECIDE);
  EXPECT_TRUE(TakeClose());
  EXPECT_EQ(State(SCENE_CAMP), CAMP_QUIT);
}

TEST_F(CampTest, ShopOpensOnTheCampGoodsAndReturnsToTheMenu) {
  g_GameProgress.AddShopGoods(g_ItemTable.at(1));
  EnterCamp();
  Choose(CAMPCMD_SHOP);
  Frame();
  EXPECT_EQ(Camp().m_Shop.m_Goods.count(), 1);
  EXPECT_EQ(g_CursorStack.levels.count(), 2);
  Press(BUTTON_CANCEL);
  Frame();
  EXPECT_EQ(State(SCENE_CAMP), CAMP_MENU);
  EXPECT_EQ(g_CursorStack.levels.count(), 1);
}

// Slot 1 is user_data\SaveData01.dat and slot 99 SaveData99.dat; the list
// opens on the slot saved last.
TEST_F(CampTest, SavesIntoTheChosenSlotAndReopensThere) {
  ASSERT_TRUE(CreateDataDirectory("user_data"));
  EnterCamp();
  Choose(CAMPCMD_SAVE);
  SaveOnCurrentSlot();
  EXPECT_FALSE(TempGameDir::ReadFile("user_data/SaveData01.dat").empty());
  EXPECT_TRUE(g_SaveSlots[0].m_bExist);
  for (int i = 0; i < 6; ++i) Frame(DIR_RIGHT);
  EXPECT_EQ(g_CursorStack.Current()->row, 98);
  TakeSounds();
  SaveOnCurrentSlot();
  EXPECT_FALSE(TempGameDir::ReadFile("user_data/SaveData99.dat").empty());
  EXPECT_EQ(g_GameProgress.m_nLastSlot, 98);
  EXPECT_EQ(TakeSounds(), (Sounds{"DECIDE", "CURSOR", "CLEAR"}));
  Press(BUTTON_CANCEL);
  EXPECT_EQ(State(SCENE_CAMP), CAMP_MENU);
  Choose(CAMPCMD_SAVE);
  EXPECT_EQ(g_CursorStack.Current()->row, 98);
  EXPECT_EQ(Camp().m_nListTop, 79);
}

// A save that cannot be written keeps the old file and the slot saved last,
// says so, and leaves the player in the list.
TEST_F(CampTest, FailedSaveReportsAndStaysInTheList) {
  ASSERT_TRUE(CreateDataDirectory("user_data"));
  g_GameProgress.m_nLastSlot = 4;
  EnterCamp();
  Choose(CAMPCMD_SAVE);
  EXPECT_EQ(g_CursorStack.Current()->row, 4);
  TakeSounds();
  MessageBoxTakeRecord();
  SetAtomicWriteFault(AtomicWriteStep::Write);
  SaveOnCurrentSlot();
  SetAtomicWriteFault(AtomicWriteStep::None);
  EXPECT_EQ(TakeSounds(), (Sounds{"DECIDE", "CURSOR", "ERROR"}));
  EXPECT_EQ(g_GameProgress.m_nLastSlot, 4);
  EXPECT_EQ(State(SCENE_CAMP), CAMP_SAVE);
  EXPECT_EQ(Camp().m_nStep, 1);
  std::vector<RecordedBox> boxes = MessageBoxTakeRecord();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].text.find("SaveData05.dat"), std::string::npos);
  bool logged = false;
  for (const std::string& line : ReportLogLines()) logged = logged || line.find("SaveData05.dat") != std::string::npos;
  EXPECT_TRUE(logged);
  EXPECT_FALSE(g_SaveSlots[4].m_bExist);
}
