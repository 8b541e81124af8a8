/*
 * Sets up a stage object with units taken from the letters of an ASCII map. The constructor adds
 * the map's lands and a walking class, then registers the stage with g_SceneManager. Load must
 * come next: it loads the map, sizes the grids to it and puts a unit on each letter.
 */
#include "tests/support/stage_board.h"

#include "data/game_progress.h"
#include "data/skill_class_data.h"
#include "data/system_data.h"
#include "shell/scene.h"

StageBoardTest::StageBoardTest() {
  AddAsciiMapLands();
  ClassData walker;
  walker.m_nMove = 3;
  g_ClassTable.push_back(walker);
  walkerClass_ = g_ClassTable.count() - 1;
  g_SystemData.m_nRangeRule = 0;
  stage_ = std::make_unique<StageScene>();
  g_SceneManager.m_lpStage = stage_.get();
}

StageBoardTest::~StageBoardTest() {
  // The object is the test's, not the manager's.
  g_SceneManager.m_lpStage = nullptr;
  stage_.reset();
}

void StageBoardTest::Load(const std::vector<std::string>& rows) {
  marks_ = LoadAsciiMap(rows);
  StageScene& s = *stage_;
  const size_t cells = g_StageData.m_Tiles.size();
  // The grids take their size from the map just loaded, so LoadAsciiMap has to run before this.
  s.m_UnitGrid.assign(cells, nullptr);
  for (Vector<int>* g : s.m_IntGrids) g->assign(cells, 0);
  s.m_EnemyStore.clear();
  s.m_Enemies.clear();
  s.m_PlacedUnits.clear();
  // The roster and the unit grid keep pointers into this store, and growth beyond the reserved 32
  // could move the elements.
  s.m_EnemyStore.reserve(32);  // the roster never moves once made
  int slot = 0;
  for (const MapMark& m : marks_) {
    const bool enemy = m.c >= 'a' && m.c <= 'z';
    if (!enemy && !(m.c >= 'A' && m.c <= 'Z')) continue;
    CharaData* u;
    if (enemy) {
      u = &s.m_EnemyStore.emplace_back();
      s.m_Enemies.push_back(static_cast<EnemyData*>(u));
    } else {
      FriendData& f = g_Party.at(slot++);
      // Overwrites the whole slot so that nothing from an earlier Load or test stays in the party
      // member.
      f = FriendData();
      u = &f;
      s.m_PlacedUnits.push_back(u);
      if (m.c == 'L') {
        f.m_bLeader = 1;
        s.m_lpLeader = &f;
      }
    }
    u->m_nClass = walkerClass_;
    u->m_bEnemy = enemy;
    u->m_bPlaced = 1;
    u->m_bDead = m.c == 'x';
    u->m_Param[STAT_HP].m_nBase = u->m_Param[STAT_HP].m_nNow = 20;
    u->m_Param[STAT_SP].m_nBase = u->m_Param[STAT_SP].m_nNow = 10;
    u->m_nX = m.x;
    u->m_nY = m.y;
    s.m_UnitGrid[MapIndex(m.x, m.y)] = u;
  }
}

// Looks at the cell where the mark was, not for the unit created there: after a move it returns
// whoever stands on that cell now, or null.
CharaData* StageBoardTest::At(char c) {
  const MapMark m = FindMark(marks_, c);
  if (m.x < 0) return nullptr;
  return stage_->m_UnitGrid.at(MapIndex(m.x, m.y));
}
