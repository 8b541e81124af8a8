/*
 * Turns stats, powers and percents into the battle's whole-number results, taking the coefficients
 * from g_SystemData at the time of the call and keeping no state of its own. Intermediate values
 * are held in double or 64 bits and narrowed at the end, so large stats do not wrap on the way.
 * ElementRate is the common step under Defend, ScaleHeal and StatDelta, and each of them puts its
 * own clamp around it. Defend yields 0 to 999 and ScaleHeal -999 to 0, so damage and healing
 * differ by sign.
 */
#include "game/battle/battle_formula.h"

#include <algorithm>
#include <climits>
#include <cstdint>

#include "data/rules_math.h"
#include "data/skill_class_data.h"
#include "data/system_data.h"
#include "platform/core/random.h"

namespace {
int Saturate(int64_t v) { return static_cast<int>(std::clamp<int64_t>(v, INT_MIN, INT_MAX)); }
}  // namespace

int CalcDamage(int attack, int defence, int power, int fixed) {
  const SystemData& sys = g_SystemData;
  const double raw = static_cast<double>(attack) * sys.m_dAttackCoef + power - defence * sys.m_dDefenceCoef;
  return Saturate(int64_t{std::max(0, TruncToInt(raw))} - fixed);
}

int CalcHealAmount(int magic, int power, int fixed) {
  const int base = TruncToInt(static_cast<double>(magic) * g_SystemData.m_dAttackCoef + power);
  if (base < 0) return fixed;
  return Saturate(int64_t{base} + fixed);
}

int ElementRate(int classId, int v, int element) {
  if (element == 0) return v;
  const int resist = g_ClassTable.at(classId).m_Resist.at(element);
  return Saturate(int64_t{v} * resist / 100);
}

int Defend(int guard, int classId, int damage, int element) {
  const int d = static_cast<int>(std::clamp<int64_t>(int64_t{damage} - guard, 0, 999));
  return std::clamp(ElementRate(classId, d, element), 0, 999);
}

int RandomVariance(int v) {
  const int lo = g_SystemData.m_nVarianceMin, hi = g_SystemData.m_nVarianceMax;
  int r = lo;
  // Both bounds can be drawn, hence the + 1: 90 to 110 gives 21 values. The width is 64-bit
  // because hi - lo may exceed an int.
  if (hi >= lo) r = static_cast<int>(lo + GameRand() % (int64_t{hi} - lo + 1));
  return PercentOf(v, r);
}

int ScaleHeal(int classId, int v, int element) {
  const int heal = ElementRate(classId, std::min(v, 0), element);
  return std::clamp(PercentOf(heal, g_SystemData.m_nHealPercent), -999, 0);
}

int StatDelta(int classId, int v, int element) { return std::clamp(ElementRate(classId, v, element), -999, 999); }

int HitPercent(int skill, int reaction, int base) {
  return TruncToInt((static_cast<double>(skill) - reaction) * g_SystemData.m_dHitCoef + base);
}

int CriticalPercent(int skill, int reaction, int base) {
  if (base == 0) return 0;
  return TruncToInt((static_cast<double>(skill) - reaction) * g_SystemData.m_dCriticalCoef + base);
}

int SpeedRatio(int ownSpeed, int opponentSpeed, int isInitiator) {
  const SystemData& sys = g_SystemData;
  const int ownWeight = sys.m_nSpeedWeight[isInitiator ? 0 : 1];
  const int oppWeight = sys.m_nSpeedWeight[isInitiator ? 1 : 0];
  const int64_t a = (int64_t{ownSpeed} + sys.m_nSpeedAdd) * ownWeight / 100;
  const int64_t b = (int64_t{opponentSpeed} + sys.m_nSpeedAdd) * oppWeight / 100;
  // These two tests take out opposite signs first, so -5 against 5 gives 0 here and a zero sum
  // below can only mean that both are 0.
  if (a > 0 && b <= 0) return 200;
  if (a <= 0 && b > 0) return 0;
  if (a + b == 0) return 100;
  return TruncToInt(static_cast<double>(a) / static_cast<double>(a + b) * 200.0);
}
