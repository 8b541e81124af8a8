// The time gauge and the action time line.
#include <algorithm>
#include <climits>
#include <cstdint>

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
  for (TimelineEntry& e : unit.m_Timeline) {
    if (!e.done && e.tick == tick) {
      e.done = 1;
      unit.m_bActed = 1;
      break;
    }
  }
}
}  // namespace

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
}

void BattleScene::PlanTimeline(int bDropCurrent) {
  BattleChara& first = *m_lpInitiator;
  BattleChara& other = *m_lpOther;
  const int a = first.SpeedRatio(other.Now(STAT_SPEED));
  const int b = other.SpeedRatio(first.Now(STAT_SPEED));
  PruneTimeline(first, bDropCurrent);
  PruneTimeline(other, bDropCurrent);

  int64_t g = first.m_nGauge;
  for (int i = m_nTick; i < m_nTimeLimit; ++i) {
    if (i != m_nTick) {
      g += a;
      if (g < 0) {
        g = 0;
        continue;
      }
    }
    if (g < 1000) continue;
    for (int64_t n = g / 1000; n > 0; --n) first.m_Timeline.push_back(TimelineEntry{i, 0});
    g %= 1000;
  }

  int64_t h = other.m_nGauge;
  for (int j = m_nTick; j < m_nTimeLimit; ++j) {
    if (j != m_nTick) {
      // With the first strike on, the other unit waits for the initiator's
      // first planned action.
      const bool waits = g_SystemData.m_bFirstStrike && !first.m_bActed &&
                         (first.m_Timeline.empty() || first.m_Timeline[0].tick >= j);
      if (!waits) {
        h += b;
        if (h < 0) {
          h = 0;
          continue;
        }
      }
    }
    if (h < 1000) continue;
    const int64_t n = h / 1000;
    h %= 1000;
    for (int64_t k = 0; k < n; ++k) {
      // Behind the initiator's actions at this and the directly following
      // ticks.
      int t = j;
      for (const TimelineEntry& e : first.m_Timeline)
        if (e.tick == t) ++t;
      if (t < m_nTimeLimit) other.m_Timeline.push_back(TimelineEntry{t, 0});
    }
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
  else if (k < line.count())
    m_nTick = line[static_cast<int>(k)].tick;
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
