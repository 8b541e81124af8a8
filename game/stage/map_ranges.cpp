#include "game/stage/map_ranges.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <utility>
#include <vector>

#include "data/chara_data.h"
#include "data/land_item_data.h"
#include "data/skill_class_data.h"
#include "data/stage_data.h"
#include "data/system_data.h"

namespace {
constexpr int kFarBudget = 999999;
constexpr int kUnreached = 1000000;
constexpr int kSubstitute = 100000;

// The four neighbours in the fills' visiting order: up, down, left, right.
constexpr int kStepX[4] = {0, 0, -1, 1};
constexpr int kStepY[4] = {-1, 1, 0, 0};

// g_StageData's map and the lands' costs, read once per search so that a
// visit costs two array reads.
class SearchMap {
 public:
  SearchMap() : w_(g_StageData.m_nWidth), h_(g_StageData.m_nHeight), bits_(g_StageData.m_nBits) {
    cost_.resize(static_cast<size_t>(g_LandTable.count()));
    wall_.resize(cost_.size());
    for (int i = 0; i < g_LandTable.count(); ++i) {
      // Loading keeps every cost at 1 or more; a fill could not end otherwise.
      cost_[static_cast<size_t>(i)] = std::max(1, g_LandTable[i].m_nMoveCost);
      wall_[static_cast<size_t>(i)] = g_LandTable[i].m_bImpassable != 0;
      maxCost_ = std::max(maxCost_, cost_[static_cast<size_t>(i)]);
    }
  }
  // The dearest step a search can take.
  int MaxStep(bool uniform) const { return uniform ? 1 : maxCost_; }
  bool OnMap(int x, int y) const { return x >= 0 && x < w_ && y >= 0 && y < h_; }
  int Index(int x, int y) const { return x + (y << bits_); }
  int X(int idx) const { return idx & ((1 << bits_) - 1); }
  int Y(int idx) const { return idx >> bits_; }
  int Cost(int idx) const {
    const size_t land = Land(idx);
    return land < cost_.size() ? cost_[land] : std::max(1, g_LandTable.at(static_cast<int>(land)).m_nMoveCost);
  }
  bool Wall(int idx) const {
    const size_t land = Land(idx);
    return land < wall_.size() ? wall_[land] : g_LandTable.at(static_cast<int>(land)).m_bImpassable != 0;
  }

 private:
  size_t Land(int idx) const { return static_cast<size_t>(static_cast<unsigned>(g_StageData.m_Tiles.at(idx))); }
  int w_, h_, bits_;
  int maxCost_ = 1;
  std::vector<int> cost_;
  std::vector<char> wall_;
};

const ClassData& ClassOf(const CharaData& unit) { return g_ClassTable.at(unit.m_nClass); }

// The unit on a tile when it is active on the map; null otherwise.
const CharaData* ActiveAt(const MapUnits& units, int idx) {
  const CharaData* u = units.grid->at(idx);
  return u && units.isActive(units.owner, u) ? u : nullptr;
}

void Clear(Vector<int>& grid, int value = 0) { std::fill(grid.begin(), grid.end(), value); }

// The grids have one entry per tile; one of another size (a stage that sized
// it before its map) is fitted first, so that no search writes outside it.
void Fit(Vector<int>& grid) {
  if (grid.size() != g_StageData.m_Tiles.size()) grid.resize(g_StageData.m_Tiles.size());
}

// The mark a fill that relaxes until nothing improves leaves on each cell,
// the best budget left on reaching it + 1 (0 where it never comes), by
// Dijkstra on the budget. `mark` is cleared by the caller. `enter(to, budget)`
// gives the budget left on entering `to`, at most `maxStep` below `budget`, or
// -1 when it may not be entered; `stop(idx)` ends the search early on reaching
// a cell.
//
// The cells waiting are kept in one bucket per budget, ring-wise over the
// maxStep + 1 budgets that can wait at once, when that is a small ring (the
// lands' costs are small in every real game); else in a heap.
template <class Enter, class Stop>
void MarkBestBudgets(const SearchMap& map, int x, int y, int budget, int maxStep, Vector<int>& mark, Enter enter,
                     Stop stop) {
  int* const m = mark.data();
  const int start = map.Index(x, y);
  m[start] = budget + 1;
  // Relaxes the neighbours of a cell taken out with budget b.
  auto spread = [&](int idx, int b, auto&& add) {
    const int cx = map.X(idx), cy = map.Y(idx);
    for (int d = 0; d < 4; ++d) {
      const int nx = cx + kStepX[d], ny = cy + kStepY[d];
      if (!map.OnMap(nx, ny)) continue;
      const int nidx = map.Index(nx, ny);
      const int nb = enter(nidx, b);
      if (nb < 0 || nb + 1 <= m[nidx]) continue;
      m[nidx] = nb + 1;
      add(nb, nidx);
    }
  };
  constexpr int kMaxRing = 256;
  if (maxStep >= 1 && maxStep < kMaxRing) {
    thread_local std::vector<std::vector<int>> ring(kMaxRing);
    const int size = maxStep + 1;
    for (int i = 0; i < size; ++i) ring[static_cast<size_t>(i)].clear();
    size_t waiting = 1;
    ring[static_cast<size_t>(budget % size)].push_back(start);
    auto add = [&](int nb, int nidx) {
      ring[static_cast<size_t>(nb % size)].push_back(nidx);
      ++waiting;
    };
    for (int b = budget; waiting > 0 && b >= 0; --b) {
      std::vector<int>& bucket = ring[static_cast<size_t>(b % size)];
      for (size_t i = 0; i < bucket.size(); ++i) {
        const int idx = bucket[i];
        --waiting;
        if (b + 1 < m[idx]) continue;  // a better budget came since
        if (stop(idx)) return;
        spread(idx, b, add);
      }
      bucket.clear();
    }
    return;
  }
  using Item = std::pair<int, int>;  // budget, tile; the largest budget first
  thread_local std::vector<Item> heap;
  heap.clear();
  heap.push_back({budget, start});
  auto add = [&](int nb, int nidx) {
    heap.push_back({nb, nidx});
    std::push_heap(heap.begin(), heap.end());
  };
  while (!heap.empty()) {
    std::pop_heap(heap.begin(), heap.end());
    const auto [b, idx] = heap.back();
    heap.pop_back();
    if (b + 1 < m[idx]) continue;
    if (stop(idx)) return;
    spread(idx, b, add);
  }
}

template <class Enter>
void MarkBestBudgets(const SearchMap& map, int x, int y, int budget, int maxStep, Vector<int>& mark, Enter enter) {
  MarkBestBudgets(map, x, y, budget, maxStep, mark, enter, [](int) { return false; });
}

// The entering rules of the enemy behaviour's far searches (distance field,
// path cost, walkable area): land costs or 1 each, walls never, and under range
// rule 0 (`capped`) no land costing more than the class's movement, except the
// cell `exempt`.
struct FarRule {
  const SearchMap& map;
  bool uniform;
  bool capped;
  int move;
  int exempt;
  int operator()(int to, int b) const {
    if (map.Wall(to)) return -1;
    const int cost = map.Cost(to);
    if (capped && cost > move && to != exempt) return -1;
    return b - (uniform ? 1 : cost);
  }
};

// The budget with which the unit's cell is reached from (tx, ty) by the path
// search: -1 when it is not.
int SearchPath(const SearchMap& map, Vector<int>& dist, const CharaData& unit, int ux, int uy, int tx, int ty) {
  Clear(dist);
  if (!map.OnMap(tx, ty)) return -1;
  const ClassData& cls = ClassOf(unit);
  const int goal = map.Index(ux, uy);
  if (map.Wall(map.Index(tx, ty))) return -1;
  const bool uniform = cls.m_bUniformCost != 0;
  const FarRule rule{map, uniform, !uniform && g_SystemData.m_nRangeRule != 1, cls.m_nMove, goal};
  MarkBestBudgets(map, tx, ty, kFarBudget, map.MaxStep(uniform), dist, rule, [goal](int idx) { return idx == goal; });
  return dist[goal] - 1;
}

// The walkable cell nearest to (tx, ty), by a flood from it that visits each
// cell once in the plain recursive order (its budget and so its ties depend
// on that order): the first cell with the smallest Manhattan distance, then
// the smallest walking cost. The recursion is kept on a stack of its own.
void FindNearestWalkable(const SearchMap& map, const Vector<int>& walk, Vector<int>& visit, int tx, int ty, int& bx,
                         int& by) {
  struct Frame {
    int x, y, budget, dir;
  };
  thread_local std::vector<Frame> stack;
  stack.clear();
  int bestDist = kFarBudget, bestCost = kFarBudget;
  bx = by = -1;
  auto enter = [&](int x, int y, int b) {
    if (b < 0) return;
    const int idx = map.Index(x, y);
    if (visit[idx]) return;
    visit[idx] = 1;
    if (walk[idx] > 0) {
      const int m = std::abs(tx - x) + std::abs(ty - y), c = kUnreached - walk[idx];
      if (m < bestDist || (m == bestDist && c < bestCost)) {
        bestDist = m;
        bestCost = c;
        bx = x;
        by = y;
      }
      return;
    }
    stack.push_back({x, y, b, 0});
  };
  // From a target off the map no cell is nearer than another.
  if (map.OnMap(tx, ty)) enter(tx, ty, kFarBudget);
  while (!stack.empty()) {
    Frame& f = stack.back();
    if (f.dir == 4) {
      stack.pop_back();
      continue;
    }
    const int d = f.dir++;
    const int nx = f.x + kStepX[d], ny = f.y + kStepY[d], b = f.budget;
    if (map.OnMap(nx, ny)) enter(nx, ny, b - map.Cost(map.Index(nx, ny)));
  }
}
}  // namespace

bool IsCellOnMap(int x, int y) { return x >= 0 && x < g_StageData.m_nWidth && y >= 0 && y < g_StageData.m_nHeight; }

void FillMoveRange(Vector<int>& moveGrid, const MapUnits& units, const CharaData& unit, int x, int y) {
  const SearchMap map;
  if (!map.OnMap(x, y)) return;
  Fit(moveGrid);
  Clear(moveGrid);
  const ClassData& cls = ClassOf(unit);
  const bool uniform = cls.m_bUniformCost != 0;
  auto enterable = [&](int idx) {
    if (map.Wall(idx)) return false;
    const CharaData* u = ActiveAt(units, idx);
    return !u || u->m_bEnemy == unit.m_bEnemy;
  };
  if (cls.m_nMove < 0 || !enterable(map.Index(x, y))) return;
  MarkBestBudgets(map, x, y, cls.m_nMove, map.MaxStep(uniform), moveGrid, [&](int to, int b) {
    const int nb = b - (uniform ? 1 : map.Cost(to));
    return nb >= 0 && enterable(to) ? nb : -1;
  });
}

void FillAttackRange(Vector<int>& attackGrid, int x, int y, int keepCentre) {
  const SearchMap map;
  if (!map.OnMap(x, y)) return;
  Fit(attackGrid);
  Clear(attackGrid);
  attackGrid[map.Index(x, y)] = keepCentre ? 2 : 0;
  for (int d = 0; d < 4; ++d)
    if (map.OnMap(x + kStepX[d], y + kStepY[d])) attackGrid[map.Index(x + kStepX[d], y + kStepY[d])] = 1;
}

void FillReachRange(Vector<int>& reachGrid, const Vector<int>& moveGrid, const MapUnits& units, const CharaData& unit,
                    int x, int y) {
  const SearchMap map;
  if (!map.OnMap(x, y)) return;
  Fit(reachGrid);
  Clear(reachGrid);
  const int budget = ClassOf(unit).m_nMove;
  if (budget < 0 || moveGrid.count() != reachGrid.count() || moveGrid[map.Index(x, y)] <= 0) return;
  // The cells of the range within `budget` steps, by a breadth-first walk:
  // the same cells as walking every path of up to `budget` steps.
  thread_local std::vector<int> steps, ring;
  steps.assign(static_cast<size_t>(g_StageData.m_Tiles.count()), -1);
  ring.clear();
  steps[static_cast<size_t>(map.Index(x, y))] = 0;
  ring.push_back(map.Index(x, y));
  for (size_t head = 0; head < ring.size(); ++head) {
    const int idx = ring[head], cx = map.X(idx), cy = map.Y(idx);
    const CharaData* u = ActiveAt(units, idx);
    const bool standable = !u || u == &unit;
    for (int d = 0; d < 4; ++d) {
      const int nx = cx + kStepX[d], ny = cy + kStepY[d];
      if (!map.OnMap(nx, ny)) continue;
      const int nidx = map.Index(nx, ny);
      if (standable) reachGrid[nidx] = 1;
      if (steps[static_cast<size_t>(idx)] >= budget || steps[static_cast<size_t>(nidx)] >= 0 || moveGrid[nidx] <= 0)
        continue;
      steps[static_cast<size_t>(nidx)] = steps[static_cast<size_t>(idx)] + 1;
      ring.push_back(nidx);
    }
  }
}

void FillDistanceField(Vector<int>& distGrid, const CharaData& unit, int ux, int uy, int dx, int dy) {
  const SearchMap map;
  if (!map.OnMap(ux, uy)) return;
  Fit(distGrid);
  Clear(distGrid);
  if (map.OnMap(dx, dy) && !map.Wall(map.Index(dx, dy))) {
    const ClassData& cls = ClassOf(unit);
    const bool uniform = cls.m_bUniformCost != 0;
    const FarRule rule{map, uniform, !uniform && g_SystemData.m_nRangeRule != 1, cls.m_nMove, -1};
    MarkBestBudgets(map, dx, dy, kFarBudget, map.MaxStep(uniform), distGrid, rule);
  }
  for (int& v : distGrid) v = kUnreached - v;
}

int MapPathCost(const PathGrids& grids, const CharaData& unit, int ux, int uy, int tx, int ty, int& bx, int& by) {
  bx = by = -1;
  const SearchMap map;
  if (!map.OnMap(ux, uy)) return 0;
  for (Vector<int>* g : {grids.dist, grids.walk, grids.visit}) Fit(*g);
  const int found = SearchPath(map, *grids.dist, unit, ux, uy, tx, ty);
  if (found >= 0) return kUnreached - found;
  const ClassData& cls = ClassOf(unit);
  if (cls.m_bUniformCost || g_SystemData.m_nRangeRule == 1) return -1;

  // Under the capped rule the unit heads for the walkable cell nearest to the
  // target instead.
  Vector<int>& walk = *grids.walk;
  Clear(walk);
  if (!map.Wall(map.Index(ux, uy))) {
    MarkBestBudgets(map, ux, uy, kFarBudget, map.MaxStep(false), walk, FarRule{map, false, true, cls.m_nMove, -1});
  }
  Clear(*grids.visit);
  int sx, sy;
  FindNearestWalkable(map, walk, *grids.visit, tx, ty, sx, sy);
  if (sx < 0) return kSubstitute - 1;
  bx = sx;
  by = sy;
  const int viaFound = SearchPath(map, *grids.dist, unit, ux, uy, bx, by);
  return viaFound >= 0 ? kSubstitute + kUnreached - viaFound : kSubstitute - 1;
}

void ChooseMoveCell(const Vector<int>& moveGrid, const Vector<int>& distGrid, const MapUnits& units, CharaData& unit,
                    int ux, int uy, int dx, int dy) {
  const SearchMap map;
  if (!map.OnMap(ux, uy) || moveGrid.size() != g_StageData.m_Tiles.size() || distGrid.size() != moveGrid.size()) return;
  // A destination left from an earlier choice is never walked to.
  unit.m_nTargetX = ux;
  unit.m_nTargetY = uy;
  const ClassData& cls = ClassOf(unit);
  const bool uniform = cls.m_bUniformCost != 0;
  int bestScore = kFarBudget, bestTie = kFarBudget;

  // The walk follows every cheapest path of the range. A cell reached again
  // with the budget of its first visit would walk the same cells again and
  // score nothing new, so only the first visit counts; the order of first
  // visits, and so every tie, is that of walking every path.
  thread_local std::vector<int> firstBudget;
  firstBudget.assign(static_cast<size_t>(g_StageData.m_Tiles.count()), -1);
  struct Frame {
    int x, y, budget, dir;
    bool blocked;
  };
  thread_local std::vector<Frame> stack;
  stack.clear();
  auto enter = [&](int x, int y, int b) {
    const int idx = map.Index(x, y);
    const int m = moveGrid[idx];
    if (m <= 0 || m > b + 1) return;
    int& first = firstBudget[static_cast<size_t>(idx)];
    if (first == b) return;
    if (first < 0) first = b;
    const CharaData* u = ActiveAt(units, idx);
    const bool blocked = u && u != &unit;
    if (!blocked) {
      const bool nearD = std::abs(dx - x) + std::abs(dy - y) <= 1;
      const int s = nearD ? 1 : distGrid[idx];
      const int t = std::abs(std::abs(dx - x) - std::abs(dy - y));
      if (s < bestScore || (s == bestScore && t < bestTie)) {
        bestScore = s;
        bestTie = t;
        unit.m_nTargetX = x;
        unit.m_nTargetY = y;
      }
    }
    stack.push_back({x, y, b, 0, blocked});
  };
  enter(ux, uy, cls.m_nMove);
  while (!stack.empty()) {
    Frame& f = stack.back();
    if (f.dir == 4) {
      stack.pop_back();
      continue;
    }
    const int d = f.dir++;
    const int nx = f.x + kStepX[d], ny = f.y + kStepY[d];
    if (!map.OnMap(nx, ny)) continue;
    const int cost = map.Cost(map.Index(nx, ny));
    if (!uniform && cost > cls.m_nMove) continue;
    if (f.blocked && nx == dx && ny == dy) continue;
    const int b = f.budget;
    enter(nx, ny, b - (uniform ? 1 : cost));
  }
}
