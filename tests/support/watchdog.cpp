/*
 * Waits on a second thread for done_ or the time limit, and aborts the whole program if the limit
 * comes first.
 */
#include "tests/support/watchdog.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

Watchdog::Watchdog(int seconds) {
  const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = info ? std::string(info->test_suite_name()) + "." + info->name() : "?";
  thread_ = std::thread([this, seconds, name] {
    std::unique_lock<std::mutex> hold(lock_);
    if (!cv_.wait_for(hold, std::chrono::seconds(seconds), [this] { return done_; })) {
      std::fprintf(stderr, "watchdog: %s still runs after %d s: deadlock\n", name.c_str(), seconds);
      std::abort();
    }
  });
}

Watchdog::~Watchdog() {
  {
    std::lock_guard<std::mutex> hold(lock_);
    // Set under lock_, so the change cannot fall between the thread's test of done_ and its sleep,
    // which would lose the wake-up.
    done_ = true;
  }
  cv_.notify_all();
  thread_.join();
}
