#pragma once
// The menu cursor: one stack of nested cursor levels shared by every menu of
// every scene (a map cursor, a command menu over it, a list over that). It
// always holds at least one level; the top level is the current one.
//
// One scene runs at a time, and while an event page runs only the event thread
// touches the stack: no lock.
#include "platform/core/types.h"
#include "shell/vector.h"

// A coordinate of a mirrored marker whose entry has scrolled out of view.
constexpr int CURSOR_OFFSCREEN = -9999;

// One level: the selected cell (column, row) of a menu grid or of the map, and
// the pixel position where its marker is drawn.
struct CursorRec {
  int col = 0;
  int row = 0;
  int x = 0;
  int y = 0;
};

class CursorStack {
 public:
  CursorStack();
  ~CursorStack();

  // The top level; the level below it (null with one level). Valid until the
  // next change of the levels.
  CursorRec* Current() { return &levels.at(levels.count() - 1); }
  CursorRec* Previous() { return levels.count() >= 2 ? &levels.at(levels.count() - 2) : nullptr; }

  // One zeroed level.
  void Clear();
  // A zeroed level on top, or with bCopy a copy of the level below.
  void Push(bool bCopy);
  // Push(false), with the new level at (col, row).
  void PushAt(int col, int row);
  // Back to the level below: mode 0 zeroes it, 1 leaves it as it was, 2 gives
  // it the removed level's values. With one level nothing happens.
  void Pop(int mode);
  // One level holding the current level's values.
  void Collapse();

  // Wrapping grid movement by the direction bits (1 left, 2 right, 4 up,
  // 8 down; left beats right, up beats down), then the marker at
  // (x0 + pitchX x col, y0 + pitchY x row). A grid without columns or rows
  // moves nothing.
  void MoveGrid(WORD dir, int x0, int y0, int pitchX, int pitchY, int cols, int rows);
  // A scrolling list of `count` entries, `visible` shown from *top: up and
  // down move the entry (row when rowsFlag is set, else column) and scroll at
  // the edges; with pageFlag right and left jump a page (to the last or first
  // entry on the last or first page). No wrap. The marker's moving coordinate
  // is start + pitch x (entry - top), the other one `fixed`. A mirror level,
  // when given, marks its own entry the same way, or CURSOR_OFFSCREEN when that
  // entry is out of view.
  void MoveList(WORD dir, int rowsFlag, int* top, int start, int pitch, int fixed, int visible, int count, int pageFlag,
                CursorRec* mirror);

  Vector<CursorRec> levels;  // never empty; the last is the current level
};

extern CursorStack g_CursorStack;
