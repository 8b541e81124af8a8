#pragma once
// The one audio mixer of the process.
//
// Everything that sounds (sound-effect buffers, the MIDI synthesiser, the Ogg
// player) is a MixerSource. The mixer runs in one of three modes:
//   Device: an SDL audio device (44.1 or 48 kHz stereo) renders on SDL's audio
//           thread;
//   Null:   no device could open (or headless): a thread of the mixer renders
//           into nothing at the real-time rate, so that music still advances;
//   Pull:   tests render on demand with MixerPull, on the calling thread, and
//           time stands still between calls.
// The sample count rendered so far is the clock that music is timed by; it
// never depends on the wall clock in Pull mode.
#include <cstdint>

enum class MixerMode { Device, Null, Pull };

class MixerSource {
 public:
  virtual ~MixerSource() = default;
  // Adds `frames` stereo frames (interleaved L, R floats in -1..1) to `out`, at
  // MixerSampleRate(). Called on the mixer's rendering thread, never by two
  // threads at once for one source; it must not block for long and must not
  // add or remove sources.
  virtual void MixInto(float* out, int frames) = 0;
};

// Opens the mixer: Device falls back to Null when no device opens (the result
// says which mode runs). Main thread, once, before any source is added.
MixerMode MixerOpen(MixerMode wanted, int sampleRate = 48000);
// Stops rendering; sources still attached are detached, not deleted.
void MixerClose();
bool MixerIsOpen();
MixerMode MixerCurrentMode();
int MixerSampleRate();
// Frames rendered since MixerOpen. Any thread.
uint64_t MixerFramesRendered();

// Any thread. After MixerRemoveSource returns the source is not being rendered
// and will not be again, so it may be deleted.
void MixerAddSource(MixerSource* src);
void MixerRemoveSource(MixerSource* src);

// Pull mode only: renders `frames` frames into `out` (stereo, cleared first) on
// the calling thread.
void MixerPull(float* out, int frames);
