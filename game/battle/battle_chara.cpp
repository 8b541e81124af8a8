#include "game/battle/battle_chara.h"

#include <algorithm>
#include <cstdint>

#include "data/enemy_data.h"
#include "data/game_progress.h"
#include "data/rules_math.h"
#include "data/system_data.h"
#include "game/battle/battle_formula.h"
#include "game/battle/battle_handover.h"

void BattleChara::Reset() { *this = BattleChara(); }

void BattleChara::CopyFrom(CharaData* unit) {
  Reset();
  if (!unit) return;
  m_lpSource = unit;
  m_strName = unit->m_strName;
  m_bEnemy = unit->m_bEnemy;
  m_bLeader = unit->m_bLeader;
  m_nClass = unit->m_nClass;
  for (int i = 0; i < STAT_COUNT; ++i) {
    const ParamBlock& p = unit->m_Param[i];
    m_Param[i].m_nIndex = i;
    // HP and SP keep their maximum and what is left; the other stats fight
    // with their value including the equipment.
    m_Param[i].m_nBase = i <= STAT_SP ? p.m_nBase : p.m_nNow;
    m_Param[i].m_nNow = p.m_nNow;
  }
  for (int s = 0; s < 2; ++s) {
    m_Equip[s].m_nItem = unit->m_Equip[s].m_nItem;
    m_Equip[s].m_nCount = unit->m_Equip[s].m_nCount;
  }
  m_Skills = unit->m_Skills;
}

void BattleChara::CopyFromFriend(FriendData* unit) {
  CopyFrom(unit);
  m_lpFriend = unit;
}

void BattleChara::CopyFromEnemy(EnemyData* unit) {
  CopyFrom(unit);
  if (unit) m_Actions = unit->m_Actions;
}

void BattleChara::WriteBack(BattleHandover* stage) {
  CharaData* unit = m_lpSource;
  if (!unit) return;
  // Field by field: the map unit keeps everything the battle does not own,
  // its attached event among them.
  unit->m_bDead = m_nDeath != 0;
  unit->m_Param[STAT_HP].m_nNow = m_Param[STAT_HP].m_nNow;
  unit->m_Param[STAT_SP].m_nNow = m_Param[STAT_SP].m_nNow;
  if (m_nDeath == 0) return;
  if (m_bEnemy == 0 && m_lpFriend && !g_SystemData.m_bReviveAfterStage) {
    FriendData& slot = *m_lpFriend;
    g_GameProgress.AddFallen(slot);
    // A freed slot keeps no equipment: an item whose inventory stack was full
    // stayed on it and would otherwise exist twice. The stage still reads the
    // fallen flag, the leader flag and the attached event for its after-battle
    // events.
    Event* event = slot.m_lpEvent.get();
    const int leader = slot.m_bLeader;
    slot = FreePartySlot();
    slot.m_bDead = 1;
    slot.m_bLeader = leader;
    slot.m_lpEvent = event;
  }
  if (stage) stage->RemoveUnit(unit);
}

void BattleChara::RecoverAll() {
  m_Param[STAT_HP].m_nNow = m_Param[STAT_HP].m_nBase;
  m_Param[STAT_SP].m_nNow = m_Param[STAT_SP].m_nBase;
}

namespace {
// The modifier of one stat by a land: points, or a percent of the base.
int LandModifier(const LandData& land, int stat, int base) {
  const int v = land.m_nValue[stat];
  return land.m_bPercent ? PercentOf(base, v) : v;
}

int ClampStat999(int64_t v) { return static_cast<int>(std::clamp<int64_t>(v, 0, 999)); }
}  // namespace

void BattleChara::ApplyLandModifier(int newLand, const LandData* oldLand) {
  for (int i = STAT_ATTACK; i < STAT_COUNT; ++i) {
    ParamBlock& p = m_Param[i];
    if (oldLand && oldLand->m_nValue[i] != 0)
      p.m_nNow = ClampStat999(int64_t{p.m_nNow} - LandModifier(*oldLand, i, p.m_nBase));
  }
  const LandData& land = g_LandTable.at(newLand);
  for (int i = STAT_ATTACK; i < STAT_COUNT; ++i) {
    ParamBlock& p = m_Param[i];
    if (land.m_nValue[i] != 0) p.m_nNow = ClampStat999(int64_t{p.m_nNow} + LandModifier(land, i, p.m_nBase));
  }
}

int BattleChara::SpeedRatio(int opponentSpeed) const {
  return ::SpeedRatio(Now(STAT_SPEED), opponentSpeed, m_bInitiator);
}

int BattleChara::GetWeaponHit() const {
  if (m_lpSource) return m_lpSource->GetWeaponHit();
  return m_Equip[0].m_nItem == 0 ? 90 : g_ItemTable.at(m_Equip[0].m_nItem).m_nHit;
}

int BattleChara::GetWeaponCritical() const {
  return m_Equip[0].m_nItem == 0 ? 0 : g_ItemTable.at(m_Equip[0].m_nItem).m_nCritical;
}

int BattleChara::WeaponElement() const {
  return m_Equip[0].m_nItem == 0 ? 0 : g_ItemTable.at(m_Equip[0].m_nItem).m_nElement;
}

int BattleChara::CalcHit(int base, int reaction) const { return HitPercent(Now(STAT_SKILL), reaction, base); }

int BattleChara::CalcCritical(int base, int reaction) const { return CriticalPercent(Now(STAT_SKILL), reaction, base); }
