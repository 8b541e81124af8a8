#include "platform/window/message.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "platform/window/pump.h"
#include "platform/window/pump_backend.h"

// A window handle is a number that is never reused, so a stale handle can never
// reach a newer window; it is never dereferenced.
struct WindowObject;

namespace {

struct SentRequest {
  HWND hwnd = nullptr;
  UINT msg = 0;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
  const std::function<void()>* fn = nullptr;  // a request to run code, not a message
  LRESULT result = 0;
  bool done = false;
  bool served = false;  // the owner ran it (false: answered because it went away)
};

struct ThreadQueue {
  DWORD id = 0;
  std::condition_variable wake;
  std::deque<MSG> posted;
  std::deque<std::shared_ptr<SentRequest>> sent;
  // Moves at every post, send and WakeThread, so a waiter that read it before
  // testing its condition cannot miss a wake that came after.
  uint64_t serial = 0;
};

struct Window {
  WNDPROC proc = nullptr;
  DWORD owner = 0;
  bool destroying = false;
  WindowDestroyedFn destroyed = nullptr;
};

// One lock for the whole core: the traffic is a few messages per frame, and a
// single lock leaves no order of locks to get wrong.
struct Core {
  std::mutex lock;
  std::condition_variable sentDone;
  std::unordered_map<DWORD, std::shared_ptr<ThreadQueue>> queues;
  std::unordered_map<uintptr_t, Window> windows;
  uintptr_t nextWindow = 1;
  DWORD mainThread = 0;
  const PumpBackend* backend = nullptr;
  std::vector<PumpPassHook> passHooks;
  std::vector<PumpEventHook> eventHooks;
  std::atomic<DWORD> nextThread{1};  // taken without the lock
};

// Never destroyed: threads may still end (and release their queues) while the
// process runs its exit handlers.
Core& C() {
  static Core* core = new Core;
  return *core;
}

uintptr_t Key(HWND hwnd) { return reinterpret_cast<uintptr_t>(hwnd); }

void FinishRequest(SentRequest& req, LRESULT result) {
  req.result = result;
  req.done = true;
}

// Core lock held. The queue leaves the registry; whatever was sent to it is
// answered with 0, and the windows of its thread are gone.
void ReleaseQueueLocked(Core& c, const std::shared_ptr<ThreadQueue>& q) {
  c.queues.erase(q->id);
  for (auto& req : q->sent) FinishRequest(*req, 0);
  q->sent.clear();
  q->posted.clear();
  for (auto it = c.windows.begin(); it != c.windows.end();) it = it->second.owner == q->id ? c.windows.erase(it) : ++it;
  if (c.mainThread == q->id) {
    c.mainThread = 0;
    c.backend = nullptr;
  }
}

// Owns the calling thread's queue and gives it up when the thread ends.
struct QueueHolder {
  std::shared_ptr<ThreadQueue> queue;
  ~QueueHolder() {
    if (!queue) return;
    Core& c = C();
    std::lock_guard<std::mutex> hold(c.lock);
    ReleaseQueueLocked(c, queue);
    c.sentDone.notify_all();
  }
};

thread_local DWORD t_threadId = 0;
thread_local QueueHolder t_queue;

DWORD NewThreadId() { return C().nextThread.fetch_add(1); }

ThreadQueue& CurrentQueue() {
  if (!t_queue.queue) {
    Core& c = C();
    DWORD id = GetCurrentThreadId();
    std::lock_guard<std::mutex> hold(c.lock);
    auto q = std::make_shared<ThreadQueue>();
    q->id = id;
    c.queues[q->id] = q;
    t_queue.queue = q;
  }
  return *t_queue.queue;
}

// Core lock held. The queue of a thread, or null.
ThreadQueue* FindQueueLocked(Core& c, DWORD id) {
  auto it = c.queues.find(id);
  return it == c.queues.end() ? nullptr : it->second.get();
}

// Core lock held: moves the serial and wakes the queue's waiter. Returns the
// backend to wake after the lock is released, when the queue is the main one.
const PumpBackend* SignalLocked(Core& c, ThreadQueue& q) {
  ++q.serial;
  q.wake.notify_all();
  return q.id == c.mainThread ? c.backend : nullptr;
}

void WakeBackend(const PumpBackend* b) {
  if (b && b->wake) b->wake();
}

bool IsMainThread(const Core& c, const ThreadQueue& q) { return c.mainThread != 0 && c.mainThread == q.id; }

// Owner thread: answers every sent message waiting in its queue. The handlers
// run without the lock; a handler may look at the queue again.
void ServeSent(ThreadQueue& q) {
  Core& c = C();
  std::unique_lock<std::mutex> hold(c.lock);
  while (!q.sent.empty()) {
    std::shared_ptr<SentRequest> req = q.sent.front();
    q.sent.pop_front();
    WNDPROC proc = nullptr;
    if (!req->fn) {
      auto it = c.windows.find(Key(req->hwnd));
      if (it != c.windows.end()) proc = it->second.proc;
    }
    hold.unlock();
    LRESULT r = 0;
    if (req->fn)
      (*req->fn)();
    else if (proc)
      r = proc(req->hwnd, req->msg, req->wParam, req->lParam);
    hold.lock();
    req->served = true;
    FinishRequest(*req, r);
    c.sentDone.notify_all();
  }
}

// Read before a condition is tested, so a wake that comes after the test moves
// it and the wait does not start.
uint64_t Serial(ThreadQueue& q) {
  Core& c = C();
  std::lock_guard<std::mutex> hold(c.lock);
  return q.serial;
}

// One pass of the calling thread's pump: sent messages, and on the main thread
// the pass hooks and the window system's events.
void PumpPass(ThreadQueue& q) {
  ServeSent(q);
  Core& c = C();
  const PumpBackend* backend = nullptr;
  {
    std::lock_guard<std::mutex> hold(c.lock);
    if (!IsMainThread(c, q)) return;
    backend = c.backend;
  }
  RunPumpPassHooks();
  if (backend && backend->poll) backend->poll();
}

// Blocks until `ready` (tested under the core lock) holds or, with a timeout,
// until it runs out. On the main thread the window system's wait is used, and
// its events are handled as they come.
template <class Ready>
void BlockUntil(ThreadQueue& q, Ready ready, DWORD timeoutMs) {
  Core& c = C();
  std::unique_lock<std::mutex> hold(c.lock);
  if (ready()) return;
  const PumpBackend* backend = IsMainThread(c, q) ? c.backend : nullptr;
  if (backend && backend->wait) {
    hold.unlock();
    backend->wait(timeoutMs);
    return;
  }
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    // Without a window-system wait, a main thread still looks for its events
    // (signals, headless) every 100 ms.
    auto slice = std::chrono::milliseconds(backend ? 100 : 1000 * 3600);
    auto until = std::chrono::steady_clock::now() + slice;
    if (timeoutMs != PUMP_WAIT_FOREVER) until = std::min(until, deadline);
    bool got = q.wake.wait_until(hold, until, ready);
    if (got) return;
    if (timeoutMs != PUMP_WAIT_FOREVER && std::chrono::steady_clock::now() >= deadline) return;
    if (backend && backend->poll) {
      hold.unlock();
      backend->poll();
      hold.lock();
    }
  }
}

}  // namespace

DWORD GetCurrentThreadId() {
  if (t_threadId == 0) t_threadId = NewThreadId();
  return t_threadId;
}

HWND CreateMessageWindow(WNDPROC proc) {
  ThreadQueue& q = CurrentQueue();
  Core& c = C();
  std::lock_guard<std::mutex> hold(c.lock);
  uintptr_t id = c.nextWindow++;
  c.windows[id] = Window{proc, q.id, false, nullptr};
  return reinterpret_cast<HWND>(id);
}

void SetWindowDestroyedHook(HWND hwnd, WindowDestroyedFn fn) {
  Core& c = C();
  std::lock_guard<std::mutex> hold(c.lock);
  auto it = c.windows.find(Key(hwnd));
  if (it != c.windows.end()) it->second.destroyed = fn;
}

void DestroyWindow(HWND hwnd) {
  Core& c = C();
  WNDPROC proc = nullptr;
  {
    std::lock_guard<std::mutex> hold(c.lock);
    auto it = c.windows.find(Key(hwnd));
    if (it == c.windows.end() || it->second.destroying || it->second.owner != GetCurrentThreadId()) return;
    it->second.destroying = true;
    proc = it->second.proc;
  }
  if (proc) proc(hwnd, WM_DESTROY, 0, 0);
  WindowDestroyedFn destroyed = nullptr;
  {
    std::lock_guard<std::mutex> hold(c.lock);
    auto it = c.windows.find(Key(hwnd));
    if (it != c.windows.end()) destroyed = it->second.destroyed;
  }
  if (destroyed) destroyed(hwnd);
  std::lock_guard<std::mutex> hold(c.lock);
  auto it = c.windows.find(Key(hwnd));
  if (it == c.windows.end()) return;
  DWORD owner = it->second.owner;
  c.windows.erase(it);
  if (ThreadQueue* q = FindQueueLocked(c, owner)) {
    auto& posted = q->posted;
    posted.erase(std::remove_if(posted.begin(), posted.end(), [&](const MSG& m) { return m.hwnd == hwnd; }),
                 posted.end());
    for (auto r = q->sent.begin(); r != q->sent.end();) {
      if ((*r)->hwnd == hwnd && !(*r)->fn) {
        FinishRequest(**r, 0);
        r = q->sent.erase(r);
      } else {
        ++r;
      }
    }
  }
  c.sentDone.notify_all();
}

BOOL IsWindow(HWND hwnd) {
  Core& c = C();
  std::lock_guard<std::mutex> hold(c.lock);
  return hwnd && c.windows.count(Key(hwnd)) ? TRUE : FALSE;
}

namespace {

// Appends a posted message to the queue of `hwnd`'s owner, or with no window to
// the queue of `threadId`. FALSE when the window or the queue does not exist.
BOOL Post(HWND hwnd, DWORD threadId, UINT msg, WPARAM wParam, LPARAM lParam) {
  Core& c = C();
  const PumpBackend* wake = nullptr;
  {
    std::lock_guard<std::mutex> hold(c.lock);
    if (hwnd) {
      auto it = c.windows.find(Key(hwnd));
      if (it == c.windows.end()) return FALSE;
      threadId = it->second.owner;
    }
    ThreadQueue* q = FindQueueLocked(c, threadId);
    if (!q) return FALSE;
    q->posted.push_back(MSG{hwnd, msg, wParam, lParam});
    wake = SignalLocked(c, *q);
  }
  WakeBackend(wake);
  return TRUE;
}

// Core lock held by `hold`: hands `req` to the owner of `q` and blocks until it
// has been answered.
void SendAndWait(std::unique_lock<std::mutex>& hold, ThreadQueue& q, const std::shared_ptr<SentRequest>& req) {
  Core& c = C();
  q.sent.push_back(req);
  const PumpBackend* wake = SignalLocked(c, q);
  hold.unlock();
  WakeBackend(wake);
  hold.lock();
  c.sentDone.wait(hold, [&] { return req->done; });
}

}  // namespace

BOOL PostMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return hwnd ? Post(hwnd, 0, msg, wParam, lParam) : FALSE;
}

BOOL PostThreadMessage(DWORD threadId, UINT msg, WPARAM wParam, LPARAM lParam) {
  return Post(nullptr, threadId, msg, wParam, lParam);
}

LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  Core& c = C();
  std::unique_lock<std::mutex> hold(c.lock);
  auto it = hwnd ? c.windows.find(Key(hwnd)) : c.windows.end();
  if (it == c.windows.end()) return 0;
  if (it->second.owner == GetCurrentThreadId()) {
    WNDPROC proc = it->second.proc;
    hold.unlock();
    return proc ? proc(hwnd, msg, wParam, lParam) : 0;
  }
  ThreadQueue* q = FindQueueLocked(c, it->second.owner);
  if (!q) return 0;
  auto req = std::make_shared<SentRequest>();
  req->hwnd = hwnd;
  req->msg = msg;
  req->wParam = wParam;
  req->lParam = lParam;
  SendAndWait(hold, *q, req);
  return req->result;
}

bool RunOnMainThread(const std::function<void()>& fn) {
  Core& c = C();
  std::unique_lock<std::mutex> hold(c.lock);
  if (c.mainThread == 0) return false;
  if (c.mainThread == GetCurrentThreadId()) {
    hold.unlock();
    fn();
    return true;
  }
  ThreadQueue* q = FindQueueLocked(c, c.mainThread);
  if (!q) return false;
  auto req = std::make_shared<SentRequest>();
  req->fn = &fn;
  SendAndWait(hold, *q, req);
  return req->served;
}

BOOL PeekMessage(MSG* out, UINT removeFlag) {
  ThreadQueue& q = CurrentQueue();
  PumpPass(q);
  Core& c = C();
  std::lock_guard<std::mutex> hold(c.lock);
  if (q.posted.empty()) return FALSE;
  *out = q.posted.front();
  if (removeFlag & PM_REMOVE) q.posted.pop_front();
  return TRUE;
}

BOOL GetMessage(MSG* out) {
  for (;;) {
    if (PeekMessage(out, PM_REMOVE)) return out->message == WM_QUIT ? FALSE : TRUE;
    WaitMessage();
  }
}

LRESULT DispatchMessage(const MSG* msg) {
  if (!msg->hwnd) return 0;
  Core& c = C();
  WNDPROC proc = nullptr;
  {
    std::lock_guard<std::mutex> hold(c.lock);
    auto it = c.windows.find(Key(msg->hwnd));
    if (it == c.windows.end() || it->second.owner != GetCurrentThreadId()) return 0;
    proc = it->second.proc;
  }
  return proc ? proc(msg->hwnd, msg->message, msg->wParam, msg->lParam) : 0;
}

void PostQuitMessage(int exitCode) {
  ThreadQueue& q = CurrentQueue();
  Core& c = C();
  std::lock_guard<std::mutex> hold(c.lock);
  q.posted.push_back(MSG{nullptr, WM_QUIT, static_cast<WPARAM>(exitCode), 0});
  ++q.serial;
}

void WaitMessage() {
  ThreadQueue& q = CurrentQueue();
  uint64_t seen = Serial(q);
  PumpPass(q);
  BlockUntil(
      q, [&] { return !q.posted.empty() || !q.sent.empty() || q.serial != seen; }, PUMP_WAIT_FOREVER);
}

void WaitServingSent(const std::function<bool()>& done) {
  ThreadQueue& q = CurrentQueue();
  for (;;) {
    uint64_t seen = Serial(q);
    PumpPass(q);
    if (done()) return;
    BlockUntil(
        q, [&] { return !q.sent.empty() || q.serial != seen; }, PUMP_WAIT_FOREVER);
  }
}

void ModalPumpStep(DWORD timeoutMs) {
  ThreadQueue& q = CurrentQueue();
  uint64_t seen = Serial(q);
  PumpPass(q);
  BlockUntil(
      q, [&] { return !q.sent.empty() || q.serial != seen; }, timeoutMs);
  ServeSent(q);
}

void ModalPass() {
  ThreadQueue& q = CurrentQueue();
  ServeSent(q);
  Core& c = C();
  {
    std::lock_guard<std::mutex> hold(c.lock);
    if (!IsMainThread(c, q)) return;
  }
  RunPumpPassHooks();
}

void WakeThread(DWORD threadId) {
  Core& c = C();
  const PumpBackend* wake = nullptr;
  {
    std::lock_guard<std::mutex> hold(c.lock);
    ThreadQueue* q = FindQueueLocked(c, threadId);
    if (!q) return;
    wake = SignalLocked(c, *q);
  }
  WakeBackend(wake);
}

void WakeMainThread() {
  DWORD main = MainThreadId();
  if (main) WakeThread(main);
}

bool StartThreadWithQueue(SystemThread& out, DWORD& id, std::function<void()> body) {
  Core& c = C();
  auto q = std::make_shared<ThreadQueue>();
  q->id = NewThreadId();
  {
    std::lock_guard<std::mutex> hold(c.lock);
    c.queues[q->id] = q;
  }
  id = q->id;
  bool started = out.Start([q, body = std::move(body)] {
    t_threadId = q->id;
    t_queue.queue = q;
    body();
  });
  if (!started) {
    std::lock_guard<std::mutex> hold(c.lock);
    ReleaseQueueLocked(c, q);
    id = 0;
  }
  return started;
}

void SetMainPumpBackend(const PumpBackend* backend) {
  ThreadQueue& q = CurrentQueue();
  Core& c = C();
  std::lock_guard<std::mutex> hold(c.lock);
  c.mainThread = backend ? q.id : 0;
  c.backend = backend;
}

DWORD MainThreadId() {
  Core& c = C();
  std::lock_guard<std::mutex> hold(c.lock);
  return c.mainThread;
}

namespace {
template <class Hook>
void AddHook(std::vector<Hook>& list, Hook hook) {
  Core& c = C();
  std::lock_guard<std::mutex> hold(c.lock);
  if (hook && std::find(list.begin(), list.end(), hook) == list.end()) list.push_back(hook);
}
template <class Hook>
void RemoveHook(std::vector<Hook>& list, Hook hook) {
  Core& c = C();
  std::lock_guard<std::mutex> hold(c.lock);
  list.erase(std::remove(list.begin(), list.end(), hook), list.end());
}
template <class Hook>
std::vector<Hook> CopyHooks(const std::vector<Hook>& list) {
  Core& c = C();
  std::lock_guard<std::mutex> hold(c.lock);
  return list;
}
}  // namespace

void AddPumpEventHook(PumpEventHook hook) { AddHook(C().eventHooks, hook); }
void RemovePumpEventHook(PumpEventHook hook) { RemoveHook(C().eventHooks, hook); }
void AddPumpPassHook(PumpPassHook hook) { AddHook(C().passHooks, hook); }
void RemovePumpPassHook(PumpPassHook hook) { RemoveHook(C().passHooks, hook); }

void RunPumpPassHooks() {
  for (PumpPassHook h : CopyHooks(C().passHooks)) h();
}

void RunPumpEventHooks(const SDL_Event& event) {
  for (PumpEventHook h : CopyHooks(C().eventHooks)) h(event);
}
