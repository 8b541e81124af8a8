// The General MIDI synthesiser of the MIDI stream device, over FluidSynth.
#include <fluidsynth.h>

#include <mutex>
#include <string>
#include <vector>

#include "platform/audio/midi_renderer.h"
#include "platform/core/host.h"

namespace {

const char kDefaultSoundfont[] = "/usr/share/sounds/sf2/default-GM.sf2";

struct FluidCore {
  fluid_settings_t* settings = nullptr;
  fluid_synth_t* synth = nullptr;
  int sampleRate = 0;
  std::string font;
  ~FluidCore() {
    if (synth) delete_fluid_synth(synth);
    if (settings) delete_fluid_settings(settings);
  }
};

// Loading a soundfont takes long, and at most one song plays at a time: the
// synthesiser of a closed stream is kept for the next one.
std::mutex g_idleLock;
std::unique_ptr<FluidCore> g_idle;

std::unique_ptr<FluidCore> MakeCore(int sampleRate, const std::string& font) {
  auto core = std::make_unique<FluidCore>();
  core->sampleRate = sampleRate;
  core->font = font;
  core->settings = new_fluid_settings();
  if (!core->settings) return nullptr;
  fluid_settings_setnum(core->settings, "synth.sample-rate", sampleRate);
  fluid_settings_setstr(core->settings, "synth.midi-bank-select", "gs");
  fluid_settings_setint(core->settings, "synth.threadsafe-api", 0);
  core->synth = new_fluid_synth(core->settings);
  if (!core->synth) return nullptr;
  if (fluid_synth_sfload(core->synth, font.c_str(), 1) == FLUID_FAILED) return nullptr;
  return core;
}

class FluidRenderer : public MidiRenderer {
 public:
  explicit FluidRenderer(std::unique_ptr<FluidCore> core) : core_(std::move(core)) {}
  ~FluidRenderer() override {
    // The next song starts with no voice and no controller of this one.
    fluid_synth_all_sounds_off(core_->synth, -1);
    fluid_synth_system_reset(core_->synth);
    std::lock_guard<std::mutex> hold(g_idleLock);
    if (!g_idle) g_idle = std::move(core_);
  }

  void Send(uint64_t, const BYTE* m, size_t n) override {
    fluid_synth_t* s = core_->synth;
    if (n >= 2 && m[0] == 0xF0) {
      size_t len = n - 1;
      if (m[n - 1] == 0xF7) --len;
      fluid_synth_sysex(s, reinterpret_cast<const char*>(m + 1), static_cast<int>(len), nullptr, nullptr, nullptr, 0);
      return;
    }
    if (n < 2) return;
    int ch = m[0] & 0x0F;
    int d1 = m[1];
    int d2 = n > 2 ? m[2] : 0;
    switch (m[0] & 0xF0) {
      case 0x80: fluid_synth_noteoff(s, ch, d1); break;
      case 0x90: fluid_synth_noteon(s, ch, d1, d2); break;
      case 0xA0: fluid_synth_key_pressure(s, ch, d1, d2); break;
      case 0xB0: fluid_synth_cc(s, ch, d1, d2); break;
      case 0xC0: fluid_synth_program_change(s, ch, d1); break;
      case 0xD0: fluid_synth_channel_pressure(s, ch, d1); break;
      case 0xE0: fluid_synth_pitch_bend(s, ch, d1 | d2 << 7); break;
      default: break;
    }
  }

  void Render(float* out, int frames) override {
    constexpr int kChunk = 512;
    float left[kChunk], right[kChunk];
    while (frames > 0) {
      int n = frames < kChunk ? frames : kChunk;
      fluid_synth_write_float(core_->synth, n, left, 0, 1, right, 0, 1);
      for (int i = 0; i < n; ++i) {
        out[2 * i] += left[i];
        out[2 * i + 1] += right[i];
      }
      out += 2 * n;
      frames -= n;
    }
  }

 private:
  std::unique_ptr<FluidCore> core_;
};

}  // namespace

const char* MidiSoundfontPath() {
  static thread_local std::string path;
  path = PlatformSetting("VELLUMTIDE_SOUNDFONT");
  if (path.empty()) path = kDefaultSoundfont;
  return path.c_str();
}

std::unique_ptr<MidiRenderer> MidiCreateSynth(int sampleRate) {
  std::string font = MidiSoundfontPath();
  {
    std::lock_guard<std::mutex> hold(g_idleLock);
    if (g_idle && g_idle->sampleRate == sampleRate && g_idle->font == font)
      return std::make_unique<FluidRenderer>(std::move(g_idle));
    g_idle.reset();
  }
  std::unique_ptr<FluidCore> core = MakeCore(sampleRate, font);
  if (!core && font != kDefaultSoundfont) core = MakeCore(sampleRate, kDefaultSoundfont);
  if (!core) return nullptr;
  return std::make_unique<FluidRenderer>(std::move(core));
}
