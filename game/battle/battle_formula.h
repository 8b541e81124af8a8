#pragma once
// The game's rule formulas: damage, healing, element resistance, guard,
// random variance, hit, critical and gauge speed. The battle resolves its
// actions with them; the stage uses the damage and heal amounts for the enemy
// map behaviour and for healing on the map.
//
// Coefficients come from g_SystemData, resistances from g_ClassTable. A
// percent of a value is PercentOf (half away from zero); every other
// floating-point result becomes an int by TruncToInt (toward zero). Amounts
// beyond the int range saturate. Only RandomVariance draws a random number.

// max(0, truncate(attack x attack coefficient + power - defence x defence
// coefficient)) - fixed: negative for a positive fixed part, above the floor
// for a negative one.
int CalcDamage(int attack, int defence, int power, int fixed);
// truncate(magic x attack coefficient + power); when that is negative the
// result is `fixed` alone, else that value + fixed.
int CalcHealAmount(int magic, int power, int fixed);

// v for element 0; else v x the class's resistance percent for the element /
// 100 in integers, truncated toward zero.
int ElementRate(int classId, int v, int element);
// damage - guard within 0..999, then ElementRate within 0..999.
int Defend(int guard, int classId, int damage, int element);
// v x r percent, with r drawn from the system's variance bounds (one draw).
// Bounds whose maximum is below the minimum use the minimum without a draw.
int RandomVariance(int v);
// A heal of v (v <= 0; a positive v counts as 0): ElementRate, then the
// system's heal percent, within -999..0.
int ScaleHeal(int classId, int v, int element);
// A stat change of v: ElementRate within -999..999.
int StatDelta(int classId, int v, int element);

// Hit percent of a unit with the skill stat (わざ) `skill` against an opponent
// with reaction (はんのう) `reaction`: truncate((skill - reaction) x hit
// coefficient + base). Not clamped: 0 or less never hits, 100 or more always.
int HitPercent(int skill, int reaction, int base);
// The same with the critical coefficient; 0 whenever base is 0.
int CriticalPercent(int skill, int reaction, int base);

// The gauge growth per tick, 0..200, of a unit of speed `ownSpeed` against an
// opponent of `opponentSpeed`. Each speed plus the system's speed addition is
// weighted (truncated) by its unit's speed weight: the initiator's weight is
// the first, the other unit's the second. One sum positive and the other not:
// 200 or 0; both 0: 100; else truncate(own / (own + opponent) x 200), divided
// first (23 against 17 gives 114).
int SpeedRatio(int ownSpeed, int opponentSpeed, int isInitiator);
