#pragma once
// Ends the test program with a message when a test runs longer than it may, so
// a deadlock fails at once instead of hanging until the runner's timeout.
#include <condition_variable>
#include <mutex>
#include <thread>

class Watchdog {
 public:
  explicit Watchdog(int seconds = 20);
  ~Watchdog();
  Watchdog(const Watchdog&) = delete;
  Watchdog& operator=(const Watchdog&) = delete;

 private:
  std::mutex lock_;
  std::condition_variable cv_;
  bool done_ = false;
  std::thread thread_;
};
