/*
 * Tests window messages across threads: posts, sends, quits and thread queues. The fixture makes a
 * window on the test's own thread, with Record as its procedure. Posted messages wait until the
 * test takes them with PeekMessage or GetMessage, and reach Record only through DispatchMessage.
 * Sends reach Record without being taken from the queue: directly on the owner's thread, or from a
 * worker while the owner sits in WaitServingSent. The tests then read g_seen, g_handlerThread and
 * the returned values to tell what ran, where and in what order.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "platform/window/message.h"
#include "platform/window/pump.h"
#include "tests/support/watchdog.h"

namespace {

// What the test window's procedure saw, in order (main thread only).
std::vector<UINT> g_seen;
std::atomic<DWORD> g_handlerThread{0};

LRESULT Record(HWND, UINT msg, WPARAM wParam, LPARAM) {
  g_seen.push_back(msg);
  g_handlerThread = GetCurrentThreadId();
  // Doubling wParam ties each reply to its request: 21 gives 42. With a non-zero wParam the reply
  // also differs from the 0 that a send to a dead window returns.
  return static_cast<LRESULT>(wParam) * 2;
}

class MessageCore : public ::testing::Test {
 protected:
  void SetUp() override {
    // TearDown's DestroyWindow runs Record once more with WM_DESTROY, so the list must be emptied
    // before each test. The queue belongs to the thread and not to the fixture, so leftover
    // messages are drained too.
    g_seen.clear();
    MSG m;
    while (PeekMessage(&m, PM_REMOVE)) {
    }
    window = CreateMessageWindow(Record);
  }
  void TearDown() override { DestroyWindow(window); }

  // Pumps the main queue until `done` holds, dispatching what it takes.
  template <class Done>
  void PumpUntil(Done done) {
    MSG m;
    while (!done()) {
      if (PeekMessage(&m, PM_REMOVE))
        DispatchMessage(&m);
      else
        WaitMessage();
    }
  }

  Watchdog watchdog;
  HWND window = nullptr;
};

}  // namespace

TEST_F(MessageCore, PostsFromManyThreadsArriveInOrderPerThread) {
  constexpr int kThreads = 4, kEach = 200;
  std::vector<std::thread> posters;
  for (int t = 0; t < kThreads; ++t)
    posters.emplace_back([this, t] {
      // The message number names the poster and wParam its place in that poster's sequence.
      for (int i = 0; i < kEach; ++i) ASSERT_TRUE(PostMessage(window, WM_USER + t, static_cast<WPARAM>(i), 0));
    });
  std::vector<int> next(kThreads, 0);
  int got = 0;
  MSG m;
  while (got < kThreads * kEach) {
    if (!PeekMessage(&m, PM_REMOVE)) {
      WaitMessage();
      continue;
    }
    int t = static_cast<int>(m.message - WM_USER);
    ASSERT_EQ(m.hwnd, window);
    // Posters may interleave freely; only the order within one poster is fixed. A message WM_USER
    // + 2 with wParam 5 is right only if next[2] is 5 by then.
    EXPECT_EQ(static_cast<int>(m.wParam), next[t]++);
    ++got;
  }
  for (auto& p : posters) p.join();
  // With all posters joined nothing more can arrive, so an empty queue shows that no message came
  // twice.
  EXPECT_FALSE(PeekMessage(&m, PM_NOREMOVE));
}

TEST_F(MessageCore, PostsToNullOrDestroyedWindowsAreDropped) {
  EXPECT_FALSE(PostMessage(nullptr, WM_CLOSE, 0, 0));
  HWND gone = CreateMessageWindow(Record);
  ASSERT_TRUE(PostMessage(gone, WM_USER, 1, 0));
  ASSERT_TRUE(PostMessage(window, WM_USER, 2, 0));
  DestroyWindow(gone);  // takes its queued message with it
  EXPECT_FALSE(IsWindow(gone));
  EXPECT_FALSE(PostMessage(gone, WM_CLOSE, 0, 0));
  // A window made later never answers to the old handle.
  HWND later = CreateMessageWindow(Record);
  EXPECT_NE(later, gone);
  DestroyWindow(later);
  MSG m;
  // Of the two posts only the one to the living window is left, known by its wParam of 2.
  ASSERT_TRUE(PeekMessage(&m, PM_REMOVE));
  EXPECT_EQ(m.hwnd, window);
  EXPECT_EQ(m.wParam, 2u);
  EXPECT_FALSE(PeekMessage(&m, PM_REMOVE));
  // One WM_DESTROY each for gone and later. Neither post was dispatched, so no WM_USER appears.
  EXPECT_EQ(g_seen, (std::vector<UINT>{WM_DESTROY, WM_DESTROY}));
}

TEST_F(MessageCore, SendFromAWorkerRunsTheHandlerOnTheOwnerFirst) {
  // A message posted earlier is still waiting when the send arrives: the pump
  // serves the send before it hands out the posted message.
  ASSERT_TRUE(PostMessage(window, WM_USER, 0, 0));
  // -1 stands for no answer yet; it can be neither Record's 42 nor the 0 of a failed send.
  std::atomic<LRESULT> result{-1};
  const DWORD me = GetCurrentThreadId();
  std::thread worker([&] {
    result = SendMessage(window, WM_USER + 1, 21, 0);
    // Serving the send does not yet store its result. The main thread may be waiting again by the
    // time the worker stores it, so it has to be woken to test the condition once more.
    WakeThread(me);
  });
  WaitServingSent([&] { return result.load() != -1; });
  worker.join();
  EXPECT_EQ(result.load(), 42);
  EXPECT_EQ(g_handlerThread.load(), GetCurrentThreadId());
  EXPECT_EQ(g_seen, std::vector<UINT>{WM_USER + 1});
  // WaitServingSent took no posted message out.
  MSG m;
  ASSERT_TRUE(PeekMessage(&m, PM_REMOVE));
  EXPECT_EQ(m.message, WM_USER);
}

TEST_F(MessageCore, SendOnTheOwnerThreadIsADirectCall) {
  // Nothing pumps here, so a send that queued itself would wait for its own thread.
  EXPECT_EQ(SendMessage(window, WM_USER, 5, 0), 10);
  EXPECT_EQ(g_seen, std::vector<UINT>{WM_USER});
  MSG m;
  EXPECT_FALSE(PeekMessage(&m, PM_NOREMOVE));
}

TEST_F(MessageCore, SendToADeadWindowReturnsZero) {
  HWND gone = CreateMessageWindow(Record);
  DestroyWindow(gone);
  EXPECT_EQ(SendMessage(gone, WM_USER, 5, 0), 0);
  EXPECT_EQ(SendMessage(nullptr, WM_USER, 5, 0), 0);
  std::atomic<LRESULT> fromWorker{-1};
  // The owner is blocked in join and serves nothing, so the worker's send must return at once by
  // itself.
  std::thread([&] { fromWorker = SendMessage(gone, WM_USER, 5, 0); }).join();
  EXPECT_EQ(fromWorker.load(), 0);
}

TEST_F(MessageCore, SendWaitingWhileTheWindowIsDestroyedReturnsZero) {
  HWND target = CreateMessageWindow(Record);
  std::atomic<bool> sending{false};
  std::atomic<LRESULT> result{-1};
  std::thread worker([&] {
    sending = true;
    result = SendMessage(target, WM_USER, 7, 0);
  });
  // Give the send time to be queued; whether it is or not, the destroy must end it.
  while (!sending) std::this_thread::yield();
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  // The main thread has served no sends since the worker started, so the handler cannot have
  // answered; a result of 14 would mean that it ran.
  DestroyWindow(target);
  worker.join();
  EXPECT_EQ(result.load(), 0);
  // The handler never saw the send.
  EXPECT_EQ(g_seen, std::vector<UINT>{WM_DESTROY});
}

TEST_F(MessageCore, WaitServingSentEndsOnWakeAndServesEverySend) {
  std::atomic<bool> flag{false};
  std::atomic<int> answered{0};
  const DWORD me = GetCurrentThreadId();
  std::vector<std::thread> senders;
  for (int i = 0; i < 3; ++i)
    senders.emplace_back([&, i] {
      // The right replies are 0, 2 and 4, so an answer handed to the wrong sender is not counted.
      if (SendMessage(window, WM_USER, static_cast<WPARAM>(i), 0) == 2 * i) ++answered;
    });
  std::thread setter([&] {
    while (answered.load() < 3) std::this_thread::yield();
    // The flag must be set before the wake; the other way round, the waiter could see false and go
    // back to sleep.
    flag = true;
    WakeThread(me);
  });
  WaitServingSent([&] { return flag.load(); });
  for (auto& s : senders) s.join();
  setter.join();
  EXPECT_EQ(answered.load(), 3);
}

TEST_F(MessageCore, PostQuitComesAfterEarlierPosts) {
  PostMessage(window, WM_USER, 0, 0);
  PostQuitMessage(3);
  MSG m;
  ASSERT_TRUE(GetMessage(&m));
  EXPECT_EQ(m.message, WM_USER);
  // GetMessage returns false for WM_QUIT but still fills in the message, with the exit code in
  // wParam.
  EXPECT_FALSE(GetMessage(&m));
  EXPECT_EQ(m.message, WM_QUIT);
  EXPECT_EQ(m.wParam, 3u);
}

TEST_F(MessageCore, ThreadQueueExistsBeforeTheThreadRunsAndGoesWithIt) {
  std::atomic<bool> release{false};
  // Needs no lock: the thread alone writes it, and the test reads it only after Join.
  std::vector<UINT> got;
  SystemThread th;
  DWORD id = 0;
  ASSERT_TRUE(StartThreadWithQueue(th, id, [&] {
    while (!release) std::this_thread::yield();
    MSG m;
    while (GetMessage(&m)) got.push_back(m.message);
    // The loop ends on WM_QUIT without recording it, so it is added here.
    got.push_back(m.message);
  }));
  ASSERT_NE(id, 0u);
  // The thread has not looked at its queue yet; posts succeed all the same.
  EXPECT_TRUE(PostThreadMessage(id, WM_APP, 0, 0));
  EXPECT_TRUE(PostThreadMessage(id, WM_APP + 1, 0, 0));
  EXPECT_TRUE(PostThreadMessage(id, WM_QUIT, 0, 0));
  release = true;
  th.Join();
  EXPECT_EQ(got, (std::vector<UINT>{WM_APP, WM_APP + 1, WM_QUIT}));
  // The queue went with the joined thread, so its old id takes no more posts.
  EXPECT_FALSE(PostThreadMessage(id, WM_QUIT, 0, 0));
  EXPECT_FALSE(PostThreadMessage(0xFFFFFFF0u, WM_QUIT, 0, 0));
}

TEST_F(MessageCore, WorkerGetMessageSleepsUntilAPostArrives) {
  SystemThread th;
  DWORD id = 0;
  std::atomic<WPARAM> got{0};
  ASSERT_TRUE(StartThreadWithQueue(th, id, [&] {
    MSG m;
    while (GetMessage(&m)) got = m.wParam;
  }));
  // Gives the thread time to fall asleep in GetMessage; if it is late, the expected result is the
  // same.
  std::this_thread::sleep_for(std::chrono::milliseconds(10));
  PostThreadMessage(id, WM_APP, 9, 0);
  PostThreadMessage(id, WM_QUIT, 0, 0);
  th.Join();
  EXPECT_EQ(got.load(), 9u);
}

TEST_F(MessageCore, DispatchIgnoresThreadMessagesAndForeignWindows) {
  MSG threadMsg{nullptr, WM_APP, 0, 0};
  EXPECT_EQ(DispatchMessage(&threadMsg), 0);
  MSG mine{window, WM_USER, 4, 0};
  std::atomic<LRESULT> fromWorker{-1};
  // The window belongs to the main thread, so a dispatch from elsewhere returns 0 without calling
  // Record. The same message dispatched by the owner below gives 4 * 2 = 8.
  std::thread([&] { fromWorker = DispatchMessage(&mine); }).join();
  EXPECT_EQ(fromWorker.load(), 0);
  EXPECT_TRUE(g_seen.empty());
  EXPECT_EQ(DispatchMessage(&mine), 8);
}

TEST_F(MessageCore, WithoutAMainWindowNothingRunsOnAMainThread) {
  ASSERT_EQ(MainThreadId(), 0u);
  bool ran = false;
  // The false return is how a caller learns that its function was refused and will not run.
  EXPECT_FALSE(RunOnMainThread([&] { ran = true; }));
  EXPECT_FALSE(ran);
}
