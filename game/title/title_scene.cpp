/*
 * Runs the title screen as a state machine: m_nState picks the handler out of kStates, going from
 * fade-in to menu, from there to the load list or straight to the fade-out. The menu cursor lives
 * in the shared g_CursorStack; the load list works on a second entry pushed above it. New game and
 * a successful load both set g_SceneManager.m_nNext before the leave state, which draws until the
 * fade ends and then calls FinishLeave. Enter has to create the surfaces before a state draws.
 */
#include "game/title/title_scene.h"

#include <algorithm>
#include <new>

#include "data/save_slot.h"
#include "data/system_data.h"
#include "game/cursor_stack.h"
#include "game/scene_sound.h"
#include "media/draw/blit.h"
#include "media/draw/device.h"
#include "media/draw/palette.h"
#include "media/music/bgm.h"
#include "shell/window_link.h"

const WindowPos TitleWindowPos = {152, 32, 0, 0};

// Kept in TITLESTATE order, because the state value is the index: TITLE_LOAD is 2, so StateLoad
// stands third.
const SceneBase::Handler TitleScene::kStates[4] = {&SceneBase::StateFadeIn, State(&TitleScene::StateMenu),
                                                   State(&TitleScene::StateLoad), &SceneBase::StateLeave};

namespace {
// Enter creates and the destructor releases from this one list; the count of 4 passed in Enter
// must follow its length.
const int kSurfaces[] = {3, 4, 6, 2};
constexpr int kMenuX = 208, kMenuY = 360, kMenuPitch = 32;
constexpr int kListVisible = 20;  // rows of the load list
}  // namespace

TitleScene::TitleScene() : SceneBase(3, kStates) {}

TitleScene::~TitleScene() {
  for (int i : kSurfaces) DDReleaseSurface(&g_SD[i]);
}

SceneBase* CreateTitleScene() { return new (std::nothrow) TitleScene; }

void TitleScene::Enter() {
  // The title plays the game's own default title music, not the name a save
  // may carry, and restarts it from the beginning.
  Bgm.SetFile(BGM_TITLE, g_SystemData.m_strBgm[BGMKIND_TITLE].c_str());
  SendMessage(g_hWnd.load(), WM_GAME_BGM, 0, BGM_TITLE);
  // A failure only asks for the window to close, so the rest of Enter still runs and leaves a
  // usable menu.
  if (!DDCreateSurfaceTable(g_SD, kSurfaces, 4)) PostCloseToMainWindow();
  m_nMenuCount = 3;
  m_nMenuAction[0] = TITLECMD_NEWGAME;
  m_nMenuAction[1] = TITLECMD_CONTINUE;
  m_nMenuAction[2] = TITLECMD_QUIT;
  m_nStep = 0;
  g_CursorStack.Clear();
}

void TitleScene::DrawBack() {
  DDBltFast(&g_BackBuffer, 0, 0, 640, 480, &g_SD[3], 0, 0, 0);
  DDBltFast(&g_BackBuffer, 0, 16, 640, 64, &g_SD[4], 0, 0, 1);
  DrawMenuPicture();
}

void TitleScene::DrawMenuPicture() { DDBltFast(&g_BackBuffer, 240, 360, 160, 96, &g_SD[4], 0, 64, 1); }

void TitleScene::StateFadeIn() {
  DrawBack();
  if (!DDFadeIn(g_PaletteWork, 0, 255, 0, 0, 0, g_SceneManager.m_nFadeSpeed, g_Palette, false)) return;
  m_nState = TITLE_MENU;
  m_nStep = 0;
}

void TitleScene::StateMenu() {
  const InputState& in = g_Input.at(0);
  // The cursor of row r stands at y 360 + 32 * r, so quit, row 2, is at 424 within the menu
  // picture.
  g_CursorStack.MoveGrid(in.wDir, kMenuX, kMenuY, 0, kMenuPitch, 1, m_nMenuCount);
  PlayCursorSE(CURSOR_AXIS_V);
  const CursorRec cur = *g_CursorStack.Current();
  if (in.wButton & BUTTON_DECIDE) {
    PlaySE(SE_DECIDE);
    switch (m_nMenuAction[std::clamp(cur.row, 0, 2)]) {
      case TITLECMD_NEWGAME:
        NewGame();
        g_SceneManager.m_nNext = SCENE_CAMP;
        m_nState = TITLE_LEAVE;
        m_nStep = 0;
        break;
      case TITLECMD_CONTINUE:
        // The menu cursor stays underneath, and the Pop on cancel brings it back on the same row.
        g_CursorStack.Push(false);
        m_nState = TITLE_LOAD;
        m_nStep = 0;
        break;
      default:
        // The scene stays in its menu until the close takes the program down.
        PostCloseToMainWindow();
        break;
    }
    return;
  }
  DrawBack();
  DDBltFast(&g_BackBuffer, cur.x, cur.y, 32, 32, &g_SD[6], 0, 0, 1);
}

void TitleScene::StateLoad() {
  const InputState& in = g_Input.at(0);
  // The slots are scanned once on entry and not in each frame; the cursor and scroll position
  // start afresh with them.
  if (m_nStep == 0) {
    *g_CursorStack.Current() = CursorRec{};
    m_nListTop = 0;
    m_nStep = 1;
    ScanSaveSlots(g_SaveSlots);
  }
  const int count = g_SaveSlots.count();
  m_nListRows = std::min(count, kListVisible);
  g_CursorStack.MoveList(in.wDir, 1, &m_nListTop, TitleWindowPos.y + 16, 16, TitleWindowPos.x, m_nListRows, count, 1,
                         nullptr);
  PlayCursorSE(CURSOR_AXIS_BOTH);
  const CursorRec cur = *g_CursorStack.Current();
  if (in.wButton & BUTTON_DECIDE) {
    // The row counts from the start of the whole list, not of the visible part: with m_nListTop at
    // 5, the third visible line is row 7.
    if (cur.row < 0 || cur.row >= count || !g_SaveSlots.at(cur.row).m_bExist) {
      PlaySE(SE_ERROR);
      return;
    }
    // A file that went missing or proved damaged after the scan loads
    // nothing; the camp would start on an unplayable progress, so the player
    // stays in the list, which now shows what is really there.
    if (!LoadGame(cur.row)) {
      PlaySE(SE_ERROR);
      ScanSaveSlots(g_SaveSlots);
      return;
    }
    PlaySE(SE_DECIDE);
    g_SceneManager.m_nNext = SCENE_CAMP;
    // Set after LoadGame, so nothing the load writes to the progress can replace it.
    g_GameProgress.m_nLastSlot = cur.row;
    m_nState = TITLE_LEAVE;
    m_nStep = 0;
    return;
  }
  if (in.wButton & BUTTON_CANCEL) {
    PlaySE(SE_CANCEL);
    g_CursorStack.Pop(1);
    m_nState = TITLE_MENU;
    m_nStep = 0;
    return;
  }
  DrawBack();
  DrawSaveSlotList(&g_BackBuffer, TitleWindowPos.x, TitleWindowPos.y, g_SaveSlots, m_nListTop, m_nListRows);
  DDBltFast(&g_BackBuffer, cur.x, cur.y, 16, 16, &g_SD[6], 64, 0, 1);
}

void TitleScene::StateLeave() {
  DrawBack();
  if (DDFadeOut(g_PaletteWork, 0, 255, 0, 0, 0, g_SceneManager.m_nFadeSpeed, g_Palette, false))
    g_SceneManager.FinishLeave(*this, SCENE_TITLE);
}
