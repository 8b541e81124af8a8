// The General MIDI synthesiser of the MIDI stream device, over FluidSynth.
#include <fluidsynth.h>

#include <memory>
#include <mutex>
#include <string>

#include "platform/audio/midi_renderer.h"
#include "platform/core/host.h"

namespace {

const char kDefaultSoundfont[] = "/usr/share/sounds/sf2/default-GM.sf2";

// A synthesiser's settings as every one of this device has them.
fluid_settings_t* NewSettings(int sampleRate) {
  fluid_settings_t* settings = new_fluid_settings();
  if (!settings) return nullptr;
  fluid_settings_setnum(settings, "synth.sample-rate", sampleRate);
  fluid_settings_setstr(settings, "synth.midi-bank-select", "gs");
  fluid_settings_setint(settings, "synth.threadsafe-api", 0);
  return settings;
}

// A soundfont, loaded by a synthesiser that keeps it and plays nothing.
// Loading takes long, so the font stays for the next stream; each stream plays
// on a synthesiser of its own made over it, so that nothing of one song
// (voices, controllers, reverb and chorus tails, samples rendered ahead) is
// heard in the next.
struct Soundfont {
  fluid_settings_t* settings = nullptr;
  fluid_synth_t* owner = nullptr;
  fluid_sfont_t* font = nullptr;
  int sampleRate = 0;
  std::string path;
  ~Soundfont() {
    if (owner) delete_fluid_synth(owner);
    if (settings) delete_fluid_settings(settings);
  }
};

// The file's state. The synthesisers over one soundfont share its samples,
// which FluidSynth counts without a lock: every call into any of them (from a
// stream's feeder or from the mixer) holds `lock`.
struct FluidState {
  std::mutex lock;
  std::shared_ptr<Soundfont> kept;  // the font for the next stream
};
// Never destroyed: the music player's global releases the font at exit, after
// function statics made later are gone.
FluidState& State() {
  static FluidState* const state = [] {
    // A synthesiser made before its font is added warns of every channel's
    // missing preset; errors still reach the standard error stream.
    fluid_set_log_function(FLUID_WARN, nullptr, nullptr);
    return new FluidState;
  }();
  return *state;
}

std::shared_ptr<Soundfont> LoadSoundfont(int sampleRate, const std::string& path) {
  auto sf = std::make_shared<Soundfont>();
  sf->sampleRate = sampleRate;
  sf->path = path;
  sf->settings = NewSettings(sampleRate);
  if (!sf->settings) return nullptr;
  sf->owner = new_fluid_synth(sf->settings);
  if (!sf->owner) return nullptr;
  int id = fluid_synth_sfload(sf->owner, path.c_str(), 1);
  if (id == FLUID_FAILED) return nullptr;
  sf->font = fluid_synth_get_sfont_by_id(sf->owner, id);
  return sf->font ? sf : nullptr;
}

class FluidRenderer : public MidiRenderer {
 public:
  // State().lock held.
  static std::unique_ptr<FluidRenderer> Make(std::shared_ptr<Soundfont> sf) {
    auto r = std::unique_ptr<FluidRenderer>(new FluidRenderer(std::move(sf)));
    r->settings_ = NewSettings(r->sf_->sampleRate);
    if (!r->settings_) return nullptr;
    r->synth_ = new_fluid_synth(r->settings_);
    if (!r->synth_ || fluid_synth_add_sfont(r->synth_, r->sf_->font) == FLUID_FAILED) return nullptr;
    r->fontAdded_ = true;
    fluid_synth_program_reset(r->synth_);
    return r;
  }

  ~FluidRenderer() override {
    std::lock_guard<std::mutex> hold(State().lock);
    // The font is the owner's: taken out before the synthesiser goes, which
    // would free every font it holds.
    if (fontAdded_) fluid_synth_remove_sfont(synth_, sf_->font);
    if (synth_) delete_fluid_synth(synth_);
    if (settings_) delete_fluid_settings(settings_);
  }

  void Send(uint64_t, const BYTE* m, size_t n) override {
    std::lock_guard<std::mutex> hold(State().lock);
    fluid_synth_t* s = synth_;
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
    std::lock_guard<std::mutex> hold(State().lock);
    while (frames > 0) {
      int n = frames < kChunk ? frames : kChunk;
      fluid_synth_write_float(synth_, n, left, 0, 1, right, 0, 1);
      for (int i = 0; i < n; ++i) {
        out[2 * i] += left[i];
        out[2 * i + 1] += right[i];
      }
      out += 2 * n;
      frames -= n;
    }
  }

 private:
  explicit FluidRenderer(std::shared_ptr<Soundfont> sf) : sf_(std::move(sf)) {}

  std::shared_ptr<Soundfont> sf_;  // kept alive while this plays over it
  fluid_settings_t* settings_ = nullptr;
  fluid_synth_t* synth_ = nullptr;
  bool fontAdded_ = false;
};

}  // namespace

void MidiFreeSoundfont() {
  std::shared_ptr<Soundfont> kept;
  std::lock_guard<std::mutex> hold(State().lock);
  kept = std::move(State().kept);
}

const char* MidiSoundfontPath() {
  static thread_local std::string path;
  path = PlatformSetting("VELLUMTIDE_SOUNDFONT");
  if (path.empty()) path = kDefaultSoundfont;
  return path.c_str();
}

std::unique_ptr<MidiRenderer> MidiCreateSynth(int sampleRate) {
  const std::string path = MidiSoundfontPath();
  FluidState& st = State();
  std::shared_ptr<Soundfont> sf;
  {
    std::lock_guard<std::mutex> hold(st.lock);
    if (st.kept && st.kept->sampleRate == sampleRate && st.kept->path == path) sf = st.kept;
  }
  if (!sf) {
    // Loaded without the lock: streams playing meanwhile go on.
    sf = LoadSoundfont(sampleRate, path);
    if (!sf && path != kDefaultSoundfont) sf = LoadSoundfont(sampleRate, kDefaultSoundfont);
    if (!sf) return nullptr;
  }
  std::lock_guard<std::mutex> hold(st.lock);
  st.kept = sf;
  return FluidRenderer::Make(std::move(sf));
}
