// The General MIDI synthesiser of the MIDI stream device, over FluidSynth.
#include <dlfcn.h>
#include <fluidsynth.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/audio/midi_renderer.h"
#include "platform/core/host.h"
#include "platform/core/thread.h"

namespace {

const char kDefaultSoundfont[] = "/usr/share/sounds/sf2/default-GM.sf2";

class WaitingSynth;

// The file's state. The synthesisers over one soundfont share its samples,
// which FluidSynth counts without a lock: every call into any of them (from a
// stream's feeder or from the mixer) holds `lock`, as does everything below it.
struct FluidState {
  std::mutex lock;
  MidiFontLoader loader = nullptr;  // tests' stand-in for FluidSynth
  std::shared_ptr<MidiFont> kept;   // the font for the next stream
  int keptRate = 0;
  std::string keptPath;
  bool loading = false;  // the loader thread has not given its font yet
  int loadRate = 0;
  std::string loadPath;
  std::vector<WaitingSynth*> waiting;  // made while loading, not yet given a synthesiser
  // Starts and joins `thread`; never taken by the thread itself.
  std::mutex threadLock;
  SystemThread thread;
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
struct Soundfont : MidiFont, std::enable_shared_from_this<Soundfont> {
  fluid_settings_t* settings = nullptr;
  fluid_synth_t* owner = nullptr;
  fluid_sfont_t* font = nullptr;
  int sampleRate = 0;
  ~Soundfont() override {
    if (owner) delete_fluid_synth(owner);
    if (settings) delete_fluid_settings(settings);
  }
  std::unique_ptr<MidiRenderer> NewSynth() override;
};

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

std::unique_ptr<MidiRenderer> Soundfont::NewSynth() { return FluidRenderer::Make(shared_from_this()); }

// FluidSynth reads a font's samples on an OpenMP team as large as the machine.
// One thread reads it sooner than a team it must first start, and leaves no
// idle team behind once the loading thread has ended.
void ReadOnThisThreadAlone() {
  using SetThreads = void (*)(int);
  static const auto setThreads = reinterpret_cast<SetThreads>(dlsym(RTLD_DEFAULT, "omp_set_num_threads"));
  if (setThreads) setThreads(1);
}

std::shared_ptr<MidiFont> LoadFluidFont(int sampleRate, const char* path) {
  ReadOnThisThreadAlone();
  auto sf = std::make_shared<Soundfont>();
  sf->sampleRate = sampleRate;
  sf->settings = NewSettings(sampleRate);
  if (!sf->settings) return nullptr;
  sf->owner = new_fluid_synth(sf->settings);
  if (!sf->owner) return nullptr;
  int id = fluid_synth_sfload(sf->owner, path, 1);
  if (id == FLUID_FAILED) return nullptr;
  sf->font = fluid_synth_get_sfont_by_id(sf->owner, id);
  return sf->font ? sf : nullptr;
}

// The font at `path`, else the system's; `loaded` names the one that loaded.
// Without the lock: streams playing meanwhile go on.
std::shared_ptr<MidiFont> LoadFont(int sampleRate, const std::string& path, std::string& loaded) {
  MidiFontLoader load;
  {
    std::lock_guard<std::mutex> hold(State().lock);
    load = State().loader ? State().loader : &LoadFluidFont;
  }
  loaded = path;
  std::shared_ptr<MidiFont> font = load(sampleRate, path.c_str());
  if (!font && path != kDefaultSoundfont) {
    loaded = kDefaultSoundfont;
    font = load(sampleRate, kDefaultSoundfont);
  }
  return font;
}

// State().lock held.
bool IsKept(const FluidState& st, int sampleRate, const std::string& path) {
  return st.kept && st.keptRate == sampleRate && st.keptPath == path;
}

// A stream's synthesiser made while its font loads: silent, and holding its
// stream's clock, until the loader gives it a synthesiser over the font.
class WaitingSynth : public MidiRenderer {
 public:
  ~WaitingSynth() override {
    std::unique_ptr<MidiRenderer> synth;
    {
      std::lock_guard<std::mutex> hold(State().lock);
      auto& waiting = State().waiting;
      waiting.erase(std::remove(waiting.begin(), waiting.end(), this), waiting.end());
      synth = std::move(synth_);
    }
    // Released without the lock, which a synthesiser's release takes.
  }

  void Send(uint64_t frame, const BYTE* msg, size_t n) override {
    if (Readiness() == MidiSynthState::Ready) synth_->Send(frame, msg, n);
  }
  void Render(float* out, int frames) override {
    if (Readiness() == MidiSynthState::Ready) synth_->Render(out, frames);
  }
  MidiSynthState Readiness() const override { return state_.load(std::memory_order_acquire); }

  // State().lock held: the loader's font, or null when none loaded.
  void Give(const std::shared_ptr<MidiFont>& font) {
    if (font) synth_ = font->NewSynth();
    state_.store(synth_ ? MidiSynthState::Ready : MidiSynthState::NoSound, std::memory_order_release);
  }

 private:
  std::unique_ptr<MidiRenderer> synth_;  // written once, before state_ leaves Waiting
  std::atomic<MidiSynthState> state_{MidiSynthState::Waiting};
};

void LoaderBody(int sampleRate, const std::string& path) {
  std::string loaded;
  std::shared_ptr<MidiFont> font = LoadFont(sampleRate, path, loaded);
  FluidState& st = State();
  std::lock_guard<std::mutex> hold(st.lock);
  if (font) {
    st.kept = font;
    st.keptRate = sampleRate;
    st.keptPath = loaded;
  }
  st.loading = false;
  for (WaitingSynth* w : st.waiting) w->Give(font);
  st.waiting.clear();
}

}  // namespace

void MidiUseFontLoader(MidiFontLoader load) {
  std::lock_guard<std::mutex> hold(State().lock);
  State().loader = load;
}

void MidiPreloadSoundfont(int sampleRate) {
  const std::string path = MidiSoundfontPath();
  FluidState& st = State();
  std::lock_guard<std::mutex> starting(st.threadLock);
  {
    std::lock_guard<std::mutex> hold(st.lock);
    if (st.loading || IsKept(st, sampleRate, path)) return;
  }
  st.thread.Join();  // an earlier load's, ended
  {
    std::lock_guard<std::mutex> hold(st.lock);
    st.loading = true;
    st.loadRate = sampleRate;
    st.loadPath = path;
  }
  if (st.thread.Start([sampleRate, path] { LoaderBody(sampleRate, path); })) return;
  std::lock_guard<std::mutex> hold(st.lock);
  st.loading = false;  // no thread: the first stream loads the font itself
}

void MidiWaitForSoundfont() {
  FluidState& st = State();
  std::lock_guard<std::mutex> joining(st.threadLock);
  st.thread.Join();
}

void MidiFreeSoundfont() {
  MidiWaitForSoundfont();
  std::shared_ptr<MidiFont> kept;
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
  {
    std::lock_guard<std::mutex> hold(st.lock);
    if (IsKept(st, sampleRate, path)) return st.kept->NewSynth();
    if (st.loading && st.loadRate == sampleRate && st.loadPath == path) {
      auto w = std::make_unique<WaitingSynth>();
      st.waiting.push_back(w.get());
      return w;
    }
  }
  std::string loaded;
  std::shared_ptr<MidiFont> font = LoadFont(sampleRate, path, loaded);
  if (!font) return nullptr;
  std::lock_guard<std::mutex> hold(st.lock);
  st.kept = font;
  st.keptRate = sampleRate;
  st.keptPath = loaded;
  return font->NewSynth();
}
