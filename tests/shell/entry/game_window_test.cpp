#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/chara_data.h"
#include "data/game_progress.h"
#include "data/land_item_data.h"
#include "data/skill_class_data.h"
#include "platform/window/main_window.h"
#include "shell/entry/game_window.h"
#include "shell/scene.h"
#include "tests/support/fixture_game.h"

namespace {

std::string Describe(const BgmCall& c) {
  switch (c.kind) {
    case BgmCall::Play:
      return "Play " + std::to_string(c.channel) + " " + std::to_string(c.track) + (c.pauseMidi ? " pause" : "") +
             (c.force ? " force" : "");
    case BgmCall::Resume:
      return "Resume " + std::to_string(c.channel) + " " + std::to_string(c.track) + (c.pauseMidi ? " pause" : "");
    default:
      return "none";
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
  EXPECT_EQ(lead.m_Skills.count(), g_SkillTable.count());
  EXPECT_EQ(lead.CountSkills(), g_SkillTable.count() - 1);

  // F7 clears a stage, but not while a battle runs.
  Scene stage, battle;
  g_SceneManager.m_lpStage = &stage;
  g_SceneManager.m_lpBattle = &battle;
  stage.m_nState = 5;
  stage.m_nStep = 3;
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
