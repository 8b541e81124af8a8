// The time gauge and the action time line.
#include <algorithm>
#include <climits>
#include <cstdint>

#include "data/rules_math.h"
#include "data/system_data.h"
#include "game/battle/battle_log.h"
#include "game/battle/battle_scene.h"

int g_bInitiatorJustActed = 0;

namespace {
int AddGauge(int gauge, int growth) {
  return static_cast<int>(std::clamp<int64_t>(int64_t{gauge} + growth, 0, INT_MAX));
}

// The unit acts: its gauge pays 1000 and its planned entry at this tick, if
// the plan has one, becomes a past action.
void TakeAction(BattleChara& unit, int tick) {
  unit.m_nGauge -= 1000;
  unit.KeepTimelineThrough(tick);
  for (TimelineEntry& e : unit.m_Timeline) {
    if (!e.done && e.tick == tick) {
      e.done = 1;
      unit.m_bActed = 1;
      break;
    }
  }
}

// The tick an action of the other unit at tick j moves to: behind every
// initiator action at j and at the directly following ticks. Entries stand in
// tick order, so the walk starts at the first one at j.
int BehindInitiator(const Vector<TimelineEntry>& line, int64_t j) {
  int64_t t = j;
  auto it = std::lower_bound(line.begin(), line.end(), j, [](const TimelineEntry& e, int64_t v) { return e.tick < v; });
  for (; it != line.end() && it->tick <= t; ++it)
    if (it->tick == t) ++t;
  return static_cast<int>(t);
}
}  // namespace

// --- the plan beyond its kept entries ---

int64_t GaugeRun::Count(int64_t t) const {
  if (start == kNever || t < start) return 0;
  return (std::max<int64_t>(0, carry + rate) + rate * (t - start)) / 1000;
}

int64_t GaugeRun::Nth(int64_t m) const {
  if (start == kNever || m <= 0) return kNever;
  const int64_t first = std::max<int64_t>(0, carry + rate), need = 1000 * m;
  if (first >= need) return start;
  if (rate <= 0) return kNever;
  return start + (need - first + rate - 1) / rate;
}

int64_t TimelineTail::TickOfRun(int64_t m) const {
  const int64_t j = run.Nth(m);
  if (j == GaugeRun::kNever) return j;
  return j + (shifted && initiator.At(j) ? 1 : 0);
}

int64_t TimelineTail::Total() const {
  if (!active) return 0;
  int64_t n = run.Count(limit - 1);
  // An action at the last tick that the initiator's action pushes to the
  // limit never happens.
  if (shifted && run.At(limit - 1) && initiator.At(limit - 1)) --n;
  return n;
}

int64_t TimelineTail::Tick(int64_t k) const { return TickOfRun(skip + k + 1); }

int64_t TimelineTail::FirstAtOrAfter(int64_t p) const {
  const int64_t remaining = Remaining();
  // An action lands at its own tick or the next: the first one at p - 1 or
  // later is the candidate.
  int64_t k = std::max<int64_t>(0, run.Count(p - 2) - skip);
  while (k < remaining && Tick(k) < p) ++k;
  return std::min(k, remaining);
}

int BattleChara::TimelineCount() const { return m_Timeline.count() + static_cast<int>(m_Tail.Remaining()); }

int BattleChara::TimelineTick(int k) const {
  if (k < m_Timeline.count()) return m_Timeline[k].tick;
  return static_cast<int>(m_Tail.Tick(k - m_Timeline.count()));
}

int BattleChara::PlannedCount() const {
  const auto planned =
      std::count_if(m_Timeline.begin(), m_Timeline.end(), [](const TimelineEntry& e) { return !e.done; });
  return static_cast<int>(planned + m_Tail.Remaining());
}

void BattleChara::KeepTimelineThrough(int tick) {
  while (m_Tail.Remaining() > 0 && m_Tail.Tick(0) <= tick) {
    m_Timeline.push_back(TimelineEntry{static_cast<int>(m_Tail.Tick(0)), 0});
    ++m_Tail.skip;
  }
}

void BattleChara::TimelineMarks(int limit, std::vector<TimelineMark>& out) const {
  out.clear();
  if (limit <= 0) return;
  const double s = 500.0 / limit;
  auto column = [s](int64_t tick) { return TruncToInt(s * static_cast<double>(tick)); };
  // Entries: the last of every column's run (markers are opaque and equal in
  // size, so the later one covers the earlier).
  for (auto it = m_Timeline.begin(); it != m_Timeline.end();) {
    const int c = column(it->tick);
    auto next = std::partition_point(it, m_Timeline.end(), [&](const TimelineEntry& e) { return column(e.tick) <= c; });
    out.push_back(TimelineMark{c, (next - 1)->done});
    it = next;
  }
  // The tail, column by column: its first action in a column stands for all.
  const int64_t remaining = m_Tail.Remaining();
  for (int64_t k = 0; k < remaining;) {
    const int64_t t = m_Tail.Tick(k);
    const int c = column(t);
    out.push_back(TimelineMark{c, 0});
    int64_t lo = t + 1, hi = limit;  // the first tick of a later column, or the limit
    while (lo < hi) {
      const int64_t mid = lo + (hi - lo) / 2;
      if (column(mid) > c)
        hi = mid;
      else
        lo = mid + 1;
    }
    if (lo >= limit) break;
    k = m_Tail.FirstAtOrAfter(lo);
  }
}

int BattleScene::CheckReady() {
  BattleChara* acting = nullptr;
  if (m_lpInitiator->m_nGauge >= 1000) {
    TakeAction(*m_lpInitiator, m_nTick);
    g_bInitiatorJustActed = 1;
    acting = m_lpInitiator;
  } else if (m_lpOther->m_nGauge >= 1000 && !g_bInitiatorJustActed) {
    TakeAction(*m_lpOther, m_nTick);
    acting = m_lpOther;
  } else {
    g_bInitiatorJustActed = 0;
    return 0;
  }
  m_bActorIsFriend = acting->m_bEnemy == 0;
  return m_bActorIsFriend ? 1 : 2;
}

int BattleScene::AdvanceGauge() {
  int r = 3;
  if (m_nTick < m_nTimeLimit) r = CheckReady();
  if (r == 0) {
    const int a = m_lpInitiator->SpeedRatio(m_lpOther->Now(STAT_SPEED));
    const int b = m_lpOther->SpeedRatio(m_lpInitiator->Now(STAT_SPEED));
    m_nTick += 1;
    if (m_nTick >= m_nTimeLimit) {
      r = 3;
    } else {
      m_lpInitiator->m_nGauge = AddGauge(m_lpInitiator->m_nGauge, a);
      if (!(g_SystemData.m_bFirstStrike && !m_lpInitiator->m_bActed))
        m_lpOther->m_nGauge = AddGauge(m_lpOther->m_nGauge, b);
      r = CheckReady();
    }
  }
  BattleLogF("gauge %d F%d E%d -> %d", m_nTick, m_Friend.m_nGauge, m_Enemy.m_nGauge, r);
  return r;
}

void BattleScene::PruneTimeline(BattleChara& unit, int bDropCurrent) {
  Vector<TimelineEntry>& line = unit.m_Timeline;
  if (bDropCurrent) {
    for (int i = line.count() - 1; i >= 0; --i) {
      if (line[i].done && line[i].tick == m_nTick) {
        line.erase(line.begin() + i);
        break;
      }
    }
  }
  line.erase(std::remove_if(line.begin(), line.end(), [](const TimelineEntry& e) { return !e.done; }), line.end());
  unit.m_Tail = TimelineTail();  // planned actions only
}

void BattleScene::PlanTimeline(int bDropCurrent) {
  BattleChara& first = *m_lpInitiator;
  BattleChara& other = *m_lpOther;
  const int a = first.SpeedRatio(other.Now(STAT_SPEED));
  const int b = other.SpeedRatio(first.Now(STAT_SPEED));
  PruneTimeline(first, bDropCurrent);
  PruneTimeline(other, bDropCurrent);
  const int64_t now = m_nTick, limit = m_nTimeLimit;
  // The plan keeps the next ticks' actions one by one and the later ones as a
  // rule: a battle with a huge time limit plans as quickly as a short one and
  // still shows and counts every action up to the limit.
  int64_t end = std::min<int64_t>(limit, now + std::max(3, m_nPlanTicks));

  int64_t g = first.m_nGauge;
  auto planInitiator = [&](int64_t from, int64_t to) {
    for (int64_t i = from; i < to; ++i) {
      if (i != now) {
        g += a;
        if (g < 0) {
          g = 0;
          continue;
        }
      }
      if (g < 1000) continue;
      for (int64_t n = g / 1000; n > 0; --n) first.m_Timeline.push_back(TimelineEntry{static_cast<int>(i), 0});
      g %= 1000;
    }
  };
  planInitiator(now, end);
  if (end < limit) first.m_Tail = TimelineTail{1, limit, GaugeRun{end, g, a}, 0, GaugeRun(), 0};

  // With the first strike on, the other unit waits for the initiator's first
  // planned action.
  const bool waitForFirst = g_SystemData.m_bFirstStrike && !first.m_bActed;
  const int64_t firstTick = first.TimelineCount() > 0 ? first.TimelineTick(0) : GaugeRun::kNever;
  int64_t h = other.m_nGauge;
  for (int64_t j = now; j < end; ++j) {
    if (j != now && !(waitForFirst && firstTick >= j)) {
      h += b;
      if (h < 0) {
        h = 0;
        continue;
      }
    }
    if (h < 1000) continue;
    const int64_t n = h / 1000;
    h %= 1000;
    // Beyond its first two ticks the initiator's actions are five ticks
    // apart, so the walk meets its kept entries only (an action at the last
    // kept tick may move to the first tick of the tail, and stays an entry).
    const int t = BehindInitiator(first.m_Timeline, j);
    if (t < limit)
      for (int64_t k = 0; k < n; ++k) other.m_Timeline.push_back(TimelineEntry{t, 0});
  }
  if (end < limit) {
    GaugeRun run{end, h, b};
    if (waitForFirst && firstTick >= end) run.start = firstTick == GaugeRun::kNever ? GaugeRun::kNever : firstTick + 1;
    other.m_Tail = TimelineTail{1, limit, run, 1, first.m_Tail.run, 0};
  }
}

void BattleScene::TimeShift(int nShift, BattleChara& unit) {
  const Vector<TimelineEntry>& line = unit.m_Timeline;
  int at = -1;
  for (int i = line.count() - 1; i >= 0 && at < 0; --i)
    if (line[i].done && line[i].tick == m_nTick) at = i;
  if (at < 0) {
    BattleLogF("timeshift %d: no current action", nShift);
    return;
  }
  const int64_t k = int64_t{at} + nShift;
  if (k <= -1)
    m_nTick = 0;
  else if (k < unit.TimelineCount())
    m_nTick = unit.TimelineTick(static_cast<int>(k));
  else
    m_nTick = m_nTimeLimit;
  // Those actions are future again.
  for (BattleChara* u : {m_lpInitiator, m_lpOther}) {
    Vector<TimelineEntry>& l = u->m_Timeline;
    const int now = m_nTick;
    l.erase(std::remove_if(l.begin(), l.end(), [now](const TimelineEntry& e) { return e.done && e.tick >= now; }),
            l.end());
  }
  BattleLogF("timeshift %d -> tick %d", nShift, m_nTick);
}

void BattleScene::TurnStart(BattleChara& unit) {
  unit.m_bQuickUsed = 0;
  unit.m_nGuard = 0;
  m_Messages.clear();
  m_nMessage = 0;
  unit.m_nTurn += 1;
}
