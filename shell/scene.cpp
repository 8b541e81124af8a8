/*
 * Runs the game one frame at a time: the frame is paced, input polled, the current scene's object
 * made if needed, its state handler run and the back buffer presented. A scene hands over through
 * FinishLeave, which makes m_nNext current but deletes nothing; EnsureScene makes and deletes the
 * objects in the next frame. SetFrameRate has to run before the first frame, since pacing and
 * presenting use m_nFrameRate, which starts at 0.
 */
#include "shell/scene.h"

#include "platform/core/clock.h"
#include "shell/frame_services.h"
#include "shell/log.h"
#include "shell/window_link.h"

SceneCreateFn g_SceneCreate[SCENE_COUNT] = {};
SceneManager g_SceneManager;
int g_bPresentByCopy = 0;

void SceneBase::Frame() {
  g_FrameServices.InputRepeatTrigger(m_nOneShotMask);
  if (m_nState == -1) {
    // The 0 is stored after Enter returns, so a state that Enter sets is overwritten; handler 0
    // then runs in this same frame.
    Enter();
    m_nState = 0;
  }
  if (m_nState < 0 || m_nState >= m_nStateCount) {
    // A good state does not clear m_nReportedState, so with five entries the states 7, 2, 7 give
    // one line.
    if (m_nState != m_nReportedState) ReportLogF("err Scene state [%d] ( %d )", m_nState, m_nStateCount);
    m_nReportedState = m_nState;
    return;
  }
  (this->*m_lpStates[m_nState])();
}

// A switch and not an index, because storage order differs from type order: the world map is type
// 2 but stored last.
SceneBase** SceneManager::Slot(int type) {
  switch (type) {
    case SCENE_TITLE: return &m_lpTitle;
    case SCENE_CAMP: return &m_lpCamp;
    case SCENE_WORLDMAP: return &m_lpWorldMap;
    case SCENE_STAGE: return &m_lpStage;
    case SCENE_BATTLE: return &m_lpBattle;
    default: return nullptr;
  }
}

SceneBase* SceneManager::Scene(int type) {
  SceneBase** slot = Slot(type);
  return slot ? *slot : nullptr;
}

void SceneManager::EnsureScene(int type) {
  // A type outside the table equals no t, so with the keep flag at 0 all five objects go.
  if (!m_bKeepScenes) {
    for (int t = 0; t < SCENE_COUNT; ++t) {
      if (t == type) continue;
      SceneBase** slot = Slot(t);
      delete *slot;
      *slot = nullptr;
    }
  }
  SceneBase** slot = Slot(type);
  if (!slot) {
    if (type != m_nReportedType) ReportLogF("err Scene type [%d]", type);
    m_nReportedType = type;
    return;
  }
  if (*slot || !g_SceneCreate[type]) return;
  *slot = g_SceneCreate[type]();
  if (!*slot) NoMemoryBox();
}

void SceneManager::DeleteAll() {
  for (SceneBase** slot : {&m_lpTitle, &m_lpCamp, &m_lpStage, &m_lpBattle, &m_lpWorldMap}) {
    delete *slot;
    *slot = nullptr;
  }
}

void WaitNextFrame() {
  int backEnd = g_FrameServices.BackEnd();
  if (backEnd != BACKEND_DDRAW_WINDOW && backEnd != BACKEND_DDRAW_FULL) return;
  while (!g_FrameServices.FrameLimiter(static_cast<unsigned>(g_SceneManager.m_nFrameRate))) Sleep(1);
}

void SceneManager::Frame() {
  WaitNextFrame();
  g_FrameServices.TimeMark();
  int backEnd = g_FrameServices.BackEnd();
  if (backEnd == BACKEND_DDRAW_WINDOW || backEnd == BACKEND_DDRAW_FULL) g_FrameServices.DDRestore();
  g_FrameServices.PollInput();
  EnsureScene(m_nCurrent);
  if (SceneBase* scene = Scene(m_nCurrent)) scene->Frame();
  int fps = g_FrameServices.CountFPS(1);
  if (g_FrameServices.TestMode() == 1) g_FrameServices.PrintFPS(fps);
  PresentFrame();
}

void SceneManager::PresentFrame() {
  switch (g_FrameServices.BackEnd()) {
    case BACKEND_DIRECT3D:
      // SendMessage returns only once the main window has handled the message, so the calling
      // thread draws nothing during the rebuild.
      if (!g_FrameServices.DDFlip(m_nFrameRate)) SendMessage(g_hWnd.load(), WM_GAME_RESTORE, 0, 0);
      break;
    case BACKEND_DDRAW_WINDOW: g_FrameServices.DDPresentWindow(m_nFrameRate <= 60); break;
    case BACKEND_DDRAW_FULL: g_FrameServices.DDPresentFullScreen(!g_bPresentByCopy && m_nFrameRate <= 60); break;
    default: break;
  }
}

void SceneManager::SetFrameRate(int frameRate) {
  if (frameRate <= 0) {
    ReportLogF("err FrameRate [%d] : 60", frameRate);
    frameRate = 60;
  }
  // Rate 30 gives scale 0.5, inverse 2 and fade speed 20; rate 120 gives 2, 0.5 and 5.
  m_nFrameRate = frameRate;
  m_dFrameScale = frameRate * (1.0 / 60);
  m_dFrameScaleInv = 60.0 / frameRate;
  // Above 600 frames per second the step would truncate to 0 and no fade
  // would ever end.
  m_nFadeSpeed = static_cast<int>(10 * m_dFrameScaleInv);
  if (m_nFadeSpeed < 1) m_nFadeSpeed = 1;
}

namespace {
// What each scene does once its fade-out has completed.
struct LeaveRule {
  bool clearCursor;
  int state;  // the leaving object's next state; -2 leaves it as it is
  int keep;   // the keep flag afterwards; -1 leaves it as it is
};
constexpr int kUnchanged = -2;
const LeaveRule kLeaveRules[SCENE_COUNT] = {
    {true, kUnchanged, -1},  // title (its object is deleted next frame)
    {false, -1, -1},         // camp menu
    {true, kUnchanged, -1},  // world map (deleted next frame)
    {false, -1, -1},         // stage: see below for the battle
    {false, -1, 0},          // battle
};
}  // namespace

void SceneManager::FinishLeave(SceneBase& scene, int ownType) {
  if (ownType < 0 || ownType >= SCENE_COUNT) return;
  LeaveRule rule = kLeaveRules[ownType];
  // The stage survives a battle: kept, and resumed in state 0 without Enter.
  if (ownType == SCENE_STAGE && m_nNext != SCENE_WORLDMAP) rule = LeaveRule{false, 0, 1};
  g_FrameServices.FillBackBuffer(16);
  if (rule.clearCursor) g_FrameServices.ClearCursorStack();
  // Going from stage to battle sets the flag to 1, so the next EnsureScene spares the stage;
  // leaving the battle sets 0, and the EnsureScene after that deletes all but the new current
  // type.
  if (rule.keep >= 0) m_bKeepScenes = rule.keep;
  if (rule.state != kUnchanged) {
    scene.m_nState = rule.state;
    scene.m_nStep = 0;
  }
  m_nPrev = ownType;
  m_nCurrent = m_nNext;
}
