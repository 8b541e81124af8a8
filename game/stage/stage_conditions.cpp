// The conditions window (from the placement menu and from the system menu):
// the stage's victory, defeat and other lines, each able to show its target.
#include "game/scene_sound.h"
#include "game/stage/stage_scene.h"
#include "media/draw/device.h"
#include "media/draw/font.h"
#include "media/draw/palette.h"
#include "media/draw/surface.h"

namespace {
constexpr int kSkinSD = 2;
constexpr int kListFirstRow = 32;  // below the turn line
// The first row of each list, its heading above it; four lines each.
constexpr int kListRows[3] = {1, 7, 13};
constexpr int kLinesShown = 4;
const char* const kHeadings[3] = {"＜しょうりじょうけん＞", "＜はいぼくじょうけん＞", "＜そのた＞"};

const Vector<StageTarget>* const kLists[3] = {&g_StageData.m_Victory, &g_StageData.m_Defeat, &g_StageData.m_Other};
const InputState& Input() { return g_Input.at(0); }

// The group a line names, or null when its index lies outside the stage's
// groups (the loader does not keep it inside).
const PosGroup* GroupAt(int index) {
  return index >= 0 && index < g_StageData.m_Groups.count() ? &g_StageData.m_Groups[index] : nullptr;
}
}  // namespace

void StageScene::FillConditionRows() {
  for (const StageTarget*& row : m_CondRows) row = nullptr;
  m_bCondEmpty = 1;
  for (int list = 0; list < 3; ++list) {
    const Vector<StageTarget>& lines = *kLists[list];
    if (!lines.empty()) m_bCondEmpty = 0;
    for (int i = 0; i < kLinesShown && i < lines.count(); ++i) m_CondRows[kListRows[list] + i] = &lines[i];
  }
}

MapPoint StageScene::ConditionCell(const StageTarget& line) const {
  const MapPoint centre{m_nViewX + VIEW_CURSOR_COL, m_nViewY + VIEW_CURSOR_ROW};
  switch (line.m_nKind) {
    case STAGETARGET_LEADER: return IsActiveOnMap(m_lpLeader) ? MapPoint{m_lpLeader->m_nX, m_lpLeader->m_nY} : centre;
    case STAGETARGET_ENEMY: {
      // The unit index is bounded by the placements, which may outnumber the
      // roster: an index past it is an enemy that is not on the map.
      const int i = line.m_nUnit;
      const CharaData* enemy = i >= 0 && i < m_Enemies.count() ? m_Enemies[i] : nullptr;
      return IsActiveOnMap(enemy) ? MapPoint{enemy->m_nX, enemy->m_nY} : centre;
    }
    case STAGETARGET_GROUP: {
      const PosGroup* group = GroupAt(line.m_nGroup);
      return group ? MapPoint{group->m_nX, group->m_nY} : centre;
    }
    case STAGETARGET_POINT: return MapPoint{line.m_nX, line.m_nY};
    default: return MapPoint{0, 0};  // a line that only names a destination
  }
}

void StageScene::StateViewCond() {
  if (m_nStep == STEP_ENTRY) {
    FillConditionRows();
    m_lpCondLine = nullptr;
    *g_CursorStack.Current() = CursorRec{};
    m_nStep = STEP_COND_LIST;
  }
  if (m_nStep == STEP_COND_SKILLS) {
    const int view = SkillListStep(m_lpActor);
    if (view == SKILLVIEW_CLOSED) m_nStep = STEP_COND_LOOK;
    if (view != SKILLVIEW_DRAW) return;
    DrawStage();
    DrawUnits();
    DrawSkillList(m_lpActor);
    return;
  }
  if (m_nStep == STEP_COND_LOOK) {
    MoveMapCursor(g_CursorStack, Input());
    m_lpActor = UnitAtCursor(g_CursorStack);
    if (Input().wButton & BUTTON_DECIDE) {
      PlaySE(SE_DECIDE);
      if (m_lpActor) {
        m_nListTop = 0;
        g_CursorStack.Push(false);
        m_nStep = STEP_COND_SKILLS;
      }
      return;
    }
    if (CancelledTo(m_nState, STEP_COND_LIST)) return;
    DrawConditionLook();
    return;
  }

  const WindowPos& at = StageWindowPos[SWIN_CONDITIONS];
  const WORD dir = Input().wDir;
  CursorRec& c = *g_CursorStack.Current();
  g_CursorStack.MoveGrid(dir, at.x, at.y + kListFirstRow, 0, 16, 1, CONDITION_ROWS);
  PlayCursorSE(CURSOR_AXIS_V);
  if (!m_bCondEmpty) {
    // Headings and blank rows are passed over in the direction pressed.
    const int step = (dir & DIR_UP) ? -1 : 1;
    while (!m_CondRows[c.row]) c.row = (c.row + step + CONDITION_ROWS) % CONDITION_ROWS;
    c.y = at.y + kListFirstRow + 16 * c.row;
  }
  if ((Input().wButton & BUTTON_DECIDE) && !m_bCondEmpty) {
    m_lpCondLine = m_CondRows[c.row];
    if (!m_lpCondLine->HasTarget()) {
      PlaySE(SE_ERROR);
      return;
    }
    PlaySE(SE_DECIDE);
    const MapPoint cell = ConditionCell(*m_lpCondLine);
    g_CursorStack.Push(false);
    SetCursorCell(g_CursorStack, cell.x, cell.y);
    m_nStep = STEP_COND_LOOK;
    return;
  }
  if (CancelledTo(m_nRetState, m_nRetStep)) return;
  DrawStage();
  DrawUnits();
  DrawConditions();
  DrawMenuMarker();
}

void StageScene::DrawConditionLook() {
  DrawStage();
  if (m_lpCondLine && m_lpCondLine->m_nDestGroup != 0)
    if (const PosGroup* dest = GroupAt(m_lpCondLine->m_nDestGroup)) DrawCellMarks(dest->m_Cells);
  DrawUnits();
  DrawMapCursor();
  DrawUnitInfo(m_lpActor);
  DrawLandInfo(Input());
}

void StageScene::DrawConditions() {
  const WindowPos& at = StageWindowPos[SWIN_CONDITIONS];
  DDDrawWindow(&g_BackBuffer, at.x, at.y, 496, 336, &g_SD[kSkinSD], 1, 189);
  Font::Printf(&g_Font[0], &g_BackBuffer, at.x, at.y, "げんざい　%dターンめ", m_nTurn);
  const int top = at.y + kListFirstRow;
  for (int list = 0; list < 3; ++list) {
    const int heading = kListRows[list] - 1;
    g_Font[0].Draw(&g_BackBuffer, at.x + 16, top + 16 * heading, kHeadings[list]);
    for (int i = 0; i < kLinesShown; ++i) {
      const StageTarget* line = m_CondRows[kListRows[list] + i];
      // Texts from the stage file can be far longer than a row: the bounded
      // format cuts them at a character.
      if (line && !line->m_strText.empty())
        Font::Printf(&g_Font[0], &g_BackBuffer, at.x + 16, top + 16 * (kListRows[list] + i), "%s",
                     line->m_strText.c_str());
    }
  }
  g_Font[0].Draw(&g_BackBuffer, at.x, top + 16 * CONDITION_ROWS, "※Ｚキーでターゲットやもくてきちをひょうじ");
}
