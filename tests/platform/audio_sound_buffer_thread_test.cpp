#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "platform/audio/mixer.h"
#include "platform/audio/sound_buffer.h"

namespace {

// The game thread and the event thread play effects at once while the audio
// thread mixes; each also makes and drops duplicates of a shared buffer.
TEST(SoundBufferThread, TwoThreadsPlayWhileTheMixerRenders) {
  ASSERT_EQ(MixerOpen(MixerMode::Pull, 48000), MixerMode::Pull);
  SoundDevice* dev = SoundDeviceCreate();
  WAVEFORMATEX f{WAVE_FORMAT_PCM, 1, 22050, 44100, 2, 16, 0};
  std::vector<uint8_t> pcm(2000, 0x10);
  SoundBuffer* shared = SoundDeviceCreateBuffer(dev, f, pcm.data(), static_cast<DWORD>(pcm.size()));
  ASSERT_NE(shared, nullptr);

  std::atomic<bool> stop{false};
  std::thread audio([&] {
    std::vector<float> out(2 * 256);
    // Renders at least a few blocks however the threads are scheduled.
    for (int n = 0; n < 16 || !stop.load(); ++n) MixerPull(out.data(), 256);
  });
  auto player = [&](int volume) {
    SoundBuffer* own = SoundDeviceDuplicateBuffer(dev, shared);
    for (int i = 0; i < 3000; ++i) {
      SoundBufferStop(shared);
      SoundBufferSetCurrentPosition(shared, 0);
      SoundBufferPlay(shared);
      SoundBufferSetVolume(own, volume - i % 100);
      SoundBufferPlay(own);
      if (i % 50 == 0) {
        SoundBufferRelease(own);
        own = SoundDeviceDuplicateBuffer(dev, shared);
      }
    }
    SoundBufferRelease(own);
  };
  std::thread game(player, -100), event(player, -3000);
  game.join();
  event.join();
  stop.store(true);
  audio.join();
  EXPECT_GT(MixerFramesRendered(), 0u);
  SoundBufferRelease(shared);
  SoundDeviceRelease(dev);
  MixerClose();
}

}  // namespace
