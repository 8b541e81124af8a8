#pragma once
// The worker threads: `thGame` runs the frames, `thEvent` one event page of a
// stage at a time. A `Thread` owns one system thread at a time, with a message
// queue made before it runs, and a request list through which the thread that
// runs in it hands requests to its owner.
//
// Locks: `m_Lock` guards the list, the handle and the flags. It is never held
// while a message is sent, a request is served or a thread is waited for, and
// no other lock is taken under it.
//
// Holding the workers (the debug keys) is cooperative: a worker is held only at
// its safe points, WorkerHoldPoint between frames and at the top of each event
// pass, or while it waits in WaitRequestOrEnd, where it touches nothing.
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>

#include "platform/core/thread.h"
#include "platform/core/types.h"

enum THREADMSG {
  THREADMSG_STAGEBGM = 0,  // select the stage music m_strText and send WM_GAME_BGM (0, 2)
  THREADMSG_SE = 1,        // play system sound effect m_nParam1
};

struct ThreadMsg {
  int m_nKind;
  int m_nParam1;
  int m_nParam2;
  // A copy taken when the request was posted: the poster may change its own
  // text again before the owner serves the request.
  std::string m_strText;
};

class Thread {
 public:
  using Routine = void (*)();

  // Owner thread. Empties the request list and starts `routine` on a new
  // thread. False, storing nothing, when the system cannot create one, when
  // the previous thread's handle has not been closed, or when Exit has closed
  // this Thread (once shut-down has begun no page can start).
  bool Start(Routine routine);
  // The thread that runs in it: appends a request and wakes the owner. The
  // request keeps its own copy of `text`.
  void PostMsg(int kind, int param1, int param2, const std::string& text = std::string());
  // Owner: takes the oldest request; false when there is none. Serve it after
  // this returns (serving may send to the main window).
  bool TakeMsg(ThreadMsg& out);

  // Owner (the stage's event runner on the game thread): blocks, without
  // polling, until a request waits or the routine has really returned. True
  // when the routine has returned. While it blocks, the calling worker counts
  // as held; when a hold is asked for, it stays held on the way out.
  bool WaitRequestOrEnd();
  // True once the routine of the last Start has returned (or none was started).
  bool HasEnded();
  // Owner: closes the handle when it is still here (Exit may have taken it
  // first; whoever takes it closes it, exactly once). Call after the end.
  void CloseHandle();
  // True while a handle is held: a thread runs, or has ended unclosed.
  bool HasHandle();
  // True once Exit has run: Start refuses from then on.
  bool IsClosed();

  // Main thread. Suspend asks the thread to hold at its next safe point and
  // returns when it is held, or at once when none runs (one started before
  // Resume holds at its first safe point), serving sent messages meanwhile;
  // Resume lets it go on. Both return true.
  bool Suspend();
  bool Resume();

  // Main thread. Ends the thread: marks this Thread closed (also when no thread
  // runs), takes the handle out, releases a hold, posts WM_QUIT until it is
  // taken or the thread has ended, waits for the routine's return while serving
  // the messages other threads send to the main thread, and joins. With no
  // handle it returns at once.
  void Exit();

  // The calling worker's safe point: while a hold is asked for on its Thread it
  // counts itself held and blocks. Nothing on other threads.
  friend void WorkerHoldPoint();

  DWORD m_dwThreadId = 0;
  SystemThread m_hThread;
  std::deque<ThreadMsg> m_MsgList;
  std::mutex m_Lock;

 private:
  void Run(Routine routine);
  bool HeldOrIdle();
  void EnterSafeWait();
  void LeaveSafeWait();

  std::condition_variable m_Wake;
  bool m_bClosed = false;
  bool m_bRunning = false;  // started, and the routine has not returned
  bool m_bHoldAsked = false;
  bool m_bHeld = false;  // at a safe point, or waiting in WaitRequestOrEnd
  DWORD m_dwHolder = 0;  // the main thread waiting for the hold or the end
};

extern Thread thGame;
extern Thread thEvent;

void WorkerHoldPoint();

// Main thread, around the debug keys: hold thGame, then thEvent / release them
// in the same order.
void SuspendWorkers();
void ResumeWorkers();
