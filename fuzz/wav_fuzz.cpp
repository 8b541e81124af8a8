// Wave files come from the game folder: any bytes must be read or refused
// without reading outside them, and what is read must play.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "media/sound/wave_reader.h"
#include "platform/audio/mixer.h"
#include "platform/audio/sound_buffer.h"

namespace {

SoundDevice* Device() {
  static SoundDevice* dev = [] {
    MixerOpen(MixerMode::Pull, 48000);
    return SoundDeviceCreate();
  }();
  return dev;
}

void Check(const std::string& bytes) {
  MemoryWaveSource src(bytes.data(), bytes.size());
  WaveData w;
  if (DSParseWave(src, &w) != WaveStatus::Ok) {
    if (w.pData || w.dwSize) std::abort();
    return;
  }
  if (w.dwSize > bytes.size() || !w.pData || w.wfx.wFormatTag != WAVE_FORMAT_PCM) std::abort();
  if (SoundBuffer* b = SoundDeviceCreateBuffer(Device(), w.wfx, w.pData.get(), w.dwSize)) {
    SoundBufferSetVolume(b, -600);
    SoundBufferPlay(b);
    std::vector<float> out(2 * 256);
    MixerPull(out.data(), 256);
    for (float v : out)
      if (!(v >= -1.0f && v <= 1.0f)) std::abort();
    SoundBufferRelease(b);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string in(reinterpret_cast<const char*>(data), size);
  Check(in);
  // Random bytes rarely start a RIFF file: also read them as the body of one,
  // and as a fmt chunk's fields followed by a data chunk, so that the chunk
  // walk and the sample reading see hostile sizes and formats.
  Check(std::string("RIFF\xff\xff\xff\xffWAVE", 12) + in);
  Check(std::string("RIFF\xff\xff\xff\xffWAVEfmt \x10\0\0\0", 20) + in.substr(0, 16) + "data" +
        in.substr(std::min<size_t>(16, size)));
  return 0;
}
