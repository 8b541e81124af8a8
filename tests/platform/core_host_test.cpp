/*
 * Sets environment variables and checks how the host layer reads the seed, the fake clock and the
 * show command. Each variable is unset after its checks so that later tests in the process don't
 * inherit it.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/core/host.h"

TEST(HostSettings, SeedFakeClockAndShowCommand) {
  struct Seed {
    const char* value;  // null: unset
    bool set;
    unsigned seed;
  };
  // Only a whole decimal number that fits 32 bits counts; 0 is a real seed, distinct from none.
  const Seed seeds[] = {
      {nullptr, false, 0},      {"", false, 0},   {"42", true, 42},  {"4294967295", true, 4294967295u},
      {"4294967296", false, 0}, {"-1", false, 0}, {"12a", false, 0}, {"0", true, 0}};
  for (const Seed& s : seeds) {
    if (s.value) {
      setenv("VELLUMTIDE_SEED", s.value, 1);
    } else {
      unsetenv("VELLUMTIDE_SEED");
    }
    // No row expects 99, so an accepted seed that was not stored would be noticed.
    unsigned seed = 99;
    EXPECT_EQ(PlatformSeed(seed), s.set) << (s.value ? s.value : "unset");
    if (s.set) {
      EXPECT_EQ(seed, s.seed);
    }
  }
  unsetenv("VELLUMTIDE_SEED");

  setenv("VELLUMTIDE_FAKE_CLOCK", "1", 1);
  PlatformSetHeadless(true);
  EXPECT_TRUE(PlatformFakeClock());
  PlatformSetHeadless(false);
  EXPECT_FALSE(PlatformFakeClock());  // a window runs on the real clock
  PlatformSetHeadless(true);
  setenv("VELLUMTIDE_FAKE_CLOCK", "yes", 1);
  EXPECT_FALSE(PlatformFakeClock());
  unsetenv("VELLUMTIDE_FAKE_CLOCK");

  EXPECT_EQ(PlatformShowCommand(), 1);
  setenv("VELLUMTIDE_SHOWCMD", "5", 1);
  EXPECT_EQ(PlatformShowCommand(), 5);
  setenv("VELLUMTIDE_SHOWCMD", "x", 1);
  // Text that is no number gives 1, the same as unset.
  EXPECT_EQ(PlatformShowCommand(), 1);
  unsetenv("VELLUMTIDE_SHOWCMD");
}
