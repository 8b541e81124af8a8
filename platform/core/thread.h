#pragma once
// System threads that are gone once they are joined.
//
// std::thread::join returns as soon as the system has freed the thread's
// stack, which it signals a little before it takes the thread off the
// process's list of threads; on a busy machine the ended thread can stay
// listed for milliseconds after the join. A close that joins its thread must
// leave the process with exactly the threads it had before the open, so
// SystemThread::Join waits for that last step too.
#include <functional>
#include <memory>
#include <thread>

class SystemThread {
 public:
  SystemThread() = default;
  SystemThread(SystemThread&&) noexcept = default;
  // The target must not hold a joinable thread (as with std::thread).
  SystemThread& operator=(SystemThread&&) noexcept = default;

  // Starts `body` on a new thread. False, and no thread, when the system
  // cannot create one or a thread is held already.
  bool Start(std::function<void()> body);
  // True from a successful Start until Join.
  bool Joinable() const { return m_Thread.joinable(); }
  // Any other thread: returns once `body` has returned and the system has
  // released the thread. Nothing when no thread is held.
  void Join();

 private:
  std::thread m_Thread;
  // The system's id of the thread, written by the thread before `body` runs
  // and read after the join; on the heap so that a move cannot lose it.
  std::unique_ptr<int> m_pTask;
};
