// The stage screen: map chips, event pictures, units, blinking marks, the
// land window, the menus and the skill list view.
#include <algorithm>

#include "data/game_progress.h"
#include "data/land_item_data.h"
#include "game/scene_sound.h"
#include "game/stage/stage_scene.h"
#include "media/draw/blit.h"
#include "media/draw/device.h"
#include "media/draw/font.h"
#include "media/draw/palette.h"
#include "media/draw/surface.h"
#include "media/sound/ds.h"

// Paints the stage screen on the back buffer in layers, later calls covering earlier ones:
// DrawStage clears the screen and lays terrain and event pictures, then callers add units, marks,
// cursor and windows. Map cells become pixels by subtracting the view origin and multiplying by
// CELL_PIXELS. Window corners come from StageWindowPos, filled during static initialisation. Two
// routines do more than draw: DrawLandInfo also reads a button, and SkillListStep moves the list
// and must run before DrawSkillList, which uses the row count it stores.
WindowPos StageWindowPos[SWIN_COUNT];

void InitStageWindowPos() {
  static const int kPlaces[SWIN_COUNT][2] = {
      {32, 192},
      {208, 192},
      {16, 460},
      {208, 224},
      {264, 192},
      {72, 72},
      {16, 16},
      {216, 216},
      {216, 216},
      {216, 48},
      {WINDOWPOS_CENTRE, 440},
      {16, 16},
  };
  // Rows of kPlaces are matched to windows by index alone, so they must stay in the order of the
  // SWIN_ constants.
  for (int i = 0; i < SWIN_COUNT; ++i) StageWindowPos[i] = WindowPos{kPlaces[i][0], kPlaces[i][1], 0, 0};
}

namespace {

// The constructor fills the table before main runs. The object has to stay below StageWindowPos,
// because globals in one source file are initialised from top to bottom.
struct InitWindowPos {
  InitWindowPos() { InitStageWindowPos(); }
} g_initWindowPos;

constexpr int kSkinSD = 2;
constexpr int kMarksSD = 6;
constexpr int kMapChipSD = 12;
constexpr int kEventSD = 15;
constexpr DWORD kKeyed = 1;
constexpr int kChipsPerRow = 8;

// A blink between two pictures: counted up every frame it is drawn, the first
// picture up to `half` designed frames, the second after, a new cycle at
// `whole` (60 frames a second: the cycle is the same time at any rate).
struct Blink {
  int count = 0;
  // At scale 1, Step(20, 40) returns 0 for calls 1 to 20 and CELL_PIXELS for calls 21 to 40, and
  // call 40 also resets the count. At scale 2 the limits become 40 and 80 calls. A second call in
  // one frame would speed up the blink.
  int Step(int half, int whole) {
    ++count;
    const double scale = g_SceneManager.m_dFrameScale;
    const int offset = count <= half * scale ? 0 : CELL_PIXELS;
    if (count >= whole * scale) count = 0;
    return offset;
  }
};

// One counter per drawing routine that blinks, kept for the whole run (one
// stage at a time draws).
struct BlinkCounters {
  Blink events, range, marks;
};
BlinkCounters& Blinks() {
  static BlinkCounters counters;
  return counters;
}

// Row i shows labels[codes[i]], so the cursor row indexes codes, not labels. Text starts 16 pixels
// in, which leaves room for the marker.
void DrawMenu(const WindowPos& at, int width, const int* codes, int count, const char (*labels)[MENU_LABEL_BYTES]) {
  if (count <= 0) return;
  DDDrawWindow(&g_BackBuffer, at.x, at.y, width, 16 * count, &g_SD[kSkinSD], 1, 189);
  for (int i = 0; i < count; ++i) g_Font[0].Draw(&g_BackBuffer, at.x + 16, at.y + 16 * i, labels[codes[i]]);
}

}  // namespace

// The view is centred on the cursor and may reach past the map: with the cursor at column 0 the
// view starts at -VIEW_CURSOR_COL. Those cells are skipped. The callback gets the view cell first,
// then the map cell.
template <class Fn>
void StageScene::ForEachMapCellInView(Fn fn) const {
  for (int row = 0; row < VIEW_ROWS; ++row) {
    for (int col = 0; col < VIEW_COLS; ++col) {
      const int x = m_nViewX + col;
      const int y = m_nViewY + row;
      if (IsInMap(x, y)) fn(col, row, x, y);
    }
  }
}

void StageScene::DrawStage() {
  // Cells outside the map draw nothing, so without this fill they would keep the previous picture.
  DDFillRect(&g_BackBuffer, 0, 0, 640, 480, 16);
  DrawMapChips();
  DrawEvents();
}

void StageScene::DrawMapChips() {
  DDBeginSpriteBatch(0);
  ForEachMapCellInView([](int col, int row, int x, int y) {
    // The sheet holds eight chips a row: chip 19 is taken from column 3, row 2.
    const int chip = g_LandTable.at(GetMapChip(x, y)).m_nChip;
    DDBltFast(&g_BackBuffer, col * CELL_PIXELS, row * CELL_PIXELS, CELL_PIXELS, CELL_PIXELS, &g_SD[kMapChipSD],
              chip % kChipsPerRow * CELL_PIXELS, chip / kChipsPerRow * CELL_PIXELS, 0);
  });
  DDEndSpriteBatch();
}

void StageScene::DrawEvents() {
  const int offset = Blinks().events.Step(30, 60);
  DDBeginSpriteBatch(0);
  for (Event& event : g_StageData.m_Events) {
    // Events come from a list and not from the visible cells, so each needs its own view test.
    const int col = event.m_nX - m_nViewX;
    const int row = event.m_nY - m_nViewY;
    if (col < 0 || col >= VIEW_COLS || row < 0 || row >= VIEW_ROWS) continue;
    const EventPage* page = FirstActivePage(&event);
    if (!page) continue;
    // The sheet runs downwards, 15 graphics to a column 64 pixels wide that holds both blink
    // pictures. Graphic 17 starts at x 64, row 2.
    const int g = page->m_nGraphic;
    DDBltFast(&g_BackBuffer, col * CELL_PIXELS, row * CELL_PIXELS, CELL_PIXELS, CELL_PIXELS, &g_SD[kEventSD],
              g / 15 * 64 + offset, g % 15 * CELL_PIXELS, kKeyed);
  }
  DDEndSpriteBatch();
}

// Only cells inside the map: the clamping lookup would repeat the edge
// units into the world around it.
void StageScene::DrawUnits() {
  DDBeginSpriteBatch(0);
  ForEachMapCellInView([this](int col, int row, int x, int y) {
    CharaData* unit = m_UnitGrid.at(MapIndex(x, y));
    if (IsActiveOnMap(unit)) unit->DrawChip(&g_BackBuffer, col * CELL_PIXELS, row * CELL_PIXELS, 0);
  });
  DDEndSpriteBatch();
}

// The grid has one number per map cell, indexed like the unit grid; a value other than 0 marks the
// cell.
void StageScene::DrawRangeOverlay(const Vector<int>& grid) {
  const int offset = Blinks().range.Step(20, 40);
  DDBeginSpriteBatch(0);
  ForEachMapCellInView([&grid, offset](int col, int row, int x, int y) {
    if (grid.at(MapIndex(x, y)) == 0) return;
    DDBltFast(&g_BackBuffer, col * CELL_PIXELS, row * CELL_PIXELS, CELL_PIXELS, CELL_PIXELS, &g_SD[kMarksSD], offset,
              64, kKeyed);
  });
  DDEndSpriteBatch();
}

void StageScene::DrawCellMarks(const Vector<MapPoint>& cells) {
  const int offset = Blinks().marks.Step(20, 40);
  DDBeginSpriteBatch(0);
  for (const MapPoint& p : cells)
    DDBltFast(&g_BackBuffer, (p.x - m_nViewX) * CELL_PIXELS, (p.y - m_nViewY) * CELL_PIXELS, CELL_PIXELS, CELL_PIXELS,
              &g_SD[kMarksSD], offset, 64, kKeyed);
  DDEndSpriteBatch();
}

void StageScene::DrawLandInfo(const InputState& input) {
  // The toggle happens while drawing, so a state that returns before this call ignores the button
  // that frame, and two calls in one frame would cancel out.
  if (input.wButton & 8) {
    PlaySE(SE_DECIDE);
    g_GameProgress.m_bLandWindow = !g_GameProgress.m_bLandWindow;
  }
  if (!g_GameProgress.m_bLandWindow) return;
  // The current cursor level must be the map cursor here, since its col and row are used as a map
  // cell.
  const CursorRec& c = *g_CursorStack.Current();
  const WindowPos& at = StageWindowPos[SWIN_LAND];
  g_LandTable.at(GetMapChip(c.col, c.row)).DrawInfo(&g_BackBuffer, at.x, at.y, 1);
}

void StageScene::DrawPlaceMenu() {
  DrawMenu(StageWindowPos[SWIN_PLACEMENU], 144, m_aPlaceCmd, m_nPlaceCmdCount, g_szPlaceCmdLabel);
}

void StageScene::DrawUnitMenu() {
  DrawMenu(StageWindowPos[SWIN_UNITMENU], 80, m_UnitCmds.data(), m_UnitCmds.count(), g_szUnitCmdLabel);
}

void StageScene::DrawSysMenu() {
  DrawMenu(StageWindowPos[SWIN_SYSMENU], 144, m_aSysCmd, m_nSysCmdCount, g_szSysCmdLabel);
}

void StageScene::DrawMenuMarker() {
  const CursorRec& c = *g_CursorStack.Current();
  DDBltFast(&g_BackBuffer, c.x, c.y, 16, 16, &g_SD[kMarksSD], 64, 0, kKeyed);
}

// The cursor picture stays at one place on the screen; MoveMapCursor scrolls the map beneath it.
void StageScene::DrawMapCursor() {
  DDBltFast(&g_BackBuffer, VIEW_CURSOR_COL * CELL_PIXELS, VIEW_CURSOR_ROW * CELL_PIXELS, CELL_PIXELS, CELL_PIXELS,
            &g_SD[kMarksSD], 0, 32, kKeyed);
}

void StageScene::DrawUnitInfo(const CharaData* unit) {
  if (!unit) return;
  const WindowPos& at = StageWindowPos[SWIN_UNITINFO];
  unit->DrawInfo(&g_BackBuffer, at.x, at.y, 0);
}

void StageScene::DrawMoveMap() {
  DrawStage();
  DrawUnits();
  DrawRangeOverlay(m_MoveGrid);
  DrawLandInfo(g_Input.at(0));
  DrawMapCursor();
}

void StageScene::DrawTargetMap(const CharaData* target) {
  DrawStage();
  DrawUnits();
  DrawRangeOverlay(m_AttackGrid);
  DrawMapCursor();
  DrawUnitInfo(target);
  DrawLandInfo(g_Input.at(0));
}

namespace {
// The skill list sits below the unit's description window.
int SkillListTop(const CharaData* unit) {
  const std::string& text = unit->m_strText;
  // Text with one line break counts as two lines and moves the list down 32 pixels; empty text
  // leaves it in place.
  const int lines = text.empty() ? 0 : 1 + static_cast<int>(std::count(text.begin(), text.end(), '\n'));
  return StageWindowPos[SWIN_SKILLLIST].y + 16 * lines;
}
}  // namespace

void StageScene::MoveSkillList(const CharaData* unit) {
  const InputState& input = g_Input.at(0);
  const int count = unit->m_Skills.count();
  m_nListRows = std::min(count, 10);
  g_CursorStack.MoveList(input.wDir, 1, &m_nListTop, SkillListTop(unit) + 16, 16, StageWindowPos[SWIN_SKILLLIST].x,
                         m_nListRows, count, 1, nullptr);
  // The stage's lists sound for up and down only; a page jump is silent.
  PlayCursorSE(CURSOR_AXIS_V);
}

// Only SKILLVIEW_DRAW asks the caller to draw. SKILLVIEW_CLOSED means the cursor level pushed for
// the list has been left already, so the caller just changes its step.
int StageScene::SkillListStep(const CharaData* unit) {
  MoveSkillList(unit);
  const InputState& input = g_Input.at(0);
  if (input.wButton & 1) return SKILLVIEW_IDLE;
  if (input.wButton & 2) {
    PlaySE(SE_CANCEL);
    g_CursorStack.Pop(1);
    return SKILLVIEW_CLOSED;
  }
  return SKILLVIEW_DRAW;
}

void StageScene::DrawSkillList(const CharaData* unit) {
  const int y0 = SkillListTop(unit);
  DrawUnitInfo(unit);
  unit->DrawSkills(&g_BackBuffer, StageWindowPos[SWIN_SKILLLIST].x, y0, m_nListTop, m_nListRows);
  const int row = g_CursorStack.Current()->row;
  // The test also covers a unit with no skills, where no row is valid.
  if (row >= 0 && row < unit->m_Skills.count()) unit->m_Skills[row].DrawDescription(&g_BackBuffer, 16, y0 - 24);
  DrawMenuMarker();
}
