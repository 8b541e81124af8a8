// The enemy's choice of action in a battle: its authored patterns, filtered by
// their conditions, the best priority, then a weighted draw.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "data/enemy_action.h"
#include "data/value_op.h"
#include "game/battle/battle_log.h"
#include "game/battle/battle_scene.h"
#include "platform/core/random.h"

bool BattleScene::CanUseSkill(const BattleChara& unit, int skillId, int asQuick) {
  // A skill outside the table is simply not usable: enemy patterns name skills
  // that no load has checked.
  if (skillId <= 0 || skillId >= g_SkillTable.count()) return false;
  const SkillData& skill = g_SkillTable.at(skillId);
  if (asQuick && !skill.m_bQuick) return false;
  return unit.Now(STAT_SP) >= skill.m_nCost;
}

void BattleScene::AIChooseBattleAction(BattleChara& actor, BattleChara& opponent) {
  if (!actor.m_bQuickUsed && AIPickAction(actor, opponent, 1)) {
    actor.m_bQuickUsed = 1;
    return;
  }
  if (AIPickAction(actor, opponent, 0)) return;
  m_nActionKind = BATTLECMD_ATTACK;
  m_nSkill = 0;
  m_nItem = 0;
  BattleLogF("ai plain attack");
}

bool BattleScene::AIPickAction(BattleChara& actor, BattleChara&, int quick) {
  std::vector<const EnemyAction*> candidates;
  int top = 0;  // priorities below 0 never win
  for (const EnemyAction& a : actor.m_Actions) {
    // Kinds other than attack, skill and quick skill are no action of the
    // battle.
    if (a.m_nKind < ENEMYACTKIND_ATTACK || a.m_nKind > ENEMYACTKIND_QUICK) continue;
    if ((a.m_nKind == ENEMYACTKIND_QUICK) != (quick != 0)) continue;
    if (!AICheckCond(a.m_Conds)) continue;
    if (a.m_nKind != ENEMYACTKIND_ATTACK && !CanUseSkill(actor, a.m_nSkill, a.m_nKind == ENEMYACTKIND_QUICK)) continue;
    candidates.push_back(&a);
    top = std::max(top, a.m_nPriority);
  }
  // The weighted draw by cumulative sums: the same pick as a table of `total`
  // slots filled in candidate order, without the table; a negative weight
  // takes no slot.
  int64_t total = 0;
  for (const EnemyAction* a : candidates)
    if (a->m_nPriority == top) total += std::max(0, a->m_nWeight);
  if (total <= 0) return false;
  const int64_t slot = GameRand() % total;
  int64_t end = 0;
  for (size_t i = 0; i < candidates.size(); ++i) {
    const EnemyAction& a = *candidates[i];
    if (a.m_nPriority != top) continue;
    end += std::max(0, a.m_nWeight);
    if (slot < end) {
      m_nActionKind = a.m_nKind;
      m_nSkill = a.m_nSkill;
      m_nItem = 0;
      BattleLogF("ai %s pick %lld of %lld -> kind %d skill %d", quick ? "quick" : "normal",
                 static_cast<long long>(slot), static_cast<long long>(total), a.m_nKind, a.m_nSkill);
      return true;
    }
  }
  return false;
}

bool BattleScene::AICheckCond(const Vector<EnemyActionCond>& conds) {
  for (const EnemyActionCond& c : conds) {
    const BattleChara* subject = c.m_nSubject == ENEMYCONDSUBJECT_SELF       ? &m_Enemy
                                 : c.m_nSubject == ENEMYCONDSUBJECT_OPPONENT ? &m_Friend
                                                                             : nullptr;
    double value = 0;
    if (c.m_nType >= ENEMYCONDTYPE_HP && c.m_nType <= ENEMYCONDTYPE_TURNSLEFT) {
      if (!subject) continue;  // nobody to test: the condition holds
      if (c.m_nType <= ENEMYCONDTYPE_SPEED) {
        // A maximum of 0 gives an infinite or undefined percent, which
        // compares as IEEE doubles do.
        const int now = subject->Now(c.m_nType);
        value = c.m_bPercent ? now * 100.0 / subject->Max(c.m_nType) : now;
      } else if (c.m_nType == ENEMYCONDTYPE_CLASS) {
        value = subject->m_nClass;
      } else if (c.m_nType == ENEMYCONDTYPE_LEVEL) {
        value = subject->m_lpSource ? subject->m_lpSource->m_nLevel : 0;
      } else if (c.m_nType == ENEMYCONDTYPE_TURN) {
        value = subject->m_nTurn;
      } else {
        value = subject->PlannedCount();
      }
    } else if (c.m_nType == ENEMYCONDTYPE_TIME) {
      value = c.m_bPercent ? m_nTick * 100.0 / m_nTimeLimit : m_nTick;
    } else if (c.m_nType == ENEMYCONDTYPE_LAND) {
      value = m_nLand + 1.0;
    } else {
      continue;  // a type the patterns do not know tests nothing
    }
    if (!CompareRealValue(value, c.m_nValue, static_cast<COMPARE>(c.m_nCompare))) return false;
  }
  return true;
}
