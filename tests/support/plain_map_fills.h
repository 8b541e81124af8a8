/*
 * Searches a stage map by recursion: a fill enters a cell with a remaining budget n, stores n + 1
 * there and goes on to the neighbours with their cost taken off, so 0 means not reached.
 * ChooseCell reads a finished move grid and writes the chosen cell into a unit. PathCost runs
 * Search, Far and Nearest in turn and shares its goal and best-so-far members with them, so one
 * object serves one search at a time.
 */
#pragma once
// The map searches as plain recursive fills, exactly as the rules state them
// and with no visited sets (the distance fills relax until nothing improves,
// the reach walks every path, the choice of a cell follows every cheapest
// path): the reference that the searches of the stage must match, shared by
// their tests and the range benchmark. Slow by design; the recursion goes as
// deep as the longest path.
#include <algorithm>
#include <cstdlib>

#include "data/chara_data.h"
#include "data/land_item_data.h"
#include "data/skill_class_data.h"
#include "data/stage_data.h"
#include "data/system_data.h"
#include "game/stage/map_ranges.h"

// One search's context: the units, the searching unit and its class.
struct PlainMapFills {
  const MapUnits& units;
  const CharaData& unit;
  int move;
  bool uniform;
  // Computed from uniform, and members are initialised in declaration order, so it must stay
  // declared after uniform.
  bool capped;  // range rule 0
  int ux = -1, uy = -1;
  int found = -1;

  PlainMapFills(const MapUnits& u, const CharaData& me)
      : units(u),
        unit(me),
        move(g_ClassTable.at(me.m_nClass).m_nMove),
        uniform(g_ClassTable.at(me.m_nClass).m_bUniformCost != 0),
        capped(!uniform && g_SystemData.m_nRangeRule != 1) {}

  static bool OnMap(int x, int y) { return x >= 0 && y >= 0 && x < g_StageData.m_nWidth && y < g_StageData.m_nHeight; }
  static int Cost(int x, int y) { return g_LandTable.at(GetMapChip(x, y)).m_nMoveCost; }
  static bool Wall(int x, int y) { return g_LandTable.at(GetMapChip(x, y)).m_bImpassable != 0; }
  int Step(int x, int y) const { return uniform ? 1 : Cost(x, y); }
  const CharaData* ActiveAt(int x, int y) const {
    const CharaData* u = units.grid->at(MapIndex(x, y));
    return u && units.isActive(units.owner, u) ? u : nullptr;
  }
  template <class F>
  static void Neighbours(int x, int y, F f) {
    // This order decides ties, because Nearest and Choice replace their best only for a strictly
    // better cell.
    const int dx[4] = {0, 0, -1, 1}, dy[4] = {-1, 1, 0, 0};
    for (int d = 0; d < 4; ++d)
      if (OnMap(x + dx[d], y + dy[d])) f(x + dx[d], y + dy[d]);
  }

  void Move(Vector<int>& g, int x, int y, int n) {
    // A stored value above n means an equal or better arrival came before. Starting with n = 5
    // stores 6, a neighbour of cost 2 then gets 4, and a cell entered with nothing left still gets
    // 1.
    if (n < 0 || g[MapIndex(x, y)] > n || Wall(x, y)) return;
    const CharaData* u = ActiveAt(x, y);
    if (u && u->m_bEnemy != unit.m_bEnemy) return;
    g[MapIndex(x, y)] = n + 1;
    Neighbours(x, y, [&](int nx, int ny) { Move(g, nx, ny, n - Step(nx, ny)); });
  }
  void Reach(Vector<int>& g, const Vector<int>& moveGrid, int x, int y, int n) {
    if (moveGrid[MapIndex(x, y)] <= 0 || n < 0) return;
    const CharaData* u = ActiveAt(x, y);
    // Only cells where the unit could stand, empty or its own, mark their neighbours; occupied
    // ones are still walked through.
    if (!u || u == &unit) Neighbours(x, y, [&](int nx, int ny) { g[MapIndex(nx, ny)] = 1; });
    Neighbours(x, y, [&](int nx, int ny) { Reach(g, moveGrid, nx, ny, n - 1); });
  }
  // FillDistance, FillDistanceAll, FillDistanceFlying and FillWalkable.
  void Far(Vector<int>& g, int x, int y, int n, bool cap) {
    if (n < 0 || g[MapIndex(x, y)] > n || Wall(x, y)) return;
    g[MapIndex(x, y)] = n + 1;
    Neighbours(x, y, [&](int nx, int ny) {
      if (!(cap && Cost(nx, ny) > move)) Far(g, nx, ny, n - Step(nx, ny), cap);
    });
  }
  void Search(Vector<int>& g, int x, int y, int n) {
    if (n <= found || n < 0 || g[MapIndex(x, y)] > n || Wall(x, y)) return;
    g[MapIndex(x, y)] = n + 1;
    if (x == ux && y == uy) {
      found = n;
      return;
    }
    Neighbours(x, y, [&](int nx, int ny) {
      // The goal cell is exempt from the cap, as the unit already stands there.
      if (capped && Cost(nx, ny) > move && !(nx == ux && ny == uy)) return;
      Search(g, nx, ny, n - Step(nx, ny));
    });
  }
  int bestM = 0, bestC = 0, bx = -1, by = -1, tx = 0, ty = 0;
  void Nearest(const Vector<int>& walk, Vector<int>& visit, int x, int y, int n) {
    if (n < 0 || visit[MapIndex(x, y)]) return;
    visit[MapIndex(x, y)] = 1;
    const int w = walk[MapIndex(x, y)];
    if (w > 0) {
      // For cells reached by Far, walk holds 1000000 minus the cost from the unit, so c is that
      // cost again.
      const int m = std::abs(tx - x) + std::abs(ty - y), c = 1000000 - w;
      if (m < bestM || (m == bestM && c < bestC)) {
        bestM = m;
        bestC = c;
        bx = x;
        by = y;
      }
      return;
    }
    Neighbours(x, y, [&](int nx, int ny) { Nearest(walk, visit, nx, ny, n - Cost(nx, ny)); });
  }
  int PathCost(int fromX, int fromY, int toX, int toY, int& outX, int& outY) {
    outX = outY = -1;
    if (!OnMap(fromX, fromY)) return 0;
    const size_t cells = g_StageData.m_Tiles.size();
    Vector<int> dist(cells, 0), walk(cells, 0), visit(cells, 0);
    ux = fromX;
    uy = fromY;
    found = -1;
    // The search runs from the target back to the unit. With a cost of 7, found ends at 999992 and
    // the result is 8, one more than the cost.
    Search(dist, toX, toY, 999999);
    if (uniform || !capped) return found >= 0 ? 1000000 - found : -1;
    if (found >= 0) return 1000000 - found;
    // No capped path exists, so take the cells the unit can walk to and spread from the target,
    // through walls too, until they are met.
    Far(walk, fromX, fromY, 999999, true);
    bestM = bestC = 999999;
    bx = by = -1;
    tx = toX;
    ty = toY;
    Nearest(walk, visit, toX, toY, 999999);
    outX = bx;
    outY = by;
    found = -1;
    // Marks left by the first search would stop the second one early.
    std::fill(dist.begin(), dist.end(), 0);
    if (bx >= 0) Search(dist, bx, by, 999999);
    // The extra 100000 tells a detour from a direct path: cost 7 gives 100008.
    return found >= 0 ? 100000 + 1000000 - found : 99999;
  }
  int dx = 0, dy = 0, bestS = 0, bestT = 0;
  void Choice(const Vector<int>& moveGrid, const Vector<int>& distGrid, CharaData& me, int x, int y, int n) {
    const int m = moveGrid[MapIndex(x, y)];
    // A grid value above n + 1 means this route is dearer than the best: with 4 stored, arriving
    // with n = 2 stops here.
    if (m <= 0 || m > n + 1) return;
    const CharaData* u = ActiveAt(x, y);
    const bool candidate = !(u && u != &unit);
    if (candidate) {
      const bool nearD = (x == dx && y == dy) || std::abs(dx - x) + std::abs(dy - y) == 1;
      const int s = nearD ? 1 : distGrid[MapIndex(x, y)];
      // Lowest near the diagonals through the destination: offsets 2 and 2 give 0, offsets 3 and 1
      // give 2.
      const int t = std::abs(std::abs(dx - x) - std::abs(dy - y));
      if (s < bestS || (s == bestS && t < bestT)) {
        bestS = s;
        bestT = t;
        me.m_nTargetX = x;
        me.m_nTargetY = y;
      }
    }
    Neighbours(x, y, [&](int nx, int ny) {
      if (!uniform && Cost(nx, ny) > move) return;
      if (!candidate && nx == dx && ny == dy) return;
      Choice(moveGrid, distGrid, me, nx, ny, n - Step(nx, ny));
    });
  }
  void ChooseCell(const Vector<int>& moveGrid, const Vector<int>& distGrid, CharaData& me, int x, int y, int toX,
                  int toY) {
    // The unit stays on its start cell when no candidate scores better than the initial bests.
    me.m_nTargetX = x;
    me.m_nTargetY = y;
    dx = toX;
    dy = toY;
    bestS = bestT = 999999;
    Choice(moveGrid, distGrid, me, x, y, move);
  }
};
