// The PCM wave files Debian ships with alsa-utils, as real-world input.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "media/sound/ds.h"
#include "platform/audio/mixer.h"
#include "tests/support/temp_dir.h"

namespace fs = std::filesystem;

// Loads each wave file, plays it through the pull mixer and checks the length of the output:
// audible up to the computed end, silent after it.
TEST(SoundAlsaFiles, EveryPcmWaveLoadsAndPlaysToItsEnd) {
  const fs::path folder = "/usr/share/sounds/alsa";
  std::vector<fs::path> files;
  std::error_code ec;
  // With the error_code overload a missing folder throws nothing and yields no entries, so the
  // test is skipped below instead of failing.
  for (const auto& e : fs::directory_iterator(folder, ec))
    if (e.path().extension() == ".wav") files.push_back(e.path());
  if (files.empty()) GTEST_SKIP() << "alsa-utils' sounds are not installed";
  std::sort(files.begin(), files.end());

  TempGameDir dir;
  // A mixer rate unlike the files' own, so that every file is resampled.
  ASSERT_EQ(MixerOpen(MixerMode::Pull, 44100), MixerMode::Pull);
  ASSERT_TRUE(DS_Init(nullptr, 22050, 8, 1));
  for (const fs::path& f : files) {
    SCOPED_TRACE(f.string());
    fs::create_directories("wave");
    fs::copy_file(f, "wave/t.wav", fs::copy_options::overwrite_existing);
    WaveData w;
    ASSERT_TRUE(DSLoadWave("wave\\t.wav", &w));
    ASSERT_EQ(w.wfx.wFormatTag, 1);
    const uint64_t frames = w.dwSize / w.wfx.nBlockAlign;
    ASSERT_GT(frames, 0u);
    EXPECT_LE(w.dwSize, fs::file_size(f));

    BufferGrope g;
    ASSERT_TRUE(DSCreateBufferGrope(&g, "wave\\t.wav", 1, 0));
    DSPlayBufferGrope(&g, 0);
    // Rounds the resampled length up: 100 frames at 48000 Hz make 91.875 at 44100, counted as 92.
    const uint64_t outFrames = (frames * 44100 + w.wfx.nSamplesPerSec - 1) / w.wfx.nSamplesPerSec;
    std::vector<float> out(2 * (outFrames + 64));
    MixerPull(out.data(), static_cast<int>(outFrames + 64));
    float peak = 0;
    for (size_t i = 0; i < 2 * outFrames; ++i) peak = std::max(peak, std::fabs(out[i]));
    EXPECT_GT(peak, 0.01f);
    // Starts one frame past the rounded end. Frame outFrames itself is checked by neither loop,
    // which leaves the resampler one frame of tolerance; the last 63 frames must be exactly zero.
    for (size_t i = 2 * (outFrames + 1); i < out.size(); ++i) ASSERT_EQ(out[i], 0.0f) << "after the end, " << i;
    DSReleaseBufferGrope(&g);
  }
  DS_UnInit();
  MixerClose();
}
