// A stage played from its entry to its clear by a scripted player, and a
// close while an event page runs (waiting for a key or for time, or asking for
// music).
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "data/event_cmd.h"
#include "data/game_progress.h"
#include "data/system_data.h"
#include "data/value_op.h"
#include "game/frame_services_game.h"
#include "media/music/bgm.h"
#include "platform/core/clock.h"
#include "platform/input/input_devices.h"
#include "platform/window/message.h"
#include "shell/frame_services.h"
#include "shell/scene.h"
#include "shell/thread.h"
#include "tests/support/event_build.h"
#include "tests/support/fixture_game.h"
#include "tests/support/stage_env.h"
#include "tests/support/watchdog.h"

namespace {

// ---------------------------------------------------------------- the stand-in battle

// Takes the hand-over, leaves both units standing, and goes back to the stage.
struct Battle {
  CharaData* friendUnit;
  CharaData* enemyUnit;
  int land;
  int playerPhase;
};
std::vector<Battle> g_battles;

class TestBattle final : public SceneBase {
 public:
  TestBattle() : SceneBase(3, kStates) {}
  void StateFadeIn() override {
    BattleHandover* h = FindBattleHandover();
    g_battles.push_back({h->BattleFriend(), h->BattleEnemy(), h->BattleLand(), h->PlayerPhase()});
    g_SceneManager.m_nNext = SCENE_STAGE;
    m_nState = 1;
  }
  void StateLeave() override { g_SceneManager.FinishLeave(*this, SCENE_BATTLE); }
  static const Handler kStates[2];
};
const SceneBase::Handler TestBattle::kStates[2] = {&SceneBase::StateFadeIn, &SceneBase::StateLeave};

// ---------------------------------------------------------------- the scripted player

// Every poll of the input, on the game thread or the event thread, comes
// here: the real poll, then the key the script wants now, and a record of
// what the stage does. Only the thread that polls runs the stage meanwhile,
// so reading it here is safe.
struct Player {
  // One step: wait until `when` holds, then press `key` once (a WORD of
  // direction bits with dir set, else button bits).
  struct Step {
    std::function<bool(StageScene&)> when;
    WORD dir;
    WORD button;
  };
  std::vector<Step> steps;
  size_t next = 0;
  bool pressedLast = false;
  std::thread::id gameThread;

  std::vector<int> states;    // each state the game thread saw, once per run of it
  std::vector<int> timings;   // the timing of each page, in running order
  std::vector<int> commands;  // each command run, in order
  const EventAct* lastAct = nullptr;
};
Player* g_player = nullptr;
thread_local bool t_pageSeen = false;

void ScriptedPoll() {
  FrameServices real = GameFrameServices(nullptr);
  real.PollInput();
  Player& p = *g_player;
  StageScene* s = CurrentStage();
  InputState& input = g_Input.at(0);
  if (s) {
    if (std::this_thread::get_id() == p.gameThread) {
      if (p.states.empty() || p.states.back() != s->m_nState) p.states.push_back(s->m_nState);
    } else {
      if (!t_pageSeen) {
        t_pageSeen = true;
        p.timings.push_back(s->m_nTiming);
        p.lastAct = nullptr;
      }
      if (s->m_lpAct && s->m_lpAct != p.lastAct && s->m_lpPage && s->m_lpAct >= s->m_lpPage->m_Acts.data() &&
          s->m_lpAct < s->m_lpPage->m_Acts.data() + s->m_lpPage->m_Acts.count()) {
        p.commands.push_back(s->m_lpAct->m_nType);
        p.lastAct = s->m_lpAct;
      }
    }
  }
  // A key is pressed for one poll and released on the next.
  if (p.pressedLast) {
    p.pressedLast = false;
    return;
  }
  if (!s || p.next >= p.steps.size() || !p.steps[p.next].when(*s)) return;
  input.wDir |= p.steps[p.next].dir;
  input.wButton |= p.steps[p.next].button;
  p.pressedLast = true;
  ++p.next;
}

bool OnEventThread() { return std::this_thread::get_id() != g_player->gameThread; }
bool MessageShown(StageScene& s) { return OnEventThread() && s.m_lpAct && s.m_lpAct->m_nType == EVENTCMD_MESSAGE; }
bool OnGameThreadIn(StageScene& s, int state, int step = -1) {
  return !OnEventThread() && s.m_nState == state && (step < 0 || s.m_nStep == step);
}
const CursorRec& Cursor() { return *g_CursorStack.Current(); }

// ---------------------------------------------------------------- the play

class StagePlayTest : public StageSceneTest {
 protected:
  void SetUp() override {
    StageSceneTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    g_battles.clear();
    g_SceneCreate[SCENE_BATTLE] = [] { return static_cast<SceneBase*>(new TestBattle); };
    player_.gameThread = std::this_thread::get_id();
    g_player = &player_;
    g_FrameServices.PollInput = ScriptedPoll;
  }
  void TearDown() override {
    g_player = nullptr;
    g_SceneCreate[SCENE_BATTLE] = nullptr;
    StageSceneTest::TearDown();
  }
  // A step that presses a key when the predicate holds.
  void When(std::function<bool(StageScene&)> pred, WORD dir, WORD button) {
    player_.steps.push_back({std::move(pred), dir, button});
  }
  void DecideIn(int state, int step = -1) {
    When([=](StageScene& s) { return OnGameThreadIn(s, state, step); }, 0, BUTTON_DECIDE);
  }
  // Steps that walk the map cursor to (x, y) in `state`: one key per step,
  // each taken when the cursor is where the one before left it.
  void CursorTo(int state, int fromX, int fromY, int x, int y) {
    int cx = fromX, cy = fromY;
    while (cx != x || cy != y) {
      WORD dir = cx < x ? DIR_RIGHT : cx > x ? DIR_LEFT : cy < y ? DIR_DOWN : DIR_UP;
      When([=](StageScene& s) { return OnGameThreadIn(s, state) && Cursor().col == cx && Cursor().row == cy; }, dir, 0);
      cx += dir == DIR_RIGHT ? 1 : dir == DIR_LEFT ? -1 : 0;
      cy += dir == DIR_DOWN ? 1 : dir == DIR_UP ? -1 : 0;
    }
  }
  // One counting page per timing: variable 100 + timing counts its runs. None
  // for the special command's timings, which would offer the command.
  static void AddTimingPages() {
    for (int t = 0; t < EVENTTIMING_COUNT; ++t)
      if (t != EVENTTIMING_ALLY_SPECIALCMD && t != EVENTTIMING_HOLDER_SPECIALCMD)
        g_StageData.m_Events.push_back(MakeEvent(0, 9, {MakePage(t, {VarAct(100 + t, VALUEOP_ADD, 1)})}));
  }
  // The row of the placement menu that starts the stage.
  static int StartRow() {
    int row = 0;
    for (int i = 0; i < PLACECMD_START && i < g_SystemData.m_PlaceCmd.count(); ++i)
      row += g_SystemData.m_PlaceCmd[i].m_nEnable != 0;
    return row;
  }
  bool RunUntilScene(int type, int limit = 5000) {
    for (int i = 0; i < limit; ++i) {
      if (g_SceneManager.m_nCurrent == type && (type != SCENE_STAGE || Stage())) return true;
      RunFrames(1);
    }
    return false;
  }

  Player player_;
  Watchdog watchdog_{120};
};

TEST_F(StagePlayTest, FromTheEntryToTheClear) {
  ASSERT_TRUE(Bgm.Init(2, kBgmDefaultOggNames, kBgmDefaultMidNames, kBgmTrackCount) || Bgm.Enabled());
  g_SystemData.m_bAutoTurnEnd = 1;
  EnterStage(kFixtureStage1, 1, true);
  // The fixture's stage: a start message; here also the stage music named
  // after it, a slime of group 0 at (3, 4) (the other's group stays off), a
  // counting page for every timing and a clear when the second turn starts.
  g_StageData.m_Events.at(0).m_Pages.at(0).m_Acts.push_back(MakeAct(EVENTCMD_BGM, {BGMKIND_STAGE}, "bgm\\Boss.mid"));
  g_StageData.m_Units.at(0).m_nX = 3;
  g_StageData.m_Units.at(0).m_nY = 4;
  AddTimingPages();
  EventPage clear = MakePage(EVENTTIMING_ALLY_TURNSTART, {MakeAct(EVENTCMD_STAGECLEAR)});
  clear.m_nTurn = 2;
  g_StageData.m_Events.push_back(MakeEvent(0, 9, {clear}));
  const int money = g_GameProgress.m_nMoney;

  When(MessageShown, 0, BUTTON_DECIDE);    // "てきをたおせ！"
  DecideIn(STAGE_PLACEMENU);               // はいち
  DecideIn(STAGE_PLACE, STEP_PLACE_PICK);  // アレン
  DecideIn(STAGE_PLACE, STEP_PLACE_CELL);  // on the anchor (1, 7)
  When([](StageScene& s) { return OnGameThreadIn(s, STAGE_PLACE, STEP_PLACE_CELL) && g_Party[0].m_bPlaced; }, 0,
       BUTTON_CANCEL);
  When([](StageScene& s) { return OnGameThreadIn(s, STAGE_PLACE, STEP_PLACE_PICK); }, 0, BUTTON_CANCEL);
  const int startRow = StartRow();  // こうりゃくかいし
  for (int row = 0; row < startRow; ++row)
    When([=](StageScene& s) { return OnGameThreadIn(s, STAGE_PLACEMENU) && Cursor().row == row; }, DIR_DOWN, 0);
  When([=](StageScene& s) { return OnGameThreadIn(s, STAGE_PLACEMENU) && Cursor().row == startRow; }, 0, BUTTON_DECIDE);
  When([](StageScene& s) { return OnGameThreadIn(s, STAGE_START, STEP_START_CONFIRM); }, DIR_UP, 0);
  When([](StageScene& s) { return OnGameThreadIn(s, STAGE_START) && Cursor().row == 0; }, 0, BUTTON_DECIDE);
  DecideIn(STAGE_CURSOR, STEP_CURSOR_BROWSE);  // アレン under the cursor
  CursorTo(STAGE_MOVE, 1, 7, 3, 5);            // below the slime
  DecideIn(STAGE_MOVE, STEP_MOVE_MOVE);
  DecideIn(STAGE_MOVE, STEP_MOVE_MENU);  // たたかう, the first row
  When([](StageScene& s) { return OnGameThreadIn(s, STAGE_ATTACK) && Cursor().row == 5; }, DIR_UP, 0);
  When([](StageScene& s) { return OnGameThreadIn(s, STAGE_ATTACK) && Cursor().row == 4; }, 0, BUTTON_DECIDE);
  DecideIn(STAGE_CLEAR, STEP_END_SLIDE);  // the still banner at once
  DecideIn(STAGE_CLEAR, STEP_END_STILL);

  ASSERT_TRUE(RunUntilScene(SCENE_WORLDMAP))
      << "stuck in state " << (Stage() ? Stage()->m_nState : -1) << " step " << (Stage() ? Stage()->m_nStep : -1)
      << " cursor " << Cursor().col << "," << Cursor().row << " after script step " << player_.next;

  EXPECT_EQ(player_.next, player_.steps.size());
  const std::vector<int> road = {
      STAGE_RESUME, STAGE_PLACEMENU, STAGE_PLACE,     STAGE_PLACEMENU,    STAGE_START,
      STAGE_CURSOR, STAGE_MOVE,      STAGE_ATTACK,    STAGE_BEFOREBATTLE, STAGE_LEAVE,
      STAGE_RESUME, STAGE_ACTIONEND, STAGE_ENEMYTURN, STAGE_ENEMYAI,      STAGE_BEFOREBATTLE,
      STAGE_LEAVE,  STAGE_RESUME,    STAGE_ENEMYTURN, STAGE_CLEAR,        STAGE_LEAVE,
  };
  EXPECT_EQ(player_.states, road);
  using T = std::vector<int>;
  EXPECT_EQ(player_.timings, (T{21, 21,           // the start message, then the counter
                                0,  7,            // the first turn starts
                                10, 11,           // before and after the player's battle (no event is held)
                                2,  9,            // the action's end
                                1,  8,  4, 7,     // the automatic turn end, the enemy turn starts
                                10, 11,           // the slime's battle
                                6,  9,            // its action's end
                                5,  8,  0, 0}));  // the enemy turn ends; the second turn's start clears the stage
  EXPECT_EQ(player_.commands.front(), EVENTCMD_MESSAGE);
  EXPECT_EQ(std::count(player_.commands.begin(), player_.commands.end(), EVENTCMD_BGM), 1);
  ASSERT_EQ(g_battles.size(), 2u);
  EXPECT_EQ(g_battles[0].friendUnit, &g_Party[0]);
  EXPECT_EQ(g_battles[0].playerPhase, 1);
  EXPECT_EQ(g_battles[1].friendUnit, &g_Party[0]);
  EXPECT_EQ(g_battles[1].playerPhase, 0);
  EXPECT_EQ(g_battles[1].land, GetMapChip(3, 5));
  // The stage music: at the entry, asked for by the page, then again after
  // each battle.
  EXPECT_EQ(Bgm.MidName(BGM_STAGE), "bgm\\Boss.mid");
  EXPECT_EQ(TakeMusic(), (std::vector<std::pair<int, int>>(4, {0, BGM_STAGE})));
  EXPECT_EQ(g_GameProgress.m_nMoney, money + g_StageData.m_nReward);
  EXPECT_EQ(g_GameProgress.m_ClearFlag.at(1), 1);
  EXPECT_EQ(g_GameProgress.m_Var.at(100 + EVENTTIMING_ANY_TURNSTART), 2);
  Bgm.Release();
}

}  // namespace

// ---------------------------------------------------------------- a close during a page

// The game thread as start-up runs it: frames until it is told to quit.
void GameLoop() {
  for (;;) {
    WorkerHoldPoint();
    MSG m;
    while (PeekMessage(&m, PM_REMOVE))
      if (m.message == WM_QUIT) return;
    g_SceneManager.Frame();
  }
}

// A page that is still running when the close comes: one waiting for a key
// (a message, the shop), one waiting for time (a long wait), one whose music
// requests keep the game thread sending to the main window while it closes.
struct ClosePage {
  const char* name;
  std::vector<EventAct> acts;
};

EventAct ShopAct() {
  EventAct shop = MakeAct(EVENTCMD_SHOP, {0});
  EventItemRef ref;
  ref.m_nItem = 1;
  shop.m_Goods.push_back(ref);
  return shop;
}

std::vector<EventAct> MusicThenWait() {
  std::vector<EventAct> acts(40, MakeAct(EVENTCMD_BGM, {BGMKIND_STAGE}, "bgm\\Boss.mid"));
  acts.push_back(MakeAct(EVENTCMD_WAIT, {100000}));
  return acts;
}

void PrintTo(const ClosePage& page, std::ostream* out) { *out << page.name; }

const ClosePage kClosePages[] = {
    {"Message", {MakeAct(EVENTCMD_MESSAGE, {}, "まて")}},
    {"Shop", {ShopAct()}},
    {"Wait", {MakeAct(EVENTCMD_WAIT, {100000})}},
    {"MusicRequests", MusicThenWait()},
};

class StageCloseTest : public StageSceneTest, public ::testing::WithParamInterface<ClosePage> {
 protected:
  Watchdog watchdog_{30};
};

TEST_P(StageCloseTest, AClosingDuringAPageStartsNoFurtherPage) {
  EnterStage(kFixtureStage1, 1, true);
  EventPage first = MakePage(EVENTTIMING_STAGESTART, {});
  for (const EventAct& act : GetParam().acts) first.m_Acts.push_back(act);
  first.m_Acts.push_back(VarAct(10, VALUEOP_SET, 1));
  Event held;
  held.m_nX = 0;
  held.m_nY = 0;
  held.m_Pages.push_back(first);
  g_StageData.m_Events = {held, MakeEvent(0, 1, {MakePage(EVENTTIMING_STAGESTART, {VarAct(11, VALUEOP_SET, 1)})}),
                          MakeEvent(0, 2, {MakePage(EVENTTIMING_ALLY_TURNSTART, {VarAct(12, VALUEOP_SET, 1)})})};
  ASSERT_TRUE(thGame.Start(GameLoop));
  // The main thread serves the stage's sends meanwhile, as its pump would,
  // and lets the page run a while before the close.
  MSG m;
  while (!thEvent.HasHandle()) PeekMessage(&m, PM_NOREMOVE);
  for (int i = 0; i < 20; ++i) {
    PeekMessage(&m, PM_NOREMOVE);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }

  // The shut-down's order: the event thread, then the game thread.
  thEvent.Exit();
  thGame.Exit();
  EXPECT_TRUE(thGame.HasEnded());
  EXPECT_TRUE(thEvent.IsClosed());
  EXPECT_EQ(g_GameProgress.m_Var.at(10), 0) << "the page was cut short";
  EXPECT_EQ(g_GameProgress.m_Var.at(11), 0) << "no page started after";
  EXPECT_EQ(g_GameProgress.m_Var.at(12), 0);
}

INSTANTIATE_TEST_SUITE_P(Pages, StageCloseTest, ::testing::ValuesIn(kClosePages),
                         [](const ::testing::TestParamInfo<ClosePage>& info) { return info.param.name; });

// ---------------------------------------------------------------- decide held through two messages

namespace {

std::atomic<int> g_polls{0};
void CountedPoll() {
  GameFrameServices(nullptr).PollInput();
  ++g_polls;
}

class StageHeldDecideTest : public StageSceneTest {
 protected:
  Watchdog watchdog_{30};
};

TEST_F(StageHeldDecideTest, DecideHeldThroughTwoMessagesClosesOnlyTheFirst) {
  EnterStage(kFixtureStage1);
  ASSERT_TRUE(RunUntilState(STAGE_PLACEMENU));
  StageScene* s = Stage();
  Thread pages;
  s->m_lpEventThread = &pages;
  g_StageData.m_Events = {
      MakeEvent(0, 0,
                {MakePage(EVENTTIMING_STAGESTART, {MakeAct(EVENTCMD_MESSAGE, {}, "いち"), VarAct(10, VALUEOP_SET, 1),
                                                   MakeAct(EVENTCMD_MESSAGE, {}, "に"), VarAct(11, VALUEOP_SET, 1)})})};
  g_FrameServices.PollInput = CountedPoll;
  // Decide pressed and held for 40 polls, then pressed again at poll 60.
  ASSERT_TRUE(InputScriptLoad("0 Z down\n40 Z up\n60 Z down\n62 Z up\n"));
  std::thread game([s] { s->RunEvents(nullptr, EVENTTIMING_STAGESTART); });
  game.join();
  EXPECT_EQ(g_GameProgress.m_Var.at(10), 1);
  EXPECT_EQ(g_GameProgress.m_Var.at(11), 1);
  EXPECT_GT(g_polls.load(), 60) << "the second message waited for a new press";
}

}  // namespace
