/*
 * Checks how a stage decides which event page applies, without running a page's commands. The
 * tests put hand-made events on one small board, set the stage's turn, replay flag or battle
 * units, and call the steps directly: page conditions, place conditions, and the search that
 * leaves its result in m_lpEvent. They also cover the links between units and held events, which
 * the holder timings rely on, and the command name offered to the acting unit.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "data/event_cmd.h"
#include "data/game_progress.h"
#include "data/value_op.h"
#include "game/stage/stage_scene.h"
#include "shell/helpers.h"
#include "tests/support/event_build.h"
#include "tests/support/stage_board.h"

namespace {

class EventMatching : public StageBoardTest {
 protected:
  EventMatching() {
    // clang-format off
    Load({"F.....",
          ".E....",
          "..L.e.",
          "....x."});
    // clang-format on
    // Group 0: the column x = 4.
    g_StageData.m_Groups.resize(2);
    // Both e at (4, 2) and the fallen x at (4, 3) stand in this column, so matching e alone shows
    // that fallen units are left out.
    g_StageData.m_Groups[0].m_Cells = {{4, 0}, {4, 1}, {4, 2}, {4, 3}};
    g_StageData.m_Groups[1].m_Cells = {};
  }
  EventPage Page(int place, int kind, int presence, int group = 0) {
    EventPage p = MakePage(EVENTTIMING_STAGESTART, {});
    p.m_nPlaceCond = place;
    p.m_nCharKind = kind;
    p.m_nPresence = presence;
    p.m_nGroup = group;
    return p;
  }
};

TEST_F(EventMatching, PageConditions) {
  Event ev = MakeEvent(0, 0, {});
  ev.m_nVar = 4;
  g_GameProgress.m_Var.at(3) = 7;
  struct Case {
    int turn, varTest, varValue, varCompare, index, value, compare, notOnReplay, replay;
    bool want;
  };
  // Each row turns on one condition at most; 0 in turn or index switches that condition off. The
  // variable is the left operand: 4 at least 5 fails, and so does 7 greater than 7.
  const Case cases[] = {
      {0, 0, 0, 0, 0, 0, 0, 0, 0, true},
      {2, 0, 0, 0, 0, 0, 0, 0, 0, true},  // this turn
      {3, 0, 0, 0, 0, 0, 0, 0, 0, false},
      {0, 1, 4, COMPARE_EQUAL, 0, 0, 0, 0, 0, true},
      {0, 1, 5, COMPARE_ATLEAST, 0, 0, 0, 0, 0, false},
      {0, 0, 99, COMPARE_EQUAL, 0, 0, 0, 0, 0, true},  // the test is off
      {0, 0, 0, 0, 3, 7, COMPARE_EQUAL, 0, 0, true},
      {0, 0, 0, 0, 3, 7, COMPARE_GREATER, 0, 0, false},
      {0, 0, 0, 0, 0, 7, COMPARE_EQUAL, 0, 0, true},  // variable 0: no test
      {0, 0, 0, 0, 0, 0, 0, 1, 0, true},
      {0, 0, 0, 0, 0, 0, 0, 1, 1, false},
  };
  stage_->m_nTurn = 2;
  for (const Case& c : cases) {
    EventPage p;
    p.m_nTurn = c.turn;
    p.m_bEventVarTest = c.varTest;
    p.m_nEventVarValue = c.varValue;
    p.m_nEventVarCompare = c.varCompare;
    p.m_nVarIndex = c.index;
    p.m_nVarValue = c.value;
    p.m_nVarCompare = c.compare;
    p.m_bNotOnReplay = c.notOnReplay;
    stage_->m_bReplay = c.replay;
    EXPECT_EQ(stage_->CheckPageCond(&p, &ev) != 0, c.want) << "turn " << c.turn << " index " << c.index;
  }
}

TEST_F(EventMatching, PlaceConditionsByKindAndPresence) {
  // The event stands on E's cell; e is in group 0, x (fallen) too.
  Event ev = MakeEvent(1, 1, {});
  // The holder stands at (4, 2), away from the event's cell (1, 1), so the holder rows must follow
  // this link and not the event's position.
  ev.m_lpHolder = At('e');
  CharaData* F = At('F');
  CharaData* E = At('E');
  CharaData* L = At('L');
  CharaData* e = At('e');
  struct Case {
    int place, kind, presence, group;
    CharaData* acting;
    bool want;
    std::vector<CharaData*> matched;
  };
  // Matched units are compared in order. With presence 1 the list is expected empty either way:
  // the row holds where nobody matches, and fails where the holder e is found.
  const std::vector<Case> cases = {
      {EVENTPLACECOND_MAP, EVENTCHARKIND_ANY, 0, 0, nullptr, true, {F, E, L, e}},
      {EVENTPLACECOND_MAP, EVENTCHARKIND_ENEMY, 0, 0, nullptr, true, {e}},
      {EVENTPLACECOND_EVENTCELL, EVENTCHARKIND_FRIEND, 0, 0, nullptr, true, {E}},
      {EVENTPLACECOND_EVENTCELL, EVENTCHARKIND_ENEMY, 0, 0, nullptr, false, {}},
      {EVENTPLACECOND_EVENTCELL, EVENTCHARKIND_ENEMY, 1, 0, nullptr, true, {}},  // nobody there: absent holds
      {EVENTPLACECOND_GROUP, EVENTCHARKIND_ANY, 0, 0, nullptr, true, {e}},
      {EVENTPLACECOND_GROUP, EVENTCHARKIND_ANY, 0, 5, nullptr, false, {}},  // no such group
      {EVENTPLACECOND_GROUP, EVENTCHARKIND_ANY, 1, 1, nullptr, true, {}},
      {EVENTPLACECOND_MAP, EVENTCHARKIND_ACTING, 0, 0, F, true, {F}},
      {EVENTPLACECOND_MAP, EVENTCHARKIND_ACTING, 0, 0, nullptr, false, {}},
      {EVENTPLACECOND_EVENTCELL, EVENTCHARKIND_ACTING, 0, 0, F, false, {}},
      {EVENTPLACECOND_MAP, EVENTCHARKIND_LEADER, 0, 0, nullptr, true, {L}},
      {EVENTPLACECOND_GROUP, EVENTCHARKIND_HOLDER, 0, 0, nullptr, true, {e}},
      {EVENTPLACECOND_GROUP, EVENTCHARKIND_HOLDER, 1, 0, nullptr, false, {}},
      {7, EVENTCHARKIND_ANY, 0, 0, nullptr, false, {}},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    // Leftover units go in first, so a check that fails or matches nobody must also empty the
    // list.
    stage_->m_MatchUnits = {L, L, L};
    const EventPage p = Page(c.place, c.kind, c.presence, c.group);
    EXPECT_EQ(stage_->CheckPlaceCond(c.acting, &ev, &p, &stage_->m_MatchUnits) != 0, c.want) << "case " << i;
    EXPECT_EQ(std::vector<CharaData*>(stage_->m_MatchUnits.begin(), stage_->m_MatchUnits.end()), c.matched)
        << "case " << i;
  }
  // Without a place condition the units of the last match stay.
  stage_->m_MatchUnits = {L};
  // On the whole map this kind and presence would fail, because the enemy e is there; without a
  // place neither is looked at.
  const EventPage none = Page(EVENTPLACECOND_NONE, EVENTCHARKIND_ENEMY, 1);
  EXPECT_TRUE(stage_->CheckPlaceCond(nullptr, &ev, &none, &stage_->m_MatchUnits));
  EXPECT_EQ(stage_->m_MatchUnits.count(), 1);
}

TEST_F(EventMatching, HeldEventsLinkByCoordinates) {
  // On E's cell, on e's cell, and on F's cell but not held.
  g_StageData.m_Events = {MakeEvent(1, 1, {}), MakeEvent(4, 2, {}), MakeEvent(0, 0, {})};
  g_StageData.m_Events[0].m_bHeld = 1;
  g_StageData.m_Events[1].m_bHeld = 1;
  // An enemy of a switched-off group on E's cell still takes the event over.
  EnemyData& hidden = stage_->m_EnemyStore.emplace_back();
  hidden.m_nClass = walkerClass_;
  hidden.m_bEnemy = 1;
  hidden.m_nX = 1;
  hidden.m_nY = 1;
  hidden.m_nGroup = 7;
  stage_->m_Enemies.push_back(&hidden);
  At('F')->m_lpEvent = &g_StageData.m_Events[1];  // stale, from an earlier stage

  stage_->LinkHeldEvents();
  Event* first = &g_StageData.m_Events[0];
  Event* second = &g_StageData.m_Events[1];
  // Both units on the cell point to the event, but the event keeps a single holder, here the enemy
  // and not E.
  EXPECT_EQ(At('E')->m_lpEvent.get(), first);
  EXPECT_EQ(hidden.m_lpEvent.get(), first);
  EXPECT_EQ(first->m_lpHolder.get(), &hidden);
  EXPECT_EQ(At('e')->m_lpEvent.get(), second);
  EXPECT_EQ(second->m_lpHolder.get(), At('e'));
  EXPECT_EQ(At('F')->m_lpEvent.get(), nullptr);
  EXPECT_EQ(g_StageData.m_Events[2].m_lpHolder.get(), nullptr);
}

TEST_F(EventMatching, SpecialCommandNameFromATimingThreeOrSixteenPage) {
  char name[32];
  EXPECT_EQ(stage_->GetSpecialCmdName(At('F'), name, sizeof name), 0);
  // This page has a command name but the stage-start timing, so the search must pass over it to
  // the next page of the event.
  EventPage other = Page(EVENTPLACECOND_MAP, EVENTCHARKIND_ACTING, 0);
  other.m_strSpecialCmd = "ちがう";
  EventPage offered = other;
  offered.m_nTiming = EVENTTIMING_HOLDER_SPECIALCMD;  // offered to any acting unit; holding is not asked
  // 40 bytes of two-byte characters: a cut at 31 bytes would fall inside one.
  offered.m_strSpecialCmd = "しらべるしらべるしらべるしらべるしらべる";
  // The event lies at (5, 5), below the four-row board, and F does not hold it: a map-wide
  // condition on the acting unit needs neither.
  g_StageData.m_Events = {MakeEvent(5, 5, {other, offered})};
  ASSERT_EQ(stage_->GetSpecialCmdName(At('F'), name, sizeof name), 1);
  // The 32-byte buffer leaves 31 bytes before the terminator; fifteen whole characters fill 30 of
  // them.
  EXPECT_EQ(std::strlen(name), 30u);
  std::string whole = offered.m_strSpecialCmd;
  CutAtCharBoundary(whole, 31);
  EXPECT_EQ(whole, name);
  EXPECT_EQ(stage_->GetSpecialCmdName(nullptr, name, sizeof name), 0);  // no acting unit
}

TEST_F(EventMatching, HolderTimingsMatchOnlyTheHeldEvent) {
  EventPage p = MakePage(EVENTTIMING_HOLDER_ACTIONEND, {});
  // Both events carry the same page, so a plain search of the list would stop at the first; F's
  // link leads to the second.
  g_StageData.m_Events = {MakeEvent(9, 9, {p}), MakeEvent(8, 8, {p})};
  At('F')->m_lpEvent = &g_StageData.m_Events[1];
  ASSERT_TRUE(stage_->FindEventPage(At('F'), EVENTTIMING_HOLDER_ACTIONEND));
  EXPECT_EQ(stage_->m_lpEvent, &g_StageData.m_Events[1]);

  p.m_nTiming = EVENTTIMING_HOLDER_BATTLEWON;
  g_StageData.m_Events = {MakeEvent(9, 9, {p}), MakeEvent(8, 8, {p})};
  // This timing looks at the two battle units, not at the acting unit, which is null below. F's
  // link is cleared, so only the enemy's can lead to the event.
  stage_->m_lpBattleFriend = At('F');
  stage_->m_lpBattleEnemy = At('e');
  At('F')->m_lpEvent = nullptr;
  At('e')->m_lpEvent = &g_StageData.m_Events[1];
  ASSERT_TRUE(stage_->FindEventPage(nullptr, EVENTTIMING_HOLDER_BATTLEWON));
  EXPECT_EQ(stage_->m_lpEvent, &g_StageData.m_Events[1]);
}

// The two pages differ only in the turn they ask for. The stage's turn is neither 5 nor 6 here, so
// at first page 0 is skipped for page 1, and then no page is left.
TEST_F(EventMatching, FirstActivePageIgnoresTheTiming) {
  EventPage later = MakePage(EVENTTIMING_ALLY_TURNEND, {});
  later.m_nGraphic = 3;
  EventPage first = later;
  first.m_nTurn = 5;
  Event ev = MakeEvent(0, 0, {first, later});
  EXPECT_EQ(stage_->FirstActivePage(&ev), &ev.m_Pages[1]);
  ev.m_Pages[1].m_nTurn = 6;
  EXPECT_EQ(stage_->FirstActivePage(&ev), nullptr);
}

}  // namespace
