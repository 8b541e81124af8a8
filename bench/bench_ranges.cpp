// The stage's map searches on maps of 20 x 15, 64 x 64 and 128 x 128 cells:
// the movement range and the reach of a unit with movement 10 standing in the
// middle, and the distance field the enemy behaviour fills from there, each
// beside the plain recursive fill that states the rules (the reference of the
// tests). The maps mix lands of cost 1, 2 and 3 with walls and a few units.
// The searches have no processor-specific builds: one figure holds for every
// processor level.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "data/chara_data.h"
#include "data/land_item_data.h"
#include "data/skill_class_data.h"
#include "data/stage_data.h"
#include "data/system_data.h"
#include "game/stage/map_ranges.h"
#include "tests/support/plain_map_fills.h"

namespace {

constexpr int kMove = 10;

struct Size {
  int w, h;
};
// The position in this table is the size number used by main's loop, BM_Search and the first half
// of the g_results key, so a new size also needs the loop's limit of 3 raised.
const Size kSizes[] = {{20, 15}, {64, 64}, {128, 128}};
// The values index kSearchName and main loops from kMoveRange to kDistance, so the order here and
// the order of the names must stay the same.
enum Search { kMoveRange, kReach, kDistance };
const char* const kSearchName[] = {"move range", "reach", "distance"};

bool Active(const void*, const CharaData* u) { return u->m_bPlaced && !u->m_bDead && u->m_nClass != 0; }

LandData MakeLand(int cost, int wall) {
  LandData l;
  l.m_nMoveCost = cost;
  l.m_bImpassable = wall;
  return l;
}

// The tables and one map of the size, the same for every run.
struct World {
  std::vector<std::unique_ptr<CharaData>> units;
  Vector<CharaData*> grid;
  Vector<int> move, reach, dist;
  CharaData* me = nullptr;

  // The tables come first because the units placed below name class 1, the walker record, and the
  // tiles name lands 1 to 4. ResizeMap must precede the assigns, which take their cell count from
  // m_Tiles.
  explicit World(Size s) {
    g_LandTable = {MakeLand(1, 0), MakeLand(1, 0), MakeLand(2, 0), MakeLand(3, 0), MakeLand(1, 1)};
    ClassData walker;
    walker.m_nMove = kMove;
    walker.m_bUniformCost = 0;
    g_ClassTable = {ClassData(), walker};
    g_SystemData.m_nRangeRule = 0;
    g_StageData.ResizeMap(s.w, s.h);
    const size_t cells = g_StageData.m_Tiles.size();
    grid.assign(cells, nullptr);
    move.assign(cells, 0);
    reach.assign(cells, 0);
    dist.assign(cells, 0);
    // The seed depends on the size alone, 20015 for 20 x 15, so the fast and the plain search of
    // one size work on the same map.
    std::mt19937 rng(static_cast<unsigned>(s.w * 1000 + s.h));
    for (int y = 0; y < s.h; ++y)
      for (int x = 0; x < s.w; ++x) {
        const unsigned r = rng() % 20;
        // Of the 20 equally likely values, 0 to 11 give land 1 (cost 1, 60%), 12 to 15 land 2
        // (cost 2, 20%), 16 and 17 land 3 (cost 3, 10%), and 18 and 19 land 4, the wall (10%).
        g_StageData.m_Tiles[MapIndex(x, y)] = r < 12 ? 1 : r < 16 ? 2 : r < 18 ? 3 : 4;
        // About one open cell in 25 gets a unit, of either side; walls get none. The side is drawn
        // only when a unit is placed, so changing this condition shifts all later draws and thus
        // the rest of the map.
        if (rng() % 25 == 0 && r < 18) Put(x, y, static_cast<int>(rng() % 2));
      }
    const int cx = s.w / 2, cy = s.h / 2;
    // The middle cell, (10, 7) on the 20 x 15 map, may have been drawn as a wall or given a unit.
    // It is made plain land and emptied in the grid before the searching unit takes it; a
    // displaced unit stays owned by units but is no longer on the map.
    g_StageData.m_Tiles[MapIndex(cx, cy)] = 1;
    grid[MapIndex(cx, cy)] = nullptr;
    me = Put(cx, cy, 0);
  }
  // The unit is owned by units, while grid and me hold plain pointers. They stay valid as units
  // grows, because only the unique_ptrs move, not the records they point to.
  CharaData* Put(int x, int y, int enemy) {
    auto u = std::make_unique<CharaData>();
    u->m_nClass = 1;
    u->m_bEnemy = enemy;
    u->m_bPlaced = 1;
    u->m_nX = x;
    u->m_nY = y;
    grid[MapIndex(x, y)] = u.get();
    units.push_back(std::move(u));
    return units.back().get();
  }
  MapUnits Units() const { return MapUnits{&grid, Active, nullptr}; }

  // The reach case reads move without filling it, so a movement range must have been searched
  // before. The distance case passes the unit's own cell for both pairs of coordinates.
  void Fast(Search s) {
    const MapUnits u = Units();
    switch (s) {
      case kMoveRange: FillMoveRange(move, u, *me, me->m_nX, me->m_nY); break;
      case kReach: FillReachRange(reach, move, u, *me, me->m_nX, me->m_nY); break;
      case kDistance: FillDistanceField(dist, *me, me->m_nX, me->m_nY, me->m_nX, me->m_nY); break;
    }
  }
  // Clearing the result array is part of each plain search and so of its measured time. The reach
  // case relies on move as left by an earlier movement search.
  void Plain(Search s) {
    const MapUnits u = Units();
    PlainMapFills plain(u, *me);
    switch (s) {
      case kMoveRange:
        std::fill(move.begin(), move.end(), 0);
        plain.Move(move, me->m_nX, me->m_nY, kMove);
        break;
      case kReach:
        std::fill(reach.begin(), reach.end(), 0);
        plain.Reach(reach, move, me->m_nX, me->m_nY, kMove);
        break;
      case kDistance:
        std::fill(dist.begin(), dist.end(), 0);
        plain.Far(dist, me->m_nX, me->m_nY, 999999, true);
        // The fill leaves larger numbers for nearer cells; the subtraction turns them into a
        // distance that grows. A cell holding 999999 becomes 1, and one still at the cleared 0
        // becomes 1000000.
        for (int& v : dist) v = 1000000 - v;
        break;
    }
  }
};

struct Result {
  double fast = 0, plain = 0;  // microseconds a search
};
std::map<std::pair<int, int>, Result> g_results;  // (size, search)

// The library may call this several times with different iteration counts. Each call builds its
// own World outside the timed loop, and its average replaces the one stored before, so the last
// call's figure is printed.
void BM_Search(benchmark::State& state, int size, Search search, bool plain) {
  World world(kSizes[size]);
  world.Fast(kMoveRange);  // the reach reads the movement range
  std::chrono::steady_clock::duration spent{};
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    plain ? world.Plain(search) : world.Fast(search);
    spent += std::chrono::steady_clock::now() - t0;
    // Makes the compiler treat the result arrays as read, so the search's writes cannot be dropped
    // as unused.
    benchmark::ClobberMemory();
  }
  const double us = std::chrono::duration<double, std::micro>(spent).count() / static_cast<double>(state.iterations());
  Result& r = g_results[{size, search}];
  (plain ? r.plain : r.fast) = us;
  state.counters["us"] = us;
}

}  // namespace

int main(int argc, char** argv) {
  for (int size = 0; size < 3; ++size)
    for (int search = kMoveRange; search <= kDistance; ++search)
      for (int plain = 0; plain < 2; ++plain) {
        const Size s = kSizes[size];
        const std::string name = std::string(plain ? "Plain/" : "Fast/") + kSearchName[search] + "/" +
                                 std::to_string(s.w) + "x" + std::to_string(s.h);
        benchmark::RegisterBenchmark(name.c_str(), BM_Search, size, static_cast<Search>(search), plain != 0)
            ->Unit(benchmark::kMicrosecond);
      }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // Nothing was measured, for instance because a command-line filter matched no name, so no table
  // is printed.
  if (g_results.empty()) return 0;
  std::printf("\nmap searches for a unit with movement %d in the middle of the map, one core:\n", kMove);
  std::printf("  %-10s %-10s %12s %12s %9s\n", "map", "search", "fast us", "plain us", "speed-up");
  for (const auto& [key, r] : g_results) {
    const Size s = kSizes[key.first];
    const std::string map = std::to_string(s.w) + "x" + std::to_string(s.h);
    std::printf("  %-10s %-10s %12.2f %12.2f", map.c_str(), kSearchName[key.second], r.fast, r.plain);
    // A figure still at 0 belongs to a search that was filtered out; the dash avoids a ratio with
    // a missing side.
    if (r.fast > 0 && r.plain > 0)
      std::printf(" %8.1fx\n", r.plain / r.fast);
    else
      std::printf(" %9s\n", "-");
  }
  return 0;
}
