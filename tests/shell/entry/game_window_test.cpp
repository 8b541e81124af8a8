/*
 * Checks the music choice on a scene change, the debug keys and the closing of the main window.
 * The music cases compare MusicRule's result, turned into text by Describe, with a table. The key
 * test fills the fixture tables, then changes the global party, progress and scene pointers and
 * reads them back, so its steps build on one another. The close tests share RunClose, which sets
 * up the window's globals by hand, pumps messages until the quit and then looks at the saved file,
 * the handles and the notice sent to the tool.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include <string>
#include <vector>

#include "data/chara_data.h"
#include "data/game_progress.h"
#include "data/land_item_data.h"
#include "data/skill_class_data.h"
#include "game/battle/battle_scene.h"
#include "platform/window/main_window.h"
#include "shell/entry/game_window.h"
#include "shell/entry/startup.h"
#include "shell/scene.h"
#include "shell/window_link.h"
#include "tests/support/fixture_game.h"
#include "tests/support/record_bytes.h"
#include "tests/support/temp_dir.h"
#include "tests/support/tool_peer.h"

namespace {

// Writes a call as one string, so a table row can hold the whole expected result: "Play 0 2 pause
// force" is channel 0, track 2 with both flags set. Resume does not print force, so those rows do
// not check it.
std::string Describe(const BgmCall& c) {
  switch (c.kind) {
    case BgmCall::Play:
      return "Play " + std::to_string(c.channel) + " " + std::to_string(c.track) + (c.pauseMidi ? " pause" : "") +
             (c.force ? " force" : "");
    case BgmCall::Resume:
      return "Resume " + std::to_string(c.channel) + " " + std::to_string(c.track) + (c.pauseMidi ? " pause" : "");
    default: return "none";
  }
}

class Scene : public SceneBase {
 public:
  Scene() : SceneBase(3, kStates) {}
  static const Handler kStates[1];
};
const SceneBase::Handler Scene::kStates[1] = {&SceneBase::StateFadeIn};

}  // namespace

TEST(MusicRule, FollowsTheSceneAndWhereItCameFrom) {
  struct Case {
    int current, prev;
    bool page;
    int channel, track;
    const char* call;
  };
  // For a stage the previous scene decides: from the world map the track starts afresh, from a
  // battle the paused track resumes, and from the camp the music is left alone. The page flag
  // overrides the resume. Scene numbers without a rule, such as 5 and -1, give no call.
  const Case cases[] = {
      {SCENE_TITLE, SCENE_TITLE, false, 0, 0, "Play 0 0 force"},
      {SCENE_CAMP, SCENE_WORLDMAP, false, 0, 1, "Play 0 1"},
      {SCENE_WORLDMAP, SCENE_CAMP, false, 0, 1, "Play 0 1"},
      {SCENE_STAGE, SCENE_WORLDMAP, false, 0, 2, "Play 0 2 pause force"},
      {SCENE_STAGE, SCENE_BATTLE, false, 0, 2, "Resume 0 2 pause"},
      {SCENE_STAGE, SCENE_BATTLE, true, 0, 2, "Play 0 2 pause force"},  // an event page names new music
      {SCENE_STAGE, SCENE_STAGE, true, 0, 2, "Play 0 2 pause force"},
      {SCENE_STAGE, SCENE_CAMP, false, 0, 2, "none"},
      {SCENE_BATTLE, SCENE_STAGE, false, 1, 3, "Play 1 3 force"},
      {5, SCENE_STAGE, false, 0, 0, "none"},
      {-1, SCENE_STAGE, false, 0, 0, "none"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Describe(MusicRule(c.current, c.prev, c.page, c.channel, c.track)), c.call)
        << c.current << " after " << c.prev;
}

TEST(DebugKeys, ChangeTheGameAsATestPlayAsks) {
  FillFixtureDatabases();
  StartFixtureGame();
  FriendData& lead = g_Party[0];
  ASSERT_NE(lead.m_nClass, 0);

  const int level = lead.m_nLevel;
  EXPECT_TRUE(ApplyDebugKey(VK_F1));
  EXPECT_EQ(lead.m_nLevel, level + 1);
  EXPECT_TRUE(ApplyDebugKey(VK_F1 + 1));
  EXPECT_EQ(lead.m_nLevel, level + 2);

  struct Money {
    int key, before, after;
    int* field;
  };
  // F3 adds 100 money and F4 adds 10 scout points, each held to a limit: 999950 + 100 stops at
  // 999999, and 995 + 10 stops at 1000.
  const Money money[] = {
      {VK_F1 + 2, 999950, 999999, &g_GameProgress.m_nMoney},
      {VK_F1 + 2, 10, 110, &g_GameProgress.m_nMoney},
      {VK_F1 + 3, 995, 1000, &g_GameProgress.m_nScoutPoint},
      {VK_F1 + 3, 1, 11, &g_GameProgress.m_nScoutPoint},
  };
  for (const Money& m : money) {
    *m.field = m.before;
    ApplyDebugKey(m.key);
    EXPECT_EQ(*m.field, m.after) << m.before;
  }

  lead.m_bActed = 1;
  ApplyDebugKey(VK_F1 + 4);
  EXPECT_EQ(lead.m_bActed, 0);

  lead.m_Param[0].m_nNow = 1;
  ApplyDebugKey(VK_F1 + 5);  // no battle: the party is healed
  EXPECT_EQ(lead.m_Param[0].m_nNow, lead.m_Param[0].m_nBase);

  ApplyDebugKey(VK_F1 + 7);
  for (int id = 1; id < g_ItemTable.count(); ++id) EXPECT_GE(g_GameProgress.GetItemCount(id), 1) << id;
  // The list grows to the length of the skill table, while CountSkills comes to one less; the item
  // loop above leaves out id 0 as well.
  EXPECT_EQ(lead.m_Skills.count(), g_SkillTable.count());
  EXPECT_EQ(lead.CountSkills(), g_SkillTable.count() - 1);

  // F6 in a battle heals the battle's copy only.
  {
    // Lowered before the copy is made, so both start at 1 and it shows which of them the key
    // heals.
    lead.m_Param[0].m_nNow = 1;
    BattleScene fight;
    fight.m_Friend.CopyFromFriend(&lead);
    g_SceneManager.m_lpBattle = &fight;
    ApplyDebugKey(VK_F1 + 5);
    // The manager must let go of the scene before fight leaves this block, or it would keep a
    // dangling pointer.
    g_SceneManager.m_lpBattle = nullptr;
    EXPECT_EQ(fight.m_Friend.Now(0), fight.m_Friend.Max(0));
    EXPECT_EQ(lead.m_Param[0].m_nNow, 1);
  }

  // F7 clears a stage, but not while a battle runs.
  Scene stage, battle;
  g_SceneManager.m_lpStage = &stage;
  g_SceneManager.m_lpBattle = &battle;
  // Starting values that differ from the expected 27 and 0, so a change to either field shows.
  stage.m_nState = 5;
  stage.m_nStep = 3;
  // With a battle set the key must leave the stage alone; once the pointer is cleared below, the
  // same key works.
  ApplyDebugKey(VK_F1 + 6);
  EXPECT_EQ(stage.m_nState, 5);
  g_SceneManager.m_lpBattle = nullptr;
  ApplyDebugKey(VK_F1 + 6);
  EXPECT_EQ(stage.m_nState, 27);
  EXPECT_EQ(stage.m_nStep, 0);
  g_SceneManager.m_lpStage = nullptr;

  EXPECT_FALSE(ApplyDebugKey(VK_F1 + 8));  // F9 has no change
  EXPECT_FALSE(ApplyDebugKey(VK_ESCAPE));
  ClearFixtureDatabases();
}

namespace {

// The main window alone (no start-up), after a good start in window mode,
// started by the tool; the close runs with no worker thread.
struct CloseCase {
  bool minimised;
  // Whether the close should rewrite Window.dat; if not, its old content must survive.
  bool wantSaved;
};

void RunClose(const CloseCase& c) {
  TempGameDir dir;
  dir.MakeDir("user_data");
  dir.MakeDir("run");
  // Set before the peer is made, so that whatever goes under the runtime folder stays inside this
  // test's temporary one.
  setenv("XDG_RUNTIME_DIR", (dir.path() + "/run").c_str(), 1);
  // Not a placement record, so an untouched file is easily told from a rewritten one.
  dir.WriteFile("user_data/Window.dat", "old");
  ToolPeer tool;
  ASSERT_TRUE(tool.ok());
  g_bInitialized = true;
  g_bFromTool = 1;
  g_SystemIni.m_nWindowMode = 1;
  g_GameWindow.Setup(640, 480, 100, 100, 640, 480, WS_POPUP | WS_CAPTION);
  HWND hwnd = CreateMainWindow(WndProc, 100, 100, 640, 480);
  ASSERT_NE(hwnd, nullptr);
  // No start-up runs here to hand the handle over, so the test does it. The close must leave both
  // m_hWnd and g_hWnd null.
  g_GameWindow.m_hWnd = hwnd;
  SetMainWindowHandle(hwnd);
  // Moves away from the 100, 100 of the creation, so the saved record shows whether the current
  // position was used.
  g_GameWindow.Move(30, 40);
  ShowWindow(hwnd, SW_SHOWNORMAL);
  // The window must count as minimised before the close is handled, since that decides whether the
  // placement is written.
  if (c.minimised) ScriptWindowEvent(WindowEvent{WindowEventKind::Minimized});
  // A faulty loop posts its close many times: the handler runs once.
  PostCloseToMainWindow();
  PostCloseToMainWindow();
  MSG m;
  while (GetMessage(&m)) DispatchMessage(&m);
  EXPECT_EQ(m.wParam, 0u);
  EXPECT_EQ(g_hWnd.load(), nullptr);
  EXPECT_EQ(g_GameWindow.m_hWnd, nullptr);
  std::string saved = TempGameDir::ReadFile("user_data/Window.dat");
  if (c.wantSaved) {
    // 30, 40 is the position after the move and 640, 480 the size; 100, 100 here would mean a
    // stale position.
    EXPECT_EQ(saved, RecordBytes().I32s({410, 5, 30, 40, 640, 480, 0, 0}).bytes());
  } else {
    EXPECT_EQ(saved, "old");
  }
  std::vector<ToolNotice> notices = tool.WaitFor(1, 2000);
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0].dwData, 0);
  EXPECT_EQ(notices[0].value, 1);
  EXPECT_EQ(notices[0].windowId, 0u);  // the handle is cleared before the notice
  EXPECT_TRUE(g_GameWindow.m_bClosing);
  unsetenv("XDG_RUNTIME_DIR");
}

}  // namespace

TEST(GameWindowClose, SavesThePlacementEndsTheWorkersAndTellsTheTool) { RunClose({false, true}); }

// Only the file differs from the case above: the handles must still be cleared and the tool still
// told.
TEST(GameWindowClose, AMinimisedWindowKeepsThePlacementFile) { RunClose({true, false}); }
