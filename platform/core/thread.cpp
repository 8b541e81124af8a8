#include "platform/core/thread.h"

#include <sched.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <system_error>

namespace {

// Waits until the system no longer lists `task` among the process's threads.
// The thread has already run to its end, so this is only the system finishing
// its exit; the bound only guards against a thread kept as a zombie by a
// tracer, which a debugger releases at its leisure.
void WaitTaskReleased(int task) {
  char path[48];
  std::snprintf(path, sizeof path, "/proc/self/task/%d", task);
  // About two seconds of 100-microsecond naps after a few yields.
  for (int round = 0; round < 64 + 20000 && access(path, F_OK) == 0; ++round) {
    if (round < 64) {
      sched_yield();
      continue;
    }
    timespec nap{0, 100000};
    nanosleep(&nap, nullptr);
  }
}

}  // namespace

bool SystemThread::Start(std::function<void()> body) {
  if (m_Thread.joinable()) return false;
  auto task = std::make_unique<int>(0);
  int* slot = task.get();
  try {
    m_Thread = std::thread([slot, body = std::move(body)] {
      *slot = static_cast<int>(gettid());
      body();
    });
  } catch (const std::system_error&) {
    return false;
  }
  m_pTask = std::move(task);
  return true;
}

void SystemThread::Join() {
  if (!m_Thread.joinable()) return;
  m_Thread.join();
  if (m_pTask && *m_pTask) WaitTaskReleased(*m_pTask);
  m_pTask.reset();
}
