#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <thread>
#include <vector>

#include "platform/window/main_window.h"
#include "platform/window/msgbox.h"
#include "platform/window/pump.h"
#include "tests/support/watchdog.h"

namespace {

std::vector<UINT> g_handled;  // main thread only
LRESULT Proc(HWND, UINT msg, WPARAM, LPARAM) {
  g_handled.push_back(msg);
  return 1;
}

// The platform's own box window, faked: it runs its modal loop until a worker
// has had its send served and a WM_CLOSE has been posted meanwhile.
std::atomic<DWORD> g_boxThread{0};
std::atomic<bool> g_sendServed{false};
std::atomic<bool> g_closePosted{false};
bool g_closeSeenInBox = false;
int FakeBoxWindow(const char*, const char*, UINT type) {
  g_boxThread = GetCurrentThreadId();
  while (!(g_sendServed && g_closePosted)) ModalPumpStep(5);
  for (UINT m : g_handled) g_closeSeenInBox |= m == WM_CLOSE;
  return (type & 0x0F) == MB_YESNO ? IDNO : IDOK;
}

int RefusingBoxWindow(const char*, const char*, UINT) { return 0; }

}  // namespace

TEST(MessageBoxThreads, HeadlessBoxesFromWorkersAreRecordedAndAnswered) {
  MessageBoxTakeRecord();
  MessageBoxQueueAnswer(IDYES);
  std::atomic<int> first{0}, second{0};
  std::thread([&] { first = PlatformMessageBox("既に起動しています。", "二重起動", MB_YESNO); }).join();
  std::thread([&] { second = PlatformMessageBox("x", "y", MB_YESNO); }).join();
  EXPECT_EQ(first.load(), IDYES);
  EXPECT_EQ(second.load(), IDNO);  // nothing queued: declined
  std::vector<RecordedBox> boxes = MessageBoxTakeRecord();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].caption, "二重起動");
  EXPECT_EQ(boxes[0].type, MB_YESNO);
}

TEST(MessageBoxThreads, AWorkersBoxIsShownByTheMainThreadWhichDispatchesNothingMeanwhile) {
  Watchdog watchdog;
  g_handled.clear();
  HWND hwnd = CreateMainWindow(Proc, 0, 0, 640, 480);
  ASSERT_NE(hwnd, nullptr);
  MessageBoxSetHeadless(false);
  SetBoxWindow(FakeBoxWindow);
  const DWORD mainId = GetCurrentThreadId();

  std::atomic<int> answer{0};
  std::atomic<bool> boxDone{false};
  std::thread asker([&] {
    answer = PlatformMessageBox("テクスチャの作成に失敗しました！", "エラー", MB_YESNO);
    boxDone = true;
    WakeThread(mainId);
  });
  std::thread other([&] {
    while (g_boxThread.load() == 0) std::this_thread::yield();
    PostMessage(hwnd, WM_CLOSE, 0, 0);
    g_closePosted = true;
    g_sendServed = SendMessage(hwnd, WM_USER, 0, 0) == 1;
    WakeThread(mainId);
  });
  // The main thread waits as it does in Exit; the box request reaches it there.
  WaitServingSent([&] { return boxDone.load(); });
  asker.join();
  other.join();
  SetBoxWindow(nullptr);
  MessageBoxSetHeadless(true);

  EXPECT_EQ(answer.load(), IDNO);
  EXPECT_EQ(g_boxThread.load(), mainId);
  EXPECT_TRUE(g_sendServed.load());
  EXPECT_FALSE(g_closeSeenInBox);
  // The WM_CLOSE posted while the box was up waits in the queue for the pump.
  MSG m;
  ASSERT_TRUE(PeekMessage(&m, PM_REMOVE));
  EXPECT_EQ(m.message, WM_CLOSE);
  DestroyWindow(hwnd);
}

TEST(MessageBoxThreads, ABoxWindowThatCannotShowFallsBackToSdlsBox) {
  // No main window: the box is shown on the asking thread. SDL's box has no
  // display here and fails, which answers the safe choice.
  if (std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY")) GTEST_SKIP() << "a real box would wait for a click";
  MessageBoxSetHeadless(false);
  SetBoxWindow(RefusingBoxWindow);
  std::atomic<int> yesNo{0}, ok{0};
  std::thread([&] {
    yesNo = PlatformMessageBox("a", "b", MB_YESNO);
    ok = PlatformMessageBox("a", "b", MB_OK | MB_ICONHAND);
  }).join();
  SetBoxWindow(nullptr);
  MessageBoxSetHeadless(true);
  EXPECT_EQ(yesNo.load(), IDNO);
  EXPECT_EQ(ok.load(), IDOK);
}
