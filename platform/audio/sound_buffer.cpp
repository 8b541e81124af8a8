#include "platform/audio/sound_buffer.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

#include "platform/audio/mixer.h"

namespace {

// PCM converted to 16-bit signed, interleaved by channel.
struct SoundSamples {
  std::vector<int16_t> pcm;
  int channels = 1;
  uint32_t frames = 0;
  uint32_t rate = 0;
  uint32_t blockAlign = 0;
};

float GainOf(int volume) { return static_cast<float>(std::pow(10.0, volume / 2000.0)); }

}  // namespace

// The device's mix of its playing buffers. Buffers keep it alive by shared
// ownership, so a buffer released after its device still finds its lock.
struct SoundCore : MixerSource {
  std::mutex lock;  // guards everything below and every buffer's state
  bool open = true;
  std::vector<SoundBuffer*> playing;

  void MixInto(float* out, int frames) override;
};

struct SoundDevice {
  std::shared_ptr<SoundCore> core;
};

struct SoundBuffer {
  std::shared_ptr<SoundCore> core;
  std::shared_ptr<const SoundSamples> samples;  // null for the primary buffer
  uint64_t pos = 0;                             // source frames, 32.32 fixed point
  int volume = 0;
  float gain = 1.0f;
  bool playing = false;
};

namespace {

// Mixes one buffer into out; false when it has reached its end.
bool MixBuffer(SoundBuffer& b, float* out, int frames, int mixRate) {
  const SoundSamples& s = *b.samples;
  const uint64_t step = (static_cast<uint64_t>(s.rate) << 32) / static_cast<uint64_t>(mixRate);
  const uint64_t end = static_cast<uint64_t>(s.frames) << 32;
  const int16_t* pcm = s.pcm.data();
  const int ch = s.channels;
  const float scale = b.gain / 32768.0f;
  for (int i = 0; i < frames; ++i) {
    if (b.pos >= end) return false;
    uint32_t idx = static_cast<uint32_t>(b.pos >> 32);
    uint32_t nxt = idx + 1 < s.frames ? idx + 1 : idx;
    float frac = static_cast<float>(b.pos & 0xFFFFFFFFu) * (1.0f / 4294967296.0f);
    float l0 = pcm[idx * ch], l1 = pcm[nxt * ch];
    float r0 = pcm[idx * ch + ch - 1], r1 = pcm[nxt * ch + ch - 1];
    out[2 * i] += (l0 + (l1 - l0) * frac) * scale;
    out[2 * i + 1] += (r0 + (r1 - r0) * frac) * scale;
    b.pos += step;
  }
  return b.pos < end;
}

void StopLocked(SoundBuffer* b) {
  if (!b->playing) return;
  b->playing = false;
  auto& list = b->core->playing;
  list.erase(std::remove(list.begin(), list.end(), b), list.end());
}

}  // namespace

void SoundCore::MixInto(float* out, int frames) {
  const int rate = MixerSampleRate();
  if (rate <= 0) return;
  std::lock_guard<std::mutex> lk(lock);
  size_t keep = 0;
  for (SoundBuffer* b : playing) {
    if (MixBuffer(*b, out, frames, rate)) {
      playing[keep++] = b;
    } else {
      b->playing = false;
      b->pos = 0;
    }
  }
  playing.resize(keep);
}

SoundDevice* SoundDeviceCreate() {
  auto* dev = new (std::nothrow) SoundDevice;
  if (!dev) return nullptr;
  dev->core = std::make_shared<SoundCore>();
  MixerOpen(MixerMode::Device);
  MixerAddSource(dev->core.get());
  return dev;
}

void SoundDeviceRelease(SoundDevice* dev) {
  if (!dev) return;
  {
    std::lock_guard<std::mutex> lk(dev->core->lock);
    dev->core->open = false;
    for (SoundBuffer* b : dev->core->playing) b->playing = false;
    dev->core->playing.clear();
  }
  MixerRemoveSource(dev->core.get());
  MixerClose();
  delete dev;
}

SoundBuffer* SoundDeviceCreatePrimaryBuffer(SoundDevice* dev) {
  if (!dev) return nullptr;
  auto* b = new (std::nothrow) SoundBuffer;
  if (b) b->core = dev->core;
  return b;
}

bool SoundBufferSetFormat(SoundBuffer* primary, const WAVEFORMATEX&) { return primary && !primary->samples; }

bool SoundFormatAccepted(const WAVEFORMATEX& fmt, DWORD bytes) {
  return fmt.wFormatTag == WAVE_FORMAT_PCM && (fmt.nChannels == 1 || fmt.nChannels == 2) &&
         (fmt.wBitsPerSample == 8 || fmt.wBitsPerSample == 16) &&
         fmt.nBlockAlign == fmt.nChannels * fmt.wBitsPerSample / 8 && fmt.nSamplesPerSec >= 100 &&
         fmt.nSamplesPerSec <= 200000 && bytes >= 4 && bytes < 0x10000000u;
}

SoundBuffer* SoundDeviceCreateBuffer(SoundDevice* dev, const WAVEFORMATEX& fmt, const void* pcm, DWORD bytes) {
  if (!dev || !pcm || !SoundFormatAccepted(fmt, bytes)) return nullptr;

  auto s = std::make_shared<SoundSamples>();
  s->channels = fmt.nChannels;
  s->rate = fmt.nSamplesPerSec;
  s->blockAlign = fmt.nBlockAlign;
  s->frames = bytes / fmt.nBlockAlign;
  const size_t count = static_cast<size_t>(s->frames) * s->channels;
  s->pcm.resize(count);
  const auto* src = static_cast<const uint8_t*>(pcm);
  if (fmt.wBitsPerSample == 8) {
    for (size_t i = 0; i < count; ++i) s->pcm[i] = static_cast<int16_t>((src[i] - 128) * 256);
  } else {
    for (size_t i = 0; i < count; ++i)
      s->pcm[i] = static_cast<int16_t>(static_cast<uint16_t>(src[2 * i] | (src[2 * i + 1] << 8)));
  }

  std::lock_guard<std::mutex> lk(dev->core->lock);
  if (!dev->core->open) return nullptr;
  auto* b = new (std::nothrow) SoundBuffer;
  if (!b) return nullptr;
  b->core = dev->core;
  b->samples = std::move(s);
  return b;
}

SoundBuffer* SoundDeviceDuplicateBuffer(SoundDevice* dev, SoundBuffer* src) {
  if (!dev || !src || !src->samples) return nullptr;
  std::lock_guard<std::mutex> lk(dev->core->lock);
  if (!dev->core->open) return nullptr;
  auto* b = new (std::nothrow) SoundBuffer;
  if (!b) return nullptr;
  b->core = dev->core;
  b->samples = src->samples;
  b->volume = src->volume;
  b->gain = src->gain;
  return b;
}

void SoundBufferRelease(SoundBuffer* buf) {
  if (!buf) return;
  {
    std::lock_guard<std::mutex> lk(buf->core->lock);
    StopLocked(buf);
  }
  delete buf;
}

bool SoundBufferPlay(SoundBuffer* buf) {
  if (!buf || !buf->samples) return false;
  std::lock_guard<std::mutex> lk(buf->core->lock);
  if (!buf->core->open) return false;
  if (!buf->playing) {
    buf->playing = true;
    buf->core->playing.push_back(buf);
  }
  return true;
}

void SoundBufferStop(SoundBuffer* buf) {
  if (!buf) return;
  std::lock_guard<std::mutex> lk(buf->core->lock);
  StopLocked(buf);
}

bool SoundBufferSetCurrentPosition(SoundBuffer* buf, DWORD byteOffset) {
  if (!buf || !buf->samples) return false;
  const SoundSamples& s = *buf->samples;
  uint32_t frame = byteOffset / s.blockAlign;
  if (frame >= s.frames) return false;
  std::lock_guard<std::mutex> lk(buf->core->lock);
  buf->pos = static_cast<uint64_t>(frame) << 32;
  return true;
}

void SoundBufferSetVolume(SoundBuffer* buf, int volume) {
  if (!buf) return;
  volume = std::clamp(volume, DSBVOLUME_MIN, DSBVOLUME_MAX);
  float gain = GainOf(volume);
  std::lock_guard<std::mutex> lk(buf->core->lock);
  buf->volume = volume;
  buf->gain = gain;
}

int SoundBufferGetVolume(SoundBuffer* buf) {
  if (!buf) return 0;
  std::lock_guard<std::mutex> lk(buf->core->lock);
  return buf->volume;
}
