#pragma once
// What a MIDI stream plays into: the FluidSynth synthesiser or the recorder.
// Used by the stream device (and the soundfont's loading and release by the
// music player); one renderer belongs to one stream and is called under that
// stream's lock.
#include <cstdint>
#include <memory>

#include "platform/core/types.h"

// Ready: it plays. Waiting: its soundfont is still loading; the stream holds
// its clock meanwhile. NoSound: the font it waited for could not be loaded.
enum class MidiSynthState { Ready, Waiting, NoSound };

class MidiRenderer {
 public:
  virtual ~MidiRenderer() = default;
  // A channel message (status 0x80..0xEF with its data bytes) or a complete
  // system-exclusive message F0 ... F7, due at the stream's sample `frame`.
  // Dropped unless Ready.
  virtual void Send(uint64_t frame, const BYTE* msg, size_t n) = 0;
  // Adds `frames` stereo frames into `out`.
  virtual void Render(float* out, int frames) = 0;
  // Any thread.
  virtual MidiSynthState Readiness() const { return MidiSynthState::Ready; }
};

// A synthesiser of its own for one stream, over the soundfont
// VELLUMTIDE_SOUNDFONT names, else the system's General MIDI soundfont; null
// when neither loads. The soundfont is loaded once and kept for later streams;
// each synthesiser starts silent, with no voice, controller or effect of
// another stream's. While MidiPreloadSoundfont loads that font, the synthesiser
// is made at once and stays Waiting until the font is in.
std::unique_ptr<MidiRenderer> MidiCreateSynth(int sampleRate);
// Starts loading the soundfont for synthesisers at `sampleRate` on a thread of
// its own, so that the first stream does not wait for it. Nothing when that
// font is kept already or a load runs. Any thread.
void MidiPreloadSoundfont(int sampleRate);
// Returns once no load MidiPreloadSoundfont started runs (its thread joined).
// Any thread.
void MidiWaitForSoundfont();
// Waits for a running load, then frees the soundfont kept for the next stream
// once no stream plays over it (the next stream loads it again). Any thread.
void MidiFreeSoundfont();
// The soundfont path the synthesiser would load.
const char* MidiSoundfontPath();

// A loaded soundfont, which synthesisers are made over.
class MidiFont {
 public:
  virtual ~MidiFont() = default;
  // A new synthesiser over this font, silent; null when none can be made.
  virtual std::unique_ptr<MidiRenderer> NewSynth() = 0;
};
// Loads the font at `path` for synthesisers at `sampleRate` (slow; any
// thread); null when the file gives none.
using MidiFontLoader = std::shared_ptr<MidiFont> (*)(int sampleRate, const char* path);
// Tests: fonts are loaded by `load` in place of FluidSynth (null: FluidSynth
// again). Set while no font is kept, loading or played over.
void MidiUseFontLoader(MidiFontLoader load);
