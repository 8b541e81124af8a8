// Ogg music comes from the game folder: any bytes must load or be refused
// without harm, and a stream that loads must play to its end or on without
// hanging, at its own rate and converted to another, and seek.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "vox/vox.h"
#include "vox/vox_memory.h"

namespace {

// Mixes up to `blocks` blocks; false when the player still plays after them
// although its position stopped moving (a stream that never advances).
bool PlaysOn(Vox* v, int rate, int blocks) {
  std::vector<float> out(2 * 1024);
  VoxInfo info{};
  int64_t last = -1;
  int still = 0;
  for (int i = 0; i < blocks; ++i) {
    if (!v->ops->Info(v, &info) || !info.playing) return true;
    v->ops->Mix(v, out.data(), 1024, rate);
    for (float f : out)
      if (!(f >= -64.0f && f <= 64.0f)) std::abort();  // NaN or a runaway filter
    still = info.position == last ? still + 1 : 0;
    if (still > 8) return false;
    last = info.position;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Vox* const v = CreateVox();
  if (!v) return 0;
  if (!VoxLoadMemory(v, data, size)) {
    VoxInfo info{};
    if (v->ops->Info(v, &info)) std::abort();  // a refused file leaves nothing loaded
    return 0;
  }
  VoxInfo info{};
  v->ops->Info(v, &info);
  if (info.sampleRate < 100 || info.sampleRate > 200000 || info.channels < 1) std::abort();
  v->ops->SetLoop(v, 1);
  v->ops->Play(v);
  if (!PlaysOn(v, info.sampleRate, 24)) std::abort();
  v->ops->Seek(v, 0);
  v->ops->Play(v);
  if (!PlaysOn(v, info.sampleRate == 44100 ? 48000 : 44100, 24)) std::abort();
  v->ops->Unload(v);
  return 0;
}
