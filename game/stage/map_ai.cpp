// The stage's map searches on its own grids, and the enemy map behaviour: for
// an enemy of the enemy turn, walk its authored entries to a target, a cell to
// stand on and an action.
#include "data/enemy_action.h"
#include "data/rules_math.h"
#include "game/battle/battle_formula.h"
#include "game/stage/map_ranges.h"
#include "game/stage/stage_scene.h"

namespace {
// Turns a path cost into a score where nearer is higher: cost 3 gives 999996 and beats cost 5 with
// 999994.
constexpr int kFarScore = 999999;
// Starting score for friends, low enough for negative scores to count: a friend with 500 HP scores
// -500 as the weakest target and must still be accepted.
constexpr int kNoFriendScore = -100000;
constexpr int kNoScore = -10000;

// The cast holds because each search below passes `this` as the owner along with this function.
bool StageIsActive(const void* owner, const CharaData* unit) {
  return static_cast<const StageScene*>(owner)->IsActiveOnMap(unit) != 0;
}

// Under this rule AIHeadFor aims at the target itself and ignores the substitute cell, so the
// extra path search for that cell is skipped.
bool RangeRuleCostOnly() { return g_SystemData.m_nRangeRule == 1; }

// The behaviour's expected damage: the damage of one blow times the expected
// number of blows, less the HP the candidate has left.
int ExpectedDamageScore(int attack, int defence, int hpLeft) {
  // A blow of 12 expected 1.5 times against 20 HP scores -2; a score of 0 or more means the blows
  // should use up the HP.
  return TruncToInt(CalcDamage(attack, defence, 0, 0) * g_SystemData.m_dExpectedActions[0] - hpLeft);
}

int Now(const CharaData* u, int stat) { return u->m_Param[stat].m_nNow; }

// The best candidate of one entry: strictly greater scores replace it, so ties
// go to the earlier unit; with the substitute cell its path cost found.
struct Choice {
  int score;
  CharaData* unit = nullptr;
  // -1 means no substitute cell, and AIHeadFor then goes for the target's own cell.
  int bx = -1, by = -1;
  bool Offer(CharaData* u, int s, int x = -1, int y = -1) {
    if (s <= score) return false;
    score = s;
    unit = u;
    bx = x;
    by = y;
    return true;
  }
};
}  // namespace

// ---------------------------------------------------------------- the searches on the stage's grids

void StageScene::CalcMoveRange(CharaData* unit, int x, int y) {
  FillMoveRange(m_MoveGrid, MapUnits{&m_UnitGrid, StageIsActive, this}, *unit, x, y);
}

void StageScene::CalcAttackRange(CharaData*, int x, int y, int bKeepCentre) {
  FillAttackRange(m_AttackGrid, x, y, bKeepCentre);
}

void StageScene::CalcReachRange(CharaData* unit, int x, int y) {
  FillReachRange(m_ReachGrid, m_MoveGrid, MapUnits{&m_UnitGrid, StageIsActive, this}, *unit, x, y);
}

void StageScene::CalcDistanceField(CharaData* unit, int ux, int uy, int dx, int dy) {
  FillDistanceField(m_DistGrid, *unit, ux, uy, dx, dy);
}

// A result of -1 means no path, and callers that compare costs drop the candidate. bx and by
// receive the substitute cell.
int StageScene::AIPathCost(CharaData* unit, int ux, int uy, int tx, int ty, int& bx, int& by) {
  return MapPathCost(PathGrids{&m_DistGrid, &m_WalkGrid, &m_VisitGrid}, *unit, ux, uy, tx, ty, bx, by);
}

void StageScene::AIChooseMoveCell(CharaData* unit, int ux, int uy, int dx, int dy) {
  ChooseMoveCell(m_MoveGrid, m_DistGrid, MapUnits{&m_UnitGrid, StageIsActive, this}, *unit, ux, uy, dx, dy);
}

int StageScene::IsOnGrid(const CharaData* unit, const Vector<int>& grid) const {
  // MapIndex clamps, so a unit off the map would read another cell's value; the target searches
  // test IsActiveOnMap before they come here.
  return grid.at(MapIndex(unit->m_nX, unit->m_nY)) != 0;
}

// ---------------------------------------------------------------- the enemy map behaviour

CharaData* StageScene::AIChooseAction(EnemyData* enemy) {
  // Entries are tried in order and the first that succeeds sets the action. The move, attack and
  // reach grids must already be filled for this enemy, as the target searches only read them.
  for (const MapAIAction& entry : enemy->m_MapAI) {
    if (entry.m_nMode == MAPAIMODE_HEAL) {
      // An enemy that has not learned the skill cannot heal with it.
      const int slot = enemy->FindSkill(entry.m_nSkill);
      if (slot < 0 || !CanUseSkillOnMap(enemy, enemy->m_Skills.at(slot))) continue;
    }
    CharaData* target = nullptr;
    int ok = 0;
    // These tests need the enum to keep the friend targets in one unbroken run and the enemy-side
    // targets in another. A value outside them that is not the destination leaves ok at 0, and the
    // entry is passed over.
    if (entry.m_nTarget >= MAPAITARGET_NEAREST_FRIEND && entry.m_nTarget <= MAPAITARGET_LEADER)
      ok = AITargetFriend(enemy, entry, target);
    else if (entry.m_nTarget >= MAPAITARGET_NEAREST_ALLY && entry.m_nTarget <= MAPAITARGET_SELF)
      ok = AITargetEnemy(enemy, entry, target);
    else if (entry.m_nTarget == MAPAITARGET_DESTINATION)
      ok = AITargetPoint(enemy, entry);
    if (ok) {
      m_nAIAction = entry.m_nMode;
      // Null for a wait entry, even one that follows a unit; a battle or heal entry returns the
      // unit to act on.
      return target;
    }
  }
  m_nAIAction = MAPAIMODE_WAIT;
  // A rejected entry may already have been through AIHeadFor, so the target cell is set back to
  // the enemy's own and it stands still.
  enemy->m_nTargetX = enemy->m_nX;
  enemy->m_nTargetY = enemy->m_nY;
  return nullptr;
}

int StageScene::IsInAIRange(const CharaData* candidate, const MapAIAction& entry) const {
  // Any range other than these two sets no limit, so a candidate may be anywhere on the map.
  if (entry.m_nRange == MAPAIRANGE_REACH) return IsOnGrid(candidate, m_ReachGrid);
  if (entry.m_nRange == MAPAIRANGE_NEIGHBOURS) return IsOnGrid(candidate, m_AttackGrid);
  return 1;
}

void StageScene::AIHeadFor(EnemyData* enemy, int tx, int ty, int bx, int by) {
  int dx = tx, dy = ty;
  if (!RangeRuleCostOnly() && bx >= 0) {
    dx = bx;
    dy = by;
  }
  // The distance field must be filled for the same cell just before the choice, because
  // AIChooseMoveCell works from m_DistGrid as well as m_MoveGrid.
  CalcDistanceField(enemy, enemy->m_nX, enemy->m_nY, dx, dy);
  AIChooseMoveCell(enemy, enemy->m_nX, enemy->m_nY, dx, dy);
}

int StageScene::AITargetFriend(EnemyData* enemy, const MapAIAction& entry, CharaData*& target) {
  target = nullptr;
  const int kind = entry.m_nTarget;
  if (kind == MAPAITARGET_MAGIC_FRIEND && !enemy->HasUsableMagicAttack()) return 0;
  Choice best{kNoFriendScore};
  for (CharaData* c : m_PlacedUnits) {
    if (!IsActiveOnMap(c) || !IsInAIRange(c, entry)) continue;
    switch (kind) {
      case MAPAITARGET_NEAREST_FRIEND: {
        int bx, by;
        const int cost = AIPathCost(enemy, enemy->m_nX, enemy->m_nY, c->m_nX, c->m_nY, bx, by);
        if (cost != -1) best.Offer(c, kFarScore - cost, bx, by);
        break;
      }
      case MAPAITARGET_WEAPON_FRIEND:
        best.Offer(c, ExpectedDamageScore(Now(enemy, STAT_ATTACK), Now(c, STAT_DEFENCE), Now(c, STAT_HP)));
        break;
      case MAPAITARGET_MAGIC_FRIEND:
        best.Offer(c, ExpectedDamageScore(Now(enemy, STAT_MAGIC), Now(c, STAT_RESIST), Now(c, STAT_HP)));
        break;
      // Negated so that the least HP wins: 8 HP scores -8 and beats 20 HP with -20.
      case MAPAITARGET_WEAKEST_FRIEND: best.Offer(c, -Now(c, STAT_HP)); break;
      case MAPAITARGET_LEADER:
        if (c->m_bLeader) best.unit = c;  // the last leader of the list
        break;
    }
  }
  CharaData* t = best.unit;
  if (!t) return 0;
  // The nearest search already has its substitute cell. For the other kinds the path is searched
  // once, for the chosen unit; the cost is not looked at, so a unit without a path can stay the
  // target.
  if (kind != MAPAITARGET_NEAREST_FRIEND && !RangeRuleCostOnly())
    AIPathCost(enemy, enemy->m_nX, enemy->m_nY, t->m_nX, t->m_nY, best.bx, best.by);
  AIHeadFor(enemy, t->m_nX, t->m_nY, best.bx, best.by);
  if (entry.m_nMode == MAPAIMODE_WAIT) return 1;
  if (entry.m_nMode != MAPAIMODE_BATTLE) return 0;
  // An entry without a range limit may have picked a distant friend, so battle is tested here
  // against the reach grid. If it fails, the next entry is tried and the move chosen above is
  // replaced.
  const Vector<int>& range = entry.m_nRange == MAPAIRANGE_NEIGHBOURS ? m_AttackGrid : m_ReachGrid;
  if (!IsOnGrid(t, range)) return 0;
  target = t;
  return 1;
}

int StageScene::AITargetEnemy(EnemyData* enemy, const MapAIAction& entry, CharaData*& target) {
  target = nullptr;
  const int kind = entry.m_nTarget;
  Choice best{kNoScore};
  for (EnemyData* c : m_Enemies) {
    if (!IsActiveOnMap(c) || !IsInAIRange(c, entry)) continue;
    if (kind == MAPAITARGET_NEAREST_ALLY) {
      // The enemy is active on the map too and would otherwise be a candidate for its own nearest
      // ally.
      if (c == enemy) continue;
      int bx, by;
      const int cost = AIPathCost(enemy, enemy->m_nX, enemy->m_nY, c->m_nX, c->m_nY, bx, by);
      if (cost != -1) best.Offer(c, kFarScore - cost, bx, by);
    } else if (kind == MAPAITARGET_WOUNDED_ALLY) {
      const int lost = c->m_Param[STAT_HP].m_nBase - Now(c, STAT_HP);
      // Unhurt units are left out, so the entry fails when nobody has lost HP. A base of 50 with
      // 32 left scores 18, and the enemy may pick itself.
      if (lost > 0) best.Offer(c, lost);
    } else if (c == enemy) {
      best.unit = c;
    }
  }
  CharaData* t = best.unit;
  if (!t) return 0;
  if (kind != MAPAITARGET_NEAREST_ALLY && !RangeRuleCostOnly())
    AIPathCost(enemy, enemy->m_nX, enemy->m_nY, t->m_nX, t->m_nY, best.bx, best.by);
  AIHeadFor(enemy, t->m_nX, t->m_nY, best.bx, best.by);
  if (entry.m_nMode == MAPAIMODE_WAIT) return 1;
  if (entry.m_nMode != MAPAIMODE_HEAL) return 0;
  const Vector<int>& range = entry.m_nRange == MAPAIRANGE_NEIGHBOURS ? m_AttackGrid : m_ReachGrid;
  if (!IsOnGrid(t, range) || !CanSkillTarget(t, enemy, LearnedSkill(entry.m_nSkill))) return 0;
  // The entry was taken only with the skill learned, so the slot is found.
  m_nSkillSlot = enemy->FindSkill(entry.m_nSkill);
  target = t;
  return 1;
}

int StageScene::AITargetPoint(EnemyData* enemy, const MapAIAction& entry) {
  const PosGroup* group = entry.m_lpDestGroup.get();
  if (!group) return 0;
  Choice best{kNoScore};
  int px = -1, py = -1;
  for (const MapPoint& p : group->m_Cells) {
    // A cell outside the map would be clamped onto another one: never a choice.
    if (!IsCellOnMap(p.x, p.y)) continue;
    // Tested on the move grid, not the reach grid used for units, because the enemy is to stand on
    // this cell itself.
    if (entry.m_nRange == MAPAIRANGE_REACH && m_MoveGrid.at(MapIndex(p.x, p.y)) == 0) continue;
    if (entry.m_nRange == MAPAIRANGE_NEIGHBOURS && m_AttackGrid.at(MapIndex(p.x, p.y)) == 0) continue;
    int bx, by;
    const int cost = AIPathCost(enemy, enemy->m_nX, enemy->m_nY, p.x, p.y, bx, by);
    // There is no unit to keep, so px and py remember the winning cell; on equal cost the earlier
    // cell of the group stays.
    if (cost != -1 && best.Offer(nullptr, kFarScore - cost, bx, by)) {
      px = p.x;
      py = p.y;
    }
  }
  if (px < 0) return 0;
  AIHeadFor(enemy, px, py, best.bx, best.by);
  // A point offers nobody to fight or heal, so an entry with another mode fails here and the
  // search goes on.
  return entry.m_nMode == MAPAIMODE_WAIT;
}
