#pragma once
// What a MIDI stream plays into: the FluidSynth synthesiser or the recorder.
// Used by the stream device (and MidiFreeSoundfont by the music player's
// release); one renderer belongs to one stream and is called under that
// stream's lock.
#include <cstdint>
#include <memory>

#include "platform/core/types.h"

class MidiRenderer {
 public:
  virtual ~MidiRenderer() = default;
  // A channel message (status 0x80..0xEF with its data bytes) or a complete
  // system-exclusive message F0 ... F7, due at the stream's sample `frame`.
  virtual void Send(uint64_t frame, const BYTE* msg, size_t n) = 0;
  // Adds `frames` stereo frames into `out`.
  virtual void Render(float* out, int frames) = 0;
};

// A synthesiser of its own for one stream, over the soundfont
// VELLUMTIDE_SOUNDFONT names, else the system's General MIDI soundfont; null
// when neither loads. The soundfont is loaded once and kept for later streams;
// each synthesiser starts silent, with no voice, controller or effect of
// another stream's.
std::unique_ptr<MidiRenderer> MidiCreateSynth(int sampleRate);
// Frees the soundfont kept for the next stream once no stream plays over it
// (the next stream loads it again). Any thread.
void MidiFreeSoundfont();
// The soundfont path the synthesiser would load.
const char* MidiSoundfontPath();
