#include "platform/core/random.h"

#include <cstdint>
#include <mutex>

namespace {
std::mutex g_lock;
uint32_t g_state = 1;
}  // namespace

int GameRand() {
  std::lock_guard<std::mutex> hold(g_lock);
  g_state = g_state * 214013u + 2531011u;
  return static_cast<int>((g_state >> 16) & 0x7FFF);
}

void GameSRand(unsigned int seed) {
  std::lock_guard<std::mutex> hold(g_lock);
  g_state = seed;
}
