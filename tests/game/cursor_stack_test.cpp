#include <gtest/gtest.h>

#include "game/cursor_stack.h"

namespace {

bool Same(const CursorRec& a, const CursorRec& b) {
  return a.col == b.col && a.row == b.row && a.x == b.x && a.y == b.y;
}

TEST(CursorStack, LevelsPushAndPopInTheirThreeModes) {
  CursorStack st;
  ASSERT_EQ(st.levels.count(), 1);
  EXPECT_EQ(st.Previous(), nullptr);
  *st.Current() = {3, 4, 50, 60};
  st.Pop(0);  // the only level: nothing
  EXPECT_TRUE(Same(*st.Current(), {3, 4, 50, 60}));

  st.Push(true);  // a copy of the level below
  EXPECT_EQ(st.levels.count(), 2);
  EXPECT_TRUE(Same(*st.Current(), {3, 4, 50, 60}));
  ASSERT_NE(st.Previous(), nullptr);
  st.Current()->row = 9;
  st.Pop(2);  // the copy's later position comes down
  EXPECT_TRUE(Same(*st.Current(), {3, 9, 50, 60}));

  st.Push(false);
  EXPECT_TRUE(Same(*st.Current(), {}));
  st.Current()->col = 7;
  st.Pop(1);  // the level below as it was
  EXPECT_TRUE(Same(*st.Current(), {3, 9, 50, 60}));
  st.Push(false);
  st.Pop(0);  // zeroed
  EXPECT_TRUE(Same(*st.Current(), {}));

  st.PushAt(5, 6);
  EXPECT_TRUE(Same(*st.Current(), {5, 6, 0, 0}));
  st.Push(true);
  st.Current()->x = 11;
  st.Collapse();  // one level with the current values
  EXPECT_EQ(st.levels.count(), 1);
  EXPECT_TRUE(Same(*st.Current(), {5, 6, 11, 0}));
  EXPECT_EQ(st.Previous(), nullptr);

  for (int i = 0; i < 20; ++i) st.Push(true);
  st.Clear();
  EXPECT_EQ(st.levels.count(), 1);
  EXPECT_TRUE(Same(*st.Current(), {}));
}

TEST(CursorStack, GridMovementWrapsAndPlacesTheMarker) {
  struct Case {
    CursorRec from;
    WORD dir;
    int cols, rows;
    CursorRec to;
  } cases[] = {
      {{7, 3}, 2, 8, 8, {0, 3, 208, 288}},              // right off the last column
      {{0, 3}, 1, 8, 8, {7, 3, 432, 288}},              // left off the first
      {{2, 0}, 4, 8, 8, {2, 7, 272, 416}},              // up off the top row
      {{2, 7}, 8, 8, 8, {2, 0, 272, 192}},              // down off the bottom
      {{1, 1}, 1 | 2 | 4 | 8, 8, 8, {0, 0, 208, 192}},  // left beats right, up beats down
      {{0, 1}, 8, 1, 2, {0, 0, 208, 192}},              // a 2-row menu wraps
      {{0, 0}, 4, 1, 2, {0, 1, 208, 224}},
      {{0, 0}, 0, 8, 8, {0, 0, 208, 192}},  // no move: the marker is still placed
      {{0, 2}, 4, 1, 0, {0, 2, 1, 1}},      // no rows: nothing at all
      {{0, 2}, 8, 0, 3, {0, 2, 1, 1}},
      {{0, 2}, 8, -1, 3, {0, 2, 1, 1}},
  };
  for (const Case& c : cases) {
    CursorStack st;
    *st.Current() = c.from;
    st.Current()->x = st.Current()->y = 1;
    st.MoveGrid(c.dir, 208, 192, 32, 32, c.cols, c.rows);
    const CursorRec& r = *st.Current();
    EXPECT_TRUE(Same(r, c.to)) << c.from.col << "," << c.from.row << " dir " << c.dir << " -> " << r.col << "," << r.row
                               << " at " << r.x << "," << r.y;
  }
}

TEST(CursorStack, ListsScrollAndJumpPagesWithoutWrapping) {
  struct Case {
    int sel, top;
    WORD dir;
    int count;
    bool pages;
    int wantSel, wantTop;
  } cases[] = {
      {9, 0, 8, 25, true, 10, 1},                                // down from the last visible entry scrolls
      {5, 0, 8, 25, true, 6, 0},     {1, 1, 4, 25, true, 0, 0},  // up from the first visible entry scrolls back
      {0, 0, 4, 25, true, 0, 0},                                 // no wrap at the top
      {24, 15, 8, 25, true, 24, 15},                             // nor at the bottom
      {3, 0, 2, 25, true, 12, 9},                                // right: a page of 9
      {12, 9, 2, 25, true, 21, 15},                              // the top is held at count - visible
      {20, 15, 2, 25, true, 24, 15},                             // right on the last page: the last entry
      {20, 15, 1, 25, true, 11, 6},                              // left: a page back
      {5, 0, 1, 25, true, 0, 0},                                 // left on the first page: the first entry
      {5, 0, 2, 25, false, 5, 0},                                // without pages left and right do nothing
      {2, 0, 8, 3, true, 2, 0},                                  // 3 entries never scroll
      {1, 0, 2, 3, true, 2, 0},      {0, 0, 8, 0, true, 0, 0},   // an empty list
  };
  for (const Case& c : cases) {
    CursorStack st;
    st.Current()->row = c.sel;
    int top = c.top;
    st.MoveList(c.dir, 1, &top, 48, 16, 152, 10, c.count, c.pages ? 1 : 0, nullptr);
    EXPECT_EQ(st.Current()->row, c.wantSel) << c.sel << "/" << c.top << " dir " << c.dir;
    EXPECT_EQ(top, c.wantTop) << c.sel << "/" << c.top << " dir " << c.dir;
    EXPECT_EQ(st.Current()->x, 152);
    EXPECT_EQ(st.Current()->y, 48 + 16 * (c.wantSel - c.wantTop));
  }
}

TEST(CursorStack, TheMirrorMarkerLeavesTheScreenWhenOutOfView) {
  CursorStack st;
  CursorRec mirror{4, 0, 0, 0};  // a column list: the mirror's column counts
  int top = 0;
  st.MoveList(8, 0, &top, 100, 20, 300, 5, 12, 0, &mirror);  // down in a column list moves the column
  EXPECT_EQ(st.Current()->col, 1);
  EXPECT_EQ(st.Current()->x, 120);
  EXPECT_EQ(st.Current()->y, 300);
  EXPECT_EQ(mirror.x, 180);
  EXPECT_EQ(mirror.y, 300);
  st.Current()->col = 4;
  st.MoveList(8, 0, &top, 100, 20, 300, 5, 12, 0, &mirror);
  st.MoveList(8, 0, &top, 100, 20, 300, 5, 12, 0, &mirror);
  EXPECT_EQ(top, 2);
  EXPECT_EQ(mirror.x, 140);
  mirror.col = 1;
  st.MoveList(0, 0, &top, 100, 20, 300, 5, 12, 0, &mirror);
  EXPECT_EQ(mirror.x, CURSOR_OFFSCREEN);
  EXPECT_EQ(mirror.y, 300);
}

}  // namespace
