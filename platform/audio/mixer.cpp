#include "platform/audio/mixer.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/core/clock.h"
#include "platform/core/host.h"
#include "platform/core/thread.h"

namespace {

// The mixer's whole state, one per process.
struct MixerState {
  // Serialises opening and closing; never held while rendering.
  std::mutex lifeLock;
  int users = 0;

  // Guards the source list and every render, so that a removed source is known
  // not to be inside MixInto.
  std::mutex renderLock;
  std::vector<MixerSource*> sources;

  std::atomic<bool> open{false};
  std::atomic<MixerMode> mode{MixerMode::Null};
  std::atomic<int> rate{0};
  std::atomic<uint64_t> frames{0};

  SDL_AudioDeviceID device = 0;
  SDL_AudioFormat deviceFormat = 0;
  std::vector<float> deviceScratch;  // SDL's audio thread only

  SystemThread nullThread;
  std::mutex nullLock;
  std::condition_variable nullWake;
  bool nullStop = false;
};

// Never destroyed: the music and the sound effects close their users of the
// mixer from the exit handlers of their own globals.
MixerState& M() {
  static MixerState* const state = new MixerState;
  return *state;
}

// Renders one block: the sources' sum, limited to full scale.
void Render(float* out, int frames) {
  MixerState& m = M();
  std::memset(out, 0, sizeof(float) * 2 * static_cast<size_t>(frames));
  {
    std::lock_guard<std::mutex> lk(m.renderLock);
    for (MixerSource* s : m.sources) s->MixInto(out, frames);
    m.frames.fetch_add(static_cast<uint64_t>(frames));
  }
  for (int i = 0; i < 2 * frames; ++i) out[i] = std::clamp(out[i], -1.0f, 1.0f);
}

void DeviceCallback(void*, Uint8* stream, int len) {
  MixerState& m = M();
  if (m.deviceFormat == AUDIO_F32SYS) {
    Render(reinterpret_cast<float*>(stream), len / static_cast<int>(2 * sizeof(float)));
    return;
  }
  // 16-bit: render in pieces the scratch buffer holds.
  int16_t* dst = reinterpret_cast<int16_t*>(stream);
  int frames = len / static_cast<int>(2 * sizeof(int16_t));
  int chunk = static_cast<int>(m.deviceScratch.size() / 2);
  while (frames > 0) {
    int n = std::min(frames, chunk);
    Render(m.deviceScratch.data(), n);
    for (int i = 0; i < 2 * n; ++i) dst[i] = static_cast<int16_t>(m.deviceScratch[i] * 32767.0f);
    dst += 2 * n;
    frames -= n;
  }
}

bool UsableDeviceSpec(const SDL_AudioSpec& have) {
  return have.channels == 2 && (have.freq == 44100 || have.freq == 48000) &&
         (have.format == AUDIO_F32SYS || have.format == AUDIO_S16SYS);
}

bool OpenDevice(int rate) {
  MixerState& m = M();
  if (PlatformHeadless()) return false;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
  SDL_AudioSpec want{};
  want.freq = rate;
  want.format = AUDIO_F32SYS;
  want.channels = 2;
  want.samples = 1024;
  want.callback = DeviceCallback;
  SDL_AudioSpec have{};
  // Take the device's own rate and sample format when it is one we render;
  // otherwise let SDL convert from float at the rate asked.
  m.device =
      SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_FORMAT_CHANGE);
  if (m.device != 0 && !UsableDeviceSpec(have)) {
    SDL_CloseAudioDevice(m.device);
    m.device = 0;
  }
  if (m.device == 0) m.device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (m.device == 0) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  m.deviceFormat = have.format;
  m.deviceScratch.assign(2 * static_cast<size_t>(std::max<int>(have.samples, 256)), 0.0f);
  m.rate.store(have.freq);
  return true;
}

// The silent sink: renders in real time so that the frame count keeps the
// pace a device would give it.
void NullThreadMain(int rate) {
  MixerState& m = M();
  std::vector<float> scratch(2 * 1024);
  const uint64_t start = MonotonicMicros();
  uint64_t done = 0;
  std::unique_lock<std::mutex> lk(m.nullLock);
  while (!m.nullStop) {
    m.nullWake.wait_for(lk, std::chrono::milliseconds(5));
    if (m.nullStop) break;
    lk.unlock();
    uint64_t due = (MonotonicMicros() - start) * static_cast<uint64_t>(rate) / 1000000u;
    while (done < due) {
      int n = static_cast<int>(std::min<uint64_t>(due - done, 1024));
      Render(scratch.data(), n);
      done += static_cast<uint64_t>(n);
    }
    lk.lock();
  }
}

}  // namespace

MixerMode MixerOpen(MixerMode wanted, int sampleRate) {
  MixerState& m = M();
  std::lock_guard<std::mutex> life(m.lifeLock);
  if (m.users > 0) {
    ++m.users;
    return m.mode.load();
  }
  if (sampleRate <= 0) sampleRate = 48000;
  m.frames.store(0);
  m.rate.store(sampleRate);
  MixerMode mode = wanted;
  if (mode == MixerMode::Device && !OpenDevice(sampleRate)) mode = MixerMode::Null;
  m.mode.store(mode);
  m.open.store(true);
  m.users = 1;
  if (mode == MixerMode::Device) {
    SDL_PauseAudioDevice(m.device, 0);
  } else if (mode == MixerMode::Null) {
    m.nullStop = false;
    int rate = m.rate.load();
    m.nullThread.Start([rate] { NullThreadMain(rate); });
  }
  return mode;
}

void MixerClose() {
  MixerState& m = M();
  std::lock_guard<std::mutex> life(m.lifeLock);
  if (m.users == 0) return;
  if (--m.users > 0) return;
  MixerMode mode = m.mode.load();
  if (mode == MixerMode::Device) {
    // Waits for a callback in progress.
    SDL_CloseAudioDevice(m.device);
    m.device = 0;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  } else if (mode == MixerMode::Null) {
    {
      std::lock_guard<std::mutex> lk(m.nullLock);
      m.nullStop = true;
    }
    m.nullWake.notify_all();
    m.nullThread.Join();
  }
  std::lock_guard<std::mutex> lk(m.renderLock);
  m.sources.clear();
  m.open.store(false);
  m.mode.store(MixerMode::Null);
  m.rate.store(0);
}

bool MixerIsOpen() { return M().open.load(); }
MixerMode MixerCurrentMode() { return M().mode.load(); }
int MixerSampleRate() { return M().rate.load(); }
uint64_t MixerFramesRendered() { return M().frames.load(); }

void MixerAddSource(MixerSource* src) {
  MixerState& m = M();
  if (!src) return;
  std::lock_guard<std::mutex> lk(m.renderLock);
  if (!m.open.load()) return;
  if (std::find(m.sources.begin(), m.sources.end(), src) == m.sources.end()) m.sources.push_back(src);
}

void MixerRemoveSource(MixerSource* src) {
  MixerState& m = M();
  std::lock_guard<std::mutex> lk(m.renderLock);
  m.sources.erase(std::remove(m.sources.begin(), m.sources.end(), src), m.sources.end());
}

void MixerPull(float* out, int frames) {
  MixerState& m = M();
  if (frames <= 0) return;
  if (!m.open.load() || m.mode.load() != MixerMode::Pull) {
    std::memset(out, 0, sizeof(float) * 2 * static_cast<size_t>(frames));
    return;
  }
  Render(out, frames);
}
