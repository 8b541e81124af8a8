/*
 * Works on the top level of a stack of menu cursors, so a submenu can push its own and a pop can
 * bring back the menu below as it was. A move changes the selected cell, brings it back into range
 * and only then derives the marker's pixels. No function here leaves the stack empty, which
 * Current relies on.
 */
#include "game/cursor_stack.h"

#include <algorithm>

CursorStack g_CursorStack;

CursorStack::CursorStack() : levels(1) {}
CursorStack::~CursorStack() = default;

void CursorStack::Clear() { levels.assign(1, CursorRec{}); }

void CursorStack::Push(bool bCopy) {
  levels.push_back(CursorRec{});
  if (bCopy && levels.count() >= 2) levels.at(levels.count() - 1) = levels.at(levels.count() - 2);
}

void CursorStack::PushAt(int col, int row) {
  Push(false);
  Current()->col = col;
  Current()->row = row;
}

void CursorStack::Pop(int mode) {
  if (levels.count() <= 1) return;
  // Copied by value, because pop_back ends the life of the level Current points to.
  const CursorRec removed = *Current();
  levels.pop_back();
  if (mode == 0) *Current() = CursorRec{};
  if (mode == 2) *Current() = removed;
}

void CursorStack::Collapse() {
  const CursorRec kept = *Current();
  levels.assign(1, kept);
}

void CursorStack::MoveGrid(WORD dir, int x0, int y0, int pitchX, int pitchY, int cols, int rows) {
  // An empty menu (no entry left) moves nothing, so no caller sees row -1.
  if (cols <= 0 || rows <= 0) return;
  CursorRec& c = *Current();
  if (dir & 1)
    --c.col;
  else if (dir & 2)
    ++c.col;
  if (dir & 4)
    --c.row;
  else if (dir & 8)
    ++c.row;
  if (c.row < 0)
    c.row = rows - 1;
  else if (c.row >= rows)
    c.row = 0;
  if (c.col < 0)
    c.col = cols - 1;
  else if (c.col >= cols)
    c.col = 0;
  c.x = x0 + pitchX * c.col;
  c.y = y0 + pitchY * c.row;
}

void CursorStack::MoveList(WORD dir, int rowsFlag, int* top, int start, int pitch, int fixed, int visible, int count,
                           int pageFlag, CursorRec* mirror) {
  CursorRec& c = *Current();
  int& s = rowsFlag ? c.row : c.col;
  int t = *top;
  if (dir & 4) {
    if (s - t <= 0) --t;
    --s;
  } else if (dir & 8) {
    // With 15 visible and top 0, down from entry 14 gives top 1 and entry 15.
    if (s - t >= visible - 1) ++t;
    ++s;
  }
  if (pageFlag) {
    if (dir & 2) {
      if (t == count - visible) {
        s = count - 1;
      } else {
        // A jump is one entry short of the window, so the old last entry becomes the first. With
        // 20 entries, 15 visible and top 0, top 14 is then clamped to 5.
        t += visible - 1;
        s += visible - 1;
      }
    } else if (dir & 1) {
      if (t == 0) {
        s = 0;
      } else {
        t -= visible - 1;
        s -= visible - 1;
      }
    }
  }
  // The outer max decides for an empty list: count 0 gives entry 0, not -1.
  s = std::max(std::min(s, count - 1), 0);
  t = std::min(std::max(t, 0), std::max(count - visible, 0));
  *top = t;
  const int along = start + pitch * (s - t);
  if (rowsFlag) {
    c.x = fixed;
    c.y = along;
  } else {
    c.x = along;
    c.y = fixed;
  }
  if (mirror) {
    const int m = rowsFlag ? mirror->row : mirror->col;
    const int mAlong = m >= t && m <= t + visible - 1 ? start + pitch * (m - t) : CURSOR_OFFSCREEN;
    if (rowsFlag) {
      mirror->x = fixed;
      mirror->y = mAlong;
    } else {
      mirror->x = mAlong;
      mirror->y = fixed;
    }
  }
}
