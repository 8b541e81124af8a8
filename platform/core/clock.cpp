#include "platform/core/clock.h"

#include <atomic>
#include <ctime>
#include <thread>

namespace {
// The clock's state: the fake clock, when a test has switched to it.
struct ClockState {
  std::atomic<bool> fake{false};
  std::atomic<DWORD> fakeNow{0};
};
ClockState& State() {
  static ClockState state;
  return state;
}
}  // namespace

DWORD timeGetTime() {
  ClockState& s = State();
  if (s.fake.load(std::memory_order_acquire)) return s.fakeNow.load(std::memory_order_acquire);
  // Since boot, not since process start: the clock seeds the random numbers, and a
  // process-relative count would give almost the same seed in every run.
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  uint64_t ms = static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u;
  return static_cast<DWORD>(ms);
}

uint64_t MonotonicMicros() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<uint64_t>(ts.tv_sec) * 1000000u + static_cast<uint64_t>(ts.tv_nsec) / 1000u;
}

void Sleep(DWORD ms) {
  ClockState& s = State();
  if (s.fake.load(std::memory_order_acquire)) {
    s.fakeNow.fetch_add(ms, std::memory_order_acq_rel);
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
  ClockState& s = State();
  s.fakeNow.store(start, std::memory_order_release);
  s.fake.store(true, std::memory_order_release);
}
void FakeClockDisable() { State().fake.store(false, std::memory_order_release); }
void FakeClockAdvance(DWORD ms) { State().fakeNow.fetch_add(ms, std::memory_order_acq_rel); }
bool FakeClockEnabled() { return State().fake.load(std::memory_order_acquire); }
