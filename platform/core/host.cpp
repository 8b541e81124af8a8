/*
 * Answers questions about the host from environment variables, which are looked up again on each
 * call. The one stored value is the forced headless choice, an atomic that outranks the
 * environment until it is reset. The fake clock depends on the headless answer too, so forcing
 * that choice can also switch the clock.
 */
#include "platform/core/host.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {
// The host's state: the headless choice a test forces.
struct HostState {
  // -1: decide from the environment; 0 or 1: forced.
  std::atomic<int> forced{-1};
};
// Built on first use, so a static initialiser in another file may already call in here.
HostState& State() {
  static HostState state;
  return state;
}
}  // namespace

std::string PlatformSetting(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::string(v) : std::string();
}

bool PlatformHeadless() {
  int f = State().forced.load();
  if (f >= 0) return f == 1;
  if (PlatformSetting("VELLUMTIDE_HEADLESS") == "1") return true;
  return PlatformSetting("DISPLAY").empty() && PlatformSetting("WAYLAND_DISPLAY").empty();
}

void PlatformSetHeadless(bool headless) { State().forced.store(headless ? 1 : 0); }
void PlatformResetHeadless() { State().forced.store(-1); }

namespace {
// A whole decimal number within 0..max, or false.
bool ParseWhole(const std::string& text, unsigned long long max, unsigned long long& out) {
  if (text.empty() || text.size() > 20) return false;
  unsigned long long v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + static_cast<unsigned>(c - '0');
    // Checked after each digit, so v is at most max before the next multiplication. With the
    // largest max used here, 4294967295, v * 10 + 9 fits easily in 64 bits.
    if (v > max) return false;
  }
  out = v;
  return true;
}
}  // namespace

bool PlatformSeed(unsigned int& seed) {
  std::string v = PlatformSetting("VELLUMTIDE_SEED");
  if (v.empty()) return false;
  unsigned long long n = 0;
  if (!ParseWhole(v, 0xFFFFFFFFull, n)) {
    std::fprintf(stderr, "vellumtide: VELLUMTIDE_SEED=%s is not a number from 0 to 4294967295; ignored\n", v.c_str());
    return false;
  }
  seed = static_cast<unsigned int>(n);
  return true;
}

bool PlatformFakeClock() { return PlatformHeadless() && PlatformSetting("VELLUMTIDE_FAKE_CLOCK") == "1"; }

int PlatformShowCommand() {
  unsigned long long n = 0;
  // A code above 11 falls back like a malformed one: "12" gives 1, "3" gives 3.
  if (!ParseWhole(PlatformSetting("VELLUMTIDE_SHOWCMD"), 11, n)) return 1;
  return static_cast<int>(n);
}
