// A system sound through a real SDL audio device: SDL's disk driver writes
// what the device would play into a file.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "media/sound/ds.h"
#include "platform/audio/mixer.h"
#include "platform/core/clock.h"
#include "platform/core/host.h"
#include "tests/support/report_log.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wav_writer.h"

TEST(SoundDevice, ASystemSoundReachesTheOutput) {
  TempGameDir dir;
  OpenTestReportLog();
  std::vector<int16_t> signal(4800);
  // Values run from 1000 to 20999 and are never zero, so the first nonzero output sample below
  // must be the start of the sound.
  for (size_t i = 0; i < signal.size(); ++i) signal[i] = static_cast<int16_t>(1000 + (i * 37) % 20000);
  dir.WriteFile(Utf8(u8"wave/決定.wav"), PcmWav(1, 16, 48000, Pcm16(signal)));
  const std::string raw = dir.path() + "/out.raw";
  // Both variables have to be set before DS_Init, because SDL reads them when it opens its audio
  // driver.
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", raw.c_str(), 1);
  PlatformSetHeadless(false);

  ASSERT_TRUE(DS_Init(nullptr, 22050, 8, 1));
  if (MixerCurrentMode() != MixerMode::Device) {
    DS_UnInit();
    PlatformResetHeadless();
    GTEST_SKIP() << "SDL's disk audio driver did not open";
  }
  EXPECT_TRUE(ReportLogLines().empty());
  // The same rate as the file, so no resampling takes place and samples can be compared one to
  // one.
  ASSERT_EQ(MixerSampleRate(), 48000);
  g_SEDef.assign(g_SEDefTable, g_SEDefTable + SE_COUNT);
  g_BufferGrope.assign(SE_COUNT, BufferGrope{});
  DSCreateBufferGropeTable(&g_BufferGrope, &g_SEDef, 0);
  DSPlayBufferGrope(&g_BufferGrope[SE_DECIDE], 0);
  // Waits for the signal's length plus 4096 frames of slack; the ten-second limit in the loop
  // keeps a stalled device from hanging the test.
  const uint64_t until = MixerFramesRendered() + signal.size() + 4096;
  const DWORD start = timeGetTime();
  while (MixerFramesRendered() < until && TimeElapsed(timeGetTime(), start) < 10000) Sleep(10);
  DS_UnInit();
  PlatformResetHeadless();

  // The device takes float samples; find where the sound begins and compare.
  std::string bytes = TempGameDir::ReadFile(raw);
  std::vector<float> out(bytes.size() / sizeof(float));
  std::memcpy(out.data(), bytes.data(), out.size() * sizeof(float));
  size_t first = 0;
  while (first < out.size() && out[first] == 0.0f) ++first;
  // The + 1 allows a sound that ends exactly at the end of the output. If all samples are zero,
  // first equals out.size() and this fails.
  ASSERT_LT(first + 2 * signal.size(), out.size() + 1) << "the sound is not in the output";
  // Left samples sit at even indices; an odd start would mean the channels are out of step.
  ASSERT_EQ(first % 2, 0u);
  for (size_t i = 0; i < signal.size(); ++i) {
    ASSERT_NEAR(out[first + 2 * i], signal[i] / 32768.0, 1e-6) << i;
    ASSERT_EQ(out[first + 2 * i + 1], out[first + 2 * i]) << i;
  }
}
