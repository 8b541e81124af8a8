// The end of a battle: result messages, regeneration, EX and level-up.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <string>

#include "data/enemy_data.h"
#include "data/game_progress.h"
#include "data/land_item_data.h"
#include "data/rules_math.h"
#include "data/stage_data.h"
#include "game/battle/battle_handover.h"
#include "game/battle/battle_log.h"
#include "game/battle/battle_scene.h"
#include "shell/helpers.h"

namespace {
// Points, or a percent of the stat's maximum.
int64_t RegenPart(int percent, int value, int max) { return percent ? PercentOf(max, value) : value; }

// Takes 64 bits so that a sum beyond the int range is clamped before it is narrowed, not wrapped.
int ClampTo(int64_t v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : static_cast<int>(v)); }

// The text is passed as an argument to "%s", so a percent sign in a unit's name is not read as a
// format.
void AddResult(Vector<std::string>& results, const std::string& text) {
  AddMessage(results, "%s", text.c_str());
  BattleLogF("result %s", results.back().c_str());
}
}  // namespace

// Adds the shares of the equipment and the land into one sum per stat before clamping, so a loss
// from one can cancel a gain from another. With HP 20 of 50, a 10 percent item gives 5 and a land
// value of 3 points gives 3: HP becomes 28.
void BattleScene::Regenerate(BattleChara& unit) {
  const LandData& land = g_LandTable.at(m_nLand);
  for (int stat : {STAT_HP, STAT_SP}) {
    const int max = unit.Max(stat);
    int64_t sum = 0;
    // Both slots count, the empty one (item 0) as well.
    for (const ItemStack& slot : unit.m_Equip) {
      const ItemData& item = g_ItemTable.at(slot.m_nItem);
      sum += RegenPart(item.m_bPercent, item.m_nValue[stat], max);
    }
    sum += RegenPart(land.m_bPercent, land.m_nValue[stat], max);
    ParamBlock& p = unit.m_Param[stat];
    // HP stops at 1, so a negative sum cannot fell a survivor here; SP may drop to 0.
    p.m_nNow = ClampTo(p.m_nNow + sum, stat == STAT_HP ? 1 : 0, max);
  }
}

// Runs once, when a unit has fallen or time is up, and fills m_Results for StateResult to page
// through. If both units fell, the friend-side message alone is shown.
void BattleScene::BattleResult() {
  const bool friendFell = m_Friend.m_nDeath != 0;
  const bool enemyFell = m_Enemy.m_nDeath != 0;
  std::string text;
  if (friendFell) {
    FormatString(text, "%sはしんだ…", m_Friend.m_strName.c_str());
    AddResult(m_Results, text);
  } else if (enemyFell) {
    FormatString(text, "%sをたおした！", m_Enemy.m_strName.c_str());
    AddResult(m_Results, text);
  }
  if (!friendFell) Regenerate(m_Friend);
  if (!enemyFell) Regenerate(m_Enemy);
  LogUnits("regenerated");
  CharaData* unit = m_Friend.m_lpSource;
  // EX needs a surviving friend-side unit and both source units; the enemy need not have fallen,
  // which CalcExpGain is told.
  if (friendFell || !unit || !m_Enemy.m_lpSource) return;

  const int gain = unit->CalcExpGain(m_Enemy.m_lpSource->m_nLevel, enemyFell);
  const int rate = m_lpStage && m_lpStage->Replay() ? g_StageData.m_nReplayExPercent : g_StageData.m_nExPercent;
  int ex = std::max(0, PercentOf(gain, rate));
  // At the top level the gain is 0, but the EX message still appears with that 0.
  if (unit->m_nLevel >= unit->m_nMaxLevel) ex = 0;
  unit->m_nExp = static_cast<int>(std::min<int64_t>(int64_t{unit->m_nExp} + ex, INT_MAX));
  FormatString(text, "EXを%dかくとく！", ex);
  AddResult(m_Results, text);

  // Copied after the EX is added and before LevelUp, so the differences below are what the
  // level-up alone changed.
  const CharaData before = *unit;
  unit->LevelUp();
  const int levels = unit->m_nLevel - before.m_nLevel;
  if (levels <= 0) return;
  int gains[STAT_COUNT];
  for (int i = 0; i < STAT_COUNT; ++i) gains[i] = unit->m_Param[i].m_nBase - before.m_Param[i].m_nBase;
  // Built in three parts, each taking the text so far as an argument: the
  // unit's name is data and never a format.
  std::string head, body;
  FormatString(head, "%sのLVが%dあがった！\n", unit->m_strName.c_str(), levels);
  FormatString(body,
               "%sHP   + %d  SP   + %d\nこうげき + %d  まもり  + %d\nまりょく + %d  ていこう + %d\nわざ   + %d  "
               "はんのう + %d\nはやさ  + %d\n",
               head.c_str(), gains[0], gains[1], gains[2], gains[3], gains[4], gains[5], gains[6], gains[7], gains[8]);
  // Formatted into text first, so that body is not overwritten while it is being read as an
  // argument.
  if (unit->CountSkills() > before.CountSkills()) {
    FormatString(text, "%sあらたにスキルをおぼえた！", body.c_str());
    body = text;
  }
  AddResult(m_Results, body);
  // One scout point per level gained, up to 1000: 999 and 3 levels give 1000.
  g_GameProgress.m_nScoutPoint = ClampTo(int64_t{g_GameProgress.m_nScoutPoint} + levels, 1, 1000);
  ParamBlock& hp = m_Friend.m_Param[STAT_HP];
  ParamBlock& sp = m_Friend.m_Param[STAT_SP];
  // LevelUp changed the source unit, not the battle copy. The copy's current HP and SP get the
  // same gains here, up to the source's new base values.
  hp.m_nNow = ClampTo(int64_t{hp.m_nNow} + gains[STAT_HP], 1, unit->m_Param[STAT_HP].m_nBase);
  sp.m_nNow = ClampTo(int64_t{sp.m_nNow} + gains[STAT_SP], 0, unit->m_Param[STAT_SP].m_nBase);
}
