// The battle's rules without its screen: the gauge and time line, the
// prediction and application of each action kind with its random draws, the
// enemy's choice, the battle unit's copy and write-back, and the results.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <random>
#include <string>
#include <vector>

#include "data/rules_math.h"
#include "data/stage_data.h"
#include "data/system_data.h"
#include "platform/core/random.h"
#include "shell/window_link.h"
#include "tests/support/battle_env.h"

namespace {

class BattleRules : public ::testing::Test {
 protected:
  void TearDown() override { EXPECT_FALSE(CloseIsPending()) << "an index error closed the run"; }

  BattleScene& b() { return env.battle; }
  BattleChara& F() { return env.battle.m_Friend; }
  BattleChara& E() { return env.battle.m_Enemy; }
  void SetSpeed(CharaData& u, int speed) { u.m_Param[STAT_SPEED].m_nBase = u.m_Param[STAT_SPEED].m_nNow = speed; }

  BattleEnv env;
};

// --- the gauge and the time line ---

// The gauge run to its end: "I5 O10 ..." for each action of the initiator
// (I) or the other unit (O) with its tick.
std::string Trace(BattleScene& b) {
  std::string out;
  for (int guard = 0; guard < 10000; ++guard) {
    const int r = b.AdvanceGauge();
    b.PlanTimeline(0);
    if (r == 3) break;
    if (r == 0) continue;
    BattleChara& actor = r == 1 ? b.m_Friend : b.m_Enemy;
    b.TurnStart(actor);
    out += (actor.m_bInitiator ? "I" : "O") + std::to_string(b.m_nTick) + " ";
  }
  return out;
}

std::string Plan(const BattleChara& u) {
  std::string out;
  for (const TimelineEntry& e : u.m_Timeline) out += std::to_string(e.tick) + (e.done ? "d " : " ");
  return out;
}

// A fresh battle whose system settings are changed before its set-up.
struct GaugeCase {
  int start0 = 500, start1 = 0, firstStrike = 0, speedI = 10, speedO = 10, limit = 27, playerPhase = 1;
};
void BeginWith(BattleEnv& env, const GaugeCase& c) {
  g_SystemData.m_nGaugeStart[0] = c.start0;
  g_SystemData.m_nGaugeStart[1] = c.start1;
  g_SystemData.m_bFirstStrike = c.firstStrike;
  g_SystemData.m_nBattleTime = c.limit;
  FriendData& hero = env.hero();
  CharaData& initiator = c.playerPhase ? static_cast<CharaData&>(hero) : env.foe;
  CharaData& other = c.playerPhase ? static_cast<CharaData&>(env.foe) : hero;
  initiator.m_Param[STAT_SPEED].m_nBase = initiator.m_Param[STAT_SPEED].m_nNow = c.speedI;
  other.m_Param[STAT_SPEED].m_nBase = other.m_Param[STAT_SPEED].m_nNow = c.speedO;
  env.stage.playerPhase = c.playerPhase;
  env.Begin();
}

TEST(BattleGauge, Traces) {
  struct Case {
    GaugeCase g;
    const char* want;
  } cases[] = {
      {{}, "I5 O10 I15 O20 I25 "},
      {{.playerPhase = 0}, "I5 O10 I15 O20 I25 "},
      {{.firstStrike = 1}, "I5 I15 O16 I25 O26 "},
      {{.start0 = 0, .firstStrike = 1}, "I10 I20 O21 "},
      {{.start0 = 0}, "I10 O11 I20 O21 "},
      {{.speedI = 20}, "I4 I12 O16 I19 "},
      {{.speedI = 23, .speedO = 17}, "I5 O12 I14 I22 O24 "},
      {{.start0 = 2000, .limit = 10}, "I0 I0 "},
      {{.limit = 0}, ""},
      {{.limit = 5}, ""},  // the last tick grows nothing: 1000 at tick 5 is too late
  };
  for (const Case& c : cases) {
    BattleEnv env;
    BeginWith(env, c.g);
    EXPECT_EQ(Trace(env.battle), c.want) << c.g.start0 << "/" << c.g.start1 << " first strike " << c.g.firstStrike
                                         << " speeds " << c.g.speedI << "/" << c.g.speedO << " limit " << c.g.limit
                                         << " phase " << c.g.playerPhase;
  }
  EXPECT_FALSE(CloseIsPending());
}

TEST(BattleGauge, PlansTiesDoubleActionsAndTheFirstStrike) {
  {
    BattleEnv env;
    BeginWith(env, {.start0 = 0});
    // A tie at tick 10: the other unit's entry stands one tick later.
    EXPECT_EQ(Plan(env.battle.m_Friend), "10 20 ");
    EXPECT_EQ(Plan(env.battle.m_Enemy), "11 21 ");
  }
  {
    BattleEnv env;
    BeginWith(env, {.start0 = 0, .firstStrike = 1});
    EXPECT_EQ(Plan(env.battle.m_Friend), "10 20 ");
    EXPECT_EQ(Plan(env.battle.m_Enemy), "21 ");
  }
  {
    BattleEnv env;
    BeginWith(env, {.start0 = 2000, .limit = 10});
    BattleScene& b = env.battle;
    EXPECT_EQ(Plan(b.m_Friend), "0 0 ");
    EXPECT_EQ(b.AdvanceGauge(), 1);
    EXPECT_EQ(b.AdvanceGauge(), 1);
    EXPECT_EQ(b.m_nTick, 0) << "both actions before any growth";
    b.PlanTimeline(0);
    EXPECT_EQ(Plan(b.m_Friend), "0d 0d ");
  }
  {
    // A land of 50 % battle time: 27 becomes 14 (13.5 rounds away).
    BattleEnv env;
    g_LandTable[1].m_nEffect = LANDEFFECT_BATTLETIME;
    g_LandTable[1].m_nEffectValue = 50;
    BeginWith(env, {});
    EXPECT_EQ(env.battle.m_nTimeLimit, 14);
    EXPECT_EQ(Trace(env.battle), "I5 O10 ");
  }
}

// The plan as the walk of every tick to the limit, entry by entry, kept here
// to hold the battle's plan (kept entries plus the rule for later actions)
// against.
void WalkPlan(BattleScene& b, int bDropCurrent) {
  BattleChara& first = *b.m_lpInitiator;
  BattleChara& other = *b.m_lpOther;
  const int a = first.SpeedRatio(other.Now(STAT_SPEED));
  const int c = other.SpeedRatio(first.Now(STAT_SPEED));
  for (BattleChara* u : {&first, &other}) {
    Vector<TimelineEntry>& line = u->m_Timeline;
    if (bDropCurrent) {
      for (int i = line.count() - 1; i >= 0; --i) {
        if (line[i].done && line[i].tick == b.m_nTick) {
          line.erase(line.begin() + i);
          break;
        }
      }
    }
    line.erase(std::remove_if(line.begin(), line.end(), [](const TimelineEntry& e) { return !e.done; }), line.end());
  }
  int g = first.m_nGauge;
  for (int i = b.m_nTick; i < b.m_nTimeLimit; ++i) {
    if (i != b.m_nTick) {
      g += a;
      if (g < 0) {
        g = 0;
        continue;
      }
    }
    if (g >= 1000) {
      for (int n = g / 1000; n > 0; --n) first.m_Timeline.push_back({i, 0});
      g %= 1000;
    }
  }
  int h = other.m_nGauge;
  for (int j = b.m_nTick; j < b.m_nTimeLimit; ++j) {
    if (j != b.m_nTick) {
      if (!(g_SystemData.m_bFirstStrike && !first.m_bActed &&
            (first.m_Timeline.empty() || first.m_Timeline[0].tick >= j))) {
        h += c;
        if (h < 0) {
          h = 0;
          continue;
        }
      }
    }
    if (h < 1000) continue;
    const int n = h / 1000;
    h %= 1000;
    for (int k = 0; k < n; ++k) {
      int t = j;
      for (const TimelineEntry& e : first.m_Timeline)
        if (e.tick == t) ++t;
      if (t < b.m_nTimeLimit) other.m_Timeline.push_back({t, 0});
    }
  }
}

// What the time line shows of both units: the marker source per bar column
// (markers are 4 pixels wide and drawn friend first, in list order).
std::vector<int> Columns(const std::vector<std::pair<int, int>>& friendMarks,
                         const std::vector<std::pair<int, int>>& enemyMarks) {
  // Past actions beyond a shortened limit stand beyond the bar.
  int width = 504;
  for (const auto* marks : {&friendMarks, &enemyMarks})
    for (const auto& m : *marks) width = std::max(width, m.first + 4);
  std::vector<int> col(width, -1);
  for (const auto& m : friendMarks) std::fill(col.begin() + m.first, col.begin() + m.first + 4, 528 + 8 * m.second);
  for (const auto& m : enemyMarks) std::fill(col.begin() + m.first, col.begin() + m.first + 4, 544 + 8 * m.second);
  return col;
}
std::vector<std::pair<int, int>> EveryEntry(const BattleChara& u, int limit) {
  std::vector<std::pair<int, int>> out;
  for (const TimelineEntry& e : u.m_Timeline) out.push_back({TruncToInt(500.0 / limit * e.tick), e.done});
  return out;
}
std::vector<std::pair<int, int>> Marks(const BattleChara& u, int limit) {
  std::vector<TimelineMark> marks;
  u.TimelineMarks(limit, marks);
  std::vector<std::pair<int, int>> out;
  for (const TimelineMark& m : marks) out.push_back({m.column, m.done});
  return out;
}

// Where the kept plan with its tail and the walked plan differ, as text.
std::string Differences(const BattleScene& kept, const BattleScene& walked) {
  std::string out;
  if (kept.m_nTick != walked.m_nTick)
    out += "tick " + std::to_string(kept.m_nTick) + "/" + std::to_string(walked.m_nTick) + " ";
  for (int side = 0; side < 2; ++side) {
    const BattleChara& k = side ? kept.m_Enemy : kept.m_Friend;
    const BattleChara& w = side ? walked.m_Enemy : walked.m_Friend;
    const std::string name = side ? "E" : "F";
    if (k.m_nGauge != w.m_nGauge || k.m_bActed != w.m_bActed) out += name + " gauge/acted ";
    if (k.TimelineCount() != w.m_Timeline.count()) {
      out += name + " count " + std::to_string(k.TimelineCount()) + "/" + std::to_string(w.m_Timeline.count()) + " ";
      continue;
    }
    for (int i = 0; i < w.m_Timeline.count(); ++i) {
      const int done = i < k.m_Timeline.count() ? k.m_Timeline[i].done : 0;
      if (k.TimelineTick(i) != w.m_Timeline[i].tick || done != w.m_Timeline[i].done) {
        out += name + " entry " + std::to_string(i) + " ";
        break;
      }
    }
    if (k.PlannedCount() != std::count_if(w.m_Timeline.begin(), w.m_Timeline.end(), [](auto& e) { return !e.done; }))
      out += name + " planned ";
  }
  const int limit = walked.m_nTimeLimit;
  if (limit > 0 && Columns(Marks(kept.m_Friend, limit), Marks(kept.m_Enemy, limit)) !=
                       Columns(EveryEntry(walked.m_Friend, limit), EveryEntry(walked.m_Enemy, limit)))
    out += "markers ";
  return out;
}

TEST(BattleGauge, APlanWithItsTailMatchesTheWalkToTheLimit) {
  std::mt19937 rng(1306);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  for (int round = 0; round < 600; ++round) {
    BattleEnv env;
    g_SystemData.m_nGaugeStart[0] = pick(0, 3) ? pick(0, 1500) : pick(-3000, 4500);
    g_SystemData.m_nGaugeStart[1] = pick(0, 3) ? pick(0, 1500) : pick(-3000, 4500);
    g_SystemData.m_bFirstStrike = pick(0, 1);
    // Mostly short limits; some longer than the bar is wide, so that a column
    // holds several ticks.
    const bool wide = pick(0, 9) == 0;
    g_SystemData.m_nBattleTime = wide ? pick(500, 2000) : pick(0, 3) ? pick(1, 320) : pick(0, 12);
    g_SystemData.m_nSpeedAdd = pick(-3, 3);
    g_SystemData.m_nSpeedWeight[0] = pick(40, 160);
    g_SystemData.m_nSpeedWeight[1] = pick(40, 160);
    env.hero().m_Param[STAT_SPEED].m_nBase = env.hero().m_Param[STAT_SPEED].m_nNow = pick(0, 40);
    env.foe.m_Param[STAT_SPEED].m_nBase = env.foe.m_Param[STAT_SPEED].m_nNow = pick(0, 40);
    if (pick(0, 3) == 0) {
      // A tie: both units full at the same ticks, the other one pushed behind.
      g_SystemData.m_nGaugeStart[1] = g_SystemData.m_nGaugeStart[0];
      g_SystemData.m_nSpeedWeight[1] = g_SystemData.m_nSpeedWeight[0];
      env.foe.m_Param[STAT_SPEED] = env.hero().m_Param[STAT_SPEED];
    }
    env.stage.playerPhase = pick(0, 1);
    const int justActed = pick(0, 1);

    BattleScene& kept = env.battle;
    kept.m_nPlanTicks = pick(3, 14);
    BattleScene walked;
    walked.m_nPlanTicks = INT_MAX;
    g_bInitiatorJustActed = justActed;
    kept.SetupBattle(&env.stage);
    walked.SetupBattle(&env.stage);
    WalkPlan(walked, 0);
    std::string context = "round " + std::to_string(round);
    ASSERT_EQ(Differences(kept, walked), "") << context << " set-up";

    // Each step as the battle takes it, on both; the shared flag is taken
    // through each in turn.
    int flag = justActed;
    for (int step = 0; step < (wide ? 60 : 400); ++step) {
      int r[2];
      int after = 0;
      // Now and then a gauge step without the plan after it, as no state
      // does, so that the ticks run on into the tail.
      const bool replan = pick(0, 7) != 0;
      for (int i = 0; i < 2; ++i) {
        BattleScene& b = i ? walked : kept;
        g_bInitiatorJustActed = flag;
        r[i] = b.AdvanceGauge();
        if (i) {
          if (replan) WalkPlan(b, 0);
          ASSERT_EQ(g_bInitiatorJustActed, after) << context;
        } else if (replan) {
          b.PlanTimeline(0);
        }
        after = g_bInitiatorJustActed;
      }
      flag = after;
      ASSERT_EQ(r[0], r[1]) << context << " step " << step;
      ASSERT_EQ(Differences(kept, walked), "") << context << " step " << step << " gauge";
      if (r[0] == 3) break;
      if (r[0] == 0) continue;
      const int action = pick(0, 6), shift = pick(0, 5) ? pick(-4, 7) : pick(-100, 100000);
      const int speed = pick(0, 40), limit = pick(0, 320);
      for (int i = 0; i < 2; ++i) {
        BattleScene& b = i ? walked : kept;
        BattleChara& actor = r[0] == 1 ? b.m_Friend : b.m_Enemy;
        auto plan = [&](int drop) {
          if (i)
            WalkPlan(b, drop);
          else
            b.PlanTimeline(drop);
        };
        switch (action) {
          case 1:  // a quick time skill
            b.TimeShift(shift, actor);
            actor.m_bQuickUsed = 0;
            plan(0);
            break;
          case 2:  // a time skill: the actor acts again at once
            b.TimeShift(shift, actor);
            actor.m_nGauge += 1000;
            plan(1);
            break;
          case 3:  // any quick skill: the same unit again
            plan(0);
            break;
          case 4:  // a land of other speeds but the same time
            b.m_Enemy.m_Param[STAT_SPEED].m_nNow = speed;
            break;
          case 5:  // a land of another time
            b.m_nTimeLimit = limit;
            plan(0);
            break;
          default: break;
        }
      }
      ASSERT_EQ(Differences(kept, walked), "") << context << " step " << step << " action " << action;
    }
  }
}

TEST(BattleGauge, TheTailFindsItsFirstActionFromAnyTick) {
  // The time line asks for the first action in each column; columns of many
  // ticks start where a tie pushed the other unit's action.
  std::mt19937 rng(614);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  for (int round = 0; round < 300; ++round) {
    TimelineTail tail;
    tail.active = 1;
    tail.limit = pick(20, 3000);
    const int rate = pick(0, 200);
    tail.initiator = GaugeRun{pick(3, 10), pick(0, 999), rate};
    tail.run = GaugeRun{tail.initiator.start + pick(0, 30), pick(-2000, 999), pick(0, 3) ? pick(0, 200) : rate};
    tail.shifted = pick(0, 1);
    tail.skip = std::min<int64_t>(pick(0, 3), tail.Total());
    const int64_t n = tail.Remaining();
    for (int64_t k = 1; k < n; ++k) ASSERT_LT(tail.Tick(k - 1), tail.Tick(k)) << "round " << round;
    int64_t want = 0;
    for (int64_t p = 0; p <= tail.limit; ++p) {
      while (want < n && tail.Tick(want) < p) ++want;
      ASSERT_EQ(tail.FirstAtOrAfter(p), want) << "round " << round << " tick " << p;
    }
  }
}

TEST(BattleGauge, AHugeTimeLimitPlansAndShowsEveryAction) {
  BattleEnv env;
  BeginWith(env, {.limit = 2000000000});
  BattleScene& b = env.battle;
  // The default gauges: the friend acts at 5, 15, 25, ..., the enemy at 10,
  // 20, ..., all planned in the set-up.
  EXPECT_EQ(b.m_Friend.PlannedCount(), 200000000);
  EXPECT_EQ(b.m_Enemy.PlannedCount(), 199999999);
  EXPECT_EQ(b.m_Friend.TimelineTick(123456789), 1234567895);
  EXPECT_LT(b.m_Friend.m_Timeline.count() + b.m_Enemy.m_Timeline.count(), 1000) << "kept by rule, not one by one";
  std::vector<TimelineMark> marks;
  b.m_Friend.TimelineMarks(b.m_nTimeLimit, marks);
  // Every column of the bar shows a planned action: a marker a column, one
  // more where the kept entries end.
  EXPECT_LE(marks.size(), 501u);
  std::vector<int> columns;
  for (const TimelineMark& m : marks) columns.push_back(m.column);
  columns.erase(std::unique(columns.begin(), columns.end()), columns.end());
  EXPECT_EQ(columns.size(), 500u);
  EXPECT_EQ(columns.back(), 499);
  // The first action, then a time skill far forward.
  for (int r = 0; r == 0;) {
    r = b.AdvanceGauge();
    b.PlanTimeline(0);
  }
  ASSERT_EQ(b.m_nTick, 5);
  b.TimeShift(100000000, b.m_Friend);
  EXPECT_EQ(b.m_nTick, 1000000005);
  b.PlanTimeline(0);
  EXPECT_EQ(b.m_Friend.PlannedCount(), 99999999) << "every 10 ticks from 1000000015 to the limit";
}

TEST_F(BattleRules, TimeShiftMovesTheCurrentTickAndReopensActions) {
  env.Begin();
  // Play to the friend's second action at tick 15: I5 O10 I15.
  for (int acts = 0; acts < 3;) {
    const int r = b().AdvanceGauge();
    b().PlanTimeline(0);
    if (r == 1 || r == 2) ++acts;
  }
  ASSERT_EQ(b().m_nTick, 15);
  EXPECT_EQ(Plan(F()), "5d 15d 25 ");
  EXPECT_EQ(Plan(E()), "10d 20 ");

  BattleScene& battle = b();
  BattleChara saveF = F(), saveE = E();
  battle.TimeShift(-1, F());
  EXPECT_EQ(battle.m_nTick, 5) << "back to the friend's previous action";
  EXPECT_EQ(Plan(F()), "25 ") << "tick 5 and later: future again, for the next plan";
  EXPECT_EQ(Plan(E()), "20 ");

  F() = saveF;
  E() = saveE;
  battle.m_nTick = 15;
  battle.TimeShift(-5, F());
  EXPECT_EQ(battle.m_nTick, 0);
  F() = saveF;
  E() = saveE;
  battle.m_nTick = 15;
  battle.TimeShift(2147483647, F());
  EXPECT_EQ(battle.m_nTick, battle.m_nTimeLimit) << "beyond the last entry; no overflow";
  EXPECT_EQ(battle.AdvanceGauge(), 3);

  // No done entry at the current tick: nothing changes.
  F() = saveF;
  battle.m_nTick = 16;
  battle.TimeShift(-1, F());
  EXPECT_EQ(battle.m_nTick, 16);
  EXPECT_EQ(Plan(F()), "5d 15d 25 ");
}

// --- the battle unit ---

TEST_F(BattleRules, CopyTakesEquippedStatsAndLandModifiers) {
  g_GameProgress.AddItem(2, 1);  // 剣: attack +5
  ASSERT_TRUE(env.hero().Equip(0, ItemStack(2, 1)));
  g_LandTable[1].m_bPercent = 1;
  g_LandTable[1].m_nValue[STAT_ATTACK] = 10;
  g_LandTable[1].m_nValue[STAT_SPEED] = -200;
  SetStats(env.foe, {{40, 5, 55, 10, 10, 10, 10, 10, 10}});
  env.Begin();
  EXPECT_EQ(F().Max(STAT_ATTACK), 15) << "the base is the map unit's value with its weapon";
  EXPECT_EQ(F().Now(STAT_ATTACK), 17);  // +1.5 rounds away
  EXPECT_EQ(E().Now(STAT_ATTACK), 61);  // +5.5 rounds away
  EXPECT_EQ(E().Now(STAT_SPEED), 0) << "clamped at 0";
  EXPECT_EQ(F().m_Equip[0].m_nItem, 2);
  EXPECT_EQ(F().GetWeaponHit(), 80);
  EXPECT_EQ(E().GetWeaponHit(), 90);

  // Onto a land of -10 %: the old +6 comes off, the new -6 goes on.
  g_LandTable[2].m_bPercent = 1;
  g_LandTable[2].m_nValue[STAT_ATTACK] = -10;
  const LandData old = g_LandTable[1];
  E().ApplyLandModifier(2, &old);
  EXPECT_EQ(E().Now(STAT_ATTACK), 49);
  EXPECT_EQ(E().Now(STAT_SPEED), 0 + 20) << "the lost 200 % comes back as 20, clamped on the way in: lossy";
}

TEST_F(BattleRules, WriteBackOfTheSurvivorsAndTheFallen) {
  env.hero().m_Param[STAT_HP].m_nNow = 10;
  env.Begin();
  F().m_Param[STAT_HP].m_nNow = 4;
  F().m_Param[STAT_SP].m_nNow = 2;
  F().m_Param[STAT_ATTACK].m_nNow = 99;  // a battle change: not written back
  E().m_Param[STAT_HP].m_nNow = 0;
  E().m_nDeath = 2;
  F().WriteBack(&env.stage);
  E().WriteBack(&env.stage);
  EXPECT_EQ(env.hero().m_Param[STAT_HP].m_nNow, 4);
  EXPECT_EQ(env.hero().m_Param[STAT_SP].m_nNow, 2);
  EXPECT_EQ(env.hero().m_Param[STAT_ATTACK].m_nNow, 10);
  EXPECT_EQ(env.hero().m_bDead, 0);
  EXPECT_EQ(env.foe.m_bDead, 1) << "a fallen flag is 0 or 1";
  ASSERT_EQ(env.stage.removed.size(), 1u);
  EXPECT_EQ(env.stage.removed[0], &env.foe);
}

TEST(BattleUnit, AFallenFriendFreesItsSlotUnlessUnitsReviveAfterTheStage) {
  for (int revive : {0, 1}) {
    BattleEnv fresh;
    g_SystemData.m_bReviveAfterStage = revive;
    FriendData& hero = fresh.hero();
    hero.m_bLeader = 1;
    g_GameProgress.AddItem(2, 1);
    ASSERT_TRUE(hero.Equip(0, ItemStack(2, 1)));
    fresh.Begin();
    fresh.battle.m_Friend.m_Param[STAT_HP].m_nNow = 0;
    fresh.battle.m_Friend.m_nDeath = 2;
    fresh.battle.m_Friend.WriteBack(&fresh.stage);
    ASSERT_EQ(fresh.stage.removed.size(), 1u);
    EXPECT_EQ(fresh.stage.removed[0], &g_Party[0]);
    EXPECT_EQ(hero.m_bDead, 1);
    EXPECT_EQ(hero.m_bLeader, 1) << "the stage's after-battle events read it";
    if (revive) {
      EXPECT_EQ(hero.m_nClass, 1);
      EXPECT_TRUE(g_GameProgress.m_FallenList.empty());
      EXPECT_EQ(hero.m_Equip[0].m_nItem, 2);
    } else {
      EXPECT_EQ(hero.m_nClass, 0);
      EXPECT_EQ(hero.m_Equip[0].m_nItem, 0) << "a freed slot keeps no equipment";
      ASSERT_EQ(g_GameProgress.m_FallenList.count(), 1);
      const FriendData& fallen = g_GameProgress.m_FallenList[0];
      EXPECT_EQ(fallen.m_strName, "アリス");
      EXPECT_EQ(fallen.m_Equip[0].m_nItem, 0);
      EXPECT_EQ(fallen.m_Param[STAT_HP].m_nNow, fallen.m_Param[STAT_HP].m_nBase) << "healed in the list";
      EXPECT_EQ(g_GameProgress.GetItemCount(2), 1) << "the sword went back once";
    }
  }
}

// --- actions ---

class BattleActions : public BattleRules {
 protected:
  void SetUp() override {
    SetStats(env.hero(), {{50, 20, 30, 10, 20, 10, 10, 10, 10}});
    SetStats(env.foe, {{50, 20, 20, 20, 20, 10, 10, 10, 10}});
    env.Begin();
  }
  // Runs the action with these draws and checks that exactly they were drawn.
  void Execute(std::vector<int> draws) {
    const size_t n = draws.size();
    GameRandQueue(std::move(draws));
    b().ExecuteAction();
    EXPECT_EQ(GameRandDrawCount(), static_cast<long>(n));
    EXPECT_TRUE(GameRandQueueEnd()) << "draws left over or missing";
  }
  int AddSkill(int effect, int target, int power, int cost) {
    SkillData s;
    s.m_strName = "テスト";
    s.m_nEffectType = effect;
    s.m_nTarget = target;
    s.m_nPower = power;
    s.m_nCost = cost;
    s.m_nHit = 50;  // draw 0 hits, 99 misses
    g_SkillTable.push_back(s);
    return g_SkillTable.count() - 1;
  }
  void UseSkill(int id, int kind = BATTLECMD_SKILL) {
    b().m_nActionKind = kind;
    b().m_nSkill = id;
  }
};

// Draw values: k % 100 + 1 <= percent hits, so 0 always hits (percent >= 1)
// and 99 never does (percent < 100); variance 90 + k % 21.
TEST_F(BattleActions, AttackDrawsHitCriticalAndVarianceInOrder) {
  env.ActAs(true);
  b().m_nActionKind = BATTLECMD_ATTACK;
  b().Predict();
  EXPECT_EQ(b().m_Predict.amount, 10);  // 30 - 20
  EXPECT_EQ(b().m_Predict.hit, 90);
  EXPECT_EQ(b().m_Predict.critical, 0);
  Execute({0, 99, 0});  // hit, no critical, variance 90 %
  EXPECT_EQ(E().Now(STAT_HP), 41);
  EXPECT_EQ(E().m_Popup.kind, POPUP_DAMAGE);
  EXPECT_EQ(E().m_Popup.value, 9);

  g_ItemTable[2].m_nCritical = 50;
  F().m_Equip[0] = ItemStack(2, 1);
  Execute({0, 0, 20});  // a critical doubles before the variance: 20 x 110 %
  EXPECT_EQ(E().Now(STAT_HP), 19);
  EXPECT_EQ(std::count(env.log.begin(), env.log.end(), "se 9"), 1) << "the critical sound once";

  Execute({99});  // a miss draws once
  EXPECT_EQ(E().Now(STAT_HP), 19);
  EXPECT_EQ(E().m_Popup.kind, POPUP_MISS);
  EXPECT_EQ(E().m_Popup.active, 1);

  F().m_Param[STAT_ATTACK].m_nNow = 999;
  E().m_Param[STAT_DEFENCE].m_nNow = 0;
  g_SystemData.m_dAttackCoef = 3.0;
  b().Predict();
  EXPECT_EQ(b().m_Predict.amount, 999) << "2997 shown as 999";
  Execute({0, 99, 20});
  EXPECT_EQ(E().Now(STAT_HP), 0);
  EXPECT_EQ(E().m_nDeath, 1);
  EXPECT_EQ(E().m_Popup.value, 999);
}

TEST_F(BattleActions, GuardTakesTheDamageButTheRollsStillHappen) {
  env.ActAs(true);
  E().m_nGuard = 30;
  b().m_nActionKind = BATTLECMD_ATTACK;
  Execute({0, 99, 5});
  EXPECT_EQ(E().Now(STAT_HP), 50);
  EXPECT_EQ(E().m_Popup.active, 1);
  EXPECT_EQ(E().m_Popup.value, 0);
}

TEST_F(BattleActions, SkillCostsFollowTheEffectRule) {
  const int fire = 2;  // magic attack on the opponent, cost 5
  g_SkillTable[fire].m_nTarget = SKILLTARGET_OPPONENT;
  g_SkillTable[fire].m_nHit = 50;
  g_SkillTable[fire].m_nPower = 5;
  const int bad = AddSkill(9, SKILLTARGET_OPPONENT, 5, 4);
  const int timeAimedDamage = AddSkill(SKILLEFFECT_WEAPON, SKILLTARGET_TIME, 5, 3);
  env.ActAs(true);
  struct Case {
    int skill, noCostFlag;
    std::vector<int> draws;
    int spAfter, enemyHpAfter;
  } cases[] = {
      {fire, 1, {99}, 20, 50},         // a miss costs nothing
      {fire, 0, {99}, 15, 50},         // unless the system says so
      {fire, 1, {0, 99, 10}, 15, 35},  // magic: 20 + 5 - 10 = 15, variance 100 %
      {bad, 1, {}, 20, 50},            // an effect out of the table does nothing
      {bad, 0, {}, 16, 50},
      {timeAimedDamage, 1, {0}, 17, 50},  // no unit to hurt: the hit roll, the cost
      {timeAimedDamage, 1, {99}, 20, 50},
  };
  for (const Case& c : cases) {
    g_SystemData.m_bNoCostWithoutEffect = c.noCostFlag;
    F().m_Param[STAT_SP].m_nNow = 20;
    E().m_Param[STAT_HP].m_nNow = 50;
    UseSkill(c.skill);
    Execute(c.draws);
    EXPECT_EQ(F().Now(STAT_SP), c.spAfter) << "skill " << c.skill << " flag " << c.noCostFlag;
    EXPECT_EQ(E().Now(STAT_HP), c.enemyHpAfter) << "skill " << c.skill;
  }
}

TEST_F(BattleActions, HealingNeverOverfillsAndHarmfulHealsNeverKill) {
  const int heal = 1;  // ヒール: heal on the user's side, cost 3
  g_SkillTable[heal].m_nTarget = SKILLTARGET_SELF;
  g_SkillTable[heal].m_nPower = 10;
  g_SkillTable[heal].m_nHit = 100;
  env.ActAs(true);
  F().m_Param[STAT_HP].m_nNow = 40;
  UseSkill(heal);
  b().Predict();
  EXPECT_EQ(b().m_Predict.amount, -15) << "-(20 + 10) at 50 %";
  Execute({0, 99});  // hit and critical are rolled, no variance
  EXPECT_EQ(F().Now(STAT_HP), 50);
  EXPECT_EQ(F().m_Popup.kind, POPUP_HEAL);
  EXPECT_EQ(F().m_Popup.value, 15) << "the amount asked, not the HP gained";

  // A support skill that hurts: HP -300 on the user, never below 1, and the
  // stat changes with their messages.
  const int curse = AddSkill(SKILLEFFECT_SUPPORT, SKILLTARGET_SELF, 0, 0);
  g_SkillTable[curse].m_nValue[STAT_HP] = -300;
  g_SkillTable[curse].m_nValue[STAT_SPEED] = -4;
  g_SkillTable[curse].m_nValue[STAT_SP] = 50;
  UseSkill(curse);
  Execute({0, 0});
  EXPECT_EQ(F().Now(STAT_HP), 1);
  EXPECT_EQ(F().m_Popup.kind, POPUP_DAMAGE);
  EXPECT_EQ(F().m_Popup.value, 49);
  EXPECT_EQ(F().Now(STAT_SPEED), 6);
  EXPECT_EQ(F().Now(STAT_SP), 20) << "SP is capped at its maximum";
  ASSERT_EQ(b().m_Messages.count(), 2);
  EXPECT_EQ(b().m_Messages[0], "アリス の SP + 50");
  EXPECT_EQ(b().m_Messages[1], "アリス の はやさ - 4");

  // All values 0: nothing changes, no message, no popup.
  const int nothing = AddSkill(SKILLEFFECT_SUPPORT, SKILLTARGET_SELF, 0, 0);
  b().m_Messages.clear();
  F().m_Popup = DamagePopup();
  UseSkill(nothing);
  Execute({0, 99});
  EXPECT_TRUE(b().m_Messages.empty());
  EXPECT_EQ(F().m_Popup.active, 0);
}

TEST_F(BattleActions, GuardSkillAddsItsPowerDoubledOnACritical) {
  const int guard = AddSkill(SKILLEFFECT_GUARD, SKILLTARGET_SELF, 7, 0);
  g_SkillTable[guard].m_nCritical = 10;
  env.ActAs(true);
  UseSkill(guard);
  Execute({0, 99});
  EXPECT_EQ(F().m_nGuard, 7);
  Execute({0, 0});
  EXPECT_EQ(F().m_nGuard, 21);
  b().TurnStart(F());
  EXPECT_EQ(F().m_nGuard, 0) << "until the unit's next turn";
}

TEST_F(BattleActions, ItemsHealAtTheHealPercentAndAreUsedUpOnAHit) {
  g_ItemTable[1].m_nValue[STAT_HP] = 50;
  g_ItemTable[1].m_nValue[STAT_ATTACK] = 10;
  g_ItemTable[1].m_bPercent = 1;  // 50 % of 50 HP, +10 % attack
  g_ItemTable[1].m_nHit = 100;
  g_GameProgress.AddItem(1, 2);
  env.ActAs(true);
  F().m_Param[STAT_HP].m_nNow = 10;
  b().m_nActionKind = BATTLECMD_ITEM;
  b().m_nItem = 1;
  b().Predict();
  EXPECT_EQ(b().m_Predict.amount, -13) << "25, then the heal percent: 12.5 rounds away";
  EXPECT_EQ(b().m_Predict.target, &F());
  Execute({0, 99});
  EXPECT_EQ(F().Now(STAT_HP), 23);
  EXPECT_EQ(F().Now(STAT_ATTACK), 33);
  EXPECT_EQ(g_GameProgress.GetItemCount(1), 1);

  g_ItemTable[1].m_nHit = 50;
  Execute({99});
  EXPECT_EQ(F().m_Popup.kind, POPUP_MISS);
  EXPECT_EQ(g_GameProgress.GetItemCount(1), 1) << "a missed item is kept";
}

TEST_F(BattleActions, TimeSkillsActAgainOrReplanAndFreeTheQuickCommand) {
  const int rewind = AddSkill(SKILLEFFECT_TIME, SKILLTARGET_TIME, -1, 0);
  // Up to the friend's action at tick 15 (I5 O10 I15).
  for (int acts = 0; acts < 3;) {
    const int r = b().AdvanceGauge();
    b().PlanTimeline(0);
    if (r) ++acts;
  }
  env.ActAs(true);
  F().m_bQuickUsed = 1;
  UseSkill(rewind, BATTLECMD_QUICK);
  Execute({0});  // the hit roll only
  EXPECT_EQ(b().m_nTick, 5);
  EXPECT_EQ(F().m_bQuickUsed, 0);
  EXPECT_EQ(b().m_Predict.target, nullptr);

  // As a normal skill: the actor's gauge is full again and acts at once.
  const int gauge = F().m_nGauge;
  UseSkill(rewind, BATTLECMD_SKILL);
  Execute({0});
  EXPECT_EQ(F().m_nGauge, gauge + 1000);
  EXPECT_EQ(b().AdvanceGauge(), 1);
}

// --- the enemy's choice ---

class BattleAI : public BattleActions {
 protected:
  EnemyAction Pattern(int kind, int skill, int priority, int weight) {
    EnemyAction a;
    a.m_nKind = kind;
    a.m_nSkill = skill;
    a.m_nPriority = priority;
    a.m_nWeight = weight;
    return a;
  }
  void Choose(std::vector<int> draws) {
    const size_t n = draws.size();
    GameRandQueue(std::move(draws));
    b().AIChooseBattleAction(E(), F());
    EXPECT_EQ(GameRandDrawCount(), static_cast<long>(n));
    EXPECT_TRUE(GameRandQueueEnd());
  }
};

TEST_F(BattleAI, TopPriorityThenWeightedDraw) {
  E().m_Actions = {Pattern(0, 0, 3, 1), Pattern(1, 2, 3, 3), Pattern(1, 2, 2, 10)};
  struct Case {
    int draw, kind;
  } cases[] = {{0, 0}, {1, 1}, {3, 1}, {4, 0}, {7, 1}};
  for (const Case& c : cases) {
    Choose({c.draw});
    EXPECT_EQ(b().m_nActionKind, c.kind) << "draw " << c.draw;
  }
  // Negative priorities never win; negative weights take no slot.
  E().m_Actions = {Pattern(1, 2, -1, 5)};
  Choose({});
  EXPECT_EQ(b().m_nActionKind, 0);
  EXPECT_EQ(b().m_nSkill, 0);
  E().m_Actions = {Pattern(1, 2, 1, -100), Pattern(0, 0, 1, 2)};
  Choose({1});
  EXPECT_EQ(b().m_nActionKind, 0);
  // Huge weights sum in 64 bits.
  E().m_Actions = {Pattern(0, 0, 1, 2147483647), Pattern(1, 2, 1, 2147483647)};
  Choose({32767});
  EXPECT_EQ(b().m_nActionKind, 0);
}

TEST_F(BattleAI, QuickPatternsFirstWhileTheQuickCommandIsFree) {
  const int quick = AddSkill(SKILLEFFECT_WEAPON, SKILLTARGET_OPPONENT, 1, 2);
  g_SkillTable[quick].m_bQuick = 1;
  E().m_Actions = {Pattern(2, quick, 1, 1), Pattern(1, 2, 1, 1)};
  Choose({0});  // a single candidate still costs a draw
  EXPECT_EQ(b().m_nActionKind, BATTLECMD_QUICK);
  EXPECT_EQ(E().m_bQuickUsed, 1);
  Choose({0});
  EXPECT_EQ(b().m_nActionKind, BATTLECMD_SKILL) << "the quick command was used this turn";
  E().m_Param[STAT_SP].m_nNow = 4;
  E().m_bQuickUsed = 0;
  Choose({0});
  EXPECT_EQ(b().m_nActionKind, BATTLECMD_QUICK) << "SP 4 pays the quick skill but not ファイア";
  Choose({});
  EXPECT_EQ(b().m_nActionKind, BATTLECMD_ATTACK);
  // Skills outside the table and kinds outside the three are no candidates.
  E().m_Actions = {Pattern(1, 999, 5, 1), Pattern(3, 0, 5, 1), Pattern(1, -1, 5, 1)};
  Choose({});
  EXPECT_EQ(b().m_nActionKind, BATTLECMD_ATTACK);
}

TEST_F(BattleAI, Conditions) {
  auto cond = [](int subject, int type, int value, int compare, int percent) {
    EnemyActionCond c;
    c.m_nSubject = subject;
    c.m_nType = type;
    c.m_nValue = value;
    c.m_nCompare = compare;
    c.m_bPercent = percent;
    return c;
  };
  b().m_nTick = 9;
  E().m_Param[STAT_HP].m_nNow = 25;  // of 50
  F().m_nTurn = 3;
  struct Case {
    EnemyActionCond c;
    bool holds;
  } cases[] = {
      {cond(0, 0, 50, COMPARE_ATMOST, 1), true},  // 50 % HP
      {cond(0, 0, 49, COMPARE_ATMOST, 1), false},
      {cond(1, 0, 50, COMPARE_EQUAL, 0), true},     // the friend's 50 HP
      {cond(1, 11, 3, COMPARE_EQUAL, 0), true},     // the friend's turns
      {cond(0, 9, 1, COMPARE_EQUAL, 0), true},      // class
      {cond(0, 10, 1, COMPARE_EQUAL, 0), true},     // level
      {cond(2, 0, 999, COMPARE_EQUAL, 0), true},    // nobody: holds
      {cond(0, 13, 33, COMPARE_GREATER, 1), true},  // 9 of 27 ticks: 33.3 %
      {cond(0, 13, 34, COMPARE_LESS, 1), true},
      {cond(2, 14, 2, COMPARE_EQUAL, 0), true},  // land 1 counts as 2, whoever the subject
      {cond(0, 12, 2, COMPARE_EQUAL, 0), true},  // planned entries 10 and 20
      {cond(0, 15, 0, COMPARE_EQUAL, 0), true},  // an unknown type tests nothing
      {cond(0, 0, 25, 9, 0), false},             // an unknown comparison fails
  };
  for (const Case& c : cases) {
    E().m_Actions = {Pattern(1, 2, 1, 1)};
    E().m_Actions[0].m_Conds.push_back(c.c);
    if (c.holds)
      Choose({0});
    else
      Choose({});
    EXPECT_EQ(b().m_nActionKind, c.holds ? BATTLECMD_SKILL : BATTLECMD_ATTACK)
        << "subject " << c.c.m_nSubject << " type " << c.c.m_nType << " value " << c.c.m_nValue;
  }
}

// --- the results ---

TEST(BattleResults, ExByStageRateKillAndLevel) {
  struct Case {
    int foeLevel, enemyFell, replay, heroLevel;
    int want;
  } cases[] = {
      {4, 0, 0, 1, 25}, {4, 0, 1, 1, 13}, {4, 1, 0, 1, 37}, {1, 0, 0, 6, 0}, {1, 0, 0, 31, 0},
  };
  for (const Case& c : cases) {
    BattleEnv fresh;
    g_SystemData.m_nExpBase = 10;
    g_SystemData.m_dExpPerLevel = 2.5;
    g_SystemData.m_dExpKillFactor = 1.5;
    fresh.foe.m_nLevel = c.foeLevel;
    fresh.hero().SetLevel(c.heroLevel);
    fresh.hero().m_nExp = 0;
    fresh.stage.replay = c.replay;
    fresh.Begin();
    if (c.enemyFell) fresh.battle.m_Enemy.m_nDeath = 2;
    fresh.battle.BattleResult();
    std::string want = "EXを" + std::to_string(c.want) + "かくとく！";
    ASSERT_GE(fresh.battle.m_Results.count(), c.enemyFell ? 2 : 1);
    EXPECT_EQ(fresh.battle.m_Results[c.enemyFell ? 1 : 0], want) << "foe level " << c.foeLevel;
    if (c.heroLevel < 31) {
      EXPECT_EQ(fresh.hero().m_nExp, c.want);
    }
  }
}

TEST_F(BattleRules, ResultsInOrderWithOneLevelUpMessage) {
  FriendData& hero = env.hero();
  for (int i = 0; i < STAT_COUNT; ++i) {
    hero.m_Growth[i].assign(40, 100);  // one point a level
    hero.m_nGrowthRest[i] = 0;
  }
  hero.m_nExp = 90;
  hero.m_SkillAtLevel.push_back(SkillAtLevel(2, 3));
  g_SystemData.m_nExpBase = 110;
  g_SystemData.m_dExpPerLevel = 0;
  g_SystemData.m_dExpKillFactor = 1;
  g_ClassTable[1].m_nExpRate = 100;
  g_GameProgress.m_nScoutPoint = 999;
  g_LandTable[1].m_nValue[STAT_HP] = 2;
  env.Begin();
  F().m_Param[STAT_HP].m_nNow = 5;
  E().m_nDeath = 2;
  b().BattleResult();
  ASSERT_EQ(b().m_Results.count(), 3);
  EXPECT_EQ(b().m_Results[0], "スライムをたおした！");
  EXPECT_EQ(b().m_Results[1], "EXを110かくとく！");
  EXPECT_EQ(
      b().m_Results[2],
      "アリスのLVが2あがった！\nHP   + 2  SP   + 2\nこうげき + 2  まもり  + 2\nまりょく + 2  ていこう + 2\nわざ   + 2  "
      "はんのう + 2\nはやさ  + 2\nあらたにスキルをおぼえた！");
  EXPECT_EQ(hero.m_nLevel, 3);
  EXPECT_EQ(g_GameProgress.m_nScoutPoint, 1000);
  EXPECT_EQ(F().Now(STAT_HP), 5 + 2 + 2) << "regenerated by the land, then the level's HP";
  EXPECT_EQ(E().Now(STAT_HP), 10) << "a fallen enemy does not regenerate";
}

TEST_F(BattleRules, AFallenFriendGetsNothingAndDamagingLandsStopAtOne) {
  g_LandTable[1].m_nValue[STAT_HP] = -30;
  g_LandTable[1].m_nValue[STAT_SP] = -30;
  g_ItemTable[0].m_nValue[STAT_HP] = 1;  // the empty slot counts, in both slots
  env.Begin();
  F().m_nDeath = 2;
  b().BattleResult();
  ASSERT_EQ(b().m_Results.count(), 1);
  EXPECT_EQ(b().m_Results[0], "アリスはしんだ…");
  EXPECT_EQ(E().Now(STAT_HP), 1);
  EXPECT_EQ(E().Now(STAT_SP), 0);
  EXPECT_EQ(env.hero().m_nExp, 0);

  BattleEnv timeUp;
  g_LandTable[1].m_bPercent = 1;
  g_LandTable[1].m_nValue[STAT_HP] = 10;
  g_LandTable[1].m_nValue[STAT_SP] = 0;
  g_SystemData.m_nExpBase = 0;
  SetStats(timeUp.foe, {{55, 10, 10, 10, 10, 10, 10, 10, 10}});
  timeUp.Begin();
  timeUp.battle.m_Enemy.m_Param[STAT_HP].m_nNow = 40;
  timeUp.battle.BattleResult();
  EXPECT_EQ(timeUp.battle.m_Enemy.Now(STAT_HP), 46) << "10 % of 55 rounds to 6";
  ASSERT_EQ(timeUp.battle.m_Results.count(), 1) << "no death line after a time-up";
  EXPECT_EQ(timeUp.battle.m_Results[0], "EXを0かくとく！");
}

}  // namespace
