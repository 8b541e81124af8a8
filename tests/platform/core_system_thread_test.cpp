// A joined SystemThread is gone from the process's list of threads, also when
// the system is slow to finish the thread's exit.
#include <gtest/gtest.h>

#include <atomic>

#include "platform/core/thread.h"
#include "tests/support/thread_count.h"

namespace {

TEST(SystemThread, AJoinedThreadIsNoLongerListed) {
  // A sanitizer starts its own helper thread with the process's second thread.
  SystemThread first;
  ASSERT_TRUE(first.Start([] {}));
  first.Join();
  size_t before = ListedThreads();
  // A plain std::thread join leaves the thread listed in a good share of
  // rounds on an idle machine: enough rounds show a join that returns early.
  int stillListed = 0;
  std::atomic<int> ran{0};
  for (int i = 0; i < 2000; ++i) {
    SystemThread t;
    ASSERT_TRUE(t.Start([&] { ran.fetch_add(1); }));
    EXPECT_TRUE(t.Joinable());
    t.Join();
    EXPECT_FALSE(t.Joinable());
    if (ListedThreads() != before) ++stillListed;
  }
  EXPECT_EQ(stillListed, 0);
  EXPECT_EQ(ran.load(), 2000);
}

TEST(SystemThread, AMovedHandleJoinsTheThreadItTook) {
  std::atomic<bool> go{false};
  SystemThread a;
  ASSERT_TRUE(a.Start([&] {
    while (!go) std::this_thread::yield();
  }));
  EXPECT_FALSE(a.Start([] {}));  // one thread at a time
  SystemThread b = std::move(a);
  EXPECT_FALSE(a.Joinable());
  go = true;
  b.Join();
  b.Join();  // nothing left to join
  EXPECT_FALSE(b.Joinable());
}

}  // namespace
