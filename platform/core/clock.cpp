#include "platform/core/clock.h"

#include <atomic>
#include <ctime>
#include <thread>

namespace {
std::atomic<bool> g_fake{false};
std::atomic<DWORD> g_fakeNow{0};
}  // namespace

DWORD timeGetTime() {
  if (g_fake.load(std::memory_order_acquire)) return g_fakeNow.load(std::memory_order_acquire);
  // Since boot, not since process start: the clock seeds the random numbers, and a
  // process-relative count would give almost the same seed in every run.
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  uint64_t ms = static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u;
  return static_cast<DWORD>(ms);
}

void Sleep(DWORD ms) {
  if (g_fake.load(std::memory_order_acquire)) {
    g_fakeNow.fetch_add(ms, std::memory_order_acq_rel);
    // Let other threads run, so that a polling loop on one thread cannot starve
    // the thread it waits for.
    std::this_thread::yield();
    return;
  }
  timespec ts{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000L};
  while (nanosleep(&ts, &ts) != 0) {
  }
}

void FakeClockEnable(DWORD start) {
  g_fakeNow.store(start, std::memory_order_release);
  g_fake.store(true, std::memory_order_release);
}
void FakeClockDisable() { g_fake.store(false, std::memory_order_release); }
void FakeClockAdvance(DWORD ms) { g_fakeNow.fetch_add(ms, std::memory_order_acq_rel); }
bool FakeClockEnabled() { return g_fake.load(std::memory_order_acquire); }
