/*
 * Runs the camp menu and its screens as a state machine: Enter builds the list of enabled
 * commands, StateMenu turns the chosen row into a state, and that state's handler works through
 * its own m_nStep values. Step 0 sets a screen up, later steps are its nested picks, and
 * BackToMenu resets the step so that the next screen starts at 0 again. Steps and the levels of
 * g_CursorStack have to move together, since handlers read the current and previous levels
 * according to the step they are in. A handler moves the cursor first, then looks at the keys, and
 * draws only when no decide or cancel ended the frame.
 */
#include "game/camp/camp_scene.h"

#include <algorithm>
#include <new>
#include <string>
#include <utility>

#include "data/save_slot.h"
#include "data/system_data.h"
#include "game/cursor_stack.h"
#include "game/party_grid.h"
#include "game/scene_sound.h"
#include "media/draw/blit.h"
#include "media/draw/device.h"
#include "media/draw/font.h"
#include "media/draw/palette.h"
#include "media/music/bgm.h"
#include "shell/log.h"
#include "shell/window_link.h"

const char* const g_szCampCmdName[13] = {
    "ステータス", "そうび", "リーダー",   "おみせ",   "やとう",       "ふっかつ",       "ほうしゅつ",
    "もちもの",   "セーブ", "しゅつげき", "なんいど", "しゅうりょう", "そうびをはずす",
};

const WindowPos CampWindowPos[10] = {
    {64, 192, 0, 0},  {208, 192, 0, 0}, {16, 460, 0, 0}, {16, 16, 0, 0},  {216, 240, 0, 0},
    {216, 240, 0, 0}, {216, 48, 0, 0},  {16, 48, 0, 0},  {152, 32, 0, 0}, {16, 32, 0, 0},
};

// The order has to follow CAMPSTATE, because StateMenu computes the state as command + 2.
// CAMPCMD_SAVE, for instance, is 8 and must find StateSave at index 10.
const SceneBase::Handler CampScene::kStates[CAMPSTATE_COUNT] = {
    &SceneBase::StateFadeIn,
    State(&CampScene::StateMenu),
    State(&CampScene::StateStatus),
    State(&CampScene::StateEquip),
    State(&CampScene::StateLeader),
    State(&CampScene::StateShop),
    State(&CampScene::StateHire),
    State(&CampScene::StateRevive),
    State(&CampScene::StateRelease),
    State(&CampScene::StateItems),
    State(&CampScene::StateSave),
    State(&CampScene::StateSortie),
    State(&CampScene::StateDifficulty),
    State(&CampScene::StateQuit),
    &SceneBase::StateLeave,
};

int CampScene::s_nDifficultyBefore = 0;

namespace {
// Enter creates these surfaces and the destructor releases the same ones. Enter passes the length
// as a literal 6, so a change to this list needs a change there.
const int kSurfaces[] = {2, 5, 6, 7, 12, 13};
constexpr int kMoneyMax = 999999;
constexpr int kSkillRows = 10;
constexpr int kItemRows = 20;
constexpr int kSaveRows = 20;

const InputState& Input() { return g_Input.at(0); }
bool Decided() { return (Input().wButton & BUTTON_DECIDE) != 0; }
bool Cancelled() { return (Input().wButton & BUTTON_CANCEL) != 0; }
// Refers to the level that is current at the moment of the call. After a Push or Pop it has to be
// called again, and a level needed beyond that point has to be copied first.
CursorRec& Cur() { return *g_CursorStack.Current(); }
}  // namespace

int ClampedMoney(long long delta) {
  // The sum is made in long long, so a large delta cannot overflow an int before the clamp. With
  // 999900 held, +500 gives 999999; with 100 held, -300 gives 0. The result is only returned, and
  // callers store it themselves.
  return static_cast<int>(std::clamp<long long>(g_GameProgress.m_nMoney + delta, 0, kMoneyMax));
}

CampScene::CampScene() : SceneBase(3, kStates) {}

CampScene::~CampScene() {
  for (int i : kSurfaces) DDReleaseSurface(&g_SD[i]);
}

// A failed allocation gives null instead of an exception, so the caller has to expect null.
SceneBase* CreateCampScene() { return new (std::nothrow) CampScene; }

void CampScene::Enter() {
  // The camp and the world map share a track: one that already plays goes on.
  Bgm.SetFile(BGM_WORLDMAP, g_GameProgress.m_strBgm[BGMKIND_WORLDMAP].c_str());
  // SendMessage returns only after the window has handled the message, so the track's file has to
  // be set before this line.
  SendMessage(g_hWnd.load(), WM_GAME_BGM, 0, BGM_WORLDMAP);
  if (!DDCreateSurfaceTable(g_SD, kSurfaces, 6)) PostCloseToMainWindow();
  // A System.dat may list more flags than the camp has commands; the others
  // name nothing.
  m_nCmdCount = 0;
  const int flags = std::min(g_SystemData.m_CampCmd.count(), CAMPCMD_COUNT);
  // Packs the enabled commands together, so a menu row is an index into m_nCmd and not a CAMPCMD.
  // With only flags 0, 3 and 9 set, m_nCmd starts 0, 3, 9 and row 1 is the shop.
  for (int i = 0; i < flags; ++i)
    if (g_SystemData.m_CampCmd[i].m_nEnable) m_nCmd[m_nCmdCount++] = i;
  // The menu must have at least one row: StateMenu clamps the row to 0..m_nCmdCount - 1, and
  // std::clamp is undefined when the upper bound is below the lower.
  if (m_nCmdCount == 0) m_nCmd[m_nCmdCount++] = CAMPCMD_STATUS;
  for (FriendData& unit : g_Party) unit.ClearActed();
  g_CursorStack.Clear();
}

// --- common pieces ---

void CampScene::DrawCommands() {
  const WindowPos& win = CampWindowPos[0];
  // The window grows by 16 pixels a command, the same pitch StateMenu gives the cursor. The labels
  // start 16 pixels in, which leaves the left column to the 16-pixel cursor.
  DDDrawWindow(&g_BackBuffer, win.x, win.y, 112, 16 * m_nCmdCount, &g_SD[2], 1, 189);
  for (int i = 0; i < m_nCmdCount; ++i)
    g_Font[0].Draw(&g_BackBuffer, win.x + 16, win.y + 16 * i, g_szCampCmdName[m_nCmd[i]]);
}

void CampScene::DrawBase() {
  DDFillRect(&g_BackBuffer, 0, 0, 640, 480, 16);
  DrawCommands();
  DrawPartyGrid(&g_BackBuffer, CampWindowPos[1].x, CampWindowPos[1].y, 0);
  DrawMoneyWindow(&g_BackBuffer, CampWindowPos[2].x, CampWindowPos[2].y);
}

void CampScene::DrawPanel() {
  DDFillRect(&g_BackBuffer, 0, 0, 640, 480, 16);
  DrawMoneyWindow(&g_BackBuffer, CampWindowPos[2].x, CampWindowPos[2].y);
}

void CampScene::DrawListCursor(const CursorRec& level) {
  // The level's x and y are screen pixels. The movement calls work them out, so a handler moves
  // the cursor before it draws it.
  DDBltFast(&g_BackBuffer, level.x, level.y, 16, 16, &g_SD[6], 64, 0, 1);
}

void CampScene::DrawChoiceMark(const CursorRec& level) {
  DDBltFast(&g_BackBuffer, level.x, level.y, 16, 16, &g_SD[6], 80, 0, 1);
}

void CampScene::OpenScreen() {
  // Clears the level StateMenu pushed for this screen, not the menu's own. Setting the step to 1
  // makes this run once per visit, and the handler goes on with step 1 in the same frame.
  Cur() = CursorRec{};
  m_nListTop = 0;
  m_nStep = 1;
}

void CampScene::BackToMenu() {
  // Drops one level only, so a handler may call this only while its screen's own level is the
  // current one. Deeper levels have to be popped first.
  g_CursorStack.Pop(1);
  m_nState = CAMP_MENU;
  m_nStep = 0;
}

FriendData* CampScene::MoveGridPick() {
  const WindowPos& grid = CampWindowPos[1];
  // PARTY_GRID_COLS is passed for both the columns and the rows, as the grid is square.
  g_CursorStack.MoveGrid(Input().wDir, grid.x, grid.y, PARTY_GRID_CELL, PARTY_GRID_CELL, PARTY_GRID_COLS,
                         PARTY_GRID_COLS);
  PlayCursorSE(CURSOR_AXIS_BOTH);
  return GetPartyGridUnit(Cur());
}

bool CampScene::PickUnit() {
  FriendData* unit = MoveGridPick();
  if (Decided()) {
    // A free cell is refused and the step stays 1, so later steps can rely on m_lpUnit pointing to
    // a unit.
    if (!unit) {
      PlaySE(SE_ERROR);
      return false;
    }
    PlaySE(SE_DECIDE);
    m_lpUnit = unit;
    g_CursorStack.Push(false);
    m_nStep = 2;
    return true;
  }
  if (Cancelled()) {
    PlaySE(SE_CANCEL);
    BackToMenu();
  } else {
    DrawGridPick(nullptr);
  }
  return false;
}

bool CampScene::CancelledToMenu() {
  if (!Cancelled()) return false;
  PlaySE(SE_CANCEL);
  BackToMenu();
  return true;
}

bool CampScene::CancelledTo(int step) {
  // The pop and the step change belong together: `step` must be the one that worked on the level
  // underneath.
  if (!Cancelled()) return false;
  PlaySE(SE_CANCEL);
  g_CursorStack.Pop(1);
  m_nStep = step;
  return true;
}

template <class Row>
bool CampScene::MoveSwapList(Vector<Row>& rows, int count, const WindowPos& list, int maxRows, int pick) {
  m_nListRows = std::min(count, maxRows);
  // Non-null only during the second pick, and so also the test for which pick this is. The row
  // picked first lies on the previous level, below the one being moved.
  CursorRec* first = m_nStep == pick + 1 ? g_CursorStack.Previous() : nullptr;
  g_CursorStack.MoveList(Input().wDir, 1, &m_nListTop, list.y + 16, 16, list.x, m_nListRows, count, 1, first);
  PlayCursorSE(CURSOR_AXIS_BOTH);
  if (Decided()) {
    PlaySE(SE_DECIDE);
    if (!first) {
      g_CursorStack.Push(true);
      m_nStep = pick + 1;
    } else {
      // Choosing the same row twice just ends the pick without a swap.
      if (first->row != Cur().row) std::swap(rows.at(first->row), rows.at(Cur().row));
      g_CursorStack.Pop(2);
      m_nStep = pick;
    }
    return true;
  }
  if (first && Cancelled()) {
    PlaySE(SE_CANCEL);
    g_CursorStack.Pop(2);
    m_nStep = pick;
    return true;
  }
  return false;
}

void CampScene::DrawSwapCursors(int pick) {
  // The mark goes down first, so the cursor stays on top when both are on the same row.
  if (m_nStep == pick + 1) DrawChoiceMark(*g_CursorStack.Previous());
  DrawListCursor(Cur());
}

CampScene::ChoiceKey CampScene::MoveActionChoice(int y) {
  g_CursorStack.MoveGrid(Input().wDir, 272, y, 0, 16, 1, 2);
  PlayCursorSE(CURSOR_AXIS_V);
  // Neither plays a sound nor pops the level, because the action may still fail. The caller picks
  // the sound by the outcome and may leave the choice open, as StateRelease does for a unit it
  // refuses.
  if (Decided() && Cur().row == 0) return ChoiceKey::ACTION;
  if (Decided()) {
    PlaySE(SE_DECIDE);
    CloseChoice();
    return ChoiceKey::TAKEN;
  }
  return CancelledTo(1) ? ChoiceKey::TAKEN : ChoiceKey::NONE;
}

void CampScene::CloseChoice() {
  g_CursorStack.Pop(1);
  m_nStep = 1;
}

void CampScene::DrawGridPick(const CursorRec* firstPick) {
  DrawBase();
  if (FriendData* unit = GetPartyGridUnit(Cur()))
    unit->DrawInfo(&g_BackBuffer, CampWindowPos[3].x, CampWindowPos[3].y, 1);
  // The bottom level is the menu's and still holds the position of the chosen command, so that
  // command stays marked while the grid is in use.
  DrawChoiceMark(g_CursorStack.levels.at(0));
  if (firstPick) DDBltFast(&g_BackBuffer, firstPick->x, firstPick->y, 32, 32, &g_SD[6], 32, 32, 1);
  DDBltFast(&g_BackBuffer, Cur().x, Cur().y, 32, 32, &g_SD[6], 0, 32, 1);
}

// --- fade-in, menu, leave ---

void CampScene::StateFadeIn() {
  DrawBase();
  // A temporary level at the window's origin stands in for the cursor, since the menu's own level
  // gets its position only when StateMenu first moves it.
  DrawListCursor(CursorRec{0, 0, CampWindowPos[0].x, CampWindowPos[0].y});
  // Returns false until the fade is complete, so the base is redrawn each frame and the menu takes
  // no input before then.
  if (!DDFadeIn(g_PaletteWork, 0, 255, 0, 0, 0, g_SceneManager.m_nFadeSpeed, g_Palette, false)) return;
  m_nState = CAMP_MENU;
  m_nStep = 0;
}

void CampScene::StateMenu() {
  const WindowPos& win = CampWindowPos[0];
  g_CursorStack.MoveGrid(Input().wDir, win.x, win.y, 0, 16, 1, m_nCmdCount);
  PlayCursorSE(CURSOR_AXIS_V);
  if (Decided()) {
    const int cmd = m_nCmd[std::clamp(Cur().row, 0, m_nCmdCount - 1)];
    // Hire and revive are refused while their lists are empty, so those screens open with at least
    // one entry.
    if ((cmd == CAMPCMD_HIRE && g_GameProgress.m_HireList.empty()) ||
        (cmd == CAMPCMD_REVIVE && g_GameProgress.m_FallenList.empty())) {
      PlaySE(SE_ERROR);
      return;
    }
    PlaySE(SE_DECIDE);
    // The + 2 skips the fade-in and menu states: CAMPCMD_HIRE is 4 and leads to CAMP_HIRE, 6. The
    // level pushed below is the one the screen works on and BackToMenu removes.
    m_nState = cmd + 2;
    m_nStep = 0;
    g_CursorStack.Push(false);
    return;
  }
  if (Cancelled()) {
    // Cancel sets out whether or not "しゅつげき" is offered.
    PlaySE(SE_CANCEL);
    m_nState = CAMP_SORTIE;
    m_nStep = 0;
    return;
  }
  DrawBase();
  DrawListCursor(Cur());
}

void CampScene::StateLeave() {
  DrawBase();
  // The base is redrawn under the fade on each frame. StateSortie has already set the next scene
  // by the time FinishLeave is called.
  if (DDFadeOut(g_PaletteWork, 0, 255, 0, 0, 0, g_SceneManager.m_nFadeSpeed, g_Palette, false))
    g_SceneManager.FinishLeave(*this, SCENE_CAMP);
}

void CampScene::StateSortie() {
  g_SceneManager.m_nNext = SCENE_WORLDMAP;
  m_nState = CAMP_LEAVE;
  m_nStep = 0;
}

// --- status: party order, skills and their order ---

void CampScene::StateStatus() {
  if (m_nStep == 0) OpenScreen();
  // Tested before the grid moves, so that direction input in the skill list does not shift the
  // party cursor as well. Steps 1 and 2 are the two grid picks, 3 and 4 the two skill picks.
  if (m_nStep >= 3) {
    StatusSkills();
    return;
  }
  FriendData* unit = MoveGridPick();
  if (m_nStep == 1) {
    if (Decided()) {
      PlaySE(SE_DECIDE);
      // The first pick may be a free cell, so a unit can be moved by starting from either end.
      g_CursorStack.Push(true);
      m_nStep = 2;
    } else if (Cancelled()) {
      PlaySE(SE_CANCEL);
      BackToMenu();
    } else {
      DrawGridPick(nullptr);
    }
    return;
  }
  // The second pick: the same cell opens its unit's skills, another cell
  // exchanges the two slots (free ones included).
  const CursorRec first = *g_CursorStack.Previous();
  if (Decided()) {
    if (first.col == Cur().col && first.row == Cur().row) {
      m_nListTop = 0;
      if (unit) {
        PlaySE(SE_DECIDE);
        m_lpUnit = unit;
        g_CursorStack.Push(false);
        m_nStep = 3;
      } else {
        PlaySE(SE_ERROR);
        g_CursorStack.Pop(1);
        m_nStep = 1;
      }
    } else {
      PlaySE(SE_DECIDE);
      // Exchanges the whole records, so a pointer to a slot refers to the other unit afterwards.
      std::swap(g_Party.at(PartyGridIndex(first)), g_Party.at(PartyGridIndex(Cur())));
      g_CursorStack.Pop(2);
      m_nStep = 1;
    }
    return;
  }
  if (Cancelled()) {
    PlaySE(SE_CANCEL);
    g_CursorStack.Pop(2);
    m_nStep = 1;
    return;
  }
  DrawGridPick(&first);
}

void CampScene::StatusSkills() {
  const WindowPos& list = CampWindowPos[4];
  const int count = m_lpUnit->CountSkills();
  // Takes steps 3 and 4, including the cancel of step 4, so the cancel below is that of step 3.
  if (MoveSwapList(m_lpUnit->m_Skills, count, list, kSkillRows, 3)) return;
  if (Cancelled()) {
    PlaySE(SE_CANCEL);
    // Two levels lie above the first grid pick here: the second pick's and the skill list's.
    // Dropping both brings back the level that step 1 works on.
    g_CursorStack.Pop(1);
    g_CursorStack.Pop(1);
    m_nStep = 1;
    return;
  }
  DrawPanel();
  m_lpUnit->DrawInfo(&g_BackBuffer, CampWindowPos[3].x, CampWindowPos[3].y, 1);
  m_lpUnit->DrawSkills(&g_BackBuffer, list.x, list.y, m_nListTop, m_nListRows);
  // With no skills the count is 0 and the cursor row fails this test, so at() is not reached.
  if (Cur().row < count) m_lpUnit->m_Skills.at(Cur().row).DrawDescription(&g_BackBuffer, 16, list.y - 24);
  DrawSwapCursors(3);
}

// --- leader, shop, items ---

void CampScene::StateLeader() {
  if (m_nStep == 0) OpenScreen();
  FriendData* unit = MoveGridPick();
  if (Decided()) {
    PlaySE(SE_DECIDE);
    if (!unit) {
      PlaySE(SE_ERROR);
      return;
    }
    // Clearing every slot before setting one keeps the party at a single leader.
    for (FriendData& slot : g_Party) slot.m_bLeader = 0;
    unit->m_bLeader = 1;
    BackToMenu();
    return;
  }
  if (CancelledToMenu()) return;
  DrawGridPick(nullptr);
}

void CampScene::StateShop() {
  if (m_nStep == 0) {
    OpenScreen();
    m_Shop.Open(g_GameProgress.m_ShopGoods);
  }
  // The shop runs its own input and drawing. A result of 1 means it is finished, and it is opened
  // again with the current goods on the next visit.
  if (m_Shop.Frame() == 1) BackToMenu();
}

void CampScene::StateItems() {
  if (m_nStep == 0) OpenScreen();
  Vector<ItemStack>& items = g_GameProgress.m_Items;
  const int count = items.count();
  const WindowPos& list = CampWindowPos[6];
  // Swaps entries of the real inventory in g_GameProgress, so the new order stays after the screen
  // closes.
  if (MoveSwapList(items, count, list, kItemRows, 1)) return;
  if (CancelledToMenu()) return;
  DrawPanel();
  DrawItemList(&g_BackBuffer, list.x, list.y, items, m_nListTop, m_nListRows, 1, 0, nullptr, nullptr);
  if (Cur().row < count) items.at(Cur().row).DrawDescription(&g_BackBuffer, 16, list.y - 24);
  DrawSwapCursors(1);
}

// --- saving ---

void CampScene::StateSave() {
  const WindowPos& list = CampWindowPos[8];
  if (m_nStep == 0) {
    // Done here instead of through OpenScreen, because the cursor starts on the slot last used and
    // not on row 0.
    Cur() = CursorRec{};
    Cur().row = g_GameProgress.m_nLastSlot;
    m_nStep = 1;
    ScanSaveSlots(g_SaveSlots);
    m_nListRows = std::min(g_SaveSlots.count(), kSaveRows);
    m_nListTop = Cur().row;  // the list movement brings it into range
  }
  if (m_nStep == 2) {
    SaveMenu();
    return;
  }
  g_CursorStack.MoveList(Input().wDir, 1, &m_nListTop, list.y + 16, 16, list.x, m_nListRows, g_SaveSlots.count(), 1,
                         nullptr);
  PlayCursorSE(CURSOR_AXIS_BOTH);
  if (Decided()) {
    PlaySE(SE_DECIDE);
    g_CursorStack.Push(false);
    // Cur() is now the choice's level. Row 1 is "もどる", so deciding twice without moving does not
    // write a save.
    Cur().row = 1;
    m_nStep = 2;
    return;
  }
  if (CancelledToMenu()) return;
  DrawPanel();
  DrawSaveSlotList(&g_BackBuffer, list.x, list.y, g_SaveSlots, m_nListTop, m_nListRows);
  DrawListCursor(Cur());
}

void CampScene::SaveMenu() {
  const WindowPos& list = CampWindowPos[8];
  // Has to be copied before the choice runs: once that level is popped, the previous level is no
  // longer the slot's.
  const CursorRec slotLevel = *g_CursorStack.Previous();
  const ChoiceKey key = MoveActionChoice(400);
  if (key == ChoiceKey::ACTION) {
    // The slot is in the file it is written to; a save that fails keeps the
    // old file, so the slot last saved stays what it was too.
    const int slot = slotLevel.row;
    const int lastSlot = g_GameProgress.m_nLastSlot;
    g_GameProgress.m_nLastSlot = slot;
    if (SaveGame(slot)) {
      PlaySE(SE_CLEAR);
    } else {
      g_GameProgress.m_nLastSlot = lastSlot;
      PlaySE(SE_ERROR);
      std::string file;
      MakeSaveFileName(file, slot);
      // Slots count from 0 in the code and from 1 in the log, so slot 0 is reported as 1.
      ReportLogF("err SaveGame [%d] %s", slot + 1, file.c_str());
      ErrorBoxF("%s にセーブできませんでした！", file.c_str());
    }
    // Success and failure both close the choice and return to the slot list at step 1.
    CloseChoice();
  }
  if (key != ChoiceKey::NONE) return;
  DrawPanel();
  DrawSaveSlotList(&g_BackBuffer, list.x, list.y, g_SaveSlots, m_nListTop, m_nListRows);
  g_Font[0].DrawInWindow(&g_BackBuffer, WINDOWPOS_CENTRE, 400, 0, 0, "セーブする\nもどる", 16);
  DrawChoiceMark(slotLevel);
  DrawListCursor(Cur());
}

// --- difficulty, quit ---

namespace {
// The first of up, down, right, left, by the step's rule: +-1 and +-10 stop at
// the ends, but up or right at the maximum wrap to 0 and down or left at 0 to
// the maximum.
int NextDifficulty(int value, WORD dir, int max) {
  // Only one direction counts per call; left is tested before right, so it wins if both bits are
  // set.
  int delta = 0;
  if (dir & DIR_UP)
    delta = 1;
  else if (dir & DIR_DOWN)
    delta = -1;
  else if (dir & DIR_LEFT)
    delta = -10;
  else if (dir & DIR_RIGHT)
    delta = 10;
  if (delta == 0) return value;
  if (delta > 0 && value == max) return 0;
  if (delta < 0 && value == 0) return max;
  // With a maximum of 25, right takes 20 to 25, and only the next right wraps to 0. Left takes 5
  // to 0, then to 25.
  return std::clamp(value + delta, 0, max);
}
}  // namespace

void CampScene::StateDifficulty() {
  if (m_nStep == 0) {
    // The screen edits the live value in g_GameProgress, so cancel needs this copy to restore it,
    // while decide has nothing left to store.
    s_nDifficultyBefore = g_GameProgress.m_nDifficulty;
    m_nStep = 1;
  }
  // A grid of one cell: the cursor cannot leave its place, and the directions are read separately
  // for the value.
  g_CursorStack.MoveGrid(Input().wDir, 296, 240, 0, 0, 1, 1);
  PlayCursorSE(CURSOR_AXIS_BOTH);
  int& difficulty = g_GameProgress.m_nDifficulty;
  difficulty = NextDifficulty(difficulty, Input().wDir, g_SystemData.m_nDifficultyMax);
  if (Decided()) {
    PlaySE(SE_DECIDE);
    BackToMenu();
    return;
  }
  if (Cancelled()) {
    PlaySE(SE_CANCEL);
    difficulty = s_nDifficultyBefore;
    BackToMenu();
    return;
  }
  DDFillRect(&g_BackBuffer, 0, 0, 640, 480, 16);
  Font::PrintfInWindow(&g_Font[0], &g_BackBuffer, WINDOWPOS_CENTRE, WINDOWPOS_CENTRE, 0, 0,
                       "なんいどのへんこう\n　　　　%d", difficulty);
  DrawListCursor(Cur());
}

void CampScene::StateQuit() {
  if (m_nStep == 0) {
    Cur() = CursorRec{};
    // Opens on "やっぱりやめる", so a repeated decide press returns to the menu instead of closing the
    // game.
    Cur().row = 1;
    m_nStep = 1;
  }
  g_CursorStack.MoveGrid(Input().wDir, 240, 224, 0, 16, 1, 2);
  PlayCursorSE(CURSOR_AXIS_V);
  if (Decided()) {
    PlaySE(SE_DECIDE);
    // The screen stays until the close takes the program down.
    if (Cur().row == 0)
      PostCloseToMainWindow();
    else
      BackToMenu();
    return;
  }
  if (CancelledToMenu()) return;
  DDFillRect(&g_BackBuffer, 0, 0, 640, 480, 16);
  g_Font[0].DrawInWindow(&g_BackBuffer, WINDOWPOS_CENTRE, WINDOWPOS_CENTRE, 0, 0, "ゲームしゅうりょう\nやっぱりやめる",
                         16);
  DrawListCursor(Cur());
}
