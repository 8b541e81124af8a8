#include "platform/audio/sound_buffer.h"

#include <soxr.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

#include "platform/audio/mixer.h"

namespace {

// PCM converted to 16-bit signed at the mixer's rate, interleaved by channel.
struct SoundSamples {
  std::vector<int16_t> pcm;
  int channels = 1;
  uint32_t frames = 0;      // at the mixer's rate
  uint32_t fileFrames = 0;  // at the file's rate, which positions count in
  uint32_t fileRate = 0;
  uint32_t mixRate = 0;
  uint32_t blockAlign = 0;
};

// A buffer holds less than this many bytes, as given and as converted.
constexpr uint64_t kMaxBufferBytes = 0x10000000u;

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
  uint64_t pos = 0;                             // frames at the mixer's rate
  int volume = 0;
  float gain = 1.0f;
  bool playing = false;
};

namespace {

// Mixes one buffer into out; false when it has reached its end.
bool MixBuffer(SoundBuffer& b, float* out, int frames) {
  const SoundSamples& s = *b.samples;
  const int16_t* pcm = s.pcm.data();
  const int ch = s.channels;
  const float scale = b.gain / 32768.0f;
  for (int i = 0; i < frames && b.pos < s.frames; ++i, ++b.pos) {
    const size_t at = static_cast<size_t>(b.pos) * static_cast<size_t>(ch);
    out[2 * i] += static_cast<float>(pcm[at]) * scale;
    out[2 * i + 1] += static_cast<float>(pcm[at + static_cast<size_t>(ch) - 1]) * scale;
  }
  return b.pos < s.frames;
}

// The file's samples at the mixer's rate, through the band-limited converter:
// once, when the buffer is made. False when the converter fails, or when the
// converted sound would be larger than the biggest buffer a file may give.
bool ConvertRate(SoundSamples& s, const std::vector<int16_t>& file) {
  const uint64_t want = (static_cast<uint64_t>(s.fileFrames) * s.mixRate + s.fileRate - 1) / s.fileRate;
  if (want * static_cast<uint64_t>(s.channels) * sizeof(int16_t) >= kMaxBufferBytes) return false;
  s.pcm.assign(static_cast<size_t>(want) * static_cast<size_t>(s.channels), 0);
  soxr_io_spec_t io = soxr_io_spec(SOXR_INT16_I, SOXR_INT16_I);
  io.flags |= SOXR_NO_DITHER;  // the same sound every time it is made
  soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, 0);
  soxr_runtime_spec_t runtime = soxr_runtime_spec(1);
  size_t used = 0, made = 0;
  soxr_error_t error = soxr_oneshot(s.fileRate, s.mixRate, static_cast<unsigned>(s.channels), file.data(), s.fileFrames,
                                    &used, s.pcm.data(), static_cast<size_t>(want), &made, &io, &quality, &runtime);
  if (error) return false;
  s.frames = static_cast<uint32_t>(made);
  s.pcm.resize(made * static_cast<size_t>(s.channels));
  return true;
}

void StopLocked(SoundBuffer* b) {
  if (!b->playing) return;
  b->playing = false;
  auto& list = b->core->playing;
  list.erase(std::remove(list.begin(), list.end(), b), list.end());
}

}  // namespace

void SoundCore::MixInto(float* out, int frames) {
  std::lock_guard<std::mutex> lk(lock);
  size_t keep = 0;
  for (SoundBuffer* b : playing) {
    if (MixBuffer(*b, out, frames)) {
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
         fmt.nSamplesPerSec <= 200000 && bytes >= 4 && bytes < kMaxBufferBytes;
}

SoundBuffer* SoundDeviceCreateBuffer(SoundDevice* dev, const WAVEFORMATEX& fmt, const void* pcm, DWORD bytes) {
  if (!dev || !pcm || !SoundFormatAccepted(fmt, bytes)) return nullptr;

  const int mixRate = MixerSampleRate();
  if (mixRate <= 0) return nullptr;
  auto s = std::make_shared<SoundSamples>();
  s->channels = fmt.nChannels;
  s->fileRate = fmt.nSamplesPerSec;
  s->mixRate = static_cast<uint32_t>(mixRate);
  s->blockAlign = fmt.nBlockAlign;
  s->fileFrames = s->frames = bytes / fmt.nBlockAlign;
  const size_t count = static_cast<size_t>(s->frames) * s->channels;
  std::vector<int16_t> file(count);
  const auto* src = static_cast<const uint8_t*>(pcm);
  if (fmt.wBitsPerSample == 8) {
    for (size_t i = 0; i < count; ++i) file[i] = static_cast<int16_t>((src[i] - 128) * 256);
  } else {
    for (size_t i = 0; i < count; ++i)
      file[i] = static_cast<int16_t>(static_cast<uint16_t>(src[2 * i] | (src[2 * i + 1] << 8)));
  }
  // A file at the mixer's rate is played as it is.
  if (s->fileRate == s->mixRate)
    s->pcm = std::move(file);
  else if (!ConvertRate(*s, file))
    return nullptr;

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
  if (frame >= s.fileFrames) return false;
  std::lock_guard<std::mutex> lk(buf->core->lock);
  buf->pos = static_cast<uint64_t>(frame) * s.mixRate / s.fileRate;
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
