#pragma once
// The map searches of a stage: where a unit can move, which cells it could
// strike this turn, the area around a cell it attacks, and for the enemy
// behaviour the path costs and distance fields it ranks targets and cells by.
//
// They read g_StageData's map, the land table and the class table, and write
// grids of one int per tile (indexed by MapIndex, sized to the tile count by
// the stage). The rules they answer to are those of plain depth-first flood
// fills over the four neighbours, visited up, down, left, right: a fill with
// budget n enters a neighbour with n minus the neighbour's cost, never below 0,
// and marks a cell with the best budget that reached it plus 1. The code here
// gets the same grids by shortest-path searches, and visits cells once where
// the plain fills walk every path; wherever a tie goes to the first cell found,
// it keeps the plain fills' visiting order.
//
// Costs: a land's m_nMoveCost, or 1 a cell for a class with m_bUniformCost. A
// land with m_bImpassable is never entered. Unless the system's m_nRangeRule
// is 1 (cost only), the enemy behaviour's searches also never enter land
// costing more than the class's movement.
//
// One search runs at a time, on the thread that runs the stage (the game
// thread, or the event thread while a page runs).
#include "shell/vector.h"

class CharaData;

// Who stands where, as the searches see it.
struct MapUnits {
  const Vector<CharaData*>* grid = nullptr;  // the unit on each tile, or null
  // True when the unit is active on the map (the stage's own test); only active
  // units stand in the way.
  bool (*isActive)(const void* owner, const CharaData* unit) = nullptr;
  const void* owner = nullptr;
};

// 0 < grid value: the unit can reach the cell with value - 1 movement left.
// Fills nothing when (x, y) is off the map; otherwise the grid is cleared and
// filled from (x, y) with the class's movement. Active units of the other side
// stop it; those of the unit's own side are passed, and their cells marked.
void FillMoveRange(Vector<int>& moveGrid, const MapUnits& units, const CharaData& unit, int x, int y);

// The centre 2 and its neighbours on the map 1; the centre back to 0 when
// keepCentre is 0. Nothing when (x, y) is off the map.
void FillAttackRange(Vector<int>& attackGrid, int x, int y, int keepCentre);

// 1 on every cell next to a cell the unit can stand on this turn: cells of
// moveGrid (the unit's own range from (x, y)) reached in at most the class's
// movement steps, free or holding the unit itself. Nothing off the map.
void FillReachRange(Vector<int>& reachGrid, const Vector<int>& moveGrid, const MapUnits& units, const CharaData& unit,
                    int x, int y);

// The path cost from (dx, dy) to every cell counting the cells entered (0 at
// (dx, dy)), 1000000 where no path is, with the enemy behaviour's entering
// rules; units are ignored. Nothing when (ux, uy), the unit's cell, is off
// the map; nothing is reached from a (dx, dy) off the map.
void FillDistanceField(Vector<int>& distGrid, const CharaData& unit, int ux, int uy, int dx, int dy);

// The working grids of the path cost: contents between calls are of no use to
// anyone.
struct PathGrids {
  Vector<int>* dist;
  Vector<int>* walk;
  Vector<int>* visit;
};

// How far (tx, ty) is for the unit at (ux, uy), for ranking: the path cost +
// 1 when the unit can get there; under range rule 0 without uniform cost, when
// it cannot, 100000 + 1 + the path cost to the walkable cell nearest to (tx,
// ty) (Manhattan, then the cheaper walk, then the first found), that cell in
// (bx, by); 99999 when there is none. -1 when unreachable for a uniform-cost
// class or under rule 1; 0 when (ux, uy) is off the map; (bx, by) is (-1, -1)
// unless a substitute cell was taken. A target cell off the map is unreachable,
// with no cell nearest to it.
int MapPathCost(const PathGrids& grids, const CharaData& unit, int ux, int uy, int tx, int ty, int& bx, int& by);

// The unit's destination (m_nTargetX, m_nTargetY): of the cells of moveGrid on
// its cheapest paths from (ux, uy) that no other active unit holds, the one
// lowest on distGrid (D, (dx, dy), and its four neighbours count 1), then the
// one whose horizontal and vertical distances to D are most nearly equal, then
// the first found. Starts from (ux, uy), so with no better cell the unit stays.
// moveGrid must be the unit's movement range from (ux, uy) and distGrid the
// distance field to D. Nothing when (ux, uy) is off the map.
void ChooseMoveCell(const Vector<int>& moveGrid, const Vector<int>& distGrid, const MapUnits& units, CharaData& unit,
                    int ux, int uy, int dx, int dy);

// True when (x, y) lies on g_StageData's map.
bool IsCellOnMap(int x, int y);
