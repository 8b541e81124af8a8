#include <gtest/gtest.h>

#include <cstdlib>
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
#include "tests/support/ascii_map.h"
#include "tests/support/plain_map_fills.h"
#include "tests/support/report_log.h"
#include "tests/support/world_test_env.h"

namespace {
// The maps are drawn one row a line.
// clang-format off

bool Active(const void*, const CharaData* u) { return u->m_bPlaced && !u->m_bDead && u->m_nClass != 0; }

// ---------------------------------------------------------------- fixture

// Classes appended to the fixture's: walkers with movement 1..7, and the
// same with uniform cost.
constexpr int kFirstTestClass = 4;
int WalkerClass(int move, bool uniform) { return kFirstTestClass + (move - 1) * 2 + (uniform ? 1 : 0); }

class MapRanges : public WorldDataTest {
 protected:
  MapRanges() {
    AddAsciiMapLands();
    g_ClassTable.resize(kFirstTestClass);
    for (int move = 1; move <= 7; ++move)
      for (int uniform = 0; uniform < 2; ++uniform) {
        ClassData c;
        c.m_nMove = move;
        c.m_bUniformCost = uniform;
        g_ClassTable.push_back(c);
      }
    g_SystemData.m_nRangeRule = 0;
  }

  // Makes the map and puts a unit on every mark: upper case friends, lower
  // case enemies; 'x' and 'X' are inactive (fallen) units of each side; '*'
  // is no unit. All walk with movement `move`.
  void Load(const std::vector<std::string>& rows, int move = 4, bool uniform = false) {
    marks_ = LoadAsciiMap(rows);
    Size();
    pool_.clear();
    for (const MapMark& m : marks_) {
      if (m.c == '*') continue;
      auto u = std::make_unique<CharaData>();
      u->m_nClass = WalkerClass(move, uniform);
      u->m_bEnemy = m.c >= 'a' && m.c <= 'z';
      u->m_bPlaced = 1;
      u->m_bDead = m.c == 'x' || m.c == 'X';
      u->m_nX = m.x;
      u->m_nY = m.y;
      unitGrid_[MapIndex(m.x, m.y)] = u.get();
      pool_.push_back(std::move(u));
    }
  }
  void Size() {
    const size_t cells = g_StageData.m_Tiles.size();
    unitGrid_.assign(cells, nullptr);
    for (Vector<int>* g : {&move_, &reach_, &attack_, &dist_, &walk_, &visit_}) g->assign(cells, 0);
  }
  CharaData& At(char c) {
    const MapMark m = FindMark(marks_, c);
    return *unitGrid_.at(MapIndex(m.x, m.y));
  }
  MapUnits Units() const { return MapUnits{&unitGrid_, Active, nullptr}; }
  PathGrids Grids() { return PathGrids{&dist_, &walk_, &visit_}; }
  int Path(const CharaData& u, int tx, int ty, int& bx, int& by) {
    return MapPathCost(Grids(), u, u.m_nX, u.m_nY, tx, ty, bx, by);
  }

  std::vector<MapMark> marks_;
  std::vector<std::unique_ptr<CharaData>> pool_;
  Vector<CharaData*> unitGrid_;
  Vector<int> move_, reach_, attack_, dist_, walk_, visit_;
};

using Rows = std::vector<std::string>;

// ---------------------------------------------------------------- the rules, on small maps

TEST_F(MapRanges, MoveRangeSpendsLandCostsAndStopsAtWallsAndOpponents) {
  Load({".......",
        "..~....",
        ".#.A...",
        "...B.e.",
        "......."},
       3);
  const CharaData& a = At('A');
  FillMoveRange(move_, Units(), a, a.m_nX, a.m_nY);
  // B, of the same side, is passed and its cell marked; e stops the range;
  // the swamp at (2, 1) costs 3.
  EXPECT_EQ(GridRows(move_), (Rows{"..121..",
                                   "...321.",
                                   "..34321",
                                   ".1232..",
                                   "..121.."}));
}

TEST_F(MapRanges, UniformCostCrossesExpensiveLandButNeverWalls) {
  Load({"A^^^^.",
        "#####^"},
       5, true);
  const CharaData& a = At('A');
  FillMoveRange(move_, Units(), a, 0, 0);
  EXPECT_EQ(GridRows(move_), (Rows{"654321",
                                   "......"}));
  Load({"A^^^^.", "#####^"}, 5, false);
  FillMoveRange(move_, Units(), At('A'), 0, 0);
  EXPECT_EQ(GridRows(move_), (Rows{"6.....", "......"}));  // 6 > 5: not even one step
}

TEST_F(MapRanges, AttackAreaAndReachAroundTheRange) {
  Load({"....",
        ".A..",
        "...."});
  FillAttackRange(attack_, 0, 0, 1);
  EXPECT_EQ(GridRows(attack_), (Rows{"21..", "1...", "...."}));
  FillAttackRange(attack_, 1, 1, 0);
  EXPECT_EQ(GridRows(attack_), (Rows{".1..", "1.1.", ".1.."}));

  Load({"......",
        "A.b...",
        "......"},
       1);
  const CharaData& a = At('A');
  FillMoveRange(move_, Units(), a, 0, 1);
  FillReachRange(reach_, move_, Units(), a, 0, 1);
  EXPECT_EQ(GridRows(reach_), (Rows{"11....", "111...", "11...."}));
  FillMoveRange(move_, Units(), a, 9, 9);  // off the map: the grid stays as it was
  EXPECT_EQ(GridRows(move_)[1], "21....");
}

TEST_F(MapRanges, RangeRuleZeroWallsOffLandDearerThanTheMove) {
  Load({"A.^.t"}, 4);
  const CharaData& a = At('A');
  FillDistanceField(dist_, a, 0, 0, 4, 0);
  EXPECT_EQ(dist_[MapIndex(3, 0)], 0 + 1);
  EXPECT_EQ(dist_[MapIndex(1, 0)], 1000000);  // behind the 6-cost rock
  int bx, by;
  // Cannot get there: the walkable cell nearest to the target, ranked far.
  EXPECT_EQ(Path(a, 4, 0, bx, by), 100000 + 1 + 1);
  EXPECT_EQ(bx, 1);
  EXPECT_EQ(by, 0);

  g_SystemData.m_nRangeRule = 1;
  FillDistanceField(dist_, a, 0, 0, 4, 0);
  EXPECT_EQ(dist_[MapIndex(0, 0)], 1 + 6 + 1 + 1);
  EXPECT_EQ(Path(a, 4, 0, bx, by), 1 + 1 + 6 + 1 + 1);
  EXPECT_EQ(bx, -1);
}

TEST_F(MapRanges, PathCostOfUnreachableTargets) {
  Load({"A.#t",
        "..#."});
  const CharaData& a = At('A');
  int bx, by;
  EXPECT_EQ(Path(a, 3, 0, bx, by), 100000 + 1 + 1);  // by (1, 0), the walkable cell nearest to t
  EXPECT_EQ(bx, 1);
  EXPECT_EQ(by, 0);
  OpenTestReportLog();
  EXPECT_EQ(Path(a, -1, 0, bx, by), 99999);  // off the map: nothing to head for instead
  EXPECT_EQ(bx, -1);
  EXPECT_EQ(ReportLogLines(), std::vector<std::string>{}) << "no cell outside the grids was looked at";
  Load({"A.#t", "..#."}, 4, true);
  EXPECT_EQ(Path(At('A'), 3, 0, bx, by), -1);
  EXPECT_EQ(MapPathCost(Grids(), At('A'), -1, 0, 3, 0, bx, by), 0);
  Load({"#.#t"});  // standing on a wall: nothing is walkable
  CharaData& u = *pool_.emplace_back(std::make_unique<CharaData>());
  u.m_nClass = WalkerClass(4, false);
  EXPECT_EQ(MapPathCost(Grids(), u, 0, 0, 3, 0, bx, by), 99999);
}

TEST_F(MapRanges, DestinationIsTheNearestFreeCellOnTheCheapestPaths) {
  Load({"e......",
        ".......",
        "...A...",
        "......."},
       4);
  CharaData& e = At('e');
  const CharaData& target = At('A');
  FillMoveRange(move_, Units(), e, 0, 0);
  FillDistanceField(dist_, e, 0, 0, target.m_nX, target.m_nY);
  e.m_nTargetX = 6;  // a stale destination of an earlier turn
  e.m_nTargetY = 3;
  ChooseMoveCell(move_, dist_, Units(), e, 0, 0, target.m_nX, target.m_nY);
  // (2, 2) and (3, 1), next to A, tie on score and evenness: (2, 2) is found
  // first, the walk going down before right.
  EXPECT_EQ(e.m_nTargetX, 2);
  EXPECT_EQ(e.m_nTargetY, 2);

  // A destination nobody can get near: the unit stays where it is.
  Load({"e#...",
        "##..."},
       3);
  CharaData& f = At('e');
  FillMoveRange(move_, Units(), f, 0, 0);
  FillDistanceField(dist_, f, 0, 0, 4, 1);
  f.m_nTargetX = 3;
  f.m_nTargetY = 0;
  ChooseMoveCell(move_, dist_, Units(), f, 0, 0, 4, 1);
  EXPECT_EQ(f.m_nTargetX, 0);
  EXPECT_EQ(f.m_nTargetY, 0);
}

// ---------------------------------------------------------------- against the plain fills

struct RandomMap {
  std::vector<std::string> rows;
  int move;
  bool uniform;
  int rule;
};

RandomMap MakeRandomMap(std::mt19937& rng) {
  RandomMap m;
  const int w = 2 + static_cast<int>(rng() % 8), h = 2 + static_cast<int>(rng() % 8);
  const char lands[] = "......::~^#";
  const char units[] = "AaBbXx*";
  for (int y = 0; y < h; ++y) {
    std::string row;
    for (int x = 0; x < w; ++x)
      row += rng() % 6 == 0 ? units[rng() % (sizeof(units) - 1)] : lands[rng() % (sizeof(lands) - 1)];
    m.rows.push_back(row);
  }
  m.move = 1 + static_cast<int>(rng() % 6);
  m.uniform = rng() % 4 == 0;
  m.rule = static_cast<int>(rng() % 2);
  return m;
}

TEST_F(MapRanges, SearchesMatchThePlainFillsOnRandomMaps) {
  std::mt19937 rng(20240611);
  for (int round = 0; round < 1500; ++round) {
    const RandomMap rm = MakeRandomMap(rng);
    g_SystemData.m_nRangeRule = rm.rule;
    g_LandTable[5].m_nMoveCost = round % 3 == 0 ? 300 : 6;  // far dearer than any step the searches bucket
    Load(rm.rows, rm.move, rm.uniform);
    const int w = g_StageData.m_nWidth, h = g_StageData.m_nHeight;
    // The searching unit: a unit of the map, or a fresh one on a random cell
    // (maybe on a wall, maybe where another unit stands).
    CharaData* me;
    if (!pool_.empty() && rng() % 2) {
      me = pool_[rng() % pool_.size()].get();
    } else {
      me = pool_.emplace_back(std::make_unique<CharaData>()).get();
      me->m_nClass = WalkerClass(rm.move, rm.uniform);
      me->m_bEnemy = static_cast<int>(rng() % 2);
      me->m_nX = static_cast<int>(rng() % w);
      me->m_nY = static_cast<int>(rng() % h);
    }
    const int ux = me->m_nX, uy = me->m_nY;
    const int tx = static_cast<int>(rng() % w), ty = static_cast<int>(rng() % h);
    SCOPED_TRACE("round " + std::to_string(round));
    const MapUnits units = Units();
    PlainMapFills plain(units, *me);
    const size_t cells = g_StageData.m_Tiles.size();

    Vector<int> want(cells, 0);
    plain.Move(want, ux, uy, plain.move);
    FillMoveRange(move_, Units(), *me, ux, uy);
    ASSERT_EQ(GridRows(move_), GridRows(want)) << "move range";

    std::fill(want.begin(), want.end(), 0);
    plain.Reach(want, move_, ux, uy, plain.move);
    FillReachRange(reach_, move_, Units(), *me, ux, uy);
    ASSERT_EQ(reach_, want) << "reach";

    std::fill(want.begin(), want.end(), 0);
    plain.Far(want, tx, ty, 999999, plain.capped);
    for (int& v : want) v = 1000000 - v;
    FillDistanceField(dist_, *me, ux, uy, tx, ty);
    ASSERT_EQ(dist_, want) << "distance to " << tx << "," << ty;

    int wantX, wantY, gotX, gotY;
    const int wantCost = plain.PathCost(ux, uy, tx, ty, wantX, wantY);
    const int gotCost = MapPathCost(Grids(), *me, ux, uy, tx, ty, gotX, gotY);
    ASSERT_EQ(gotCost, wantCost) << "path cost to " << tx << "," << ty;
    ASSERT_EQ(gotX, wantX);
    ASSERT_EQ(gotY, wantY);

    FillDistanceField(dist_, *me, ux, uy, tx, ty);
    CharaData mine = *me;
    plain.ChooseCell(move_, dist_, mine, ux, uy, tx, ty);
    me->m_nTargetX = static_cast<int>(rng() % w);
    me->m_nTargetY = static_cast<int>(rng() % h);
    ChooseMoveCell(move_, dist_, Units(), *me, ux, uy, tx, ty);
    ASSERT_EQ(me->m_nTargetX, mine.m_nTargetX) << "destination towards " << tx << "," << ty;
    ASSERT_EQ(me->m_nTargetY, mine.m_nTargetY);
  }
}

// clang-format on
}  // namespace
