// The event runner with a real event thread: the pages of a pass, their
// order, the end of the stage from a page, the requests a page makes of the
// game thread, and a closed event thread.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "data/event_cmd.h"
#include "data/game_progress.h"
#include "data/value_op.h"
#include "game/stage/stage_scene.h"
#include "media/music/bgm.h"
#include "platform/core/clock.h"
#include "platform/window/message.h"
#include "shell/thread.h"
#include "shell/window_link.h"
#include "tests/support/event_build.h"
#include "tests/support/stage_board.h"
#include "tests/support/watchdog.h"

namespace {

// The stage music named when each WM_GAME_BGM arrived.
std::vector<std::string> g_music;
LRESULT RecordMusic(HWND, UINT msg, WPARAM, LPARAM) {
  if (msg == WM_GAME_BGM) g_music.push_back(Bgm.MidName(BGM_STAGE));
  return 0;
}

// Variable 10 written as a trace: each page appends its digit.
EventPage TracePage(int timing, int digit) {
  return MakePage(timing, {VarAct(10, VALUEOP_MUL, 10), VarAct(10, VALUEOP_ADD, digit)});
}
int TraceValue() { return g_GameProgress.m_Var.at(10); }
// A page counting its runs in variable `var`.
EventPage CountPage(int timing, int var) { return MakePage(timing, {VarAct(var, VALUEOP_ADD, 1)}); }
int Count(int var) { return g_GameProgress.m_Var.at(var); }

class EventRunner : public StageBoardTest {
 protected:
  EventRunner() {
    Load({"F.e.", "...."});
    stage_->m_lpEventThread = &thread_;
  }
  Thread thread_;
  Watchdog watchdog_;
};

TEST_F(EventRunner, APassRunsEachEventOncePerPassInListOrder) {
  EventPage needsFlag = TracePage(EVENTTIMING_STAGESTART, 2);
  needsFlag.m_nVarIndex = 11;
  needsFlag.m_nVarValue = 1;
  needsFlag.m_nVarCompare = COMPARE_EQUAL;
  EventPage setsFlag = TracePage(EVENTTIMING_STAGESTART, 3);
  setsFlag.m_Acts.push_back(VarAct(11, VALUEOP_SET, 1));
  g_StageData.m_Events = {MakeEvent(0, 0, {TracePage(EVENTTIMING_STAGESTART, 1), TracePage(EVENTTIMING_STAGESTART, 9)}),
                          MakeEvent(0, 1, {needsFlag}), MakeEvent(0, 2, {setsFlag}),
                          MakeEvent(0, 3, {TracePage(EVENTTIMING_ALLY_TURNSTART, 8)})};
  EXPECT_EQ(stage_->RunEvents(nullptr, EVENTTIMING_STAGESTART), 0);
  // The first event's first page; the third, which lets the second match in
  // the same pass; never a second page of one event, nor another timing.
  EXPECT_EQ(TraceValue(), 132);
  EXPECT_FALSE(thread_.HasHandle());
}

TEST_F(EventRunner, TurnConditionsAndTheTimingWrappers) {
  EventPage third = CountPage(EVENTTIMING_ANY_TURNSTART, 20);
  third.m_nTurn = 3;
  g_StageData.m_Events = {MakeEvent(0, 0, {third}), MakeEvent(1, 0, {CountPage(EVENTTIMING_ALLY_TURNEND, 21)}),
                          MakeEvent(2, 0, {CountPage(EVENTTIMING_ENEMY_TURNEND, 22)}),
                          MakeEvent(3, 0, {CountPage(EVENTTIMING_ANY_TURNEND, 23)})};
  At('F')->m_bActed = 1;
  At('e')->m_bActed = 1;
  for (int turn = 1; turn <= 3; ++turn) {
    stage_->TurnEndEvent(0);
    EXPECT_EQ(stage_->m_bPlayerPhase, 0);
    stage_->TurnEndEvent(1);
    EXPECT_EQ(stage_->m_bPlayerPhase, 1);
    stage_->TurnStartEvent(0);
  }
  EXPECT_EQ(stage_->m_nTurn, 4);
  EXPECT_EQ(At('F')->m_bActed + At('e')->m_bActed, 0);
  EXPECT_EQ(Count(20), 1);  // only the start of turn 3
  EXPECT_EQ(Count(21), 3);
  EXPECT_EQ(Count(22), 3);
  EXPECT_EQ(Count(23), 6);  // both sides' turn ends
}

TEST_F(EventRunner, AStageClearEndsThePageThePassAndTheCallersTimings) {
  EventPage clears = TracePage(EVENTTIMING_ALLY_ACTIONEND, 1);
  clears.m_Acts.push_back(MakeAct(EVENTCMD_STAGECLEAR));
  clears.m_Acts.push_back(VarAct(10, VALUEOP_ADD, 5));
  g_StageData.m_Events = {MakeEvent(0, 0, {clears}), MakeEvent(1, 0, {TracePage(EVENTTIMING_ALLY_ACTIONEND, 2)}),
                          MakeEvent(2, 0, {TracePage(EVENTTIMING_ANY_ACTIONEND, 3)})};
  stage_->m_nState = STAGE_ACTIONEND;
  stage_->m_nStep = 4;
  EXPECT_EQ(stage_->ActionEndEvent(At('F')), 1);
  EXPECT_EQ(At('F')->m_bActed, 1);
  EXPECT_EQ(TraceValue(), 1);
  EXPECT_EQ(stage_->m_nState, STAGE_CLEAR);
  EXPECT_EQ(stage_->m_nStep, 0);

  g_StageData.m_Events = {MakeEvent(0, 0, {MakePage(EVENTTIMING_ALLY_TURNSTART, {MakeAct(EVENTCMD_GAMEOVER)})})};
  stage_->m_nResult = STAGERESULT_RUNNING;
  EXPECT_EQ(stage_->TurnStartEvent(0), 1);
  EXPECT_EQ(stage_->m_nState, STAGE_GAMEOVER);
}

TEST_F(EventRunner, HolderTimingsWithoutAHeldEventRunNothing) {
  g_StageData.m_Events = {MakeEvent(0, 0, {TracePage(EVENTTIMING_HOLDER_ACTIONEND, 1)}),
                          MakeEvent(2, 0, {TracePage(EVENTTIMING_HOLDER_BATTLEEND, 2)})};
  EXPECT_EQ(stage_->RunEvents(At('F'), EVENTTIMING_HOLDER_ACTIONEND), 0);
  stage_->m_lpBattleFriend = At('F');
  stage_->m_lpBattleEnemy = nullptr;
  At('F')->m_lpEvent = &g_StageData.m_Events[1];
  EXPECT_EQ(stage_->RunEvents(nullptr, EVENTTIMING_HOLDER_BATTLEEND), 0);  // one battle unit only
  EXPECT_EQ(TraceValue(), 0);
  stage_->m_lpBattleEnemy = At('e');
  stage_->RunEvents(nullptr, EVENTTIMING_HOLDER_BATTLEEND);
  EXPECT_EQ(TraceValue(), 2);
}

TEST_F(EventRunner, MusicRequestsCarryTheNameOfTheirMoment) {
  HWND window = CreateMessageWindow(RecordMusic);
  SetMainWindowHandle(window);
  g_music.clear();
  ASSERT_TRUE(Bgm.Init(2, kBgmDefaultOggNames, kBgmDefaultMidNames, kBgmTrackCount) || Bgm.Enabled());
  g_StageData.m_Events = {
      MakeEvent(0, 0,
                {MakePage(EVENTTIMING_STAGESTART, {MakeAct(EVENTCMD_BGM, {BGMKIND_STAGE}, "bgm\\A.mid"),
                                                   MakeAct(EVENTCMD_BGM, {BGMKIND_BATTLE}, "bgm\\X.mid"),
                                                   MakeAct(EVENTCMD_BGM, {BGMKIND_STAGE}, "bgm\\B.mid")})})};
  stage_->RunEvents(nullptr, EVENTTIMING_STAGESTART);
  // Only the stage music is asked for, each time with its own name, in order.
  EXPECT_EQ(g_music, (std::vector<std::string>{"bgm\\A.mid", "bgm\\B.mid"}));
  EXPECT_EQ(g_GameProgress.m_strBgm[BGMKIND_BATTLE], "bgm\\X.mid");
  Bgm.Release();
  SetMainWindowHandle(nullptr);
  DestroyWindow(window);
}

TEST_F(EventRunner, NoPageStartsOnceTheThreadIsClosed) {
  g_StageData.m_Events = {MakeEvent(0, 0, {TracePage(EVENTTIMING_ALLY_ACTIONEND, 1)}),
                          MakeEvent(1, 0, {TracePage(EVENTTIMING_ANY_ACTIONEND, 2)})};
  thread_.Exit();  // shut-down: Exit closes the Thread even when none runs
  EXPECT_EQ(stage_->ActionEndEvent(At('F')), 0);
  EXPECT_EQ(TraceValue(), 0);
  EXPECT_EQ(stage_->RunEvents(nullptr, EVENTTIMING_STAGESTART), 0);
}

TEST_F(EventRunner, AnInactiveApplicationHoldsThePage) {
  g_StageData.m_Events = {MakeEvent(0, 0, {TracePage(EVENTTIMING_STAGESTART, 7)})};
  g_bActive.store(0);
  std::atomic<bool> returned{false};
  std::thread game([&] {
    stage_->RunEvents(nullptr, EVENTTIMING_STAGESTART);
    returned = true;
  });
  // Whatever time passes, the page does not move while the application is
  // inactive.
  Sleep(50);
  EXPECT_FALSE(returned.load());
  g_bActive.store(1);
  game.join();
  EXPECT_EQ(TraceValue(), 7);
}

}  // namespace
