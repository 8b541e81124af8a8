/*
 * Handles the main window's messages: WndProc passes each one to g_GameWindow, whose OnMessage
 * picks the handler. WM_CLOSE stops the music and the worker threads before it destroys the
 * window; WM_DESTROY then posts the quit. Music requests go through MusicRule, which decides from
 * the scenes alone, and CallBgm carries out its answer. In a run started from the tool, debug keys
 * change game data while the workers are suspended. FrameWindow keeps the client rectangle, from
 * which CalcFrame derives the outer size.
 */
#include "shell/entry/game_window.h"

#include <algorithm>

#include "data/chara_data.h"
#include "data/game_progress.h"
#include "data/land_item_data.h"
#include "data/skill_class_data.h"
#include "game/battle/battle_scene.h"
#include "game/stage/stage_scene.h"
#include "media/draw/palette.h"
#include "media/draw/restore.h"
#include "media/draw/surface.h"
#include "media/music/bgm.h"
#include "platform/window/main_window.h"
#include "platform/window/tool_link.h"
#include "shell/entry/settings.h"
#include "shell/entry/startup.h"
#include "shell/log.h"
#include "shell/scene.h"
#include "shell/thread.h"
#include "shell/window_link.h"

const char* const kGameWindowClass = "Vellumtide";
const char* const kToolWindowClass = "Vellumtide_Editor";
const char* const kToolWindowCaption = "Vellumtide";

GameWindow g_GameWindow;
RECT g_rcClientScreen{};

namespace {

// A hung tool must not hang start-up or shut-down.
constexpr DWORD kToolNoticeWaitMs = 2000;

// ---- the debug keys of a test play ----

template <class F>
void ForEachUnit(F f) {
  // Party records with class 0 are passed over, here and in KeyLevelUpFirst.
  for (FriendData& unit : g_Party)
    if (unit.m_nClass != 0) f(unit);
}

void LevelUpOne(CharaData& unit) {
  unit.m_nExp = 100;
  unit.LevelUp();
}

void KeyLevelUpFirst() {
  if (!g_Party.empty() && g_Party[0].m_nClass != 0) LevelUpOne(g_Party[0]);
}
void KeyLevelUpAll() { ForEachUnit(LevelUpOne); }
// The sum is held to the limit: 999950 + 100 ends at 999999.
void KeyMoney() { g_GameProgress.m_nMoney = std::clamp(g_GameProgress.m_nMoney + 100, 0, 999999); }
void KeyScout() { g_GameProgress.m_nScoutPoint = std::clamp(g_GameProgress.m_nScoutPoint + 10, 1, 1000); }
void KeyActAgain() {
  ForEachUnit([](CharaData& u) { u.m_bActed = 0; });
}
// In a battle only the battle's own copy of the friend is healed: the party
// record gets the battle's result when it ends.
void KeyRecover() {
  if (g_SceneManager.m_lpBattle) {
    // A battle scene of another type fails the cast and nothing is healed; the return still keeps
    // the party records untouched.
    if (auto* battle = dynamic_cast<BattleScene*>(g_SceneManager.m_lpBattle)) battle->m_Friend.RecoverAll();
    return;
  }
  ForEachUnit([](CharaData& u) { u.RecoverAll(); });
}
void KeyClearStage() {
  // Works only on a stage with no battle running. The step is reset with the state, so that
  // STAGE_CLEAR does not begin with the step the former state had reached.
  if (!g_SceneManager.m_lpStage || g_SceneManager.m_lpBattle) return;
  g_SceneManager.m_lpStage->m_nState = STAGE_CLEAR;
  g_SceneManager.m_lpStage->m_nStep = 0;
}
void KeyEverything() {
  // Ids start at 1 in both loops; entry 0 of the item and skill tables is not handed out.
  for (int id = 1; id < g_ItemTable.count(); ++id) g_GameProgress.AddItem(id, 1);
  ForEachUnit([](CharaData& u) {
    // Emptying the list before the resize drops the old entries, so every skill is learned afresh
    // into a list as long as the skill table.
    u.m_Skills.clear();
    u.m_Skills.resize(g_SkillTable.size());
    for (int id = 1; id < g_SkillTable.count(); ++id) u.LearnSkill(id);
  });
}

// The position is the key: F1 is index 0, so F3 runs KeyMoney. Reordering the entries moves the
// keys.
void (*const kDebugKeys[8])() = {
    KeyLevelUpFirst, KeyLevelUpAll, KeyMoney, KeyScout, KeyActAgain, KeyRecover, KeyClearStage, KeyEverything,
};

// ---- music ----

// The rule of each scene type, in SCENETYPE order.
enum class Rule { Restart, GoOn, Stage };
// Indexed directly by scene number. A new scene type needs its rule at the same position; an entry
// left out at the end would be zero, which is Rule::Restart.
constexpr Rule kSceneRules[SCENE_COUNT] = {Rule::Restart, Rule::GoOn, Rule::GoOn, Rule::Stage, Rule::Restart};

void CallBgm(const BgmCall& call) {
  if (call.kind == BgmCall::Play) Bgm.Play(call.channel, call.track, call.pauseMidi, call.force);
  if (call.kind == BgmCall::Resume) Bgm.Resume(call.channel, call.track, 1, call.pauseMidi);
}

void SaveWindowPlacement(FrameWindow& w, HWND hwnd) {
  int x = 0, y = 0;
  w.GetWindowPos(x, y);
  RECT rc = w.GetClientRect();
  g_WindowSetting.Set(x, y, rc.right - rc.left, rc.bottom - rc.top, IsZoomed(hwnd) ? 1 : 0);
  g_WindowSetting.SaveFile(DataPathTable[DATAPATH_WINDOW]);  // a failure keeps the old file
}

}  // namespace

bool ApplyDebugKey(int vk) {
  // Keys outside F1 to F8 are turned away before the table is indexed.
  if (vk < VK_F1 || vk >= VK_F1 + 8) return false;
  kDebugKeys[vk - VK_F1]();
  return true;
}

BgmCall MusicRule(int current, int prev, bool eventPageRuns, int channel, int track) {
  BgmCall call;
  call.channel = channel;
  call.track = track;
  // A scene number out of range returns the call with kind None, which CallBgm ignores.
  if (current < 0 || current >= SCENE_COUNT) return call;
  switch (kSceneRules[current]) {
    case Rule::Restart:
      call.kind = BgmCall::Play;
      call.force = true;
      break;
    case Rule::GoOn: call.kind = BgmCall::Play; break;
    case Rule::Stage:
      call.pauseMidi = true;
      // The event page is tested first: coming back from a battle with a page running plays the
      // track from its start, without one it resumes. Entering from any other scene, such as the
      // camp, with no page running leaves the kind at None and the music as it is.
      if (eventPageRuns || prev == SCENE_WORLDMAP) {
        call.kind = BgmCall::Play;
        call.force = true;
      } else if (prev == SCENE_BATTLE) {
        call.kind = BgmCall::Resume;
      }
      break;
  }
  return call;
}

// ---- FrameWindow ----

LRESULT FrameWindow::OnMessage(HWND, UINT, WPARAM, LPARAM) { return 0; }

void FrameWindow::Setup(int width, int height, int minWidth, int minHeight, int maxWidth, int maxHeight, DWORD style) {
  m_rcClient = RECT{0, 0, width, height};
  m_nMinWidth = minWidth;
  m_nMinHeight = minHeight;
  m_nMaxWidth = maxWidth;
  m_nMaxHeight = maxHeight;
  m_dwStyle = style;
  CalcFrame();
}

void FrameWindow::CalcFrame() {
  GetMainWindowBorders(m_hWnd, m_nMarginLeft, m_nMarginTop, m_nMarginRight, m_nMarginBottom);
  // A 640 x 480 client with margins of 4 left, 23 top, 4 right and 4 bottom gives an outer size of
  // 648 x 507.
  m_nOuterWidth = m_rcClient.right - m_rcClient.left + m_nMarginLeft + m_nMarginRight;
  m_nOuterHeight = m_rcClient.bottom - m_rcClient.top + m_nMarginTop + m_nMarginBottom;
}

void FrameWindow::CenterOnDesktop() {
  DesktopInfo desk = GetDesktopInfo();
  // The margins are read again first, because the centring below uses the outer size: 648 wide on
  // a 1920 desktop puts x at 636.
  CalcFrame();
  SetMainWindowPos(m_hWnd, (desk.width - m_nOuterWidth) / 2, (desk.height - m_nOuterHeight) / 2);
}

void FrameWindow::Move(int x, int y) {
  SetMainWindowPos(m_hWnd, x, y);
  CalcFrame();
}

void FrameWindow::ResizeClient(int width, int height) {
  m_rcClient = RECT{0, 0, width, height};
  SetMainWindowClientSize(m_hWnd, width, height);
  CalcFrame();
}

void FrameWindow::AddStyle(DWORD bits) {
  m_dwStyle |= bits;
  SetMainWindowResizable(m_hWnd, (m_dwStyle & WS_THICKFRAME) != 0);
  RefreshStyle();
}

void FrameWindow::RefreshStyle() {
  // Without a window there is no size to read back, and the rectangle from Setup stays in force.
  if (m_hWnd) {
    int w = 0, h = 0;
    GetMainWindowClientSize(m_hWnd, w, h);
    m_rcClient = RECT{0, 0, w, h};
  }
  CalcFrame();
}

void FrameWindow::ApplyClientLimits() {
  SetMainWindowClientLimits(m_hWnd, m_nMinWidth, m_nMinHeight, m_nMaxWidth, m_nMaxHeight);
}

void FrameWindow::GetWindowPos(int& x, int& y) { GetMainWindowPos(m_hWnd, x, y); }

// ---- GameWindow ----

LRESULT WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return g_GameWindow.OnMessage(hwnd, msg, wParam, lParam);
}

LRESULT GameWindow::OnMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  m_hWnd = hwnd;
  switch (msg) {
    case WM_DESTROY: OnDestroy(); return 0;
    case WM_MOVE: {
      // Each half is a signed 16-bit number. Without the cast, a window 10 pixels left of the
      // screen's origin would report 65526 instead of -10.
      const int x = static_cast<int16_t>(lParam & 0xFFFF), y = static_cast<int16_t>((lParam >> 16) & 0xFFFF);
      g_rcClientScreen = RECT{x, y, x + m_rcClient.right, y + m_rcClient.bottom};
      return 0;
    }
    case WM_SIZE: RefreshStyle(); return 0;
    case WM_CLOSE: OnClose(hwnd); return 0;
    case WM_ACTIVATEAPP: g_bActive.store(wParam != 0 ? 1 : 0); return 0;
    case WM_KEYDOWN: OnKeyDown(hwnd, static_cast<int>(wParam)); return 0;
    case WM_GAME_BGM: OnBgm(wParam, lParam); return 0;
    case WM_GAME_RESTORE:
      if (DDRestoreSurface() == 1) DDShiftPaletteIndex(&g_SD[14]);
      return 0;
    default: return 0;
  }
}

void GameWindow::OnClose(HWND hwnd) {
  m_bClosing = true;
  // Saved while the window still exists to be asked. Window mode 0, an unfinished start-up and a
  // minimised window are left out, so the earlier placement stays on file.
  if (g_SystemIni.m_nWindowMode != 0 && g_bInitialized && !IsIconic(hwnd)) SaveWindowPlacement(*this, hwnd);
  ECLog("WM_CLOSE 成功！");
  Bgm.Stop();
  ECLog("Bgm.Stop()");
  // The event thread is ended before the game thread, and both before the window is destroyed.
  thEvent.Exit();
  ECLog("thEvent.Exit()");
  thGame.Exit();
  DestroyWindow(hwnd);
}

void GameWindow::OnDestroy() {
  ECLog("WM_DESTROY");
  m_hWnd = nullptr;
  SetMainWindowHandle(nullptr);
  if (g_bFromTool) NotifyToolEnd(1);
  PostQuitMessage(0);
}

void GameWindow::OnKeyDown(HWND hwnd, int vk) {
  if (g_bFromTool && vk >= VK_F1 && vk < VK_F1 + 9) {
    // The scene fields belong to the game thread: read them only while it is
    // held, and change the game only then.
    SuspendWorkers();
    if (g_SceneManager.m_nCurrent != SCENE_TITLE) ApplyDebugKey(vk);
    // Must follow every SuspendWorkers; an early return between the two would leave the workers
    // held.
    ResumeWorkers();
  }
  // Posted rather than called, so the close runs as a message of its own after this handler has
  // returned.
  if (vk == VK_ESCAPE) PostMessage(hwnd, WM_CLOSE, 0, 0);
}

void GameWindow::OnBgm(WPARAM channel, LPARAM track) {
  // A request served inside the close's waits would start music again after
  // it was stopped.
  if (g_SystemIni.m_nBgm == 0 || m_bClosing) return;
  CallBgm(MusicRule(g_SceneManager.m_nCurrent, g_SceneManager.m_nPrev, thEvent.HasHandle(), static_cast<int>(channel),
                    static_cast<int>(track)));
}

void GameWindow::NotifyToolStart(int value) {
  ToolLinkSend(kToolWindowClass, kToolWindowCaption, 1, value, ToolLinkWindowId(m_hWnd), kToolNoticeWaitMs);
}

void GameWindow::NotifyToolEnd(int value) {
  ToolLinkSend(kToolWindowClass, kToolWindowCaption, 0, value, ToolLinkWindowId(m_hWnd), kToolNoticeWaitMs);
}
