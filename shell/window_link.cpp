#include "shell/window_link.h"

#include "platform/window/message.h"

std::atomic<HWND> g_hWnd{nullptr};
std::atomic<int> g_bActive{1};

namespace {
std::atomic<bool> g_pendingClose{false};
// Once a window has existed, a null handle means it is gone, not yet to come.
std::atomic<bool> g_hadWindow{false};
}  // namespace

void SetMainWindowHandle(HWND hwnd) {
  g_hWnd.store(hwnd);
  if (!hwnd) return;
  g_hadWindow.store(true);
  if (g_pendingClose.exchange(false)) PostMessage(hwnd, WM_CLOSE, 0, 0);
}

void PostCloseToMainWindow() {
  HWND w = g_hWnd.load();
  if (w) {
    PostMessage(w, WM_CLOSE, 0, 0);
    return;
  }
  if (g_hadWindow.load()) return;
  g_pendingClose.store(true);
  // The window may have been published between the load and the store.
  w = g_hWnd.load();
  if (w && g_pendingClose.exchange(false)) PostMessage(w, WM_CLOSE, 0, 0);
}

bool CloseIsPending() { return g_pendingClose.load(); }

void ClearPendingClose() {
  g_pendingClose.store(false);
  g_hadWindow.store(false);
}
