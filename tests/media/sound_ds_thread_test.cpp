#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "media/sound/ds.h"
#include "platform/audio/mixer.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wav_writer.h"

// The game thread plays effects and reloads the battle sound while the event
// thread plays the shop's cursor sound, and the audio thread mixes.
TEST(DsThread, GameAndEventThreadsPlayAtOnce) {
  TempGameDir dir;
  const std::string wav = PcmWav(1, 8, 22050, std::string(3000, '\x60'));
  dir.WriteFile(Utf8(u8"wave/カーソル移動.wav"), wav);
  dir.WriteFile(Utf8(u8"wave/決定.wav"), wav);
  ASSERT_EQ(MixerOpen(MixerMode::Pull, 48000), MixerMode::Pull);
  ASSERT_TRUE(DS_Init(nullptr, 22050, 8, 1));
  g_SEDef.assign(g_SEDefTable, g_SEDefTable + SE_COUNT);
  g_BufferGrope.assign(SE_COUNT, BufferGrope{});
  DSCreateBufferGropeTable(&g_BufferGrope, &g_SEDef, -500);
  BufferGrope three;
  ASSERT_TRUE(DSCreateBufferGrope(&three, "wave\\決定.wav", 3, 0));

  std::atomic<bool> stop{false};
  std::thread audio([&] {
    std::vector<float> out(2 * 256);
    // Renders at least a few blocks however the threads are scheduled.
    for (int n = 0; n < 16 || !stop.load(); ++n) MixerPull(out.data(), 256);
  });
  std::thread game([&] {
    BufferGrope action;
    for (int i = 0; i < 2000; ++i) {
      DSPlayBufferGrope(&g_BufferGrope[SE_DECIDE], 0);
      DSPlayBufferGrope(&g_BufferGrope[SE_CURSOR], 0);
      DSPlayBufferGrope(&three, 0);
      if (i % 100 == 0) DSCreateBufferGropeFromFile(&action, "wave\\決定.wav", -100);
    }
    DSReleaseBufferGrope(&action);
  });
  std::thread event([&] {
    const WORD dir = 5;
    for (int i = 0; i < 2000; ++i) {
      DSPlayCursorSE(&dir, 3, SE_CURSOR);
      DSPlayBufferGrope(&three, 0);
    }
  });
  game.join();
  event.join();
  stop.store(true);
  audio.join();
  EXPECT_GE(three.nNext, 0);
  EXPECT_LT(three.nNext, 3);
  DSReleaseBufferGrope(&three);
  DS_UnInit();
  MixerClose();
}
