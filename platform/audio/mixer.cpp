#include "platform/audio/mixer.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <ctime>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/core/host.h"
#include "platform/core/thread.h"

namespace {

// Serialises opening and closing; never held while rendering.
std::mutex g_lifeLock;
int g_users = 0;

// Guards the source list and every render, so that a removed source is known
// not to be inside MixInto.
std::mutex g_renderLock;
std::vector<MixerSource*> g_sources;

std::atomic<bool> g_open{false};
std::atomic<MixerMode> g_mode{MixerMode::Null};
std::atomic<int> g_rate{0};
std::atomic<uint64_t> g_frames{0};

SDL_AudioDeviceID g_device = 0;
SDL_AudioFormat g_deviceFormat = 0;
std::vector<float> g_deviceScratch;  // SDL's audio thread only

SystemThread g_nullThread;
std::mutex g_nullLock;
std::condition_variable g_nullWake;
bool g_nullStop = false;

// Renders one block: the sources' sum, limited to full scale.
void Render(float* out, int frames) {
  std::memset(out, 0, sizeof(float) * 2 * static_cast<size_t>(frames));
  {
    std::lock_guard<std::mutex> lk(g_renderLock);
    for (MixerSource* s : g_sources) s->MixInto(out, frames);
    g_frames.fetch_add(static_cast<uint64_t>(frames));
  }
  for (int i = 0; i < 2 * frames; ++i) out[i] = std::clamp(out[i], -1.0f, 1.0f);
}

void DeviceCallback(void*, Uint8* stream, int len) {
  if (g_deviceFormat == AUDIO_F32SYS) {
    Render(reinterpret_cast<float*>(stream), len / static_cast<int>(2 * sizeof(float)));
    return;
  }
  // 16-bit: render in pieces the scratch buffer holds.
  int16_t* dst = reinterpret_cast<int16_t*>(stream);
  int frames = len / static_cast<int>(2 * sizeof(int16_t));
  int chunk = static_cast<int>(g_deviceScratch.size() / 2);
  while (frames > 0) {
    int n = std::min(frames, chunk);
    Render(g_deviceScratch.data(), n);
    for (int i = 0; i < 2 * n; ++i) dst[i] = static_cast<int16_t>(g_deviceScratch[i] * 32767.0f);
    dst += 2 * n;
    frames -= n;
  }
}

bool UsableDeviceSpec(const SDL_AudioSpec& have) {
  return have.channels == 2 && (have.freq == 44100 || have.freq == 48000) &&
         (have.format == AUDIO_F32SYS || have.format == AUDIO_S16SYS);
}

bool OpenDevice(int rate) {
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
  g_device = SDL_OpenAudioDevice(nullptr, 0, &want, &have,
                                 SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_FORMAT_CHANGE);
  if (g_device != 0 && !UsableDeviceSpec(have)) {
    SDL_CloseAudioDevice(g_device);
    g_device = 0;
  }
  if (g_device == 0) g_device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (g_device == 0) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  g_deviceFormat = have.format;
  g_deviceScratch.assign(2 * static_cast<size_t>(std::max<int>(have.samples, 256)), 0.0f);
  g_rate.store(have.freq);
  return true;
}

uint64_t MonotonicMicros() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<uint64_t>(ts.tv_sec) * 1000000u + static_cast<uint64_t>(ts.tv_nsec) / 1000u;
}

// The silent sink: renders in real time so that the frame count keeps the
// pace a device would give it.
void NullThreadMain(int rate) {
  std::vector<float> scratch(2 * 1024);
  const uint64_t start = MonotonicMicros();
  uint64_t done = 0;
  std::unique_lock<std::mutex> lk(g_nullLock);
  while (!g_nullStop) {
    g_nullWake.wait_for(lk, std::chrono::milliseconds(5));
    if (g_nullStop) break;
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
  std::lock_guard<std::mutex> life(g_lifeLock);
  if (g_users > 0) {
    ++g_users;
    return g_mode.load();
  }
  if (sampleRate <= 0) sampleRate = 48000;
  g_frames.store(0);
  g_rate.store(sampleRate);
  MixerMode mode = wanted;
  if (mode == MixerMode::Device && !OpenDevice(sampleRate)) mode = MixerMode::Null;
  g_mode.store(mode);
  g_open.store(true);
  g_users = 1;
  if (mode == MixerMode::Device) {
    SDL_PauseAudioDevice(g_device, 0);
  } else if (mode == MixerMode::Null) {
    g_nullStop = false;
    int rate = g_rate.load();
    g_nullThread.Start([rate] { NullThreadMain(rate); });
  }
  return mode;
}

void MixerClose() {
  std::lock_guard<std::mutex> life(g_lifeLock);
  if (g_users == 0) return;
  if (--g_users > 0) return;
  MixerMode mode = g_mode.load();
  if (mode == MixerMode::Device) {
    // Waits for a callback in progress.
    SDL_CloseAudioDevice(g_device);
    g_device = 0;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  } else if (mode == MixerMode::Null) {
    {
      std::lock_guard<std::mutex> lk(g_nullLock);
      g_nullStop = true;
    }
    g_nullWake.notify_all();
    g_nullThread.Join();
  }
  std::lock_guard<std::mutex> lk(g_renderLock);
  g_sources.clear();
  g_open.store(false);
  g_mode.store(MixerMode::Null);
  g_rate.store(0);
}

bool MixerIsOpen() { return g_open.load(); }
MixerMode MixerCurrentMode() { return g_mode.load(); }
int MixerSampleRate() { return g_rate.load(); }
uint64_t MixerFramesRendered() { return g_frames.load(); }

void MixerAddSource(MixerSource* src) {
  if (!src) return;
  std::lock_guard<std::mutex> lk(g_renderLock);
  if (!g_open.load()) return;
  if (std::find(g_sources.begin(), g_sources.end(), src) == g_sources.end()) g_sources.push_back(src);
}

void MixerRemoveSource(MixerSource* src) {
  std::lock_guard<std::mutex> lk(g_renderLock);
  g_sources.erase(std::remove(g_sources.begin(), g_sources.end(), src), g_sources.end());
}

void MixerPull(float* out, int frames) {
  if (frames <= 0) return;
  if (!g_open.load() || g_mode.load() != MixerMode::Pull) {
    std::memset(out, 0, sizeof(float) * 2 * static_cast<size_t>(frames));
    return;
  }
  Render(out, frames);
}
