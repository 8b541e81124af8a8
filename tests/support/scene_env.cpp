/*
 * Builds a headless world around g_SceneManager for each test and takes it down again. SetUp
 * prepares pictures, fonts, sounds and game data, fills g_SceneCreate and hooks up a message
 * window whose procedure records music and close messages in globals. Frame then feeds one frame
 * of input, runs the manager once, collects the sounds and dispatches waiting messages. The Take
 * functions hand over what was collected and empty the store, so each call reports only what is
 * new.
 */
#include "tests/support/scene_env.h"

#include <cstring>

#include "data/event_data.h"
#include "data/worldmap_data.h"
#include "game/cursor_stack.h"
#include "game/title/title_scene.h"
#include "media/draw/blit.h"
#include "media/draw/device.h"
#include "media/draw/palette.h"
#include "platform/window/message.h"
#include "shell/frame_services.h"
#include "shell/scene.h"
#include "shell/window_link.h"
#include "tests/support/fixture_game.h"
#include "tests/support/report_log.h"

namespace {

std::vector<std::pair<int, int>> g_music;
bool g_closed = false;

// A window procedure is a plain function without access to the fixture, so it records into the
// file's globals, which SetUp resets.
LRESULT MainProc(HWND, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_GAME_BGM) g_music.emplace_back(static_cast<int>(wParam), static_cast<int>(lParam));
  if (msg == WM_CLOSE) g_closed = true;
  return 0;
}

// A scene that only exists and runs, in the place of one a test does not
// drive.
class StandInScene final : public SceneBase {
 public:
  StandInScene() : SceneBase(3, kStates) {}
  static const Handler kStates[2];
};
const SceneBase::Handler StandInScene::kStates[2] = {&SceneBase::StateFadeIn, &SceneBase::StateLeave};
SceneBase* MakeStandIn() { return new StandInScene; }

// The default services with only the fill and the cursor clear replaced by versions that act on
// the real globals.
FrameServices SceneServices() {
  FrameServices s = DefaultFrameServices();
  s.FillBackBuffer = [](DWORD pal) { DDFillSurface(&g_BackBuffer, pal); };
  s.ClearCursorStack = [] { g_CursorStack.Clear(); };
  return s;
}

}  // namespace

// A skip or a failed assertion returns from here at once, yet TearDown still runs, so it has to
// cope with members that were never set.
void SceneTest::SetUp() {
  if (!HaveJapaneseFont()) GTEST_SKIP() << "no font installed";
  ASSERT_TRUE(draw_.ok());
  // The sample palette replaces the drawing fixture's before anything is
  // drawn or made from it, as start-up loads the game's own.
  ASSERT_TRUE(WriteSamplePictures());
  ASSERT_TRUE(DDLoadPaletteFromFile(g_Palette, g_SurfaceDef[0].szFile, 0));
  // The working palette starts as a copy of the loaded one, so both hold the sample colours.
  std::memcpy(g_PaletteWork, g_Palette, sizeof(g_Palette));
  ASSERT_TRUE(DDSetTransmit(g_SurfaceDef[0].szFile));
  fonts_ = std::make_unique<FontFixture>(draw_);
  ASSERT_TRUE(fonts_->ok());
  OpenTestReportLog();
  se_ = std::make_unique<SoundEffectLog>();
  ASSERT_TRUE(se_->ok());
  ASSERT_TRUE(WriteFixtureGame());
  g_WorldMapData = FixtureWorldMap();
  g_StartEvent = FixtureStartEvent();
  g_music.clear();
  g_closed = false;
  window_ = CreateMessageWindow(MainProc);
  SetMainWindowHandle(window_);
  g_FrameServices = SceneServices();
  for (auto& fn : g_SceneCreate) fn = MakeStandIn;
  g_SceneCreate[SCENE_TITLE] = CreateTitleScene;
  // A fresh manager replaces the whole old state, so the frame rate has to be set after this
  // assignment.
  g_SceneManager = SceneManager{};
  g_SceneManager.SetFrameRate(60);
  g_CursorStack.Clear();
  g_Input.at(0) = InputState{};
  DDResetFades();
}

void SceneTest::TearDown() {
  // Scenes go first, while the services, window, sounds and fonts they may use still exist.
  g_SceneManager.DeleteAll();
  for (auto& fn : g_SceneCreate) fn = nullptr;
  g_FrameServices = DefaultFrameServices();
  g_CursorStack.Clear();
  g_Input.at(0) = InputState{};
  if (window_) {
    SetMainWindowHandle(nullptr);
    DestroyWindow(window_);
    window_ = nullptr;
  }
  se_.reset();
  // Without a fonts object SetUp stopped before opening the log, so there is nothing to read.
  if (!fonts_) return;
  fonts_.reset();
  // A log line containing "Vector" fails the test, even when its own checks passed.
  for (const std::string& line : ReportLogLines()) EXPECT_EQ(line.find("Vector"), std::string::npos) << line;
}

void SceneTest::Frame(WORD dir, WORD buttons) {
  InputState& in = g_Input.at(0);
  in.wDir = dir;
  in.wButton = buttons;
  g_SceneManager.Frame();
  // Input lasts for this single frame; without the reset the next call to the manager would see it
  // as still held.
  in.wDir = 0;
  in.wButton = 0;
  for (int se : se_->Take()) sounds_.push_back(SoundEffectName(se));
  MSG msg;
  while (PeekMessage(&msg, PM_REMOVE)) DispatchMessage(&msg);
}

// Looks before each frame and once more after the last, so limit 0 only tests the present state
// and runs nothing.
bool SceneTest::RunUntil(int type, int state, int limit) {
  for (int i = 0; i <= limit; ++i) {
    if (g_SceneManager.m_nCurrent == type && State(type) == state) return true;
    if (i < limit) Frame();
  }
  return false;
}

std::vector<std::string> SceneTest::TakeSounds() {
  std::vector<std::string> out;
  out.swap(sounds_);
  return out;
}

std::vector<std::pair<int, int>> SceneTest::TakeMusic() {
  std::vector<std::pair<int, int>> out;
  out.swap(g_music);
  return out;
}

// A posted close reaches MainProc only when messages are dispatched, so the queue is emptied
// before the flag is read.
bool SceneTest::TakeClose() {
  MSG msg;
  while (PeekMessage(&msg, PM_REMOVE)) DispatchMessage(&msg);
  bool closed = g_closed;
  g_closed = false;
  return closed;
}

// The value -100 stands for a scene that has no object.
int SceneTest::State(int type) const {
  SceneBase* scene = g_SceneManager.Scene(type);
  return scene ? scene->m_nState : -100;
}

bool SceneTest::PixelIs(int x, int y, int pal) { return ReadRgbAt(&g_BackBuffer, x, y) == SampleColour(pal); }

bool SceneTest::CellAt(int x, int y, const SampleCell& cell) {
  return PixelIs(x + cell.probeX, y + cell.probeY, cell.colour);
}
