/*
 * Runs the real stage scene frame by frame on headless drawing, sound, input and window layers.
 * SetUp builds the global state, EnterStage loads a stage and sets the scene numbers, and
 * RunFrames drives the manager while collecting sounds and messages. Two derived fixtures carry on
 * from there, first to the placement menu and then to an attack. The destructor undoes the set-up
 * instead of a TearDown, so it also has to handle a SetUp that stopped early.
 */
#include "tests/support/stage_env.h"

#include <cstring>

#include "data/game_progress.h"
#include "data/stage_data.h"
#include "data/system_data.h"
#include "data/worldmap_data.h"
#include "game/cursor_stack.h"
#include "game/frame_services_game.h"
#include "media/draw/blit.h"
#include "media/draw/device.h"
#include "media/draw/font.h"
#include "media/draw/palette.h"
#include "media/draw/surface.h"
#include "media/input/input.h"
#include "media/sound/ds.h"
#include "platform/core/clock.h"
#include "platform/input/input_devices.h"
#include "platform/window/message.h"
#include "shell/frame_services.h"
#include "shell/scene.h"
#include "shell/window_link.h"
#include "tests/support/fixture_game.h"
#include "tests/support/font_fixture.h"
#include "tests/support/report_log.h"
#include "tools/samplegame/sample_art.h"

namespace {
constexpr int kStartupSheets[] = {1, 14};

std::vector<std::pair<int, int>> g_music;
bool g_closed = false;
// Kept as a global because the static pixel checks cannot reach draw_.
int g_tolerance = 0;  // the pixel checks' tolerance of the mode (16 bits: one level)

LRESULT MainProc(HWND, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_GAME_BGM) g_music.emplace_back(static_cast<int>(wParam), static_cast<int>(lParam));
  if (msg == WM_CLOSE) g_closed = true;
  return 0;
}

void Pump() {
  MSG msg;
  while (PeekMessage(&msg, PM_REMOVE)) DispatchMessage(&msg);
}

// Besides deleting the scenes, clears the scene numbers and the keep flag, so that no test starts
// from another's position.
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
  g_tolerance = draw_.tolerance();
  // The system database whole (resetting keeps menu flags an earlier test set).
  g_SystemData = SystemData();
  FillFixtureDatabases();
  OpenTestReportLog();
  // The sample game's pictures and its palette, which every colour of a test
  // then refers to.
  ASSERT_TRUE(WriteSamplePictures());
  ASSERT_TRUE(DDLoadPaletteFromFile(g_Palette, g_SurfaceDef[0].szFile, 0));
  std::memcpy(g_PaletteWork, g_Palette, sizeof(g_Palette));
  ASSERT_TRUE(DDSetTransmit(g_SurfaceDef[0].szFile));
  ASSERT_TRUE(WriteFixtureGame());
  se_ = std::make_unique<SoundEffectLog>();
  ASSERT_TRUE(se_->ok());
  g_music.clear();
  g_closed = false;
  window_ = CreateMessageWindow(MainProc);
  SetMainWindowHandle(window_);
  DDResetFades();
  FakeClockEnable(1000);
  ResetSceneManager();
  g_SceneManager.SetFrameRate(60);
  const double scale = g_SceneManager.m_dFrameScale;
  g_Input.at(0) = InputState();
  // The repeat counts are scaled by the manager's frame scale, so they come after SetFrameRate. A
  // scale of 2 would give 36 and 12.
  g_Input.at(0).SetRepeat(static_cast<int>(18 * scale), static_cast<int>(6 * scale));
  SetDefaultKeyConfig(&g_KeyConfig);
  ASSERT_TRUE(DDCreateSurfaceTable(g_SD, kStartupSheets, 2));
  DDShiftPaletteIndex(&g_SD[14]);
  // The result is stored before it is asserted, because the destructor uses it to decide whether
  // there are fonts to release.
  fontsOk_ = DDCreateFontTable(g_Font, g_FontDef, 3);
  ASSERT_TRUE(fontsOk_);
  g_FrameServices = GameFrameServices(nullptr);
  g_SceneCreate[SCENE_STAGE] = CreateStageScene;
  g_CursorStack.Clear();
  InputScriptLoad("");
}

// Scenes are deleted first, while the services, sounds, fonts and surfaces they may use are still
// in place.
StageSceneTest::~StageSceneTest() {
  ResetSceneManager();
  g_SceneCreate[SCENE_STAGE] = nullptr;
  g_FrameServices = DefaultFrameServices();
  g_CursorStack.Clear();
  InputScriptLoad("");
  g_Input.at(0) = InputState();
  se_.reset();
  if (fontsOk_)
    for (Font& f : g_Font) f.Release();
  for (int sheet : kStartupSheets) DDReleaseSD(&g_SD[sheet]);
  if (window_) {
    SetMainWindowHandle(nullptr);
    DestroyWindow(window_);
  }
  FakeClockDisable();
  // The fonts come after the log in SetUp, so this flag also means that the log was opened. It is
  // read last, to include what the clean-up above wrote.
  if (fontsOk_) {
    for (const std::string& line : ReportLogLines()) EXPECT_EQ(line.find("Vector"), std::string::npos) << line;
  }
}

// Starts the fixture game before loading the stage, then sets the progress and scene numbers by
// hand. A failed load returns early and leaves those numbers as they were.
void StageSceneTest::EnterStage(const char* stageFile, int stageNo, bool withEvents) {
  StartFixtureGame();
  ASSERT_EQ(LoadStageFile(stageFile), 1);
  if (!withEvents) g_StageData.m_Events.clear();
  g_GameProgress.m_nStageNo = stageNo;
  // Stays null when no world map entry names the file; if several do, the last one is taken.
  g_GameProgress.m_lpWorldEntry = nullptr;
  for (WorldMapNode& node : g_WorldMapData.m_Nodes)
    for (WorldMapEntry& entry : node.m_Entries)
      if (entry.m_strStageFile == stageFile) g_GameProgress.m_lpWorldEntry = &entry;
  g_SceneManager.m_nPrev = SCENE_WORLDMAP;
  // With the current and next scene equal, no change of scene is waiting when the first frame
  // runs.
  g_SceneManager.m_nCurrent = g_SceneManager.m_nNext = SCENE_STAGE;
}

void StageSceneTest::RunFrames(int n) {
  for (int i = 0; i < n; ++i) {
    g_SceneManager.Frame();
    // Sounds are taken after each frame, so the list follows frame order; effects of the same
    // frame come in ascending number.
    for (int se : se_->Take()) sounds_.push_back(SoundEffectName(se));
    Pump();
  }
}

// Stage() is null until a frame has made the object, so it is tested each time. The last line
// checks once more, as the final frame may have reached the state.
bool StageSceneTest::RunUntilState(int state, int limit) {
  for (int i = 0; i < limit; ++i) {
    if (Stage() && Stage()->m_nState == state) return true;
    RunFrames(1);
  }
  return Stage() && Stage()->m_nState == state;
}

void StageSceneTest::Press(const std::string& key) {
  // For Z the script reads "0 Z down" and "1 Z up", so the two frames below play it to its end.
  ASSERT_TRUE(InputScriptLoad("0 " + key + " down\n1 " + key + " up\n"));
  RunFrames(2);
}

std::vector<std::string> StageSceneTest::TakeSounds() {
  std::vector<std::string> out;
  out.swap(sounds_);
  return out;
}

std::vector<std::pair<int, int>> StageSceneTest::TakeMusic() {
  // Delivers messages still queued, such as one posted outside RunFrames, before the list is
  // handed over.
  Pump();
  std::vector<std::pair<int, int>> out;
  out.swap(g_music);
  return out;
}

bool StageSceneTest::TakeClose() {
  Pump();
  const bool closed = g_closed;
  g_closed = false;
  return closed;
}

bool StageSceneTest::PixelIs(int x, int y, int pal) {
  const uint32_t px = ReadRgbAt(&g_BackBuffer, x, y);
  // A tolerance of 0 asks for the exact colour.
  return g_tolerance ? NearRgb(px, SampleColour(pal), g_tolerance) : px == SampleColour(pal);
}

bool StageSceneTest::IsColour(uint32_t rgb, int pal) {
  return g_tolerance ? NearRgb(rgb, SampleColour(pal), g_tolerance) : rgb == SampleColour(pal);
}

void StagePlacementTest::SetUp() {
  StageSceneTest::SetUp();
  // A skip or fatal failure in the base SetUp returns only from that function, so it has to be
  // checked here before going on.
  if (IsSkipped() || HasFatalFailure()) return;
  EnterStage(kFixtureStage1);
  // She joins before the first frame runs, so the stage already finds her in the party when it is
  // entered.
  if (withMina_) AddPartyMember(g_FriendTable.at(2));
  ASSERT_TRUE(RunUntilState(STAGE_PLACEMENU));
  s_ = Stage();
  allen_ = &g_Party[0];
  if (withMina_) mina_ = &g_Party[1];
  // Drops the sounds made on the way to the menu, so a test sees only its own.
  TakeSounds();
}

void StageAttackTest::SetUp() {
  StagePlacementTest::SetUp();
  if (IsSkipped() || HasFatalFailure()) return;
  g_SceneCreate[SCENE_BATTLE] = battle_;
  allen_->m_bPlaced = 1;  // as the placement and a move left it
  // Puts him on the cell directly left of (9, 2), the one whose land Attack uses.
  s_->PutUnit(allen_, 8, 2);
  TakeMusic();
}

// Removes the battle maker; the scenes themselves are deleted later, in the base destructor.
void StageAttackTest::TearDown() {
  g_SceneCreate[SCENE_BATTLE] = nullptr;
  StagePlacementTest::TearDown();
}

// Fills in by hand what the battle scene is to find: the acting unit, both opponents and the land
// of the enemy's cell (9, 2). The next scene is set before the stage is put into its leave state.
void StageAttackTest::Attack() {
  s_->m_lpActor = allen_;
  s_->m_lpBattleFriend = allen_;
  s_->m_lpBattleEnemy = s_->m_Enemies[0];
  s_->m_nBattleLand = GetMapChip(9, 2);
  g_SceneManager.m_nNext = SCENE_BATTLE;
  s_->SetState(STAGE_LEAVE);
}
