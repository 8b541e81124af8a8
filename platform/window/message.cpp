#include "platform/window/message.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <set>

struct WindowObject {
  WNDPROC proc;
};

namespace {

struct MainQueue {
  std::mutex lock;
  std::condition_variable wake;
  std::deque<MSG> posted;
  std::set<HWND> live;
};

MainQueue& Queue() {
  static MainQueue q;
  return q;
}

}  // namespace

HWND CreateMessageWindow(WNDPROC proc) {
  HWND w = new WindowObject{proc};
  MainQueue& q = Queue();
  std::lock_guard<std::mutex> hold(q.lock);
  q.live.insert(w);
  return w;
}

void DestroyWindow(HWND hwnd) {
  MainQueue& q = Queue();
  {
    std::lock_guard<std::mutex> hold(q.lock);
    if (!q.live.count(hwnd)) return;
  }
  if (hwnd->proc) hwnd->proc(hwnd, WM_DESTROY, 0, 0);
  std::lock_guard<std::mutex> hold(q.lock);
  q.live.erase(hwnd);
  // Messages still queued for the window go with it.
  for (auto it = q.posted.begin(); it != q.posted.end();) it = (it->hwnd == hwnd) ? q.posted.erase(it) : it + 1;
  delete hwnd;
}

BOOL IsWindow(HWND hwnd) {
  MainQueue& q = Queue();
  std::lock_guard<std::mutex> hold(q.lock);
  return hwnd && q.live.count(hwnd) ? TRUE : FALSE;
}

BOOL PostMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  MainQueue& q = Queue();
  {
    std::lock_guard<std::mutex> hold(q.lock);
    if (!hwnd || !q.live.count(hwnd)) return FALSE;
    q.posted.push_back(MSG{hwnd, msg, wParam, lParam});
  }
  q.wake.notify_all();
  return TRUE;
}

BOOL PeekMessage(MSG* out, UINT removeFlag) {
  MainQueue& q = Queue();
  std::lock_guard<std::mutex> hold(q.lock);
  if (q.posted.empty()) return FALSE;
  *out = q.posted.front();
  if (removeFlag & PM_REMOVE) q.posted.pop_front();
  return TRUE;
}

LRESULT DispatchMessage(const MSG* msg) {
  if (!msg->hwnd || !IsWindow(msg->hwnd) || !msg->hwnd->proc) return 0;
  return msg->hwnd->proc(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

void PostQuitMessage(int exitCode) {
  MainQueue& q = Queue();
  {
    std::lock_guard<std::mutex> hold(q.lock);
    q.posted.push_back(MSG{nullptr, WM_QUIT, static_cast<WPARAM>(exitCode), 0});
  }
  q.wake.notify_all();
}

void WaitMessage() {
  MainQueue& q = Queue();
  std::unique_lock<std::mutex> hold(q.lock);
  q.wake.wait(hold, [&] { return !q.posted.empty(); });
}
