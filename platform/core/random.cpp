/*
 * Hands out pseudo-random draws from one process-wide state behind a mutex. While a test queue is
 * active and filled, a draw takes its front value and the generator stands still; otherwise the
 * generator advances. Seeding leaves an active queue in place, and starting or ending a queue
 * leaves the generator's state alone.
 */
#include "platform/core/random.h"

#include <cstdint>
#include <deque>
#include <mutex>

namespace {
// The generator, and the test queue that stands in for it while it is active.
struct RandomState {
  std::mutex lock;
  uint32_t state = 1;
  long draws = 0;
  bool queued = false;
  bool ranDry = false;
  std::deque<int> queue;
};

RandomState& R() {
  static RandomState r;
  return r;
}
}  // namespace

int GameRand() {
  RandomState& r = R();
  std::lock_guard<std::mutex> hold(r.lock);
  ++r.draws;
  if (r.queued) {
    if (!r.queue.empty()) {
      const int v = r.queue.front();
      r.queue.pop_front();
      return v;
    }
    r.ranDry = true;
  }
  // Unsigned arithmetic wraps modulo 2^32, as the generator needs. From state 1 the new state is
  // 2745024, and its bits 16 to 30 give 41.
  r.state = r.state * 214013u + 2531011u;
  return static_cast<int>((r.state >> 16) & 0x7FFF);
}

void GameSRand(unsigned int seed) {
  RandomState& r = R();
  std::lock_guard<std::mutex> hold(r.lock);
  r.state = seed;
  r.draws = 0;
}

void GameRandQueue(std::vector<int> values) {
  RandomState& r = R();
  std::lock_guard<std::mutex> hold(r.lock);
  r.queue.assign(values.begin(), values.end());
  r.queued = true;
  r.ranDry = false;
  r.draws = 0;
}

bool GameRandQueueEnd() {
  RandomState& r = R();
  std::lock_guard<std::mutex> hold(r.lock);
  // Must be worked out before the fields are cleared; with no queue started the answer is false.
  const bool ok = r.queued && r.queue.empty() && !r.ranDry;
  r.queue.clear();
  r.queued = false;
  r.ranDry = false;
  return ok;
}

long GameRandDrawCount() {
  RandomState& r = R();
  std::lock_guard<std::mutex> hold(r.lock);
  return r.draws;
}
