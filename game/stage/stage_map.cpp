// The view, cursor, unit and cell helpers every stage state uses.
#include <algorithm>

#include "game/scene_sound.h"
#include "game/stage/stage_scene.h"

namespace {
constexpr int kCursorPixelX = VIEW_CURSOR_COL * CELL_PIXELS;  // 288
constexpr int kCursorPixelY = VIEW_CURSOR_ROW * CELL_PIXELS;  // 224
constexpr int kSearchBudget = 999999;
}  // namespace

bool StageScene::IsInMap(int x, int y) const {
  return x >= 0 && x < g_StageData.m_nWidth && y >= 0 && y < g_StageData.m_nHeight;
}

void StageScene::CentreViewOn(const CursorRec& level) {
  m_nViewX = level.col - VIEW_CURSOR_COL;
  m_nViewY = level.row - VIEW_CURSOR_ROW;
}

void StageScene::CursorToViewCentre(CursorStack& stack) {
  CursorRec& c = *stack.Current();
  c.col = m_nViewX + VIEW_CURSOR_COL;
  c.row = m_nViewY + VIEW_CURSOR_ROW;
  c.x = kCursorPixelX;
  c.y = kCursorPixelY;
}

void StageScene::SetCursorCell(CursorStack& stack, int x, int y) {
  CursorRec& c = *stack.Current();
  c.col = std::clamp(x, 0, std::max(0, g_StageData.m_nWidth - 1));
  c.row = std::clamp(y, 0, std::max(0, g_StageData.m_nHeight - 1));
  CentreViewOn(c);
  c.x = kCursorPixelX;
  c.y = kCursorPixelY;
}

void StageScene::MoveMapCursor(CursorStack& stack, const InputState& input) {
  CursorRec& c = *stack.Current();
  const int step = (input.wButton & 4) ? 3 : 1;
  if (input.wDir & DIR_LEFT)
    c.col = std::max(0, c.col - step);
  else if (input.wDir & DIR_RIGHT)
    c.col = std::min(g_StageData.m_nWidth - 1, c.col + step);
  if (input.wDir & DIR_UP)
    c.row = std::max(0, c.row - step);
  else if (input.wDir & DIR_DOWN)
    c.row = std::min(g_StageData.m_nHeight - 1, c.row + step);
  DSPlayCursorSE(&input.wDir, CURSOR_AXIS_BOTH, SE_CURSOR);
  CentreViewOn(c);
  c.x = kCursorPixelX;
  c.y = kCursorPixelY;
}

bool StageScene::CancelledTo(int state, int step) {
  if (!(g_Input.at(0).wButton & BUTTON_CANCEL)) return false;
  PlaySE(SE_CANCEL);
  g_CursorStack.Pop(1);
  SetState(state, step);
  return true;
}

int StageScene::IsOnMap(const CharaData* unit) const { return unit && unit->m_bPlaced; }

int StageScene::IsGroupOn(const CharaData* unit) const {
  return unit && (!unit->m_bEnemy || m_GroupSwitch.at(unit->m_nGroup) != 0);
}

int StageScene::IsActiveOnMap(const CharaData* unit) const {
  if (!IsOnMap(unit) || unit->m_bDead || !IsGroupOn(unit)) return 0;
  return unit->m_bEnemy || unit->m_nClass != 0;
}

int StageScene::CanAct(const CharaData* unit) const {
  if (!IsActiveOnMap(unit) || unit->m_bActed) return 0;
  return m_bPlayerPhase ? !unit->m_bEnemy : unit->m_bEnemy != 0;
}

int StageScene::IsOpponent(const CharaData* target, const CharaData* actor) const {
  return IsActiveOnMap(target) && actor && (target->m_bEnemy != 0) != (actor->m_bEnemy != 0);
}

CharaData* StageScene::UnitAtCursor(CursorStack& stack) const {
  const CursorRec& c = *stack.Current();
  return UnitAtPoint(c.col, c.row);
}

CharaData* StageScene::UnitAtPoint(int x, int y) const { return m_UnitGrid.at(MapIndex(x, y)); }

int StageScene::FindLeaderOnMap() const {
  for (int i = 0; i < m_UnitGrid.count(); ++i) {
    const CharaData* unit = m_UnitGrid[i];
    if (unit && !unit->m_bEnemy && unit->m_bLeader) return i;
  }
  return -1;
}

void StageScene::PutUnit(CharaData* unit, int x, int y) {
  unit->m_nX = x;
  unit->m_nY = y;
  unit->SyncAttachedEvent();
  m_UnitGrid.at(MapIndex(x, y)) = unit;
}

int StageScene::MoveUnit(CharaData* unit, int x, int y, const Vector<int>* grid) {
  const int cell = MapIndex(x, y);
  if (grid && grid->at(cell) <= 0) return 0;
  CharaData* there = m_UnitGrid.at(cell);
  if (there && there != unit) return 0;
  // Only the unit's own old cell is cleared: stale coordinates must never
  // erase another unit.
  CharaData*& old = m_UnitGrid.at(MapIndex(unit->m_nX, unit->m_nY));
  if (old == unit) old = nullptr;
  PutUnit(unit, x, y);
  return 1;
}

void StageScene::RemoveUnit(CharaData* unit) {
  for (CharaData*& cell : m_UnitGrid)
    if (cell == unit) cell = nullptr;
}

int StageScene::PlaceAtNearestFree(CharaData* unit, int x, int y) {
  if (!IsInMap(x, y)) return 0;
  CharaData* there = m_UnitGrid.at(MapIndex(x, y));
  if (there == unit) return 1;
  if (!IsActiveOnMap(there)) {
    PutUnit(unit, x, y);
    return 1;
  }
  std::fill(m_SearchGrid.begin(), m_SearchGrid.end(), 0);
  m_nSearchBestX = m_nSearchBestY = -1;
  m_nSearchBest = -1;
  SearchFreeCell(x, y, kSearchBudget);
  if (m_nSearchBestX < 0) return 0;
  PutUnit(unit, m_nSearchBestX, m_nSearchBestY);
  return 1;
}

// A depth-first search from (x, y): each cell is marked with the budget it
// was reached with + 1 and entered again only by a larger budget; a free cell
// whose value beats the best becomes the best; then up, down, left, right with
// one less. The answer is the free cell nearest in steps, ties to the first
// reached in that order.
//
// Run with an explicit stack (a big map would overflow the call stack) and
// with one cut that changes no answer: a visit whose value cannot beat the best
// is dropped before it marks its cell. Its mark could only stop visits that
// would be dropped as well, and nothing below it can beat the best either.
void StageScene::SearchFreeCell(int x, int y, int budget) {
  struct Visit {
    int x, y, b, next;
  };
  const int width = g_StageData.m_nWidth;
  const int height = g_StageData.m_nHeight;
  auto enter = [&](std::vector<Visit>& stack, int cx, int cy, int b) {
    int& mark = m_SearchGrid.at(MapIndex(cx, cy));
    if (mark > b || b + 1 <= m_nSearchBest) return;
    mark = b + 1;
    if (!IsActiveOnMap(m_UnitGrid.at(MapIndex(cx, cy)))) {
      m_nSearchBest = b + 1;
      m_nSearchBestX = cx;
      m_nSearchBestY = cy;
    }
    stack.push_back(Visit{cx, cy, b, 0});
  };
  std::vector<Visit> stack;
  enter(stack, x, y, budget);
  static constexpr int kDx[4] = {0, 0, -1, 1};
  static constexpr int kDy[4] = {-1, 1, 0, 0};
  while (!stack.empty()) {
    Visit& v = stack.back();
    if (v.next == 4) {
      stack.pop_back();
      continue;
    }
    const int d = v.next++;
    const int nx = v.x + kDx[d];
    const int ny = v.y + kDy[d];
    if (nx < 0 || nx >= width || ny < 0 || ny >= height) continue;
    enter(stack, nx, ny, v.b - 1);  // may reallocate: v is not used after this
  }
}
