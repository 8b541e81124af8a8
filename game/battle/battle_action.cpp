// Prediction and application of every action kind.
#include <algorithm>
#include <climits>
#include <cstdint>

#include "data/game_progress.h"
#include "data/land_item_data.h"
#include "data/rules_math.h"
#include "data/system_data.h"
#include "game/battle/battle_formula.h"
#include "game/battle/battle_log.h"
#include "game/battle/battle_scene.h"
#include "shell/helpers.h"

namespace {
const char* const kStatName[STAT_COUNT] = {"HP",       "SP",   "こうげき", "まもり", "まりょく",
                                           "ていこう", "わざ", "はんのう", "はやさ"};

// lo when v is below it, else hi when v is above that; never undefined for a
// unit whose maximum is below the floor.
int ClampTo(int64_t v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : static_cast<int>(v)); }

// Healing is carried as a negative amount, so authored values are negated; the smallest int has no
// positive counterpart and becomes the largest.
int Negate(int v) { return v == INT_MIN ? INT_MAX : -v; }

// Guards the index into m_PredictFn and m_ApplyFn, since the effect number comes from the skill
// table.
bool IsValidEffect(int effect) { return effect >= 0 && effect < SKILLEFFECT_COUNT; }

// The handlers that change a unit's HP or guard; they do nothing without a
// unit to act on.
bool NeedsUnit(int effect) { return effect != SKILLEFFECT_TIME && effect != SKILLEFFECT_LAND; }
}  // namespace

// Null for a slot that is neither side; callers must test it before using the unit.
BattleChara* BattleScene::UnitOfSlot(int slot) {
  if (slot == TARGETSLOT_FRIEND) return &m_Friend;
  if (slot == TARGETSLOT_ENEMY) return &m_Enemy;
  return nullptr;
}

// An attack goes to the side opposite the actor, while skills and items let their table entry
// decide from the actor's side. Any other kind falls back to the friend slot.
int BattleScene::GetTargetSlot(const BattleChara& actor, int kind, int id) const {
  switch (kind) {
    case BATTLECMD_ATTACK: return actor.m_bEnemy != 1 ? TARGETSLOT_ENEMY : TARGETSLOT_FRIEND;
    case BATTLECMD_SKILL:
    case BATTLECMD_QUICK: return g_SkillTable.at(id).GetTargetSide(actor.m_bEnemy);
    case BATTLECMD_ITEM: return g_ItemTable.at(id).GetTargetSide(actor.m_bEnemy);
    default: return TARGETSLOT_FRIEND;
  }
}

// --- prediction ---

void BattleScene::Predict() {
  BattleChara& actor = ActorSide();
  // A fresh record: an action without an amount shows no stale one.
  m_Predict = BattlePredict();
  m_Predict.actor = &actor;
  switch (m_nActionKind) {
    case BATTLECMD_ATTACK: PredictAttack(actor, OpponentSide()); break;
    case BATTLECMD_SKILL:
    case BATTLECMD_QUICK: PredictSkill(actor); break;
    case BATTLECMD_ITEM: PredictItem(actor); break;
    default: break;
  }
}

// Amounts in the record are signed: above 0 takes HP, below 0 gives it. The element must be set
// before the amount, because Defend reads it.
void BattleScene::PredictAttack(BattleChara& actor, BattleChara& opponent) {
  BattlePredict& p = m_Predict;
  p.target = &opponent;
  p.hit = actor.CalcHit(actor.GetWeaponHit(), opponent.Now(STAT_REACTION));
  p.critical = actor.CalcCritical(actor.GetWeaponCritical(), opponent.Now(STAT_REACTION));
  p.element = actor.WeaponElement();
  // The two zeros stand where a skill passes its power and its HP value.
  const int raw = CalcDamage(actor.Now(STAT_ATTACK), opponent.Now(STAT_DEFENCE), 0, 0);
  p.amount = Defend(opponent.m_nGuard, opponent.m_nClass, raw, p.element);
}

void BattleScene::PredictSkill(BattleChara& actor) {
  const SkillData& skill = g_SkillTable.at(m_nSkill);
  BattleChara* target = UnitOfSlot(GetTargetSlot(actor, m_nActionKind, m_nSkill));
  m_Predict.target = target;
  const int effect = skill.m_nEffectType;
  // An effect the table does not know, or one that needs a unit aimed at the
  // time line or the land, predicts no amount.
  if (!IsValidEffect(effect) || (NeedsUnit(effect) && !target)) {
    PredictNoAmount(actor, skill, target);
    return;
  }
  (this->*m_PredictFn[effect])(actor, skill, target);
}

void BattleScene::PredictPhysical(BattleChara& actor, const SkillData& skill, BattleChara* target) {
  BattlePredict& p = m_Predict;
  // A skill hit of 0 means the weapon's hit is used; the critical has no such fallback.
  const int base = skill.m_nHit != 0 ? skill.m_nHit : actor.GetWeaponHit();
  p.hit = actor.CalcHit(base, target->Now(STAT_REACTION));
  p.critical = actor.CalcCritical(skill.m_nCritical, target->Now(STAT_REACTION));
  // Element 0 takes the weapon's element here, whereas a magical skill keeps 0.
  p.element = skill.m_nElement != 0 ? skill.m_nElement : actor.WeaponElement();
  const int raw =
      CalcDamage(actor.Now(STAT_ATTACK), target->Now(STAT_DEFENCE), skill.m_nPower, skill.m_nValue[STAT_HP]);
  p.amount = Defend(target->m_nGuard, target->m_nClass, raw, p.element);
}

void BattleScene::PredictMagical(BattleChara& actor, const SkillData& skill, BattleChara* target) {
  BattlePredict& p = m_Predict;
  const int base = skill.m_nHit != 0 ? skill.m_nHit : actor.GetWeaponHit();
  p.hit = actor.CalcHit(base, target->Now(STAT_REACTION));
  p.critical = actor.CalcCritical(skill.m_nCritical, target->Now(STAT_REACTION));
  p.element = skill.m_nElement;
  const int raw = CalcDamage(actor.Now(STAT_MAGIC), target->Now(STAT_RESIST), skill.m_nPower, skill.m_nValue[STAT_HP]);
  p.amount = Defend(target->m_nGuard, target->m_nClass, raw, p.element);
}

// Guard weakens harm but not healing, which is scaled by class and element alone. Reads p.element,
// so the caller must have filled the record first.
void BattleScene::PredictHealOrHarm(BattleChara& target, int amount) {
  BattlePredict& p = m_Predict;
  if (amount < 0)
    p.amount = ScaleHeal(target.m_nClass, amount, p.element);
  else if (amount > 0)
    p.amount = Defend(target.m_nGuard, target.m_nClass, amount, p.element);
  else
    p.amount = 0;
}

void BattleScene::PredictMagicHeal(BattleChara& actor, const SkillData& skill, BattleChara* target) {
  PredictNoAmount(actor, skill, target);
  // A computed heal of 120 is passed on as -120 and so takes the healing branch.
  PredictHealOrHarm(*target, Negate(CalcHealAmount(actor.Now(STAT_MAGIC), skill.m_nPower, skill.m_nValue[STAT_HP])));
}

void BattleScene::PredictFixedHeal(BattleChara& actor, const SkillData& skill, BattleChara* target) {
  PredictNoAmount(actor, skill, target);
  // The sign of the authored value decides: 50 becomes -50 and heals, -30 becomes 30 and harms
  // through the guard.
  PredictHealOrHarm(*target, Negate(skill.m_nValue[STAT_HP]));
}

// Hit and critical are taken as authored, without the actor's skill or the target's reaction, so
// this also works with no target. The amount stays as Predict reset it.
void BattleScene::PredictNoAmount(BattleChara& actor, const SkillData& skill, BattleChara*) {
  BattlePredict& p = m_Predict;
  p.hit = skill.m_nHit != 0 ? skill.m_nHit : actor.GetWeaponHit();
  p.critical = skill.m_nCritical;
  p.element = skill.m_nElement;
}

void BattleScene::PredictItem(BattleChara& actor) {
  const ItemData& item = g_ItemTable.at(m_nItem);
  // Other kinds leave the target unset, which is why ApplyItem checks the kind before it predicts.
  if (item.m_nKind != ITEMKIND_MEDICINE) return;
  BattlePredict& p = m_Predict;
  p.target = &actor;
  p.hit = item.m_nHit;
  p.critical = item.m_nCritical;
  p.element = item.m_nElement;
  // With the percent flag, a value of 30 on a maximum of 200 HP gives 60 points before scaling.
  const int v = item.m_bPercent ? PercentOf(item.m_nValue[STAT_HP], actor.Max(STAT_HP)) : item.m_nValue[STAT_HP];
  p.amount = ScaleHeal(actor.m_nClass, Negate(v), p.element);
}

// --- application ---

bool BattleScene::RollHit() {
  const bool hit = RandPercent(m_Predict.hit);
  BattleLogF("roll hit %d -> %d", m_Predict.hit, hit);
  return hit;
}

bool BattleScene::RollCritical() {
  const bool critical = RandPercent(m_Predict.critical);
  BattleLogF("roll critical %d -> %d", m_Predict.critical, critical);
  return critical;
}

void BattleScene::Miss(BattleChara& target) {
  target.m_Popup.kind = POPUP_MISS;
  target.m_Popup.value = 0;
  target.m_Popup.active = 1;
}

// Takes the amount before variance and returns what was rolled. The popup kind is left to the
// caller.
int BattleScene::DealDamage(BattleChara& target, int v) {
  const int d = std::clamp(RandomVariance(v), 0, 999);
  BattleLogF("variance %d -> %d", v, d);
  ParamBlock& hp = target.m_Param[STAT_HP];
  // Subtracts in 64 bits and stops at 0, while the popup keeps the full roll: 45 damage on 30 HP
  // shows 45.
  hp.m_nNow = ClampTo(int64_t{hp.m_nNow} - d, 0, hp.m_nBase);
  // 1 marks a unit that fell in this very action, as distinct from one already fallen.
  if (hp.m_nNow == 0) target.m_nDeath = 1;
  target.m_Popup.value = d;
  target.m_Popup.active = 1;
  return d;
}

void BattleScene::Heal(BattleChara& target, int v) {
  // Takes a negative amount; a positive one becomes 0, so this path never removes HP by its
  // amount.
  v = std::clamp(v, -999, 0);
  ParamBlock& hp = target.m_Param[STAT_HP];
  hp.m_nNow = ClampTo(int64_t{hp.m_nNow} - v, 0, hp.m_nBase);
  if (hp.m_nNow == 0) target.m_nDeath = 1;
  if (v != 0) {
    // Shows the amount before the cap at the maximum: -30 on 90 of 100 HP fills it to 100 and
    // shows 30.
    target.m_Popup.value = -v;
    target.m_Popup.active = 1;
  }
}

void BattleScene::HarmNonLethal(BattleChara& target, int amount) {
  ParamBlock& hp = target.m_Param[STAT_HP];
  const int old = hp.m_nNow;
  // The floor of 1 keeps harm from a healing effect from killing, so no death check follows.
  hp.m_nNow = ClampTo(int64_t{hp.m_nNow} - amount, 1, hp.m_nBase);
  target.m_Popup.kind = POPUP_DAMAGE;
  // Unlike DealDamage, shows the HP really lost: 30 against 10 HP leaves 1 and shows 9.
  target.m_Popup.value = old - hp.m_nNow;
  target.m_Popup.active = 1;
}

// An amount of 0 leaves both HP and popup untouched.
void BattleScene::HealOrHarm(BattleChara& target, int amount) {
  if (amount < 0) {
    Heal(target, amount);
    target.m_Popup.kind = POPUP_HEAL;
  } else if (amount > 0) {
    HarmNonLethal(target, amount);
  }
}

// The message gives the requested change, not what the clamp let through: -10 on 5 SP leaves 0 and
// still reports 10.
void BattleScene::ChangeParam(BattleChara& unit, int stat, int v, int cap) {
  if (v == 0) return;
  ParamBlock& p = unit.m_Param[stat];
  p.m_nNow = ClampTo(int64_t{p.m_nNow} + v, 0, cap);
  if (v > 0)
    AddMessage(m_Messages, "%s の %s + %d", unit.m_strName.c_str(), kStatName[stat], v);
  else
    AddMessage(m_Messages, "%s の %s - %d", unit.m_strName.c_str(), kStatName[stat], -v);
  BattleLogF("message %s", m_Messages.back().c_str());
}

void BattleScene::ApplySkillStatChanges(BattleChara& target, const SkillData& skill) {
  // Starts at SP because the HP value already went into the predicted amount.
  for (int i = STAT_SP; i < STAT_COUNT; ++i) {
    // SP stops at the unit's maximum; the other stats may rise above their base, up to 999.
    const int cap = i == STAT_SP ? target.Max(STAT_SP) : 999;
    ChangeParam(target, i, StatDelta(target.m_nClass, skill.m_nValue[i], m_Predict.element), cap);
  }
}

void BattleScene::ExecuteAction() {
  BattleChara& actor = ActorSide();
  // The handlers return 1 when the action took effect and 0 when it missed or did nothing; here
  // the result is only logged.
  int r = 0;
  switch (m_nActionKind) {
    case BATTLECMD_ATTACK: r = ApplyAttack(actor, OpponentSide()); break;
    case BATTLECMD_SKILL:
    case BATTLECMD_QUICK: r = ApplySkill(actor); break;
    case BATTLECMD_ITEM: r = ApplyItem(actor); break;
    default: break;
  }
  BattleLogF("applied %d", r);
  LogUnits("after");
}

int BattleScene::ApplyAttack(BattleChara&, BattleChara& opponent) {
  // Predicts afresh so that the rolls use the units as they stand now.
  Predict();
  if (!RollHit()) {
    Miss(opponent);
    return 0;
  }
  int amount = m_Predict.amount;
  if (RollCritical()) {
    PlayCriticalSound();
    // Doubling comes before the variance and the cap: 600 becomes 1200, and at most 999 of it is
    // dealt.
    amount *= 2;
  }
  DealDamage(opponent, amount);
  opponent.m_Popup.kind = POPUP_DAMAGE;
  return 1;
}

int BattleScene::ApplySkill(BattleChara& actor) {
  Predict();
  const SkillData& skill = g_SkillTable.at(m_nSkill);
  BattleChara* target = m_Predict.target;
  const int effect = skill.m_nEffectType;
  int r = 0;
  if (!IsValidEffect(effect)) {
    r = 0;  // an effect the table does not know does nothing
  } else if (NeedsUnit(effect) && !target) {
    // The roll still matters, as its result decides below whether the cost is waived.
    r = RollHit();  // aimed at the time line or the land: nothing to change
  } else {
    r = (this->*m_ApplyFn[effect])(actor, skill, target);
  }
  // A miss costs SP too, unless the system setting waives the cost of an action without effect.
  if (!(r == 0 && g_SystemData.m_bNoCostWithoutEffect)) {
    ParamBlock& sp = actor.m_Param[STAT_SP];
    // Paid after the effect, so a skill that changes its user's own SP is charged against the new
    // value, never going below 0.
    sp.m_nNow = ClampTo(int64_t{sp.m_nNow} - skill.m_nCost, 0, sp.m_nBase);
  }
  return r;
}

int BattleScene::ApplyDamage(BattleChara&, const SkillData& skill, BattleChara* target) {
  if (!RollHit()) {
    Miss(*target);
    return 0;
  }
  int amount = m_Predict.amount;
  if (RollCritical()) {
    PlayCriticalSound();
    amount *= 2;
  }
  DealDamage(*target, amount);
  target->m_Popup.kind = POPUP_DAMAGE;
  ApplySkillStatChanges(*target, skill);
  return 1;
}

int BattleScene::ApplyHeal(BattleChara&, const SkillData& skill, BattleChara* target) {
  if (!RollHit()) {
    Miss(*target);
    return 0;
  }
  int amount = m_Predict.amount;
  // The sign survives doubling, so a critical also doubles the harm of a negative heal.
  if (RollCritical()) amount *= 2;
  HealOrHarm(*target, amount);
  ApplySkillStatChanges(*target, skill);
  return 1;
}

int BattleScene::ApplyGuard(BattleChara&, const SkillData& skill, BattleChara* target) {
  if (!RollHit()) {
    Miss(*target);
    return 0;
  }
  // Widened before doubling, so a large authored power cannot overflow.
  const int64_t power = RollCritical() ? 2 * int64_t{skill.m_nPower} : skill.m_nPower;
  // Guard adds up over uses: 10 with a critical of power 20 becomes 50.
  target->m_nGuard = static_cast<int>(std::clamp<int64_t>(target->m_nGuard + power, INT_MIN, INT_MAX));
  // A critical strengthens only the guard; this amount is not doubled.
  HealOrHarm(*target, m_Predict.amount);
  ApplySkillStatChanges(*target, skill);
  return 1;
}

int BattleScene::ApplyTimeShift(BattleChara& actor, const SkillData& skill, BattleChara*) {
  if (!RollHit()) return 0;
  TimeShift(skill.m_nPower, actor);
  // Lets the actor use a quick action again.
  actor.m_bQuickUsed = 0;
  if (m_nActionKind == BATTLECMD_QUICK) {
    PlanTimeline(0);
  } else {
    // The actor acts again at once, and this action leaves its time line.
    actor.m_nGauge += 1000;
    PlanTimeline(1);
  }
  return 1;
}

int BattleScene::ApplyLandChange(BattleChara&, const SkillData& skill, BattleChara*) {
  if (!RollHit()) return 0;
  // The power names the land counting from 1, so 3 selects index 2.
  const int64_t land = int64_t{skill.m_nPower} - 1;
  // An unknown land changes nothing but returns 1, so the skill's cost is still paid.
  if (land < 0 || land >= g_LandTable.count()) return 1;
  // Taken before m_nLand changes: both units need the old land's values to remove its modifiers
  // before the new ones go on.
  const LandData old = g_LandTable.at(m_nLand);
  m_nLand = static_cast<int>(land);
  LoadBattleBack(m_nLand);
  m_Friend.ApplyLandModifier(m_nLand, &old);
  m_Enemy.ApplyLandModifier(m_nLand, &old);
  const LandData& now = g_LandTable.at(m_nLand);
  const int battleTime = g_SystemData.m_nBattleTime;
  if (now.m_nEffect == LANDEFFECT_BATTLETIME) {
    // A percent of the system's battle time, not of the current limit, so successive lands do not
    // compound: 50 percent of 500 is 250 each time.
    m_nTimeLimit = PercentOf(battleTime, now.m_nEffectValue);
    // The planned actions depend on the limit, so they are planned again.
    PlanTimeline(0);
  } else if (m_nTimeLimit != battleTime) {
    // Leaving a land that altered the limit restores the normal one; if it already is normal, the
    // plan stands.
    m_nTimeLimit = battleTime;
    PlanTimeline(0);
  }
  BattleLogF("land %d limit %d", m_nLand, m_nTimeLimit);
  return 1;
}

int BattleScene::ApplyItem(BattleChara& actor) {
  const ItemData& item = g_ItemTable.at(m_nItem);
  if (item.m_nKind != ITEMKIND_MEDICINE) return 0;
  Predict();
  if (!RollHit()) {
    Miss(actor);  // the item is kept
    return 0;
  }
  int amount = m_Predict.amount;
  if (RollCritical()) amount *= 2;
  // Set by PredictItem for medicine, the only kind that gets this far.
  BattleChara& unit = *m_Predict.target;
  Heal(unit, amount);
  unit.m_Popup.kind = POPUP_HEAL;
  for (int i = STAT_SP; i < STAT_COUNT; ++i) {
    // Percent values are taken of each stat's own base, not of its current value.
    const int v = item.m_bPercent ? PercentOf(item.m_nValue[i], unit.Max(i)) : item.m_nValue[i];
    const int cap = i == STAT_SP ? unit.Max(STAT_SP) : 999;
    ChangeParam(unit, i, StatDelta(unit.m_nClass, v, m_Predict.element), cap);
  }
  // The item is used up only here, after a hit, even if no stat changed.
  g_GameProgress.AddItem(m_nItem, -1);
  return 1;
}
