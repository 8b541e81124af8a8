#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "platform/window/message.h"
#include "shell/thread.h"
#include "tests/support/watchdog.h"

namespace {

// The main window of these tests, with a handler that counts what it served.
std::atomic<int> g_served{0};
LRESULT Serve(HWND, UINT msg, WPARAM, LPARAM) {
  if (msg == WM_USER) ++g_served;
  return 1;
}

// Worker bodies reach their test's state through these.
HWND g_window = nullptr;
std::atomic<bool> g_stop{false};
std::atomic<int> g_frames{0};
std::atomic<int> g_passes{0};
std::atomic<bool> g_inside{false};
Thread* g_page = nullptr;  // the event-like Thread the game-like worker waits for

// A worker that ends on WM_QUIT from its own queue, looking every `ms`.
template <int ms>
void PumpEvery() {
  for (;;) {
    MSG m;
    while (PeekMessage(&m, PM_REMOVE))
      if (m.message == WM_QUIT) return;
    ++g_passes;
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
  }
}

void SendThenPump() {
  SendMessage(g_window, WM_USER, 0, 0);
  PumpEvery<1>();
}

// The game thread's loop: a safe point between frames.
void GameLoop() {
  for (;;) {
    MSG m;
    while (PeekMessage(&m, PM_REMOVE))
      if (m.message == WM_QUIT) return;
    WorkerHoldPoint();
    ++g_frames;
    if (g_stop) return;
    std::this_thread::yield();
  }
}

// The event thread's pass: a safe point at the top, a request now and then.
void EventLoop() {
  for (;;) {
    WorkerHoldPoint();
    MSG m;
    while (PeekMessage(&m, PM_REMOVE))
      if (m.message == WM_QUIT) return;
    if (++g_passes % 50 == 0) g_page->PostMsg(THREADMSG_SE, g_passes, 0);
    std::this_thread::yield();
  }
}

// The stage's event runner on the game thread: starts a page and waits for it,
// serving its requests (here: a send to the main window each).
void RunnerLoop() {
  while (!g_stop) {
    WorkerHoldPoint();
    ++g_frames;
    if (!g_page->HasHandle() && !g_page->Start(EventLoop)) return;  // closed: no further page
    for (;;) {
      bool ended = g_page->WaitRequestOrEnd();
      ThreadMsg msg;
      while (g_page->TakeMsg(msg)) SendMessage(g_window, WM_USER, 0, 0);
      if (ended) break;
      if (g_stop) return;
    }
    g_page->CloseHandle();
  }
}

// A page that is still inside its pass for a while after WM_QUIT.
void SlowToLeave() {
  g_inside = true;
  for (;;) {
    MSG m;
    if (PeekMessage(&m, PM_REMOVE) && m.message == WM_QUIT) break;
    std::this_thread::yield();
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  g_inside = false;
}

std::atomic<int> g_runnerSawInside{-1};
void RunnerOfSlowPage() {
  g_page->Start(SlowToLeave);
  while (!g_page->WaitRequestOrEnd()) {
  }
  g_runnerSawInside = g_inside ? 1 : 0;
  g_page->CloseHandle();
  PumpEvery<1>();
}

class WorkerThreads : public ::testing::Test {
 protected:
  void SetUp() override {
    g_served = 0;
    g_stop = false;
    g_frames = 0;
    g_passes = 0;
    g_window = CreateMessageWindow(Serve);
  }
  void TearDown() override { DestroyWindow(g_window); }

  // Waits (serving sends) until `pred` holds, looking again every millisecond.
  template <class Pred>
  void Until(Pred pred) {
    MSG m;
    while (!pred()) {
      PeekMessage(&m, PM_NOREMOVE);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }

  Watchdog watchdog;
};

}  // namespace

TEST_F(WorkerThreads, RequestsComeOutOldestFirstAndStartEmptiesTheList) {
  Thread t;
  ThreadMsg m{};
  EXPECT_FALSE(t.TakeMsg(m));
  std::string name = "bgm\\Field.mid";
  t.PostMsg(THREADMSG_SE, 3, 0);
  t.PostMsg(THREADMSG_STAGEBGM, 0, 0, name);
  t.PostMsg(THREADMSG_SE, 5, 7);
  name = "bgm\\Boss.mid";  // the poster's next change does not reach the request
  ASSERT_TRUE(t.TakeMsg(m));
  EXPECT_EQ(m.m_nKind, THREADMSG_SE);
  EXPECT_EQ(m.m_nParam1, 3);
  EXPECT_EQ(m.m_strText, "");
  ASSERT_TRUE(t.TakeMsg(m));
  EXPECT_EQ(m.m_nKind, THREADMSG_STAGEBGM);
  EXPECT_EQ(m.m_strText, "bgm\\Field.mid");
  ASSERT_TRUE(t.Start(PumpEvery<1>));
  EXPECT_FALSE(t.TakeMsg(m));
  EXPECT_FALSE(t.Start(PumpEvery<1>));  // one system thread at a time
  t.Exit();
}

TEST_F(WorkerThreads, ExitServesTheSendOfAWorkerBlockedInIt) {
  Thread t;
  ASSERT_TRUE(t.Start(SendThenPump));
  t.Exit();
  EXPECT_EQ(g_served.load(), 1);
  EXPECT_TRUE(t.HasEnded());
  EXPECT_FALSE(t.HasHandle());
}

TEST_F(WorkerThreads, ExitOfAThreadThatLooksOnlyEvery100Ms) {
  Thread t;
  ASSERT_TRUE(t.Start(PumpEvery<100>));
  Until([] { return g_passes.load() > 0; });  // asleep between two looks
  t.Exit();
  EXPECT_TRUE(t.HasEnded());
}

TEST_F(WorkerThreads, ExitTwiceAndExitOfAnIdleThreadCloseItForGood) {
  Thread running, idle;
  ASSERT_TRUE(running.Start(PumpEvery<1>));
  running.Exit();
  running.Exit();  // the handle is gone: at once, and nothing is joined twice
  EXPECT_FALSE(running.Start(PumpEvery<1>));
  idle.Exit();  // no thread ever ran: closed all the same
  EXPECT_TRUE(idle.IsClosed());
  EXPECT_FALSE(idle.Start(PumpEvery<1>));
  EXPECT_FALSE(idle.HasHandle());
}

TEST_F(WorkerThreads, TheRunnerWaitsForThePagesRealEndWhenExitTookTheHandle) {
  Thread game, page;
  g_page = &page;
  g_runnerSawInside = -1;
  g_inside = false;
  ASSERT_TRUE(game.Start(RunnerOfSlowPage));
  Until([&] { return g_inside.load(); });
  page.Exit();  // takes the handle while the page is still inside its pass
  game.Exit();
  EXPECT_EQ(g_runnerSawInside.load(), 0);
}

TEST_F(WorkerThreads, ShutDownEndsTheRunnerWithoutANewPage) {
  Thread game, page;
  g_page = &page;
  ASSERT_TRUE(game.Start(RunnerLoop));
  Until([] { return g_passes.load() > 0; });
  page.Exit();  // the runner sees the end, and the closed page refuses a new start
  game.Exit();
  EXPECT_FALSE(page.HasHandle());
  EXPECT_TRUE(game.HasEnded());
}

TEST_F(WorkerThreads, HoldingBothWorkersAtTheirSafePoints) {
  // The game thread waits in the runner while the page runs: both hold, and a
  // request the game thread is serving (a send) completes first.
  g_page = &thEvent;
  ASSERT_TRUE(thGame.Start(RunnerLoop));
  Until([] { return g_passes.load() > 120 && g_served.load() > 1; });
  for (int round = 0; round < 3; ++round) {
    SuspendWorkers();
    int frames = g_frames, passes = g_passes, served = g_served;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(g_frames.load(), frames);
    EXPECT_EQ(g_passes.load(), passes);
    EXPECT_EQ(g_served.load(), served);
    ResumeWorkers();
    Until([&] { return g_passes.load() > passes + 60; });
  }
  thEvent.Exit();
  thGame.Exit();
  EXPECT_TRUE(thGame.HasEnded());
}

TEST_F(WorkerThreads, HoldingAGameThreadBetweenFramesAndOneThatEnds) {
  Thread game;
  ASSERT_TRUE(game.Start(GameLoop));
  Until([] { return g_frames.load() > 10; });
  game.Suspend();
  int frames = g_frames;
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(g_frames.load(), frames);
  game.Resume();
  Until([&] { return g_frames.load() > frames + 10; });

  // A worker that ends while the hold waits for it does not keep it waiting.
  g_stop = true;
  game.Suspend();
  game.Resume();
  game.Exit();
  EXPECT_TRUE(game.HasEnded());
}

TEST_F(WorkerThreads, HoldingAWorkerInsideASendToTheMainThread) {
  Thread t;
  ASSERT_TRUE(t.Start([] {
    SendMessage(g_window, WM_USER, 0, 0);
    for (;;) {
      WorkerHoldPoint();
      ++g_frames;
      MSG m;
      if (PeekMessage(&m, PM_REMOVE) && m.message == WM_QUIT) return;
      std::this_thread::yield();
    }
  }));
  t.Suspend();  // serves the send, then the worker reaches its safe point
  EXPECT_EQ(g_served.load(), 1);
  int frames = g_frames;
  std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(g_frames.load(), frames);
  t.Resume();
  t.Exit();
}
