/*
 * Plays small PCM buffers through a Pull mode mixer and compares the rendered floats with values
 * worked out from the samples. A device creates buffers or duplicates of them, Play attaches them
 * to the rendering, and each MixerPull moves the playing ones forward, so the order of Play, Pull
 * and Stop decides which sample is expected in which frame. The fixture opens the mixer at 48000
 * Hz before it creates the device; the tests outside the fixture need another rate or control the
 * device's lifetime themselves. Output is interleaved stereo, so out[2 * i] is the left sample of
 * frame i.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "platform/audio/mixer.h"
#include "platform/audio/sound_buffer.h"
#include "tests/support/spectrum.h"

namespace {

WAVEFORMATEX Pcm(int channels, int bits, DWORD rate) {
  WAVEFORMATEX f{};
  f.wFormatTag = WAVE_FORMAT_PCM;
  f.nChannels = static_cast<WORD>(channels);
  f.wBitsPerSample = static_cast<WORD>(bits);
  f.nSamplesPerSec = rate;
  // Bytes in one frame: two channels of 16 bits give 4. Derived here so that a case has a wrong
  // alignment only where it sets one on purpose.
  f.nBlockAlign = static_cast<WORD>(channels * bits / 8);
  f.nAvgBytesPerSec = rate * f.nBlockAlign;
  return f;
}

// Stores each sample low byte first, as 16-bit PCM expects: -2 is 0xFFFE and becomes FE, FF.
std::vector<uint8_t> Pcm16(const std::vector<int16_t>& s) {
  std::vector<uint8_t> b(2 * s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    b[2 * i] = static_cast<uint8_t>(s[i] & 0xFF);
    b[2 * i + 1] = static_cast<uint8_t>((s[i] >> 8) & 0xFF);
  }
  return b;
}

constexpr double kTwoPi = 6.283185307179586;

// The last frame of interleaved stereo `out` with sound on the left.
int LastSound(const std::vector<float>& out) {
  // Stays -1 if the left side is silent throughout.
  int last = -1;
  for (size_t i = 0; 2 * i < out.size(); ++i)
    if (out[2 * i] != 0.0f) last = static_cast<int>(i);
  return last;
}

// A ramp that makes any shift of position visible.
std::vector<int16_t> Ramp(int n, int step = 100) {
  std::vector<int16_t> s(static_cast<size_t>(n));
  // Gives 100, -200, 300, -400 and so on, so no two samples are equal. With the default step, n
  // may be at most 327: the next value, -32800, no longer fits 16 bits.
  for (int i = 0; i < n; ++i) s[static_cast<size_t>(i)] = static_cast<int16_t>((i + 1) * step * (i % 2 ? -1 : 1));
  return s;
}

class SoundBufferTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Opened before the device exists, so that the device joins this Pull mixer instead of opening
    // one of its own.
    ASSERT_EQ(MixerOpen(MixerMode::Pull, 48000), MixerMode::Pull);
    dev = SoundDeviceCreate();
    ASSERT_NE(dev, nullptr);
  }
  void TearDown() override {
    SoundDeviceRelease(dev);
    MixerClose();
  }
  std::vector<float> Pull(int frames) {
    std::vector<float> out(2 * static_cast<size_t>(frames));
    MixerPull(out.data(), frames);
    return out;
  }
  // The byte vector is gone when this returns, so callers rely on the buffer holding its own copy
  // of the samples.
  SoundBuffer* Mono16(const std::vector<int16_t>& s, DWORD rate = 48000) {
    auto bytes = Pcm16(s);
    return SoundDeviceCreateBuffer(dev, Pcm(1, 16, rate), bytes.data(), static_cast<DWORD>(bytes.size()));
  }
  SoundDevice* dev = nullptr;
};

TEST_F(SoundBufferTest, FormatsAreCheckedAsTheSystemExpects) {
  struct Case {
    WAVEFORMATEX fmt;
    DWORD bytes;
    bool ok;
  };
  WAVEFORMATEX adpcm = Pcm(1, 16, 22050);
  adpcm.wFormatTag = 2;
  // Two channels of 16 bits need 4 bytes per frame, so 2 contradicts the other fields.
  WAVEFORMATEX badAlign = Pcm(2, 16, 44100);
  badAlign.nBlockAlign = 2;
  // The accepted rows mark the limits: rates from 100 to 200000 and at least 4 bytes of data.
  // Three bytes are whole frames in 8-bit mono and are still refused.
  const Case cases[] = {
      {Pcm(1, 8, 22050), 4, true},    {Pcm(2, 16, 44100), 4, true},
      {Pcm(1, 16, 100), 8, true},     {Pcm(2, 8, 200000), 8, true},
      {Pcm(1, 8, 22050), 3, false},   {Pcm(3, 16, 44100), 12, false},
      {Pcm(1, 24, 44100), 12, false}, {Pcm(1, 16, 99), 8, false},
      {Pcm(1, 16, 200001), 8, false}, {adpcm, 8, false},
      {badAlign, 8, false},           {Pcm(0, 16, 44100), 8, false},
  };
  std::vector<uint8_t> data(16, 0x80);
  for (const Case& c : cases) {
    SoundBuffer* b = SoundDeviceCreateBuffer(dev, c.fmt, data.data(), c.bytes);
    EXPECT_EQ(b != nullptr, c.ok) << c.fmt.nChannels << "ch " << c.fmt.wBitsPerSample << "bit " << c.fmt.nSamplesPerSec
                                  << "Hz tag " << c.fmt.wFormatTag << " " << c.bytes << " bytes";
    // Refused formats arrive here as null, so releasing null must do nothing.
    SoundBufferRelease(b);
  }
}

TEST_F(SoundBufferTest, PlaysSampleExactlyAtFullAndReducedVolume) {
  const std::vector<int16_t> s = Ramp(40);
  for (int volume : {0, -600}) {
    SoundBuffer* b = Mono16(s);
    ASSERT_NE(b, nullptr);
    SoundBufferSetVolume(b, volume);
    EXPECT_EQ(SoundBufferGetVolume(b), volume);
    ASSERT_TRUE(SoundBufferPlay(b));
    // Eight frames more than the buffer holds, so the silence after its end is rendered too.
    std::vector<float> out = Pull(48);
    // Volume counts hundredths of a decibel: -600 gives 10^-0.3, about 0.501 of the amplitude.
    const double gain = std::pow(10.0, volume / 2000.0);
    for (int i = 0; i < 40; ++i) {
      EXPECT_NEAR(out[2 * i], s[i] / 32768.0 * gain, 1e-6) << "frame " << i << " at " << volume;
      EXPECT_EQ(out[2 * i], out[2 * i + 1]);
    }
    // Played once: silence after the end.
    for (int i = 80; i < 96; ++i) EXPECT_EQ(out[i], 0.0f);
    SoundBufferRelease(b);
  }
}

TEST_F(SoundBufferTest, EightBitStereoAndResamplingToTheMixerRate) {
  // 8-bit unsigned stereo: (s - 128) << 8, each side kept.
  const uint8_t st[] = {128 + 64, 128 - 32, 0, 255};
  SoundBuffer* b = SoundDeviceCreateBuffer(dev, Pcm(2, 8, 48000), st, 4);
  ASSERT_TRUE(SoundBufferPlay(b));
  std::vector<float> out = Pull(3);
  // 192 becomes (192 - 128) << 8 = 16384, and 16384 / 32768 = 0.5; 96 becomes -8192, which is
  // -0.25.
  EXPECT_FLOAT_EQ(out[0], 0.5f);
  EXPECT_FLOAT_EQ(out[1], -0.25f);
  EXPECT_FLOAT_EQ(out[2], -1.0f);
  EXPECT_FLOAT_EQ(out[3], 127.0f / 128.0f);
  EXPECT_EQ(out[4], 0.0f);
  SoundBufferRelease(b);

  // 24 kHz into 48 kHz: a 1 kHz sine comes out as the same sine at the mixer's
  // rate, in time and twice as many frames long; a position counts in the
  // file's frames.
  std::vector<int16_t> sine(2400);
  // 24 samples per period at 24000 Hz make 1000 Hz; at the mixer's 48000 Hz the same period takes
  // 48 frames.
  for (size_t i = 0; i < sine.size(); ++i)
    sine[i] = static_cast<int16_t>(std::lround(16000 * std::sin(kTwoPi * static_cast<double>(i) / 24)));
  SoundBuffer* r = Mono16(sine, 24000);
  ASSERT_TRUE(SoundBufferPlay(r));
  out = Pull(5000);
  // Leaves out 200 frames at either end of the 4800, where the abrupt start and stop of the tone
  // disturb a filtered result. The tolerance is 8 steps of a 16-bit sample.
  for (int i = 200; i < 4600; ++i) ASSERT_NEAR(out[2 * i] * 32768.0f, 16000 * std::sin(kTwoPi * i / 48), 8) << i;
  EXPECT_NEAR(LastSound(out), 4800, 4);
  // The offset is in bytes, two per frame, so playback starts at frame 1200; the 1200 frames left
  // become 2400 at the mixer's rate.
  ASSERT_TRUE(SoundBufferSetCurrentPosition(r, 1200 * 2));
  ASSERT_TRUE(SoundBufferPlay(r));
  EXPECT_NEAR(LastSound(Pull(5000)), 2400, 4);
  SoundBufferRelease(r);
}

TEST(SoundBufferRate, AToneNearTheTopOfTheBandIsConvertedWithoutSpurs) {
  ASSERT_EQ(MixerOpen(MixerMode::Pull, 44100), MixerMode::Pull);
  SoundDevice* dev = SoundDeviceCreate();
  // One second of a 17 kHz tone. It lies below 22050 Hz, half the mixer's rate, so the conversion
  // has to keep it.
  std::vector<int16_t> tone(48000);
  for (size_t i = 0; i < tone.size(); ++i)
    tone[i] = static_cast<int16_t>(std::lround(16000 * std::sin(kTwoPi * 17000 * static_cast<double>(i) / 48000)));
  auto bytes = Pcm16(tone);
  SoundBuffer* b = SoundDeviceCreateBuffer(dev, Pcm(1, 16, 48000), bytes.data(), static_cast<DWORD>(bytes.size()));
  ASSERT_TRUE(SoundBufferPlay(b));
  std::vector<float> out(2 * 44100);
  MixerPull(out.data(), 44100);
  std::vector<float> left;
  // Frames 8000 to 24383 lie well inside the 44100 rendered, away from the tone's start and end.
  for (int i = 8000; i < 8000 + 16384; ++i) left.push_back(out[2 * i]);
  EXPECT_LT(WorstSpurDb(left, 44100, 17000.0), -60.0);
  SoundBufferRelease(b);
  SoundDeviceRelease(dev);
  MixerClose();
}

TEST_F(SoundBufferTest, DuplicatesShareSamplesWithTheirOwnStateAndVolume) {
  const std::vector<int16_t> s = Ramp(32);
  SoundBuffer* a = Mono16(s);
  SoundBufferSetVolume(a, -2000);
  SoundBuffer* d = SoundDeviceDuplicateBuffer(dev, a);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(SoundBufferGetVolume(d), -2000);  // starts with the source's volume
  SoundBufferSetVolume(d, 0);
  EXPECT_EQ(SoundBufferGetVolume(a), -2000);

  // The source starts 8 frames ahead of its duplicate.
  SoundBufferPlay(a);
  Pull(8);
  SoundBufferPlay(d);
  // Takes the source from frame 8 to its end at 32 while the duplicate plays 0 to 23, which leaves
  // the duplicate 8 frames for the check after the release.
  std::vector<float> out = Pull(24);
  const double ga = 0.1;  // -2000: a tenth of the amplitude
  for (int i = 0; i < 24; ++i) EXPECT_NEAR(out[2 * i], (s[i + 8] * ga + s[i]) / 32768.0, 1e-6) << i;

  // Released source: the duplicate still has the samples.
  SoundBufferRelease(a);
  out = Pull(8);
  for (int i = 0; i < 8; ++i) EXPECT_NEAR(out[2 * i], s[24 + i] / 32768.0, 1e-6) << i;
  SoundBufferRelease(d);
}

TEST_F(SoundBufferTest, StopKeepsThePositionAndARestartBeginsAtSampleZero) {
  const std::vector<int16_t> s = Ramp(30);
  SoundBuffer* b = Mono16(s);
  SoundBufferPlay(b);
  Pull(10);
  SoundBufferStop(b);
  // The frames pulled while stopped are silent and do not move the position, which stays at 10.
  EXPECT_EQ(Pull(4)[0], 0.0f);
  SoundBufferPlay(b);  // continues at frame 10
  EXPECT_NEAR(Pull(1)[0], s[10] / 32768.0, 1e-6);
  SoundBufferPlay(b);  // already playing: no change
  // Frame 10 was used by the pull before, so a second Play that rewound would show s[0] here.
  EXPECT_NEAR(Pull(1)[0], s[11] / 32768.0, 1e-6);

  SoundBufferStop(b);
  ASSERT_TRUE(SoundBufferSetCurrentPosition(b, 0));
  SoundBufferPlay(b);
  // Exactly the buffer's 30 frames, so playback reaches its end in this pull.
  std::vector<float> restarted = Pull(30);
  for (int i = 0; i < 30; ++i) EXPECT_NEAR(restarted[2 * i], s[i] / 32768.0, 1e-6) << i;

  // At the end it went back to 0: a plain Play starts from the top.
  SoundBufferPlay(b);
  EXPECT_NEAR(Pull(1)[0], s[0] / 32768.0, 1e-6);

  // Positions are byte offsets, rounded down to a frame; beyond the end refused.
  SoundBufferStop(b);
  // Byte 9 is the second byte of a 16-bit frame: 9 / 2 rounds down to frame 4.
  EXPECT_TRUE(SoundBufferSetCurrentPosition(b, 9));
  SoundBufferPlay(b);
  EXPECT_NEAR(Pull(1)[0], s[4] / 32768.0, 1e-6);
  // 30 frames of 2 bytes fill offsets 0 to 59, so 60 is the first one refused.
  EXPECT_FALSE(SoundBufferSetCurrentPosition(b, 60));
  SoundBufferRelease(b);
}

TEST_F(SoundBufferTest, VolumeIsLimitedAndTheSumSaturates) {
  SoundBuffer* b = Mono16({30000, 30000, -30000});
  SoundBufferSetVolume(b, 500);
  EXPECT_EQ(SoundBufferGetVolume(b), 0);
  SoundBufferSetVolume(b, -20000);
  EXPECT_EQ(SoundBufferGetVolume(b), -10000);
  SoundBufferSetVolume(b, 0);
  // Made after the volume is back at 0, because a duplicate starts with its source's volume.
  SoundBuffer* d = SoundDeviceDuplicateBuffer(dev, b);
  SoundBufferPlay(b);
  SoundBufferPlay(d);
  std::vector<float> out = Pull(3);
  // 30000 twice is 60000 / 32768, about 1.83, and is limited to 1.0; out[4] is the left sample of
  // frame 2, where the sum is about -1.83.
  EXPECT_EQ(out[0], 1.0f);
  EXPECT_EQ(out[4], -1.0f);
  SoundBufferRelease(b);
  SoundBufferRelease(d);
}

TEST(SoundBufferLifetime, BuffersOutliveTheirDevice) {
  ASSERT_EQ(MixerOpen(MixerMode::Pull, 48000), MixerMode::Pull);
  SoundDevice* dev = SoundDeviceCreate();
  // Each byte pair is 64 * 256 = 16384, half of full scale, so the silence expected later cannot
  // come from the samples themselves.
  const uint8_t pcm[8] = {0, 64, 0, 64, 0, 64, 0, 64};
  SoundBuffer* b = SoundDeviceCreateBuffer(dev, Pcm(1, 16, 48000), pcm, 8);
  SoundBuffer* p = SoundDeviceCreatePrimaryBuffer(dev);
  EXPECT_TRUE(SoundBufferSetFormat(p, Pcm(1, 8, 22050)));
  // A primary buffer accepts a format but does not play; an ordinary buffer plays but keeps the
  // format it was created with.
  EXPECT_FALSE(SoundBufferPlay(p));
  EXPECT_FALSE(SoundBufferSetFormat(b, Pcm(1, 8, 22050)));
  ASSERT_TRUE(SoundBufferPlay(b));
  // The test's own MixerOpen keeps the mixer running, so pulling still works after this.
  SoundDeviceRelease(dev);

  // The device is gone: its buffers are silent and refuse to play, and
  // releasing them later is harmless.
  std::vector<float> out(8);
  MixerPull(out.data(), 4);
  EXPECT_EQ(out[0], 0.0f);
  EXPECT_FALSE(SoundBufferPlay(b));
  SoundBufferSetVolume(b, -100);
  SoundBufferRelease(p);
  SoundBufferRelease(b);
  MixerClose();
  // Without any mixer user the device closes the mixer it opened itself.
  dev = SoundDeviceCreate();
  EXPECT_TRUE(MixerIsOpen());
  SoundDeviceRelease(dev);
  EXPECT_FALSE(MixerIsOpen());
}

}  // namespace
