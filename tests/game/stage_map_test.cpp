// The stage's cursor, unit and cell helpers, on small maps built in memory.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "data/game_progress.h"
#include "game/stage/stage_scene.h"
#include "media/input/input.h"
#include "tests/support/world_test_env.h"

namespace {

// Tests the stage scene's cell search, unit placement, moves, cursor and activity rules directly,
// without running frames. The map's size lives in the global g_StageData and the grids in the
// scene, so MakeMap sets up both and has to run before Put or anything that indexes a cell. Put
// keeps each unit alive in units_ and gives the scene a raw pointer. LiteralSearch reads the same
// map and unit grid, and its answer is compared with the scene's own.
class StageMapTest : public WorldDataTest {
 protected:
  // A w x h map of land 0 and a scene over it with its grids sized (no Enter).
  void MakeMap(int w, int h) {
    g_StageData.ResizeMap(w, h);
    scene_.m_UnitGrid.assign(static_cast<size_t>(g_StageData.m_Tiles.count()), nullptr);
    for (Vector<int>* grid : scene_.m_IntGrids) grid->assign(static_cast<size_t>(g_StageData.m_Tiles.count()), 0);
  }
  // A unit standing on the map (a friend of class 1, or an enemy of group 0).
  CharaData* Put(int x, int y, bool enemy = false) {
    units_.push_back(std::make_unique<CharaData>());
    CharaData* u = units_.back().get();
    u->m_bEnemy = enemy;
    u->m_nClass = 1;
    u->m_bPlaced = 1;
    u->m_nGroup = 0;
    scene_.PutUnit(u, x, y);
    return u;
  }

  StageScene scene_;
  std::vector<std::unique_ptr<CharaData>> units_;
};

// The search exactly as the rule is written: recursive, no cut. The test
// oracle for the stage's own search.
struct LiteralSearch {
  const StageScene& scene;
  // One mark per cell: 0 means not reached yet, otherwise the largest budget the cell was entered
  // with, plus 1.
  std::vector<int> marks;
  int bestX = -1, bestY = -1, best = -1;

  void Run(int x, int y, int b) {
    int& mark = marks.at(static_cast<size_t>(MapIndex(x, y)));
    // Goes on only with a larger budget than before: a cell entered with 5 holds 6, so a later 5
    // stops and a 6 runs again. A budget of -1 stops even at an unmarked cell.
    if (mark > b) return;
    mark = b + 1;
    // An occupied cell is not taken but is still walked through. The strict comparison keeps the
    // first of equally near cells, so the order of the four calls below decides ties.
    if (!scene.IsActiveOnMap(scene.UnitAtPoint(x, y)) && b + 1 > best) {
      best = b + 1;
      bestX = x;
      bestY = y;
    }
    if (y - 1 >= 0) Run(x, y - 1, b - 1);
    if (y + 1 < g_StageData.m_nHeight) Run(x, y + 1, b - 1);
    if (x - 1 >= 0) Run(x - 1, y, b - 1);
    if (x + 1 < g_StageData.m_nWidth) Run(x + 1, y, b - 1);
  }
};

}  // namespace

TEST_F(StageMapTest, FreeCellSearchMatchesTheLiteralSearchOnRandomMaps) {
  std::mt19937 rng(7);
  for (int round = 0; round < 60; ++round) {
    const int w = 1 + static_cast<int>(rng() % 9), h = 1 + static_cast<int>(rng() % 8);
    MakeMap(w, h);
    // Comes after MakeMap, which has cleared the grid's pointers to these units.
    units_.clear();
    // Both ends can occur: 0 leaves the map empty, so the start cell wins, and 100 fills it,
    // leaving room just where a unit has fallen.
    const int fill = static_cast<int>(rng() % 101);  // percent of occupied cells
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        if (static_cast<int>(rng() % 100) < fill) {
          CharaData* u = Put(x, y, rng() % 2 == 0);
          if (rng() % 8 == 0) u->m_bDead = 1;  // a fallen unit leaves its cell free
        }
    const int sx = static_cast<int>(rng() % static_cast<unsigned>(w)),
              sy = static_cast<int>(rng() % static_cast<unsigned>(h));
    LiteralSearch lit{scene_, std::vector<int>(static_cast<size_t>(g_StageData.m_Tiles.count()), 0)};
    lit.Run(sx, sy, 999999);
    // The rounds share one scene, so its marks and best result go back to the values LiteralSearch
    // starts with.
    std::fill(scene_.m_SearchGrid.begin(), scene_.m_SearchGrid.end(), 0);
    scene_.m_nSearchBestX = scene_.m_nSearchBestY = scene_.m_nSearchBest = -1;
    scene_.SearchFreeCell(sx, sy, 999999);
    ASSERT_EQ(scene_.m_nSearchBestX, lit.bestX) << "round " << round;
    ASSERT_EQ(scene_.m_nSearchBestY, lit.bestY) << "round " << round;
    ASSERT_EQ(scene_.m_nSearchBest, lit.best) << "round " << round;
  }
}

TEST_F(StageMapTest, PlaceAtNearestFreeTakesTheNearestFreeCellInSearchOrder) {
  MakeMap(5, 5);
  CharaData newcomer;
  newcomer.m_nClass = 1;
  EXPECT_EQ(scene_.PlaceAtNearestFree(&newcomer, 5, 0), 0) << "outside the map";
  EXPECT_EQ(scene_.PlaceAtNearestFree(&newcomer, -1, 2), 0);

  // The centre and its four neighbours taken: eight free cells lie two steps
  // away, and the search, going up first, reaches (2, 0) first.
  for (auto [x, y] : {std::pair{2, 2}, {2, 1}, {2, 3}, {1, 2}, {3, 2}}) Put(x, y);
  EXPECT_EQ(scene_.PlaceAtNearestFree(&newcomer, 2, 2), 1);
  EXPECT_EQ(newcomer.m_nX, 2);
  EXPECT_EQ(newcomer.m_nY, 0);
  EXPECT_EQ(scene_.UnitAtPoint(2, 0), &newcomer);
  EXPECT_EQ(scene_.PlaceAtNearestFree(&newcomer, 2, 0), 1) << "already standing there";

  // An enemy whose group is switched off does not hold its cell.
  CharaData* hidden = Put(4, 4, true);
  // Changed after Put, which sets group 0. Switch 3 is left off, so the pointer still in the grid
  // does not block (4, 4).
  hidden->m_nGroup = 3;
  CharaData second;
  second.m_nClass = 1;
  EXPECT_EQ(scene_.PlaceAtNearestFree(&second, 4, 4), 1);
  EXPECT_EQ(second.m_nX, 4);
  EXPECT_EQ(second.m_nY, 4);
}

TEST_F(StageMapTest, PlaceAtNearestFreeFindsNothingOnAFullMap) {
  MakeMap(3, 2);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) Put(x, y);
  CharaData extra;
  extra.m_nClass = 1;
  // Marks the unit as standing nowhere, so the last check shows that a failed placement leaves its
  // column alone.
  extra.m_nX = extra.m_nY = -1;
  EXPECT_EQ(scene_.PlaceAtNearestFree(&extra, 1, 1), 0);
  EXPECT_EQ(extra.m_nX, -1);
}

TEST_F(StageMapTest, MapCursorStopsAtEveryEdge) {
  MakeMap(12, 10);
  struct Case {
    int col, row;
    WORD dir;
    bool fast;
    int wantCol, wantRow;
  };
  // Columns run 0 to 11 and rows 0 to 9. A fast step is three cells, cut at the edge: row 3 goes
  // to 6, row 7 to 9. With opposite keys held, left beats right and up beats down, while both axes
  // move together: (5, 5) ends at (8, 2).
  const Case cases[] = {
      {0, 5, DIR_LEFT, false, 0, 5},
      {1, 5, DIR_LEFT, true, 0, 5},
      {11, 5, DIR_RIGHT, false, 11, 5},
      {10, 5, DIR_RIGHT, true, 11, 5},
      {4, 0, DIR_UP, true, 4, 0},
      {4, 2, DIR_UP, true, 4, 0},
      {4, 9, DIR_DOWN, false, 4, 9},
      {4, 7, DIR_DOWN, true, 4, 9},
      {4, 3, DIR_DOWN, true, 4, 6},
      {5, 5, DIR_LEFT | DIR_RIGHT, false, 4, 5},
      {5, 5, DIR_UP | DIR_DOWN | DIR_RIGHT, true, 8, 2},
  };
  for (const Case& c : cases) {
    CursorStack stack;
    stack.Current()->col = c.col;
    stack.Current()->row = c.row;
    InputState input;
    input.wDir = c.dir;
    input.wButton = c.fast ? 4 : 0;
    scene_.MoveMapCursor(stack, input);
    EXPECT_EQ(stack.Current()->col, c.wantCol) << c.col << "," << c.row << " dir " << c.dir;
    EXPECT_EQ(stack.Current()->row, c.wantRow) << c.col << "," << c.row << " dir " << c.dir;
    // The view follows: the cursor cell is view cell (9, 7), drawn at (288, 224).
    EXPECT_EQ(scene_.m_nViewX, c.wantCol - 9);
    EXPECT_EQ(scene_.m_nViewY, c.wantRow - 7);
    EXPECT_EQ(stack.Current()->x, 288);
    EXPECT_EQ(stack.Current()->y, 224);
  }
}

TEST_F(StageMapTest, CursorCellsFromDataAreKeptOnTheMap) {
  MakeMap(12, 10);
  CursorStack stack;
  // Column -3 is raised to 0 and row 40 lowered to 9, so the view starts at 0 - 9 = -9 and 9 - 7 =
  // 2.
  scene_.SetCursorCell(stack, -3, 40);
  EXPECT_EQ(stack.Current()->col, 0);
  EXPECT_EQ(stack.Current()->row, 9);
  EXPECT_EQ(scene_.m_nViewX, -9);
  EXPECT_EQ(scene_.m_nViewY, 2);
  scene_.m_nViewX = 3;
  scene_.m_nViewY = -2;
  scene_.CursorToViewCentre(stack);
  EXPECT_EQ(stack.Current()->col, 12);
  EXPECT_EQ(stack.Current()->row, 5);
}

TEST_F(StageMapTest, MoveUnitRules) {
  MakeMap(6, 6);
  CharaData* a = Put(1, 1);
  CharaData* b = Put(3, 1);
  // A value above 0 puts a cell in range. (3, 1) is marked too, so its refusal comes from the unit
  // there, while (4, 4) stays 0.
  scene_.m_MoveGrid[MapIndex(2, 1)] = 2;
  scene_.m_MoveGrid[MapIndex(3, 1)] = 1;
  scene_.m_MoveGrid[MapIndex(1, 1)] = 3;
  EXPECT_EQ(scene_.MoveUnit(a, 4, 4, &scene_.m_MoveGrid), 0) << "outside the move range";
  EXPECT_EQ(scene_.MoveUnit(a, 3, 1, &scene_.m_MoveGrid), 0) << "another unit stands there";
  EXPECT_EQ(scene_.MoveUnit(a, 1, 1, &scene_.m_MoveGrid), 1) << "its own cell";
  EXPECT_EQ(scene_.MoveUnit(a, 2, 1, &scene_.m_MoveGrid), 1);
  EXPECT_EQ(scene_.UnitAtPoint(1, 1), nullptr);
  EXPECT_EQ(scene_.UnitAtPoint(2, 1), a);
  // Without a grid the range is not checked, though (5, 5) is unmarked. The stale coordinates
  // below point at the unit this leaves there.
  EXPECT_EQ(scene_.MoveUnit(a, 5, 5, nullptr), 1) << "no range given";

  // Stale coordinates pointing at another unit's cell: that unit stays.
  b->m_nX = 5;
  b->m_nY = 5;
  EXPECT_EQ(scene_.MoveUnit(b, 0, 0, nullptr), 1);
  EXPECT_EQ(scene_.UnitAtPoint(5, 5), a);
  EXPECT_EQ(scene_.UnitAtPoint(0, 0), b);
}

TEST_F(StageMapTest, ActiveOnTheMap) {
  MakeMap(4, 4);
  CharaData* f = Put(0, 0);
  CharaData* e = Put(1, 0, true);
  EXPECT_TRUE(scene_.IsActiveOnMap(f));
  EXPECT_TRUE(scene_.IsActiveOnMap(e));
  EXPECT_FALSE(scene_.IsActiveOnMap(nullptr));
  f->m_nClass = 0;  // the party slot was freed during the stage
  EXPECT_FALSE(scene_.IsActiveOnMap(f));
  e->m_nGroup = 5;
  EXPECT_FALSE(scene_.IsActiveOnMap(e));
  scene_.m_GroupSwitch[5] = 1;
  EXPECT_TRUE(scene_.IsActiveOnMap(e));
  e->m_bDead = 1;
  EXPECT_FALSE(scene_.IsActiveOnMap(e));

  f->m_nClass = 1;
  EXPECT_TRUE(scene_.CanAct(f));
  EXPECT_FALSE(scene_.CanAct(Put(2, 0, true)));
  scene_.m_bPlayerPhase = 0;
  EXPECT_FALSE(scene_.CanAct(f));
  f->m_bActed = 1;
  // The phase is switched back on so that m_bActed is the one thing left that can refuse the unit.
  scene_.m_bPlayerPhase = 1;
  EXPECT_FALSE(scene_.CanAct(f));
}
