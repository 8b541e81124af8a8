/*
 * Walks the player over the world map and opens stages from it. The walker stays at a fixed place
 * on the screen while the view moves, so the map is drawn once into surface 22 and redrawn only
 * when the view changes or the surface is lost. Each walking frame moves the cursor cell, looks up
 * the node and its open entry there, and may go on to the confirm menu, which loads the stage file
 * before asking. The walker's cell is the bottom entry of the shared g_CursorStack, with the
 * confirm cursor pushed above it. Leaving needs g_SceneManager.m_nNext set first.
 */
#include "game/worldmap/worldmap_scene.h"

#include <cstring>
#include <new>

#include "data/game_progress.h"
#include "data/stage_cell.h"
#include "data/stage_data.h"
#include "data/value_op.h"
#include "game/party_grid.h"
#include "game/scene_sound.h"
#include "media/draw/blit.h"
#include "media/draw/device.h"
#include "media/draw/font.h"
#include "media/draw/palette.h"
#include "media/draw/surface.h"
#include "media/music/bgm.h"
#include "shell/log.h"
#include "shell/window_link.h"

const WindowPos WorldMapWindowPos = {80, 272, 0, 0};

// The state value is the index here, so the order has to follow the WORLD_ states.
const SceneBase::Handler WorldMapScene::kStates[4] = {&SceneBase::StateFadeIn, State(&WorldMapScene::StateWalk),
                                                      State(&WorldMapScene::StateConfirm), &SceneBase::StateLeave};

// The view that surface 22 was last drawn for; Step compares against it to skip needless redraws.
// Enter draws without comparing, so these start values are never relied on.
int WorldMapScene::s_nDrawnViewX = -1;
int WorldMapScene::s_nDrawnViewY = -1;
int WorldMapScene::s_nWalkerCount = 0;

namespace {
const int kSurfaces[] = {11, 9, 10, 6, 2, 22};
constexpr int kViewCols = 20, kViewRows = 15;
// The walker's cell within the 20 by 15 view, which puts it at pixel 288, 224.
constexpr int kWalkerCol = 9, kWalkerRow = 7;
constexpr int kWalkerX = 32 * kWalkerCol, kWalkerY = 32 * kWalkerRow;
constexpr int kSurfaceMap = 22;

// Walker pictures on the accessory sheet by facing (down, up, left, right).
const int kWalkerSource[4][2] = {{0, 128}, {64, 128}, {64, 160}, {0, 160}};

bool InsideMap(int x, int y) { return x >= 0 && y >= 0 && x < g_WorldMapData.m_nWidth && y < g_WorldMapData.m_nHeight; }

// Callers must pass a cell inside the map; RenderChips tests with InsideMap first, and Step keeps
// the cell within the edges.
const WorldChipKind& ChipKindAt(int x, int y) {
  return g_WorldMapData.m_ChipKinds.at(g_WorldMapData.m_Tiles.at(WorldMapIndex(x, y)));
}
}  // namespace

int WorldMapIndex(int x, int y) {
  return CellIndex(x, y, g_WorldMapData.m_nWidth, g_WorldMapData.m_nHeight, g_WorldMapData.m_nBits);
}

int WorldMapIndexAtCursor(const CursorRec& cell) { return WorldMapIndex(cell.col, cell.row); }

WorldMapScene::WorldMapScene() : SceneBase(3, kStates) {}

WorldMapScene::~WorldMapScene() {
  for (int i : kSurfaces) DDReleaseSurface(&g_SD[i]);
}

SceneBase* CreateWorldMapScene() { return new (std::nothrow) WorldMapScene; }

// Takes the first entry whose conditions hold, so the order of the entries is their priority. If
// the first needs stage 5 and the second needs nothing, the second is used until stage 5 is
// cleared and the first from then on. Null means there is no node or no open entry.
WorldMapEntry* WorldMapScene::SelectEntry(WorldMapNode* node) {
  if (!node) return nullptr;
  const GameProgress& p = g_GameProgress;
  for (WorldMapEntry& e : node->m_Entries) {
    // A stage number of 0 or less, like a variable index of 0 below, means no condition.
    if (e.m_nNeedStage > 0 && p.m_ClearFlag.at(e.m_nNeedStage) == 0) continue;
    if (e.m_nVarIndex != 0 &&
        !CompareValue(p.m_Var.at(e.m_nVarIndex), e.m_nVarValue, static_cast<COMPARE>(e.m_nVarCompare)))
      continue;
    // Points into the node's own list, so that list must not change while the pointer is kept.
    return &e;
  }
  return nullptr;
}

// RenderNodes asks this for entries of every kind, so even a wall's m_nStageNo must be a valid
// index into the clear flags.
bool WorldMapScene::IsCleared(const WorldMapEntry* entry) {
  return entry && g_GameProgress.m_ClearFlag.at(entry->m_nStageNo) != 0;
}

bool WorldMapScene::NeedsDecide(const WorldMapEntry* entry) {
  return entry && (entry->m_bDecideOnly || IsCleared(entry));
}

void WorldMapScene::Enter() {
  // The camp and the world map share a track: one that already plays goes on.
  Bgm.SetFile(BGM_WORLDMAP, g_GameProgress.m_strBgm[BGMKIND_WORLDMAP].c_str());
  SendMessage(g_hWnd.load(), WM_GAME_BGM, 0, BGM_WORLDMAP);
  // A name too long for the table keeps the row's own file, which the
  // optional row then skips when it is missing.
  const std::string& picture = g_WorldMapData.m_strPicture;
  // The strict comparison leaves room for the terminator, which the + 1 copies. It has to come
  // before the surfaces are created, as the row names the file.
  if (picture.size() < sizeof g_SurfaceDef[11].szFile)
    std::memcpy(g_SurfaceDef[11].szFile, picture.c_str(), picture.size() + 1);
  if (!DDCreateSurfaceTable(g_SD, kSurfaces, 6)) PostCloseToMainWindow();
  for (FriendData& unit : g_Party) unit.RestoreAfterStage();

  g_CursorStack.Clear();
  CursorRec& cell = *g_CursorStack.Current();
  cell.col = g_GameProgress.m_nWorldX;
  cell.row = g_GameProgress.m_nWorldY;
  cell.x = kWalkerX;
  cell.y = kWalkerY;
  SetView(cell);
  m_nFacing = g_GameProgress.m_nFacing;
  // StateFadeIn tests this entry for the retreat before any Step has looked one up.
  m_lpNode = g_WorldMapData.FindNode(cell.col, cell.row);
  m_lpEntry = SelectEntry(m_lpNode);
  // If a stage opens before the first step, turning it down brings the walker back to this same
  // cell.
  m_SavedCursor = cell;
  RenderMap(&g_SD[kSurfaceMap]);
  m_nStep = 0;
}

// Cell 12, 10 gives view 3, 3. Near the left or top edge the view goes negative, down to -9, -7 at
// cell 0, 0, and the drawing code allows for that.
void WorldMapScene::SetView(const CursorRec& cell) {
  m_nViewX = cell.col - kWalkerCol;
  m_nViewY = cell.row - kWalkerRow;
}

void WorldMapScene::StateFadeIn() {
  DrawFrame();
  if (!DDFadeIn(g_PaletteWork, 0, 255, 0, 0, 0, g_SceneManager.m_nFadeSpeed, g_Palette, false)) return;
  // Back from a retreat: an uncleared stage puts the walker on the cell it
  // came from, so it does not stand on the stage it just left.
  if (m_lpEntry && m_lpEntry->m_nKind == WORLDENTRY_STAGE && g_GameProgress.m_bRetreat) {
    g_GameProgress.m_bRetreat = 0;
    if (!IsCleared(m_lpEntry)) {
      CursorRec& cell = *g_CursorStack.Current();
      cell.col = g_GameProgress.m_nPrevX;
      cell.row = g_GameProgress.m_nPrevY;
      m_SavedCursor = cell;
      SetView(cell);
      // This moves the view without going through Step, so the map has to be redrawn here.
      RenderMap(&g_SD[kSurfaceMap]);
    }
  }
  m_nState = WORLD_WALK;
  m_nStep = 0;
}

// Tries one step and takes it back if the target refuses. Without a direction it only looks up the
// present cell again. Left and right win over up and down, so a diagonal press moves sideways.
void WorldMapScene::Step(CursorStack& cursor, WORD dir) {
  CursorRec& cell = *cursor.Current();
  if (dir & (DIR_LEFT | DIR_RIGHT | DIR_UP | DIR_DOWN)) {
    // StateFadeIn uses this cell to put the walker back after a retreat from an uncleared stage.
    g_GameProgress.m_nPrevX = cell.col;
    g_GameProgress.m_nPrevY = cell.row;
    m_SavedCursor = cell;
  }
  if (dir & DIR_LEFT) {
    m_nFacing = 2;
    if (cell.col > 0) --cell.col;
  } else if (dir & DIR_RIGHT) {
    m_nFacing = 3;
    if (cell.col < g_WorldMapData.m_nWidth - 1) ++cell.col;
  } else if (dir & DIR_UP) {
    m_nFacing = 1;
    if (cell.row > 0) --cell.row;
  } else if (dir & DIR_DOWN) {
    m_nFacing = 0;
    if (cell.row < g_WorldMapData.m_nHeight - 1) ++cell.row;
  }
  m_lpNode = g_WorldMapData.FindNode(cell.col, cell.row);
  m_lpEntry = SelectEntry(m_lpNode);
  // An open entry overrides the chip: a stage can be entered on blocked ground, and a wall entry
  // stops the walker on open ground.
  bool refused = m_lpEntry ? m_lpEntry->m_nKind == WORLDENTRY_WALL : ChipKindAt(cell.col, cell.row).m_bBlocked != 0;
  if (refused) {
    // The walker has already turned, so it faces the obstacle, but the progress keeps the facing
    // of the last accepted step.
    cell = m_SavedCursor;
  } else {
    SetView(cell);
    g_GameProgress.m_nFacing = m_nFacing;
    if (m_nViewX != s_nDrawnViewX || m_nViewY != s_nDrawnViewY) RenderMap(&g_SD[kSurfaceMap]);
  }
  // The screen place is fixed, whatever cell was reached.
  cell.x = kWalkerX;
  cell.y = kWalkerY;
}

void WorldMapScene::StateWalk() {
  const InputState& in = g_Input.at(0);
  Step(g_CursorStack, in.wDir);
  PlayCursorSE(CURSOR_AXIS_BOTH);
  const CursorRec cell = *g_CursorStack.Current();
  // Once the walker is off the cell it was sent back to, the hold ends, so stepping on that stage
  // again asks again. No map cell is -1.
  if (!HoldsDecide(cell)) m_nHoldX = m_nHoldY = -1;
  // Step looked up the cell it tried, which is not where the walker stands if the step was
  // refused.
  m_lpNode = g_WorldMapData.FindNode(cell.col, cell.row);
  m_lpEntry = SelectEntry(m_lpNode);
  if (m_lpEntry && m_lpEntry->m_nKind == WORLDENTRY_STAGE) {
    // An uncleared stage opens by itself on arrival, unless it is marked for decide only or was
    // just turned down.
    if (!NeedsDecide(m_lpEntry) && !HoldsDecide(cell)) {
      m_bArrival = 1;
      OpenConfirm(cell);
      return;
    }
    if (in.wButton & BUTTON_DECIDE) {
      // A cleared stage that cannot be played again ignores decide.
      if (IsCleared(m_lpEntry) && !m_lpEntry->m_bReplayable) return;
      m_bArrival = 0;
      OpenConfirm(cell);
      return;
    }
  }
  if (in.wButton & BUTTON_CANCEL) {
    PlaySE(SE_CANCEL);
    // Enter starts the walker from these, so the map reopens on the cell it was left from.
    g_GameProgress.m_nWorldX = cell.col;
    g_GameProgress.m_nWorldY = cell.row;
    m_nStep = 0;
    g_SceneManager.m_nNext = SCENE_CAMP;
    m_nState = WORLD_LEAVE;
    return;
  }
  DrawFrame();
}

// The caller must have set m_lpEntry, which StateConfirm loads from, and m_bArrival, which tells
// BackToWalk whether to move the walker.
void WorldMapScene::OpenConfirm(const CursorRec& cell) {
  g_GameProgress.m_nWorldX = cell.col;
  g_GameProgress.m_nWorldY = cell.row;
  g_CursorStack.Push(false);
  m_nStep = 0;
  m_nState = WORLD_CONFIRM;
}

void WorldMapScene::BackToWalk() {
  // The walker's cursor has to be on top again before it is changed below.
  g_CursorStack.Pop(1);
  if (m_bArrival) {
    // Turned down on arrival: the walker goes back to the cell before its
    // step onto the stage, and the view with it. That cell may be the stage
    // itself (the walker never stepped) or another stage it had turned down:
    // either waits for decide while the walker stays.
    CursorRec& cell = *g_CursorStack.Current();
    cell = m_SavedCursor;
    cell.x = kWalkerX;
    cell.y = kWalkerY;
    SetView(cell);
    RenderMap(&g_SD[kSurfaceMap]);
    // Without the hold, a stage on this cell would open again in the next frame, and the player
    // could not get away from it.
    m_nHoldX = cell.col;
    m_nHoldY = cell.row;
  }
  m_nStep = 0;
  m_nState = WORLD_WALK;
}

// Step 0 loads the stage and falls through to the menu in the same frame; step 1 is the menu; step
// 2 is the message about the missing leader.
void WorldMapScene::StateConfirm() {
  const InputState& in = g_Input.at(0);
  if (m_nStep == 0) {
    PlaySE(SE_DECIDE);
    // A failed load is reported once and the menu still opens, but both of its rows then lead back
    // to the map.
    m_bStageLoaded = m_lpEntry && LoadStageFile(m_lpEntry->m_strStageFile.c_str());
    if (!m_bStageLoaded)
      ErrorBoxF("ステージファイル %s が読み込めません！", m_lpEntry ? m_lpEntry->m_strStageFile.c_str() : "");
    // Row 1 is the refusal, so pressing decide without moving the cursor does not start the stage.
    g_CursorStack.Current()->row = 1;
    m_nStep = 1;
  }
  if (m_nStep == 1) {
    ConfirmMenu();
    return;
  }
  // No leader: the message stays until decide.
  if (in.wButton & BUTTON_DECIDE) {
    PlaySE(SE_DECIDE);
    BackToWalk();
    return;
  }
  DrawFrame();
  g_Font[0].DrawInWindow(&g_BackBuffer, WINDOWPOS_CENTRE, WINDOWPOS_CENTRE, 0, 0, "リーダーがいません！", 0);
}

void WorldMapScene::ConfirmMenu() {
  const InputState& in = g_Input.at(0);
  const WindowPos& win = WorldMapWindowPos;
  // The first window line is the stage's name, so the two choices lie at y 288 and 304.
  g_CursorStack.MoveGrid(in.wDir, win.x, win.y + 16, 0, 16, 1, 2);
  PlayCursorSE(CURSOR_AXIS_V);
  const CursorRec cur = *g_CursorStack.Current();
  if (in.wButton & BUTTON_DECIDE) {
    PlaySE(SE_DECIDE);
    if (cur.row != 0 || !m_bStageLoaded) {
      BackToWalk();
      return;
    }
    // Checked only once the stage is accepted, so a party without a leader can still look and turn
    // back.
    if (FindLeader() == -1) {
      PlaySE(SE_ERROR);
      m_nStep = 2;
      return;
    }
    g_GameProgress.m_nFacing = m_nFacing;
    // The progress keeps the pointer itself, not a copy, so the entry in g_WorldMapData has to
    // stay in place after this scene is gone.
    g_GameProgress.m_lpWorldEntry = m_lpEntry;
    g_GameProgress.m_nStageNo = m_lpEntry->m_nStageNo;
    m_nStep = 0;
    g_SceneManager.m_nNext = SCENE_STAGE;
    m_nState = WORLD_LEAVE;
    return;
  }
  if (in.wButton & BUTTON_CANCEL) {
    PlaySE(SE_CANCEL);
    BackToWalk();
    return;
  }
  DrawFrame();
  Font::PrintfInWindow(&g_Font[0], &g_BackBuffer, win.x, win.y, 480, 48, "%s\n このステージにいどむ\n やっぱりやめる\n",
                       g_StageData.m_strName.c_str());
  DDBltFast(&g_BackBuffer, cur.x, cur.y, 16, 16, &g_SD[6], 64, 0, 1);
}

void WorldMapScene::StateLeave() {
  DrawFrame();
  if (DDFadeOut(g_PaletteWork, 0, 255, 0, 0, 0, g_SceneManager.m_nFadeSpeed, g_Palette, false))
    g_SceneManager.FinishLeave(*this, SCENE_WORLDMAP);
}

// The order is the layering: nodes cover chips, and chips cover the background. Recording the view
// last lets Step tell when the surface is out of date.
void WorldMapScene::RenderMap(SD* surface) {
  RenderBack(surface);
  RenderChips(surface);
  RenderNodes(surface);
  s_nDrawnViewX = m_nViewX;
  s_nDrawnViewY = m_nViewY;
}

void WorldMapScene::RenderBack(SD* surface) {
  DDFillRect(surface, 0, 0, 640, 480, static_cast<DWORD>(g_WorldMapData.m_nBackColor));
  if (!g_WorldMapData.m_bShowPicture) return;
  // The picture scrolls with the view; left of or above the map it is pushed
  // right or down instead of cut.
  int dx = m_nViewX < 0 ? -32 * m_nViewX : 0, sx = m_nViewX < 0 ? 0 : 32 * m_nViewX;
  // With the view at -2 the picture starts 64 pixels down from its own top; at 3 it starts at the
  // screen's top from source row 96.
  int dy = m_nViewY < 0 ? -32 * m_nViewY : 0, sy = m_nViewY < 0 ? 0 : 32 * m_nViewY;
  DDBltFast(surface, dx, dy, 640, 480, &g_SD[11], sx, sy, 0);
}

void WorldMapScene::RenderChips(SD* surface) {
  DDBeginSpriteBatch(0);
  for (int r = 0; r < kViewRows; ++r) {
    for (int c = 0; c < kViewCols; ++c) {
      int x = m_nViewX + c, y = m_nViewY + r;
      // The view reaches past the map near its edges; those cells keep the background, and the
      // tile lookup is not made for them.
      if (!InsideMap(x, y)) continue;
      int n = ChipKindAt(x, y).m_nCell;
      // The sheet holds five chips to a row: chip 13 is column 3, row 2, cut from x 96, y 64.
      DDBltFast(surface, 32 * c, 32 * r, 32, 32, &g_SD[9], 32 * (n % 5), 32 * (n / 5), 1);
    }
  }
  DDEndSpriteBatch();
}

void WorldMapScene::RenderNodes(SD* surface) {
  DDBeginSpriteBatch(0);
  for (WorldMapNode& node : g_WorldMapData.m_Nodes) {
    int c = node.m_nX - m_nViewX, r = node.m_nY - m_nViewY;
    if (c < 0 || r < 0 || c >= kViewCols || r >= kViewRows) continue;
    const WorldMapEntry* entry = SelectEntry(&node);
    // A node whose entries are all still closed stays invisible; walking there follows the chip
    // below it.
    if (!entry) continue;
    // Each graphic has its own row, with the uncleared picture at x 0 and the cleared one at x 32.
    DDBltFast(surface, 32 * c, 32 * r, 32, 32, &g_SD[10], IsCleared(entry) ? 32 : 0, 32 * entry->m_nGraphic, 1);
  }
  DDEndSpriteBatch();
}

void WorldMapScene::DrawFrame() {
  // A restore that came back blank leaves the pre-drawn map to its owner.
  if (g_SD[kSurfaceMap].bLostContent) {
    RenderMap(&g_SD[kSurfaceMap]);
    g_SD[kSurfaceMap].bLostContent = 0;
  }
  DDBltFast(&g_BackBuffer, 0, 0, 640, 480, &g_SD[kSurfaceMap], 0, 0, 0);
  DrawWalker();
}

void WorldMapScene::DrawWalker() {
  // Two pictures of 40 drawn frames each, at any frame rate.
  ++s_nWalkerCount;
  int second = s_nWalkerCount > 40 ? 32 : 0;
  // Reset after the picture is chosen, so count 80 still shows the second one: 1 to 40 show the
  // first, 41 to 80 the second.
  if (s_nWalkerCount >= 80) s_nWalkerCount = 0;
  // Enter takes the facing from the progress unchecked; a value outside the table is drawn as
  // facing down.
  int facing = m_nFacing >= 0 && m_nFacing < 4 ? m_nFacing : 0;
  DDBltFast(&g_BackBuffer, kWalkerX, kWalkerY, 32, 32, &g_SD[6], kWalkerSource[facing][0] + second,
            kWalkerSource[facing][1], 1);
}
