#include "platform/core/host.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

namespace {
// -1: decide from the environment; 0 or 1: forced.
std::atomic<int> g_forced{-1};
}  // namespace

std::string PlatformSetting(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::string(v) : std::string();
}

bool PlatformHeadless() {
  int f = g_forced.load();
  if (f >= 0) return f == 1;
  if (PlatformSetting("VELLUMTIDE_HEADLESS") == "1") return true;
  return PlatformSetting("DISPLAY").empty() && PlatformSetting("WAYLAND_DISPLAY").empty();
}

void PlatformSetHeadless(bool headless) { g_forced.store(headless ? 1 : 0); }
void PlatformResetHeadless() { g_forced.store(-1); }
