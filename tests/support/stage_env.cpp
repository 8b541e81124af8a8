#include "tests/support/stage_env.h"

#include <cstring>

#include "data/game_progress.h"
#include "data/worldmap_data.h"
#include "game/cursor_stack.h"
#include "game/frame_services_game.h"
#include "media/draw/blit.h"
#include "media/draw/font.h"
#include "media/draw/palette.h"
#include "media/draw/surface.h"
#include "media/input/input.h"
#include "media/sound/ds.h"
#include "platform/core/clock.h"
#include "platform/input/input_devices.h"
#include "shell/frame_services.h"
#include "shell/scene.h"
#include "tests/support/fixture_game.h"
#include "tests/support/font_fixture.h"

namespace {
constexpr int kStartupSheets[] = {1, 14};

void ResetSceneManager() {
  g_SceneManager.DeleteAll();
  g_SceneManager.m_nCurrent = g_SceneManager.m_nNext = g_SceneManager.m_nPrev = 0;
  g_SceneManager.m_bKeepScenes = 0;
}
}  // namespace

StageSceneTest::StageSceneTest(DrawMode mode) : draw_(mode) {}

void StageSceneTest::SetUp() {
  if (!HaveJapaneseFont()) GTEST_SKIP() << "no font installed";
  ASSERT_TRUE(draw_.ok());
  FakeClockEnable(1000);
  ResetSceneManager();
  g_SceneManager.SetFrameRate(60);
  const double scale = g_SceneManager.m_dFrameScale;
  g_Input.at(0) = InputState();
  g_Input.at(0).SetRepeat(static_cast<int>(18 * scale), static_cast<int>(6 * scale));
  SetDefaultKeyConfig(&g_KeyConfig);
  // A missing picture shows its box and leaves the surface blank; the tests
  // that look at pixels write the pictures first.
  if (DDCreateSurfaceTable(g_SD, kStartupSheets, 2)) DDShiftPaletteIndex(&g_SD[14]);
  fontsOk_ = DDCreateFontTable(g_Font, g_FontDef, 3);
  ASSERT_TRUE(fontsOk_);
  // Without a sound device every play is silent, but each system sound has
  // its slot as start-up leaves them.
  g_BufferGrope.assign(static_cast<size_t>(SE_COUNT), BufferGrope());
  g_FrameServices = GameFrameServices(nullptr);
  g_SceneCreate[SCENE_STAGE] = CreateStageScene;
  g_CursorStack.Clear();
  InputScriptLoad("");
}

StageSceneTest::~StageSceneTest() {
  ResetSceneManager();
  g_SceneCreate[SCENE_STAGE] = nullptr;
  g_FrameServices = DefaultFrameServices();
  g_CursorStack.Clear();
  InputScriptLoad("");
  g_Input.at(0) = InputState();
  g_BufferGrope.clear();
  if (fontsOk_)
    for (Font& f : g_Font) f.Release();
  for (int sheet : kStartupSheets) DDReleaseSD(&g_SD[sheet]);
  FakeClockDisable();
}

void StageSceneTest::EnterStage(const char* stageFile, int stageNo) {
  ASSERT_TRUE(WriteFixtureGame());
  StartFixtureGame();
  ASSERT_EQ(LoadStageFile(stageFile), 1);
  g_GameProgress.m_nStageNo = stageNo;
  g_GameProgress.m_lpWorldEntry = nullptr;
  for (WorldMapNode& node : g_WorldMapData.m_Nodes)
    for (WorldMapEntry& entry : node.m_Entries)
      if (entry.m_strStageFile == stageFile) g_GameProgress.m_lpWorldEntry = &entry;
  g_SceneManager.m_nPrev = SCENE_WORLDMAP;
  g_SceneManager.m_nCurrent = g_SceneManager.m_nNext = SCENE_STAGE;
}

void StageSceneTest::RunFrames(int n) {
  for (int i = 0; i < n; ++i) g_SceneManager.Frame();
}

bool StageSceneTest::RunUntilState(int state, int limit) {
  for (int i = 0; i < limit; ++i) {
    if (Stage() && Stage()->m_nState == state) return true;
    g_SceneManager.Frame();
  }
  return Stage() && Stage()->m_nState == state;
}

void StageSceneTest::Press(const std::string& key) {
  ASSERT_TRUE(InputScriptLoad("0 " + key + " down\n1 " + key + " up\n"));
  RunFrames(2);
}
