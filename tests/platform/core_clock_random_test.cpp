/*
 * Checks the millisecond clock and the game's random numbers, both of which are global state. With
 * the fake clock enabled, time moves only through Sleep and FakeClockAdvance, so exact values can
 * be expected; it must be disabled again before real time is measured. Queued random values come
 * before the seeded generator, and ending the queue reports whether exactly its values were drawn.
 */
#include <gtest/gtest.h>

#include "platform/core/clock.h"
#include "platform/core/random.h"

TEST(Clock, FakeClockMovesOnlyBySleep) {
  FakeClockEnable(1000);
  EXPECT_EQ(timeGetTime(), 1000u);
  Sleep(16);
  EXPECT_EQ(timeGetTime(), 1016u);
  FakeClockAdvance(4);
  EXPECT_EQ(timeGetTime(), 1020u);
  FakeClockDisable();
}

TEST(Clock, ComparisonsSurviveTheWrap) {
  const DWORD beforeWrap = 0xFFFFFFF0u;
  const DWORD afterWrap = 0x00000010u;
  EXPECT_TRUE(TimeReached(afterWrap, beforeWrap));
  EXPECT_FALSE(TimeReached(beforeWrap, afterWrap));
  // Unsigned subtraction crosses the wrap: 0x10 - 0xFFFFFFF0 is 0x20 modulo 2^32.
  EXPECT_EQ(TimeElapsed(afterWrap, beforeWrap), 0x20u);
  FakeClockEnable(0xFFFFFFFFu);
  Sleep(2);
  EXPECT_EQ(timeGetTime(), 1u);
  FakeClockDisable();
}

TEST(Clock, RealClockAdvances) {
  DWORD a = timeGetTime();
  Sleep(2);
  EXPECT_GE(TimeElapsed(timeGetTime(), a), 1u);
}

TEST(Random, ClassicGeneratorSequence) {
  // state = state * 214013 + 2531011, result (state >> 16) & 0x7FFF.
  GameSRand(1);
  // From state 1: 214013 + 2531011 = 2745024, and shifted right by 16 that is 41.
  EXPECT_EQ(GameRand(), 41);
  EXPECT_EQ(GameRand(), 18467);
  EXPECT_EQ(GameRand(), 6334);
  GameSRand(12345);
  int first = GameRand();
  GameSRand(12345);
  EXPECT_EQ(GameRand(), first);
  for (int i = 0; i < 1000; ++i) {
    int r = GameRand();
    ASSERT_GE(r, 0);
    ASSERT_LE(r, GAME_RAND_MAX);
  }
}

TEST(Random, QueueGivesItsValuesThenReportsLeftoversAndDryDraws) {
  GameSRand(1);
  GameRandQueue({5, 70000, -3});
  // Queued values come back unchanged, even negative or above the generator's range.
  EXPECT_EQ(GameRand(), 5);
  EXPECT_EQ(GameRand(), 70000);
  EXPECT_EQ(GameRandDrawCount(), 2);
  EXPECT_FALSE(GameRandQueueEnd()) << "one value was left over";
  // Back on the generator, which the queue did not advance.
  EXPECT_EQ(GameRand(), 41);

  GameRandQueue({7});
  EXPECT_EQ(GameRand(), 7);
  EXPECT_EQ(GameRand(), 18467) << "a dry queue falls back to the generator";
  EXPECT_FALSE(GameRandQueueEnd()) << "the queue ran dry";

  GameRandQueue({1, 2});
  GameRand();
  GameRand();
  EXPECT_TRUE(GameRandQueueEnd());
  EXPECT_FALSE(GameRandQueueEnd()) << "no queue is running";
}
