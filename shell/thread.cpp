/*
 * Runs a routine on a system thread and lets other threads start it, serve its requests, hold it
 * and end it. The state is a set of flags under m_Lock. Two kinds of waiter need two kinds of
 * wake: m_Wake rouses a held worker or an owner waiting for requests, while WakeThread rouses the
 * holder, which waits in WaitServingSent. t_self tells a worker which Thread it runs in, so that
 * its own waits can count as held.
 */
#include "shell/thread.h"

#include "platform/core/clock.h"
#include "platform/window/message.h"

Thread thGame;
Thread thEvent;

namespace {
// The Thread the calling worker runs in; null on the main thread.
thread_local Thread* t_self = nullptr;
}  // namespace

void Thread::Run(Routine routine) {
  t_self = this;
  routine();
  DWORD holder;
  {
    std::lock_guard<std::mutex> hold(m_Lock);
    m_bRunning = false;
    m_bHeld = false;
    holder = m_dwHolder;
  }
  m_Wake.notify_all();
  if (holder) WakeThread(holder);
}

bool Thread::Start(Routine routine) {
  std::lock_guard<std::mutex> hold(m_Lock);
  if (m_bClosed || m_hThread.Joinable()) return false;
  m_MsgList.clear();
  m_bRunning = true;
  m_bHeld = false;
  SystemThread th;
  DWORD id = 0;
  // m_Lock stays held until the handle and id are stored. Even a routine that returns at once
  // blocks at the end of Run until then, so its m_bRunning = false cannot come too early.
  if (!StartThreadWithQueue(th, id, [this, routine] { Run(routine); })) {
    m_bRunning = false;
    return false;
  }
  m_hThread = std::move(th);
  m_dwThreadId = id;
  return true;
}

void Thread::PostMsg(int kind, int param1, int param2, const std::string& text) {
  ThreadMsg msg{kind, param1, param2, text};
  {
    std::lock_guard<std::mutex> hold(m_Lock);
    m_MsgList.push_back(std::move(msg));
  }
  m_Wake.notify_all();
}

bool Thread::TakeMsg(ThreadMsg& out) {
  std::lock_guard<std::mutex> hold(m_Lock);
  if (m_MsgList.empty()) return false;
  out = std::move(m_MsgList.front());
  m_MsgList.pop_front();
  return true;
}

bool Thread::WaitRequestOrEnd() {
  Thread* self = t_self != this ? t_self : nullptr;
  if (self) self->EnterSafeWait();
  bool ended;
  {
    std::unique_lock<std::mutex> hold(m_Lock);
    // A routine that posts and then returns gives true with requests still in the list, so the end
    // does not mean that the list is empty.
    m_Wake.wait(hold, [this] { return !m_MsgList.empty() || !m_bRunning; });
    ended = !m_bRunning;
  }
  if (self) self->LeaveSafeWait();
  return ended;
}

bool Thread::HasEnded() {
  std::lock_guard<std::mutex> hold(m_Lock);
  return !m_bRunning;
}

void Thread::CloseHandle() {
  SystemThread handle;
  {
    std::lock_guard<std::mutex> hold(m_Lock);
    handle = std::move(m_hThread);
  }
  // Joined outside the lock, because Run needs m_Lock after the routine returns; joining under it
  // could block both threads for good.
  if (handle.Joinable()) handle.Join();
}

bool Thread::HasHandle() {
  std::lock_guard<std::mutex> hold(m_Lock);
  return m_hThread.Joinable();
}

bool Thread::IsClosed() {
  std::lock_guard<std::mutex> hold(m_Lock);
  return m_bClosed;
}

bool Thread::HeldOrIdle() {
  std::lock_guard<std::mutex> hold(m_Lock);
  return !m_bRunning || m_bHeld;
}

void Thread::EnterSafeWait() {
  DWORD holder;
  {
    std::lock_guard<std::mutex> hold(m_Lock);
    m_bHeld = true;
    holder = m_bHoldAsked ? m_dwHolder : 0;
  }
  if (holder) WakeThread(holder);
}

void Thread::LeaveSafeWait() {
  std::unique_lock<std::mutex> hold(m_Lock);
  // The test and the clearing of m_bHeld share one lock, so a Suspend cannot slip in between and
  // take a leaving worker for held.
  m_Wake.wait(hold, [this] { return !m_bHoldAsked; });
  m_bHeld = false;
}

void WorkerHoldPoint() {
  Thread* t = t_self;
  if (!t) return;
  DWORD holder;
  {
    std::lock_guard<std::mutex> hold(t->m_Lock);
    if (!t->m_bHoldAsked) return;
    t->m_bHeld = true;
    holder = t->m_dwHolder;
  }
  if (holder) WakeThread(holder);
  std::unique_lock<std::mutex> hold(t->m_Lock);
  t->m_Wake.wait(hold, [t] { return !t->m_bHoldAsked; });
  t->m_bHeld = false;
}

bool Thread::Suspend() {
  {
    std::lock_guard<std::mutex> hold(m_Lock);
    // Asked also when nothing runs, so a thread started meanwhile holds at its
    // first safe point.
    m_bHoldAsked = true;
    m_dwHolder = GetCurrentThreadId();
  }
  // The worker may be inside a SendMessage to this thread, as PresentFrame can be, and reaches its
  // safe point only when that is answered.
  WaitServingSent([this] { return HeldOrIdle(); });
  return true;
}

bool Thread::Resume() {
  {
    std::lock_guard<std::mutex> hold(m_Lock);
    m_bHoldAsked = false;
  }
  m_Wake.notify_all();
  return true;
}

void Thread::Exit() {
  SystemThread handle;
  DWORD id;
  {
    std::lock_guard<std::mutex> hold(m_Lock);
    m_bClosed = true;
    if (!m_hThread.Joinable()) return;
    handle = std::move(m_hThread);
    id = m_dwThreadId;
    m_dwHolder = GetCurrentThreadId();
  }
  // A held worker waits on m_Wake and would not get to its WM_QUIT, so the hold is released first.
  if (!HasEnded()) Resume();
  // The queue exists from Start on, so the first post normally succeeds; the
  // retry stays for a thread whose queue is not there yet.
  while (!PostThreadMessage(id, WM_QUIT, 0, 0)) {
    if (HasEnded()) break;
    Sleep(1);
  }
  WaitServingSent([this] { return HasEnded(); });
  handle.Join();
}

void SuspendWorkers() {
  thGame.Suspend();
  thEvent.Suspend();
}

void ResumeWorkers() {
  thGame.Resume();
  thEvent.Resume();
}
