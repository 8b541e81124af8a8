#pragma once
// The world map: a walker moves cell by cell over g_WorldMapData between the
// stages. A node's active entry (the first whose conditions hold) makes its
// cell a stage, a road or a wall. Stepping onto an uncleared stage opens the
// confirmation at once, or on decide when the entry asks for it or is already
// cleared; confirming loads the stage and leaves for it. Cancel leaves for the
// camp.
//
// The walker's cell is the current level of g_CursorStack (column = world x,
// row = world y). The view is pre-drawn into surface 22 and drawn again when
// its origin moves.
#include "data/worldmap_data.h"
#include "game/cursor_stack.h"
#include "game/window_pos.h"
#include "platform/core/types.h"
#include "shell/scene.h"

struct SD;

enum WORLDSTATE {
  WORLD_FADEIN = 0,
  WORLD_WALK = 1,
  WORLD_CONFIRM = 2,
  WORLD_LEAVE = 3,
};

// The confirmation window.
extern const WindowPos WorldMapWindowPos;

class WorldMapScene final : public SceneBase {
 public:
  WorldMapScene();
  // Releases the scene's surfaces (11, 9, 10, 6, 2, 22).
  ~WorldMapScene() override;

  void Enter() override;
  void StateFadeIn() override;
  void StateWalk();
  void StateConfirm();
  void StateLeave() override;

  // The node's first entry whose required stage is cleared and whose variable
  // test holds; null for no node or when none does.
  static WorldMapEntry* SelectEntry(WorldMapNode* node);
  // False for null.
  static bool IsCleared(const WorldMapEntry* entry);
  // The entry starts only on decide: its decide-only flag, or cleared. False
  // for null.
  static bool NeedsDecide(const WorldMapEntry* entry);
  // One walking step of the current level by the direction bits (left, right,
  // up, down, the first set one); a wall, or a blocked chip under no active
  // entry, refuses it, and the walker only turns.
  void Step(CursorStack& cursor, WORD dir);
  // The view origin that puts the cell on screen cell (9, 7).
  void SetView(const CursorRec& cell);
  // The whole view into `surface`, remembering the origin drawn.
  void RenderMap(SD* surface);
  void RenderBack(SD* surface);
  void RenderChips(SD* surface);
  void RenderNodes(SD* surface);
  // The pre-drawn map and the walker onto the back buffer.
  void DrawFrame();
  void DrawWalker();

  int m_nViewX = 0;
  int m_nViewY = 0;
  WorldMapNode* m_lpNode = nullptr;
  WorldMapEntry* m_lpEntry = nullptr;
  int m_nFacing = 0;        // 0 down, 1 up, 2 left, 3 right
  CursorRec m_SavedCursor;  // the walker's level before its last step
  int m_bStageLoaded = 0;
  // The confirmation opened on arrival (not by decide).
  int m_bArrival = 0;
  // The cell the walker stands on after a stage was turned down on arrival: a
  // stage there waits for decide until the walker leaves the cell, or its
  // confirmation would open again at once. -1 for none.
  int m_nHoldX = -1;
  int m_nHoldY = -1;

  // Kept for the whole run, by every instance: the origin surface 22 was last
  // drawn for, and the walker's animation counter.
  static int s_nDrawnViewX;
  static int s_nDrawnViewY;
  static int s_nWalkerCount;

  static const Handler kStates[4];

 private:
  bool HoldsDecide(const CursorRec& cell) const { return cell.col == m_nHoldX && cell.row == m_nHoldY; }
  void OpenConfirm(const CursorRec& cell);
  void BackToWalk();
  void ConfirmMenu();
};

// The maker for g_SceneCreate[SCENE_WORLDMAP].
SceneBase* CreateWorldMapScene();

// The tile index of a world cell, clamped into the map as the stage map does.
int WorldMapIndex(int x, int y);
int WorldMapIndexAtCursor(const CursorRec& cell);
