/*
 * Loads enemy records and turns a stage's placements into a roster of units ready to fight.
 * LoadStageEnemies reads the whole record list, copies one record per valid placement, overlays
 * the placement's own data and calls Setup on the copy. Setup reads the system database, the skill
 * table and the current difficulty, so these must be in place first. Links and pointers into the
 * roster are made last, once its size is final.
 */
#include "data/enemy_data.h"

#include <cmath>

#include "data/game_progress.h"
#include "data/rules_math.h"
#include "data/stage_data.h"
#include "data/system_data.h"
#include "shell/log.h"
#include "shell/window_link.h"

namespace {
// A pattern list and a map-behaviour list follow the unit body.
constexpr size_t kMinEnemyBytes = CharaData::kMinBodyBytes + 8;

bool IsSkillId(int skill) { return static_cast<unsigned>(skill) < static_cast<unsigned>(g_SkillTable.count()); }
}  // namespace

EnemyData::EnemyData() { EnemyData::Reset(); }

void EnemyData::Load(DataFile& file) {
  LoadUnitBody(file);
  ReadMapAIActionList(m_MapAI, file);
  ReadEnemyActionList(m_Actions, file);
  Validate();
}

void EnemyData::Save(DataFile& file) {
  Validate();
  SaveUnitBody(file);
  WriteRecordList(file, m_MapAI);
  WriteRecordList(file, m_Actions);
}

void EnemyData::Reset() {
  DataObject::Reset();
  CharaData::Reset();
  Validate();
  m_bRandomGrowth = 0;
  m_bRandomSkill = 0;
  m_bEnemy = 1;
  m_MapAI.clear();
  m_Actions.assign(1, EnemyAction());
  m_Actions[0].Reset();
}

void EnemyData::Setup() {
  CharaData::Setup();
  ApplyStatPercent(g_SystemData.m_nEnemyStatPercent);

  // Replaces whatever skill list the unit's set-up left: one empty slot per skill of the table,
  // into which only the pattern skills are then learned.
  m_Skills.assign(static_cast<size_t>(g_SkillTable.count()), LearnedSkill());
  for (LearnedSkill& s : m_Skills) s.m_nSkill = 0;
  for (const EnemyAction& a : m_Actions)
    if ((a.m_nKind == ENEMYACTKIND_SKILL || a.m_nKind == ENEMYACTKIND_QUICK) && IsSkillId(a.m_nSkill))
      LearnSkill(a.m_nSkill);

  const int d = g_GameProgress.m_nDifficulty;
  for (int i = 0; i < STAT_COUNT; ++i) {
    int& base = m_Param[i].m_nBase;
    const int g = g_SystemData.m_nDifficultyGrowth[i];
    // With a base of 40, growth 10 and difficulty 2, percent mode adds round(40 * 10 * 2 / 100) =
    // 8 and flat mode adds 20. Difficulty 0 adds nothing. Working in double keeps the products
    // from overflowing an int.
    double add = g_SystemData.m_bDifficultyPercent ? std::round(static_cast<double>(base) * g * d / 100.0)
                                                   : static_cast<double>(g) * d;
    base = TruncToInt(base + add);
  }
  // The bases were changed directly, so the derived values are stale until Recalc; recovering
  // before it would fill HP and SP to the old limits.
  Recalc();
  RecoverAll();
}

bool EnemyData::HasUsableMagicAttack() const {
  for (const EnemyAction& a : m_Actions) {
    // Quick patterns are passed over too, even when they name a magic skill.
    if (a.m_nKind != ENEMYACTKIND_SKILL || !IsSkillId(a.m_nSkill)) continue;
    const SkillData& s = g_SkillTable.at(a.m_nSkill);
    if (s.m_nEffectType == SKILLEFFECT_MAGIC && s.m_nCost <= m_Param[STAT_SP].m_nNow) return true;
  }
  return false;
}

void ReadEnemyList(Vector<EnemyData>& list, DataFile& file) {
  EnemyData proto;
  ReadRecordList(file, list, proto, kMinEnemyBytes);
}

int LoadStageEnemies(Vector<EnemyData>& roster, Vector<EnemyData*>& pointers, const Vector<StageUnit>& units) {
  const char* path = DataPathTable[DATAPATH_ENEMY];
  DataFilePtr f = OpenDataFileRead(path);
  Vector<EnemyData> records;
  if (f) ReadEnemyList(records, *f);
  if (!f || f->OverBudget()) {
    CloseDataFile(f);
    ErrorBoxF("%s のロードに失敗！", path);
    PostCloseToMainWindow();
    return 0;
  }
  CloseDataFile(f);
  for (EnemyData& e : records) e.CutCR();
  records.at(0).m_nClass = 0;

  // Cleared only after the file has been read in full, so that a failure above leaves the caller's
  // lists intact.
  roster.clear();
  pointers.clear();
  for (const StageUnit& u : units) {
    // Skipped placements leave no gap, so a roster index is not a placement index: with 4 records,
    // placements naming 3, 0 and 5 give a single entry.
    if (u.m_nEnemy == 0 || static_cast<unsigned>(u.m_nEnemy) >= static_cast<unsigned>(records.count())) continue;
    roster.push_back(records[u.m_nEnemy]);
    EnemyData& e = roster.back();
    e.m_nIndex = u.m_nEnemy;
    e.m_nX = u.m_nX;
    e.m_nY = u.m_nY;
    e.m_nGroup = u.m_nGroup;
    e.m_MapAI = u.m_MapAI;
    e.Setup();
  }
  // Linked once the roster stands: growing it copies its entries, and a copy
  // carries no links.
  for (EnemyData& e : roster) {
    for (MapAIAction& a : e.m_MapAI) a.m_lpDestGroup = &g_StageData.m_Groups.at(a.m_nDestGroup);
    // These addresses hold only while the roster is neither grown nor rebuilt.
    pointers.push_back(&e);
  }
  return 1;
}
