#pragma once
// The camp on the scene test ground: the fixture's started game (Friend 1 in
// slot 0 as the leader, 100 money, two swords) and helpers that walk its menus.
#include "game/camp/camp_scene.h"
#include "game/cursor_stack.h"
#include "tests/support/fixture_game.h"
#include "tests/support/scene_env.h"

class CampTest : public SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    g_SceneCreate[SCENE_CAMP] = CreateCampScene;
    StartFixtureGame();
  }
  void TearDown() override {
    // The system database's own reset keeps the entries of its command lists.
    g_SystemData.m_CampCmd.assign(CAMPCMD_COUNT, CommandFlag());
    SceneTest::TearDown();
  }
  // Makes the camp current and runs it to its menu.
  void EnterCamp() {
    g_SceneManager.m_nCurrent = g_SceneManager.m_nNext = SCENE_CAMP;
    ASSERT_TRUE(RunUntil(SCENE_CAMP, CAMP_MENU));
    Frame();
    TakeSounds();
  }
  CampScene& Camp() { return *static_cast<CampScene*>(g_SceneManager.Scene(SCENE_CAMP)); }
  // Decides on the command in the menu and runs the screen's first frame.
  void Choose(int cmd) {
    for (int i = 0; i < Camp().m_nCmdCount; ++i)
      if (Camp().m_nCmd[i] == cmd) g_CursorStack.Current()->row = i;
    Press(BUTTON_DECIDE);
    Frame();
  }
  // In the save list: the slot under the cursor, "セーブする".
  void SaveOnCurrentSlot() {
    Press(BUTTON_DECIDE);
    Frame(DIR_UP);
    Press(BUTTON_DECIDE);
  }
  // Decides on a party grid cell.
  void PickCell(int slot) {
    g_CursorStack.Current()->col = slot % 8;
    g_CursorStack.Current()->row = slot / 8;
    Press(BUTTON_DECIDE);
  }
};
