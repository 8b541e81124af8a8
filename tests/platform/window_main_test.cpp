/*
 * Drives the main window through its life, headless with scripted window events and once with an
 * SDL window, and compares the messages that come out. They arrive by two routes: those sent
 * straight to Proc land in g_sent, while queued ones are drained by TakeQueued, and the tests
 * check which route is taken. Only one main window can exist at a time, so each test must destroy
 * its own before the next creates another. The records and counters are globals and have to be
 * cleared before use.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <thread>
#include <vector>

#include "platform/core/host.h"
#include "platform/window/main_window.h"
#include "platform/window/pump.h"
#include "tests/support/watchdog.h"

namespace {

struct Seen {
  UINT msg;
  WPARAM wParam;
  LPARAM lParam;
  bool operator==(const Seen& o) const { return msg == o.msg && wParam == o.wParam && lParam == o.lParam; }
};
std::vector<Seen> g_sent;  // delivered straight to the procedure

LRESULT Proc(HWND, UINT msg, WPARAM wParam, LPARAM lParam) {
  g_sent.push_back(Seen{msg, wParam, lParam});
  return 0;
}

// Drains the queue until PeekMessage finds nothing. Each look is also a pump pass, so it runs the
// pass hooks.
std::vector<Seen> TakeQueued() {
  std::vector<Seen> out;
  MSG m;
  while (PeekMessage(&m, PM_REMOVE)) out.push_back(Seen{m.message, m.wParam, m.lParam});
  return out;
}

int g_passes = 0;
void CountPass() { ++g_passes; }
int g_closes = 0;
void CountClose() { ++g_closes; }

class HeadlessMainWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    g_sent.clear();
    hwnd = CreateMainWindow(Proc, 100, 100, 640, 480);
    ASSERT_NE(hwnd, nullptr);
  }
  void TearDown() override {
    // A test may have destroyed the window itself.
    if (IsWindow(hwnd)) DestroyWindow(hwnd);
  }
  HWND hwnd = nullptr;
};

// Puts a in the low 16 bits and b in the high 16. The masks keep a negative value in its own half:
// Pack(30, -8) is 0xFFF8001E.
LPARAM Pack(int a, int b) {
  return static_cast<LPARAM>((static_cast<uint32_t>(a) & 0xFFFFu) | (static_cast<uint32_t>(b) & 0xFFFFu) << 16);
}

}  // namespace

TEST_F(HeadlessMainWindow, IsTheOnlyMainWindowAndNeedsNoSdl) {
  EXPECT_EQ(MainThreadId(), GetCurrentThreadId());
  EXPECT_EQ(MainSdlWindow(), nullptr);
  // A second main window is refused with null while the first exists.
  EXPECT_EQ(CreateMainWindow(Proc, 0, 0, 10, 10), nullptr);
  DesktopInfo d = GetDesktopInfo();
  EXPECT_EQ(d.depth, 32);
  int w = 0, h = 0, x = 0, y = 0;
  GetMainWindowClientSize(hwnd, w, h);
  GetMainWindowPos(hwnd, x, y);
  EXPECT_EQ(std::vector<int>({w, h, x, y}), std::vector<int>({640, 480, 100, 100}));
}

TEST_F(HeadlessMainWindow, ShowingActivatesOnceAndFocusChangesAreMessages) {
  ShowWindow(hwnd, SW_SHOWNORMAL);
  // Showing the window sends the activation straight to the procedure; the focus events below go
  // through the queue instead.
  EXPECT_EQ(g_sent, (std::vector<Seen>{{WM_ACTIVATEAPP, 1, 0}}));
  ScriptWindowEvent({WindowEventKind::FocusGained});  // already active: nothing
  ScriptWindowEvent({WindowEventKind::FocusLost});
  ScriptWindowEvent({WindowEventKind::FocusLost});
  ScriptWindowEvent({WindowEventKind::FocusGained});
  // Four events give two messages, because a focus event that does not change the active state is
  // dropped.
  EXPECT_EQ(TakeQueued(), (std::vector<Seen>{{WM_ACTIVATEAPP, 0, 0}, {WM_ACTIVATEAPP, 1, 0}}));
}

TEST_F(HeadlessMainWindow, ShowingWithoutActivationLeavesItInactive) {
  ShowWindow(hwnd, SW_SHOWMINNOACTIVE);
  EXPECT_TRUE(IsIconic(hwnd));
  EXPECT_TRUE(g_sent.empty());
  // Maximizing ends the minimized state and activates the window, which the first call had left
  // inactive.
  ShowWindow(hwnd, SW_SHOWMAXIMIZED);
  EXPECT_TRUE(IsZoomed(hwnd));
  EXPECT_FALSE(IsIconic(hwnd));
  EXPECT_EQ(g_sent, (std::vector<Seen>{{WM_ACTIVATEAPP, 1, 0}}));
}

TEST_F(HeadlessMainWindow, WindowEventsBecomeTheirMessages) {
  // The rows share one window and their order matters: Maximized and Restored report the 800 x 600
  // set by the Resized row. In a key's lParam the low bits are the repeat count, and bit 30 marks
  // a key that was already down.
  struct Case {
    WindowEvent event;
    std::vector<Seen> messages;
  } cases[] = {
      {{WindowEventKind::KeyDown, VK_ESCAPE}, {{WM_KEYDOWN, VK_ESCAPE, 1}}},
      {{WindowEventKind::KeyDown, VK_F1, 0, false, true}, {{WM_KEYDOWN, VK_F1, 1 | (1 << 30)}}},
      {{WindowEventKind::KeyDown, VK_F10}, {}},                          // a system key
      {{WindowEventKind::KeyDown, 'X', 0, true}, {}},                    // Alt combinations too
      {{WindowEventKind::KeyDown, VK_F4, 0, true}, {{WM_CLOSE, 0, 0}}},  // Alt+F4
      {{WindowEventKind::KeyDown, 0}, {}},                               // a key with no code
      {{WindowEventKind::Close}, {{WM_CLOSE, 0, 0}}},
      {{WindowEventKind::Quit}, {{WM_CLOSE, 0, 0}}},
      {{WindowEventKind::Moved, 30, -8}, {{WM_MOVE, 0, Pack(30, -8)}}},
      {{WindowEventKind::Resized, 800, 600}, {{WM_SIZE, SIZE_RESTORED, Pack(800, 600)}}},
      {{WindowEventKind::Maximized}, {{WM_SIZE, SIZE_MAXIMIZED, Pack(800, 600)}}},
      {{WindowEventKind::Minimized}, {{WM_SIZE, SIZE_MINIMIZED, 0}}},
      {{WindowEventKind::Restored}, {{WM_SIZE, SIZE_RESTORED, Pack(800, 600)}}},
  };
  for (const Case& c : cases) {
    ScriptWindowEvent(c.event);
    EXPECT_EQ(TakeQueued(), c.messages) << "event kind " << static_cast<int>(c.event.kind) << " key " << c.event.a;
  }
  int x = 0, y = 0;
  // The later size events leave the position from the Moved row alone.
  GetMainWindowPos(hwnd, x, y);
  EXPECT_EQ(x, 30);
  EXPECT_EQ(y, -8);
}

TEST_F(HeadlessMainWindow, TerminationSignalsCloseInOrder) {
  for (int sig : {SIGINT, SIGTERM}) {
    std::raise(sig);
    // The process survives each signal, and the next drain finds exactly one WM_CLOSE.
    EXPECT_EQ(TakeQueued(), (std::vector<Seen>{{WM_CLOSE, 0, 0}})) << sig;
  }
}

TEST_F(HeadlessMainWindow, PassHooksRunOnTheMainThreadsLooksAndWaits) {
  g_passes = 0;
  AddPumpPassHook(CountPass);
  AddPumpPassHook(CountPass);  // once only
  MSG m;
  PeekMessage(&m, PM_REMOVE);
  EXPECT_EQ(g_passes, 1);
  std::thread([] {
    MSG w;
    PeekMessage(&w, PM_REMOVE);  // a worker's look is no pump pass
  }).join();
  EXPECT_EQ(g_passes, 1);
  int rounds = 0;
  // The condition is true on its first call only, so the wait ends after one round and adds a
  // single pass.
  WaitServingSent([&] { return ++rounds == 1; });
  EXPECT_EQ(g_passes, 2);
  RemovePumpPassHook(CountPass);
  PeekMessage(&m, PM_REMOVE);
  EXPECT_EQ(g_passes, 2);
}

TEST_F(HeadlessMainWindow, WakeMainThreadEndsAWaitMessage) {
  Watchdog watchdog;
  std::thread waker([] {
    // The delay lets the main thread block first. Nothing is posted, so only the wake can end the
    // wait.
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    WakeMainThread();
  });
  WaitMessage();
  waker.join();
}

TEST_F(HeadlessMainWindow, DestroyDeliversWmDestroyThenTheCloseHooks) {
  g_closes = 0;
  AddMainWindowCloseHook(CountClose);
  // Still queued when the window goes; the drain after DestroyWindow shows that it is discarded,
  // not delivered.
  PostMessage(hwnd, WM_USER, 0, 0);
  DestroyWindow(hwnd);
  RemoveMainWindowCloseHook(CountClose);
  // WM_DESTROY is sent directly. The window was never shown, so no activation message comes before
  // it.
  EXPECT_EQ(g_sent, (std::vector<Seen>{{WM_DESTROY, 0, 0}}));
  EXPECT_EQ(g_closes, 1);
  EXPECT_EQ(MainThreadId(), 0u);
  EXPECT_TRUE(TakeQueued().empty());
  ScriptWindowEvent({WindowEventKind::Close});  // no window: nothing
  EXPECT_TRUE(TakeQueued().empty());
}

// The SDL window on SDL's dummy video driver: no picture, but the real path
// from window-system events to the pump.
TEST(SdlMainWindow, CreatesShowsWakesAndCloses) {
  Watchdog watchdog;
  PlatformSetHeadless(false);
  g_sent.clear();
  HWND hwnd = CreateMainWindow(Proc, 100, 100, 640, 480);
  // Headless mode goes back on right after the creation, before the skip can leave the test, so
  // that later tests do not open SDL windows.
  PlatformSetHeadless(true);
  if (!hwnd) GTEST_SKIP() << "no SDL video driver here";
  EXPECT_NE(MainSdlWindow(), nullptr);
  ShowWindow(hwnd, SW_SHOWNORMAL);
  EXPECT_EQ(g_sent, (std::vector<Seen>{{WM_ACTIVATEAPP, 1, 0}}));
  SetWindowText(hwnd, "ゲーム");
  int w = 0, h = 0;
  GetMainWindowClientSize(hwnd, w, h);
  EXPECT_EQ(w, 640);
  EXPECT_EQ(h, 480);
  // The depth depends on the video driver, so only whole bytes are required.
  EXPECT_EQ(GetDesktopInfo().depth % 8, 0);
  // A post from a worker wakes the main thread out of SDL's wait.
  std::thread poster([hwnd] {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    PostMessage(hwnd, WM_USER, 1, 0);
  });
  MSG m{};
  bool got = false;
  // Other messages may come before the posted one, so they are taken and passed over. The thread
  // waits only once the queue is empty.
  while (!got) {
    if (PeekMessage(&m, PM_REMOVE)) {
      got = m.message == WM_USER;
    } else {
      WaitMessage();
    }
  }
  poster.join();
  g_closes = 0;
  AddMainWindowCloseHook(CountClose);
  DestroyWindow(hwnd);
  RemoveMainWindowCloseHook(CountClose);
  EXPECT_EQ(g_closes, 1);
  EXPECT_EQ(MainSdlWindow(), nullptr);
}
