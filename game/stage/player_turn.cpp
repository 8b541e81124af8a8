// The player turn: the start after placement, the retreat, the map cursor,
// moving a unit and its command menu, the attack's target, the end of a
// unit's action with the automatic turn end, the system menu and the hand-over
// to the battle.
#include <algorithm>
#include <cstring>
#include <string>

#include "data/event_cmd.h"
#include "data/game_progress.h"
#include "data/system_data.h"
#include "game/scene_sound.h"
#include "game/stage/stage_scene.h"
#include "media/draw/device.h"
#include "media/draw/font.h"
#include "platform/core/clock.h"
#include "shell/helpers.h"

namespace {
const InputState& Input() { return g_Input.at(0); }
bool Decided() { return Input().wButton & BUTTON_DECIDE; }
bool Cancelled() { return Input().wButton & BUTTON_CANCEL; }

// The pause between the last unit's action and the enemy turn.
constexpr DWORD kAutoTurnEndPauseMs = 1000;
// Centred on the screen, sized to the text.
constexpr int kCentre = 10000;

// The confirmation windows: two lines, the second chosen when they open.
struct Confirmation {
  const char* text;
  int markerX;
};
const Confirmation kStartConfirm = {"こうりゃくかいし\nやっぱりやめる", 248};
const Confirmation kTurnBackConfirm = {"ひきかえす\nやっぱりやめる", 256};
const Confirmation kTurnEndConfirm = {"ターンエンド\nやっぱりやめる", 256};
constexpr int kConfirmMarkerY = 224;

void OpenConfirmation(StageScene& stage, int step) {
  CursorRec& c = *g_CursorStack.Current();
  c.col = 0;
  c.row = 1;
  stage.m_nStep = step;
}

// One frame of a confirmation window over the stage: true on yes; a no pops
// the window's level and goes back to `noState`.
bool Confirmed(StageScene& stage, const Confirmation& box, int noState) {
  g_CursorStack.MoveGrid(Input().wDir, box.markerX, kConfirmMarkerY, 0, 16, 1, 2);
  PlayCursorSE(CURSOR_AXIS_V);
  if (Decided() || Cancelled()) {
    PlaySE(Decided() ? SE_DECIDE : SE_CANCEL);
    if (Decided() && g_CursorStack.Current()->row == 0) return true;
    g_CursorStack.Pop(1);
    stage.SetState(noState);
    return false;
  }
  stage.DrawStage();
  stage.DrawUnits();
  g_Font[0].DrawInWindow(&g_BackBuffer, kCentre, kCentre, 0, 0, box.text, 16);
  stage.DrawMenuMarker();
  return false;
}

// True when every placed unit still on the map has acted: fallen units and
// freed party slots hold nothing up.
bool AllPlacedActed(const StageScene& stage) {
  return std::all_of(stage.m_PlacedUnits.begin(), stage.m_PlacedUnits.end(),
                     [&](const CharaData* u) { return !stage.IsActiveOnMap(u) || u->m_bActed; });
}
}  // namespace

// ---------------------------------------------------------------- start and retreat

void StageScene::StateStart() {
  if (m_nStep == STEP_ENTRY) {
    if (FindLeaderOnMap() == -1) {
      PlaySE(SE_ERROR);
      m_nStep = STEP_START_NOTICE;
    } else {
      OpenConfirmation(*this, STEP_START_CONFIRM);
    }
  }
  if (m_nStep == STEP_START_NOTICE) {
    if (Decided()) {
      PlaySE(SE_DECIDE);
      g_CursorStack.Pop(1);
      SetState(STAGE_PLACEMENU);
      return;
    }
    DrawStage();
    DrawUnits();
    g_Font[0].DrawInWindow(&g_BackBuffer, kCentre, kCentre, 0, 0, "リーダーをはいちしてください！", 0);
    return;
  }
  if (!Confirmed(*this, kStartConfirm, STAGE_PLACEMENU)) return;
  m_PlacedUnits.clear();
  for (FriendData& f : g_Party)
    if (f.m_bPlaced) m_PlacedUnits.push_back(&f);
  LinkHeldEvents();
  if (TurnStartEvent(0)) return;
  SetState(STAGE_CURSOR);
}

void StageScene::StateTurnBack() {
  if (m_nStep == STEP_ENTRY) OpenConfirmation(*this, STEP_CONFIRM);
  if (!Confirmed(*this, kTurnBackConfirm, STAGE_PLACEMENU)) return;
  g_GameProgress.m_bRetreat = 1;
  g_SceneManager.m_nNext = SCENE_WORLDMAP;
  SetState(STAGE_LEAVE);
}

// ---------------------------------------------------------------- the map cursor

void StageScene::StateCursor() {
  if (m_nStep == STEP_ENTRY) {
    g_CursorStack.Clear();
    CursorToViewCentre(g_CursorStack);
    m_nStep = STEP_CURSOR_BROWSE;
  }
  if (m_nStep == STEP_CURSOR_SKILLS) {
    switch (SkillListStep(m_lpActor)) {
      case SKILLVIEW_DRAW:
        DrawStage();
        DrawUnits();
        DrawSkillList(m_lpActor);
        break;
      case SKILLVIEW_CLOSED: m_nStep = STEP_CURSOR_BROWSE; break;
    }
    return;
  }
  if (m_nStep == STEP_CURSOR_RANGE) {
    if (Decided()) return;
    if (Cancelled()) {
      PlaySE(SE_CANCEL);
      g_CursorStack.Pop(2);
      m_nStep = STEP_CURSOR_BROWSE;
      return;
    }
    DrawMoveMap();
    return;
  }
  // Browse.
  MoveMapCursor(g_CursorStack, Input());
  CharaData* unit = m_lpActor = UnitAtCursor(g_CursorStack);
  if (Decided()) {
    if (!IsActiveOnMap(unit)) {
      PlaySE(SE_DECIDE);
      g_CursorStack.Push(false);
      SetState(STAGE_SYSMENU);
    } else if (unit->m_bEnemy) {
      PlaySE(SE_DECIDE);
      CalcMoveRange(unit, unit->m_nX, unit->m_nY);
      g_CursorStack.Push(true);
      m_nStep = STEP_CURSOR_RANGE;
    } else if (CanAct(unit)) {
      PlaySE(SE_DECIDE);
      CalcMoveRange(unit, unit->m_nX, unit->m_nY);
      g_CursorStack.Push(true);
      SetState(STAGE_MOVE);
    } else {
      PlaySE(SE_ERROR);
    }
    return;
  }
  if (Cancelled()) {
    // The sound of a look, on an empty cell too.
    PlaySE(SE_DECIDE);
    if (IsActiveOnMap(unit)) {
      m_nListTop = 0;
      g_CursorStack.Push(false);
      m_nStep = STEP_CURSOR_SKILLS;
    }
    return;
  }
  DrawStage();
  DrawUnits();
  DrawMapCursor();
  DrawUnitInfo(unit);
  DrawLandInfo(Input());
}

// ---------------------------------------------------------------- moving and the unit command menu

void StageScene::StateMove() {
  if (m_nStep == STEP_ENTRY) {
    CursorToViewCentre(g_CursorStack);
    m_nStep = STEP_MOVE_MOVE;
  }
  if (m_nStep == STEP_MOVE_MENU) {
    const WindowPos& at = StageWindowPos[SWIN_UNITMENU];
    g_CursorStack.MoveGrid(Input().wDir, at.x, at.y, 0, 16, 1, m_UnitCmds.count());
    PlayCursorSE(CURSOR_AXIS_V);
    if (Decided()) {
      // A game may leave the unit nothing to choose.
      const int row = g_CursorStack.Current()->row;
      if (row < 0 || row >= m_UnitCmds.count()) {
        PlaySE(SE_ERROR);
        return;
      }
      PlaySE(SE_DECIDE);
      const int state = m_UnitCmds[row] + UNITCMD_STATE_BASE;
      g_CursorStack.Push(false);
      SetState(state);
      return;
    }
    if (Cancelled()) {
      PlaySE(SE_CANCEL);
      g_CursorStack.Pop(1);
      // Back to the cell the unit stood on, to choose again.
      const CursorRec from = *g_CursorStack.Previous();
      MoveUnit(m_lpActor, from.col, from.row, &m_MoveGrid);
      *g_CursorStack.Current() = from;
      CentreViewOn(from);
      m_nStep = STEP_MOVE_MOVE;
      return;
    }
    DrawStage();
    DrawUnits();
    DrawUnitMenu();
    DrawMenuMarker();
    return;
  }
  // Move.
  MoveMapCursor(g_CursorStack, Input());
  if (Decided()) {
    PlaySE(SE_DECIDE);
    const CursorRec& c = *g_CursorStack.Current();
    if (MoveUnit(m_lpActor, c.col, c.row, &m_MoveGrid)) {
      g_CursorStack.Push(false);
      BuildUnitCommands(m_lpActor);
      m_nStep = STEP_MOVE_MENU;
    } else {
      PlaySE(SE_ERROR);
    }
    return;
  }
  if (CancelledTo(STAGE_CURSOR)) return;
  DrawMoveMap();
}

void StageScene::BuildUnitCommands(CharaData* unit) {
  m_UnitCmds.assign(m_aUnitCmd, m_aUnitCmd + m_nUnitCmdCount);
  auto drop = [this](int code) { std::erase(m_UnitCmds, code); };
  char name[MENU_LABEL_BYTES];
  if (GetSpecialCmdName(unit, name, sizeof name))
    std::memcpy(g_szUnitCmdLabel[UNITCMD_SPECIAL], name, sizeof name);
  else
    drop(UNITCMD_SPECIAL);
  // MapIndex clamps: at the map's edge the unit's own cell is looked at.
  const int x = unit->m_nX, y = unit->m_nY;
  const int cells[4] = {MapIndex(x - 1, y), MapIndex(x + 1, y), MapIndex(x, y - 1), MapIndex(x, y + 1)};
  bool enemyNear = false;
  for (int cell : cells) {
    const CharaData* u = m_UnitGrid.at(cell);
    if (u && u->m_bEnemy && IsActiveOnMap(u)) enemyNear = true;
  }
  if (!enemyNear) drop(UNITCMD_ATTACK);
}

void StageScene::StateSpecialCmd() {
  if (RunEvents(m_lpActor, EVENTTIMING_ALLY_SPECIALCMD)) return;
  if (RunEvents(m_lpActor, EVENTTIMING_HOLDER_SPECIALCMD)) return;
  SetState(STAGE_ACTIONEND);
}

void StageScene::StateAttackTarget() {
  if (m_nStep == STEP_ENTRY) {
    *g_CursorStack.Current() = CursorRec{};
    CalcAttackRange(m_lpActor, m_lpActor->m_nX, m_lpActor->m_nY, 1);
    SetCursorCell(g_CursorStack, m_lpActor->m_nX, m_lpActor->m_nY);
    m_nStep = STEP_ATTACK_CHOOSE;
  }
  MoveMapCursor(g_CursorStack, Input());
  const CursorRec& c = *g_CursorStack.Current();
  CharaData* target = m_lpTarget = UnitAtCursor(g_CursorStack);
  if (Decided()) {
    if (target && m_AttackGrid.at(MapIndex(c.col, c.row)) != 0 && IsOpponent(target, m_lpActor)) {
      PlaySE(SE_DECIDE);
      m_lpBattleFriend = m_lpActor;
      m_lpBattleEnemy = target;
      m_nBattleLand = GetMapChip(target->m_nX, target->m_nY);
      SetState(STAGE_BEFOREBATTLE);
    } else {
      PlaySE(SE_ERROR);
    }
    return;
  }
  if (CancelledTo(STAGE_MOVE, STEP_MOVE_MENU)) return;
  DrawTargetMap(target);
}

// ---------------------------------------------------------------- the end of an action and of the turn

void StageScene::StateActionEnd() {
  if (ActionEndEvent(m_lpActor)) return;
  if (m_bMoveAgain) {
    m_bMoveAgain = 0;
    m_lpActor->m_bActed = 0;
  }
  if (g_SystemData.m_bAutoTurnEnd && m_bPlayerPhase && AllPlacedActed(*this)) {
    if (TurnEndEvent(0) || TurnStartEvent(1)) return;
    // The last action's picture stays a moment before the enemies move.
    DrawStage();
    DrawUnits();
    g_SceneManager.PresentFrame();
    Sleep(kAutoTurnEndPauseMs);
    DrawStage();
    DrawUnits();
    g_SceneManager.PresentFrame();
    g_CursorStack.Collapse();
    SetState(STAGE_ENEMYTURN);
    return;
  }
  g_CursorStack.Collapse();
  SetState(STAGE_CURSOR);
}

void StageScene::StateSysMenu() {
  const WindowPos& at = StageWindowPos[SWIN_SYSMENU];
  g_CursorStack.MoveGrid(Input().wDir, at.x, at.y, 0, 16, 1, m_nSysCmdCount);
  PlayCursorSE(CURSOR_AXIS_V);
  if (Decided()) {
    PlaySE(SE_DECIDE);
    const int state = m_aSysCmd[std::clamp(g_CursorStack.Current()->row, 0, m_nSysCmdCount - 1)] + SYSCMD_STATE_BASE;
    if (state == STAGE_VIEWCOND2) {
      m_nRetState = STAGE_SYSMENU;
      m_nRetStep = STEP_MENU;
    }
    g_CursorStack.Push(false);
    SetState(state);
    return;
  }
  if (CancelledTo(STAGE_CURSOR)) return;
  DrawStage();
  DrawUnits();
  DrawSysMenu();
  DrawMenuMarker();
}

void StageScene::StateSearch() {
  auto waiting = std::find_if(m_PlacedUnits.begin(), m_PlacedUnits.end(),
                              [this](const CharaData* u) { return IsActiveOnMap(u) && !u->m_bActed; });
  if (waiting != m_PlacedUnits.end())
    SetCursorCell(g_CursorStack, (*waiting)->m_nX, (*waiting)->m_nY);
  else
    CursorToViewCentre(g_CursorStack);
  g_CursorStack.Collapse();
  SetState(STAGE_CURSOR);
}

void StageScene::StateTurnEnd() {
  if (m_nStep == STEP_ENTRY) OpenConfirmation(*this, STEP_CONFIRM);
  if (!Confirmed(*this, kTurnEndConfirm, STAGE_SYSMENU)) return;
  if (TurnEndEvent(0) || TurnStartEvent(1)) return;
  g_CursorStack.Collapse();
  SetState(STAGE_ENEMYTURN);
}

// ---------------------------------------------------------------- the hand-over to the battle

void StageScene::StateBeforeBattle() {
  if (RunEvents(m_lpActor, EVENTTIMING_BATTLESTART)) return;
  if (RunEvents(m_lpActor, EVENTTIMING_HOLDER_BATTLESTART)) return;
  // A page may have taken a battle unit off the map (its group switched off,
  // its party slot freed): then there is no battle, and the action ends.
  if (!IsActiveOnMap(m_lpBattleFriend) || !IsActiveOnMap(m_lpBattleEnemy)) {
    if (m_bPlayerPhase) {
      SetState(STAGE_ACTIONEND);
      return;
    }
    if (ActionEndEvent(m_lpActor)) return;
    g_CursorStack.Collapse();
    SetState(STAGE_ENEMYTURN);
    return;
  }
  g_SceneManager.m_nNext = SCENE_BATTLE;
  SetState(STAGE_LEAVE);
}
