#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "platform/audio/mixer.h"

namespace {

class CountingSource : public MixerSource {
 public:
  void MixInto(float* out, int frames) override {
    for (int i = 0; i < 2 * frames; ++i) out[i] += 0.001f;
    ++calls;
  }
  int calls = 0;
};

// Sources come and go on one thread while another renders: once removal
// returns, deleting the source at once must be safe.
TEST(AudioMixerThread, SourcesAddedAndRemovedWhileRendering) {
  ASSERT_EQ(MixerOpen(MixerMode::Pull, 48000), MixerMode::Pull);
  std::atomic<bool> stop{false};
  std::thread render([&] {
    std::vector<float> out(2 * 128);
    // Renders at least a few blocks however the threads are scheduled.
    for (int n = 0; n < 16 || !stop.load(); ++n) MixerPull(out.data(), 128);
  });
  for (int i = 0; i < 2000; ++i) {
    auto* s = new CountingSource;
    MixerAddSource(s);
    if (i % 3 == 0) std::this_thread::yield();
    MixerRemoveSource(s);
    delete s;
  }
  stop.store(true);
  render.join();
  EXPECT_GT(MixerFramesRendered(), 0u);
  MixerClose();
}

}  // namespace
