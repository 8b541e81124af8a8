/*
 * Exercises the one shared mixer through its free functions: open in a mode, add sources, render,
 * close. In Pull mode the test itself asks for each block, so sums and frame counts can be checked
 * exactly. The last test instead asks for a device while headless and waits for frames to be
 * rendered as time passes. The mixer counts its users, so each test must balance its opens with
 * closes or the next one inherits a running mixer.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/audio/mixer.h"
#include "platform/core/clock.h"
#include "platform/core/host.h"

namespace {

// Adds a constant level and notes where each block started.
class LevelSource : public MixerSource {
 public:
  explicit LevelSource(float level) : level_(level) {}
  void MixInto(float* out, int frames) override {
    starts.push_back(MixerFramesRendered());
    // Adds to the block instead of overwriting it, because other sources mix into the same one; 2
    // * frames covers left and right.
    for (int i = 0; i < 2 * frames; ++i) out[i] += level_;
  }
  std::vector<uint64_t> starts;

 private:
  float level_;
};

TEST(AudioMixer, PullSumsSourcesLimitsToFullScaleAndCountsFrames) {
  ASSERT_EQ(MixerOpen(MixerMode::Pull, 48000), MixerMode::Pull);
  EXPECT_EQ(MixerSampleRate(), 48000);
  LevelSource a(0.25f), b(0.5f), loud(0.75f);
  MixerAddSource(&a);
  MixerAddSource(&b);
  MixerAddSource(&a);  // a second add is ignored
  // Prefilled with 9.0 to show that a pull replaces old content: the result is 0.25 + 0.5 = 0.75,
  // not 9.75.
  std::vector<float> out(2 * 64, 9.0f);
  MixerPull(out.data(), 64);
  for (float v : out) EXPECT_FLOAT_EQ(v, 0.75f);

  MixerAddSource(&loud);
  // Three sources now give 0.25 + 0.5 + 0.75 = 1.5, which is limited to 1.0; 64 + 16 frames make
  // the count 80.
  MixerPull(out.data(), 16);
  for (int i = 0; i < 32; ++i) EXPECT_FLOAT_EQ(out[i], 1.0f);
  EXPECT_EQ(MixerFramesRendered(), 80u);
  // Inside MixInto the count names the block's first frame.
  EXPECT_EQ(a.starts, (std::vector<uint64_t>{0, 64}));
  EXPECT_EQ(loud.starts, (std::vector<uint64_t>{64}));

  MixerRemoveSource(&b);
  MixerRemoveSource(&loud);
  MixerPull(out.data(), 4);
  EXPECT_FLOAT_EQ(out[0], 0.25f);
  MixerClose();
  EXPECT_FALSE(MixerIsOpen());
}

TEST(AudioMixer, UsersShareOneMixerAndTheLastCloseDetachesSources) {
  ASSERT_EQ(MixerOpen(MixerMode::Pull, 44100), MixerMode::Pull);
  // A second user gets the running mixer, whatever it asks for.
  EXPECT_EQ(MixerOpen(MixerMode::Device, 48000), MixerMode::Pull);
  EXPECT_EQ(MixerSampleRate(), 44100);
  LevelSource s(0.5f);
  MixerAddSource(&s);
  std::vector<float> out(2 * 8);
  MixerPull(out.data(), 8);
  MixerClose();
  ASSERT_TRUE(MixerIsOpen());
  MixerPull(out.data(), 8);
  EXPECT_FLOAT_EQ(out[0], 0.5f);
  MixerClose();
  EXPECT_FALSE(MixerIsOpen());
  EXPECT_EQ(MixerSampleRate(), 0);
  MixerClose();  // without a user: nothing

  // Closed: silence, nothing rendered, sources refused.
  out.assign(out.size(), 3.0f);
  MixerPull(out.data(), 8);
  for (float v : out) EXPECT_EQ(v, 0.0f);
  // Refused while closed, so after the reopening s is not called: the output stays 0 and starts
  // keeps its two earlier entries.
  MixerAddSource(&s);
  ASSERT_EQ(MixerOpen(MixerMode::Pull, 48000), MixerMode::Pull);
  EXPECT_EQ(MixerFramesRendered(), 0u);
  MixerPull(out.data(), 8);
  EXPECT_EQ(out[0], 0.0f);
  EXPECT_EQ(s.starts.size(), 2u);
  MixerClose();
}

TEST(AudioMixer, WithoutADeviceTheSilentSinkKeepsRealTime) {
  PlatformSetHeadless(true);
  ASSERT_EQ(MixerOpen(MixerMode::Device, 48000), MixerMode::Null);
  LevelSource s(0.1f);
  MixerAddSource(&s);
  // 4800 frames are a tenth of a second at 48000 Hz; the limit of 10000 ms keeps a stalled sink
  // from hanging the test.
  const DWORD start = timeGetTime();
  while (MixerFramesRendered() < 4800 && TimeElapsed(timeGetTime(), start) < 10000) Sleep(5);
  EXPECT_GE(MixerFramesRendered(), 4800u);
  // Pulling is for Pull mode only.
  std::vector<float> out(2 * 4, 1.0f);
  MixerPull(out.data(), 4);
  EXPECT_EQ(out[0], 0.0f);
  // Removal comes before the look at starts: once it returns, the mixer no longer calls s.
  MixerRemoveSource(&s);
  EXPECT_FALSE(s.starts.empty());
  MixerClose();
  PlatformResetHeadless();
}

}  // namespace
