#pragma once
// The battle unit: the copy of a map unit that fights one battle, with its
// stats as the battle changes them, gauge and time line, the per-turn flags,
// the death state, its place on the screen, its picture animation and damage
// popup; the copy in from the map and the write-back at the end; the land's
// stat modifiers; gauge speed, hit and critical.
//
// Game thread only. The rules here draw nothing; the drawing members are
// defined with the battle's presentation.
#include <cstdint>
#include <string>
#include <vector>

#include "data/chara_data.h"
#include "data/enemy_action.h"
#include "game/anim_seq.h"

class BattleHandover;
class EnemyData;
class LandData;
struct SD;

// One planned or past action of a unit: the gauge tick it happens at, and
// whether it has happened. A unit's entries stand in tick order.
struct TimelineEntry {
  int tick = 0;
  int done = 0;
};

// A gauge that grows by `rate` (0..200) every tick from `start` on, from
// `carry` (below 1000; a sum below 0 counts as 0), and acts whenever it holds
// 1000: the ticks of its actions by rule, for a plan too long to keep entry by
// entry. At a rate of 200 or less two actions are at least five ticks apart.
struct GaugeRun {
  static constexpr int64_t kNever = INT64_MAX;
  int64_t start = kNever;
  int64_t carry = 0;
  int rate = 0;

  // Actions at ticks start..t.
  int64_t Count(int64_t t) const;
  bool At(int64_t t) const { return Count(t) > Count(t - 1); }
  // The tick of action m (from 1), kNever when there is none.
  int64_t Nth(int64_t m) const;
};

// The rest of a unit's plan beyond the entries kept one by one: one planned
// action for every action of `run` whose tick (one later when `shifted` and
// the initiator acts at that tick, `initiator` being its own run) lies before
// `limit`, less the first `skip`, which are kept as entries by now.
struct TimelineTail {
  int active = 0;
  int64_t limit = 0;
  GaugeRun run;
  int shifted = 0;
  GaugeRun initiator;
  int64_t skip = 0;

  int64_t Total() const;
  int64_t Remaining() const { return active ? Total() - skip : 0; }
  // The tick of the tail's planned action k (from 0), k < Remaining().
  int64_t Tick(int64_t k) const;
  // Index (from 0) of the first remaining action at tick p or later;
  // Remaining() when there is none.
  int64_t FirstAtOrAfter(int64_t p) const;

 private:
  int64_t TickOfRun(int64_t m) const;
};

// A time-line marker: the bar's column (0..499; a past action beyond a
// shortened limit stands beyond the bar) and whether it is a past action.
struct TimelineMark {
  int column = 0;
  int done = 0;
};

// A screen rectangle given by its edges.
struct BattleRect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
};

// Kinds of a damage popup: the row of the number sheet it is drawn from.
enum POPUPKIND { POPUP_MISS = 0, POPUP_DAMAGE = 1, POPUP_HEAL = 3 };

// The number (or MISS) that drops in over a unit after an action.
struct DamagePopup {
  int active = 0;
  int value = 0;
  int digits[3] = {};   // units, tens, hundreds
  int count = 0;        // significant digits, 1..3
  int tick = 0;         // frames shown
  int offsets[3] = {};  // vertical offset of each digit, <= 0
  int kind = POPUP_MISS;

  // When active: the digits, their starting offsets, and the picture composed
  // at (0, 0) of surface 18; 1. Inactive: nothing, 0.
  int Prepare();
  // One frame at (x, y): the digits drop in, highest first. 1 on the frame the
  // popup ends (after 60 designed frames), else 0.
  int Step(SD* dst, int x, int y);
};

class BattleChara {
 public:
  // Every field as a fresh unit: no source, class 0, empty lists.
  void Reset();
  // The copy of a map unit (HP and SP as they are, the seven other stats'
  // current values, equipment with the item counts, learned skills); the enemy
  // form also takes the battle patterns. A null unit leaves a class-0 unit.
  void CopyFromFriend(FriendData* unit);
  void CopyFromEnemy(EnemyData* unit);
  // The map unit's fallen flag, HP and SP from the battle. A fallen unit leaves
  // the stage's grid; a fallen friend also joins the fallen list, its
  // equipment back in the inventory, and frees its party slot, unless the
  // system revives units after the stage. Stat changes stay in the battle.
  void WriteBack(BattleHandover* stage);
  void RecoverAll();

  // Takes the old land's modifiers of the seven stats こうげき..はやさ off
  // (when one is given) and puts the new land's on, each within 0..999; a
  // percent land's modifier is that percent of the stat's base.
  void ApplyLandModifier(int newLand, const LandData* oldLand);
  // Gauge growth per tick against the opponent's speed, by this unit's role.
  int SpeedRatio(int opponentSpeed) const;
  // The weapon's hit (90 without one) and critical (0 without one).
  int GetWeaponHit() const;
  int GetWeaponCritical() const;
  int CalcHit(int base, int reaction) const;
  int CalcCritical(int base, int reaction) const;
  // The weapon's element, 0 without one.
  int WeaponElement() const;
  int Now(int stat) const { return m_Param[stat].m_nNow; }

  // The whole time line, the entries kept one by one and then the tail.
  int TimelineCount() const;
  int TimelineTick(int k) const;
  int PlannedCount() const;
  // The tail's actions up to `tick` become entries.
  void KeepTimelineThrough(int tick);
  // The markers the time line shows for this unit, bar column by column
  // (500 / limit pixels a tick) in drawing order: of markers at one column
  // only the last would show, so only that one is given.
  void TimelineMarks(int limit, std::vector<TimelineMark>& out) const;
  int Max(int stat) const { return m_Param[stat].m_nBase; }

  // Drawing, into dst. Nothing for class 0 (the skill window keeps its empty
  // frame); the picture also not once the death state is 2.
  void DrawCharaPicture(SD* dst, int x, int y);
  void DrawStatusPanel(SD* dst, int x, int y) const;
  void DrawSkillWindow(SD* dst, int x, int y, int first, int rows, int quick) const;
  // The popup at the aim rectangle's left, bottom - 32.
  int StepPopup(SD* dst);

  CharaData* m_lpSource = nullptr;
  FriendData* m_lpFriend = nullptr;  // the source of a friend-side copy
  std::string m_strName;
  int m_bEnemy = 0;  // side: 0 friend, 1 enemy
  int m_bLeader = 0;
  int m_nClass = 0;                // 0: no unit
  ParamBlock m_Param[STAT_COUNT];  // HP and SP: base is the maximum
  ItemStack m_Equip[2];
  Vector<LearnedSkill> m_Skills;
  Vector<EnemyAction> m_Actions;
  int m_nTurn = 0;                   // actions begun from the gauge in this battle
  int m_nGauge = 0;                  // acts at 1000
  Vector<TimelineEntry> m_Timeline;  // the past and the next planned actions
  TimelineTail m_Tail;               // the later planned actions
  int m_bInitiator = 0;
  int m_bActed = 0;
  int m_bQuickUsed = 0;
  int m_nGuard = 0;
  int m_nDeath = 0;  // 0 alive, 1 fell in the action just applied, 2 fallen
  BattleRect m_AimRect;
  BattleRect m_PicRect;
  AnimSeq m_Anim;
  DamagePopup m_Popup;

 private:
  void CopyFrom(CharaData* unit);
};
