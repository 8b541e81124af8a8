// Placement before the stage starts: the placement menu, placing, swapping
// and removing party units on the placement group's cells, and the map view.
#include "data/game_progress.h"
#include "game/party_grid.h"
#include "game/scene_sound.h"
#include "game/stage/stage_scene.h"
#include "media/draw/blit.h"
#include "media/draw/device.h"
#include "media/draw/surface.h"

namespace {
// Lets the player arrange the party on the placement cells before the stage starts. StatePlaceMenu
// turns the chosen row into a state and pushes a cursor level for it, so the menu keeps its own
// row until the player cancels back. Changes to the unit grid go through PlaceUnit and
// TakeOffGrid, which keep the grid and each unit's placed flag in step. The map steps first move
// the cursor, then handle decide and cancel, and draw only when neither was pressed.
constexpr int kMarksSD = 6;
const InputState& Input() { return g_Input.at(0); }
bool Decided() { return Input().wButton & BUTTON_DECIDE; }
bool Cancelled() { return Input().wButton & BUTTON_CANCEL; }
}  // namespace

bool StageScene::IsPlaceCell(int x, int y) const {
  // No placement group (a stage without one) means no placement cell at all.
  const PosGroup* group = g_StageData.m_lpPlaceGroup.get();
  return group && IsXYInList(x, y, group->m_Cells);
}

// Puts a unit on a placement cell and returns 0 if the cell is not one or holds an enemy. A friend
// already there is taken off the map, not moved elsewhere.
int StageScene::PlaceUnit(CharaData* unit, int x, int y) {
  if (!IsPlaceCell(x, y)) return 0;
  if (CharaData* there = UnitAtPoint(x, y)) {
    if (there->m_bEnemy) return 0;
    TakeOffGrid(there);
  }
  // A null unit just empties the cell, which StateSwap needs when one of its two cells has nobody.
  if (!unit) return 1;
  // The unit must leave its old cell first, or the grid would hold it twice.
  TakeOffGrid(unit);
  unit->m_bPlaced = 1;
  unit->m_nX = x;
  unit->m_nY = y;
  m_UnitGrid.at(MapIndex(x, y)) = unit;
  return 1;
}

// Searches the whole grid for the unit and does not rely on its coordinates, which keep their old
// values after removal. Returns 0 when it was not on the grid.
int StageScene::TakeOffGrid(CharaData* unit) {
  if (!unit) return 0;
  for (CharaData*& cell : m_UnitGrid) {
    if (cell != unit) continue;
    cell = nullptr;
    unit->m_bPlaced = 0;
    return 1;
  }
  return 0;
}

void StageScene::StatePlaceMenu() {
  const WindowPos& at = StageWindowPos[SWIN_PLACEMENU];
  g_CursorStack.MoveGrid(Input().wDir, at.x, at.y, 0, 16, 1, m_nPlaceCmdCount);
  PlayCursorSE(CURSOR_AXIS_V);
  if (Decided()) {
    PlaySE(SE_DECIDE);
    // Command codes and states are tied by a fixed offset, so the two sets of constants must keep
    // the same order.
    const int state = m_aPlaceCmd[g_CursorStack.Current()->row] + PLACECMD_STATE_BASE;
    // The conditions window opens from more than one menu and returns to whatever is stored here,
    // so this must be set before it starts.
    if (state == STAGE_VIEWCOND) {
      m_nRetState = STAGE_PLACEMENU;
      m_nRetStep = STEP_MENU;
    }
    g_CursorStack.Push(false);
    SetState(state);
    return;
  }
  DrawStage();
  DrawUnits();
  DrawPartyGrid(&g_BackBuffer, StageWindowPos[SWIN_PARTYGRID].x, StageWindowPos[SWIN_PARTYGRID].y, 1);
  DrawMoneyWindow(&g_BackBuffer, StageWindowPos[SWIN_MONEY].x, StageWindowPos[SWIN_MONEY].y);
  DrawPlaceMenu();
  DrawMenuMarker();
}

void StageScene::StatePlace() {
  if (m_nStep == STEP_ENTRY) {
    *g_CursorStack.Current() = CursorRec{};
    m_nStep = STEP_PLACE_PICK;
  }
  if (m_nStep == STEP_PLACE_PICK) {
    const WindowPos& grid = StageWindowPos[SWIN_PARTYGRID];
    g_CursorStack.MoveGrid(Input().wDir, grid.x, grid.y, 32, 32, PARTY_GRID_COLS, PARTY_GRID_COLS);
    PlayCursorSE(CURSOR_AXIS_BOTH);
    // Null when the grid slot under the cursor has no unit; deciding there is refused, so the cell
    // step always starts with a unit.
    m_lpPicked = GetPartyGridUnit(*g_CursorStack.Current());
    if (Decided()) {
      if (!m_lpPicked) {
        PlaySE(SE_ERROR);
        return;
      }
      PlaySE(SE_DECIDE);
      g_CursorStack.Push(false);
      CursorToViewCentre(g_CursorStack);
      m_nStep = STEP_PLACE_CELL;
      return;
    }
    if (CancelledTo(STAGE_PLACEMENU)) return;
    DrawStage();
    DrawUnits();
    DrawPartyGrid(&g_BackBuffer, grid.x, grid.y, 1);
    DrawMoneyWindow(&g_BackBuffer, StageWindowPos[SWIN_MONEY].x, StageWindowPos[SWIN_MONEY].y);
    DrawPlaceMenu();
    DrawUnitInfo(m_lpPicked);
    // Level 0 is the placement menu, whose marker stays visible beside the chosen command while
    // the current level moves over the party grid.
    const CursorRec& menu = g_CursorStack.levels.at(0);
    DDBltFast(&g_BackBuffer, menu.x, menu.y, 16, 16, &g_SD[kMarksSD], 80, 0, 1);
    const CursorRec& c = *g_CursorStack.Current();
    DDBltFast(&g_BackBuffer, c.x, c.y, CELL_PIXELS, CELL_PIXELS, &g_SD[kMarksSD], 0, 32, 1);
    return;
  }
  // The cell: the same unit can be put elsewhere until cancel.
  MoveMapCursor(g_CursorStack, Input());
  m_lpActor = UnitAtCursor(g_CursorStack);
  if (Decided()) {
    const CursorRec& c = *g_CursorStack.Current();
    PlaySE(PlaceUnit(m_lpPicked, c.col, c.row) ? SE_DECIDE : SE_ERROR);
    return;
  }
  // Goes back to the picking step and not to STEP_ENTRY, which would reset the party cursor.
  if (CancelledTo(m_nState, STEP_PLACE_PICK)) return;
  DrawPlacementMap(nullptr);
}

void StageScene::StateSwap() {
  if (m_nStep == STEP_ENTRY) {
    CursorToViewCentre(g_CursorStack);
    m_nStep = STEP_SWAP_FIRST;
  }
  MoveMapCursor(g_CursorStack, Input());
  m_lpActor = UnitAtCursor(g_CursorStack);
  const CursorRec& here = *g_CursorStack.Current();
  if (Decided()) {
    // Both choices pass this test. An empty placement cell is accepted, so a unit can be moved as
    // well as exchanged.
    if (!IsPlaceCell(here.col, here.row) || (m_lpActor && m_lpActor->m_bEnemy)) {
      PlaySE(SE_ERROR);
      return;
    }
    PlaySE(SE_DECIDE);
    if (m_nStep == STEP_SWAP_FIRST) {
      g_CursorStack.Push(true);
      m_nStep = STEP_SWAP_SECOND;
      return;
    }
    // Two placements exchange the two units, or move one onto an empty cell.
    const CursorRec first = *g_CursorStack.Previous();
    // Both units are read before the grid changes. With A on the first cell and B on the second,
    // the first call takes A off and moves B there, and the second puts A on the cell B left. If B
    // is null, the first call only removes A.
    CharaData* a = UnitAtPoint(first.col, first.row);
    CharaData* b = m_lpActor;
    PlaceUnit(b, first.col, first.row);
    PlaceUnit(a, here.col, here.row);
    g_CursorStack.Pop(2);
    m_nStep = STEP_SWAP_FIRST;
    return;
  }
  if (Cancelled()) {
    PlaySE(SE_CANCEL);
    if (m_nStep == STEP_SWAP_FIRST) {
      g_CursorStack.Pop(1);
      SetState(STAGE_PLACEMENU);
    } else {
      g_CursorStack.Pop(2);
      m_nStep = STEP_SWAP_FIRST;
    }
    return;
  }
  DrawPlacementMap(m_nStep == STEP_SWAP_SECOND ? g_CursorStack.Previous() : nullptr);
}

void StageScene::StateRemove() {
  if (m_nStep == STEP_ENTRY) {
    CursorToViewCentre(g_CursorStack);
    m_nStep = STEP_REMOVE_BROWSE;
  }
  MoveMapCursor(g_CursorStack, Input());
  m_lpActor = UnitAtCursor(g_CursorStack);
  if (Decided()) {
    // Any placed friend, the leader too: the start then asks for one.
    if (m_lpActor && !m_lpActor->m_bEnemy) {
      PlaySE(SE_DECIDE);
      TakeOffGrid(m_lpActor);
    } else {
      PlaySE(SE_ERROR);
    }
    return;
  }
  if (CancelledTo(STAGE_PLACEMENU)) return;
  DrawPlacementMap(nullptr);
}

void StageScene::StateViewMap() {
  if (m_nStep == STEP_ENTRY) {
    CursorToViewCentre(g_CursorStack);
    m_nStep = STEP_VIEWMAP_BROWSE;
  }
  if (m_nStep == STEP_VIEWMAP_SKILLS) {
    const int view = SkillListStep(m_lpActor);
    // The closing frame changes the step but draws nothing; browsing resumes on the next call.
    if (view == SKILLVIEW_CLOSED) m_nStep = STEP_VIEWMAP_BROWSE;
    if (view != SKILLVIEW_DRAW) return;
    DrawStage();
    if (const PosGroup* group = g_StageData.m_lpPlaceGroup.get()) DrawCellMarks(group->m_Cells);
    DrawUnits();
    DrawSkillList(m_lpActor);
    return;
  }
  MoveMapCursor(g_CursorStack, Input());
  m_lpActor = UnitAtCursor(g_CursorStack);
  if (Decided()) {
    PlaySE(SE_DECIDE);
    if (m_lpActor) {
      // The list top is shared with other lists, so it is cleared before this unit's skills are
      // shown. The level pushed next is the one SkillListStep leaves on cancel.
      m_nListTop = 0;
      g_CursorStack.Push(false);
      m_nStep = STEP_VIEWMAP_SKILLS;
    }
    return;
  }
  if (CancelledTo(STAGE_PLACEMENU)) return;
  DrawPlacementMap(nullptr);
}

// Cell marks go under the units, while the frame on the first swap cell goes over them so that a
// unit standing there does not hide it. A null swapFirst means no first cell has been chosen.
void StageScene::DrawPlacementMap(const CursorRec* swapFirst) {
  DrawStage();
  if (const PosGroup* group = g_StageData.m_lpPlaceGroup.get()) DrawCellMarks(group->m_Cells);
  DrawUnits();
  if (swapFirst)
    DDBltFast(&g_BackBuffer, (swapFirst->col - m_nViewX) * CELL_PIXELS, (swapFirst->row - m_nViewY) * CELL_PIXELS,
              CELL_PIXELS, CELL_PIXELS, &g_SD[kMarksSD], 32, 32, 1);
  DrawMapCursor();
  DrawUnitInfo(m_lpActor);
  DrawLandInfo(Input());
}
