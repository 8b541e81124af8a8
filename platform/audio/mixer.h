#pragma once
// The one audio mixer of the process.
//
// Everything that sounds (sound-effect buffers, the MIDI synthesiser, the Ogg
// player) is a MixerSource. The mixer runs in one of three modes:
//   Device: an SDL audio device (44.1 or 48 kHz stereo, float or 16-bit)
//           renders on SDL's audio thread;
//   Null:   no device could open (or headless): a thread of the mixer renders
//           into nothing at the real-time rate, so that music still advances;
//   Pull:   tests render on demand with MixerPull, on the calling thread, and
//           time stands still between calls.
// The sample count rendered so far is the clock that music is timed by; it
// never depends on the wall clock in Pull mode.
//
// The mixer is shared by the sound effects and the music, which open and close
// it independently: it counts its users and stops only when the last one closes.
#include <cstdint>

enum class MixerMode { Device, Null, Pull };

class MixerSource {
 public:
  virtual ~MixerSource() = default;
  // Adds `frames` stereo frames (interleaved L, R floats in -1..1) to `out`, at
  // MixerSampleRate(). Called on the mixer's rendering thread, never by two
  // threads at once for one source; it must not block for long and must not
  // add or remove sources. While it runs, MixerFramesRendered() is the frame
  // number of out[0], so a source can place events inside the block.
  virtual void MixInto(float* out, int frames) = 0;
};

// Opens the mixer, or adds a user to the open one: Device falls back to Null
// when no device opens (or the host runs headless); an open mixer keeps its
// mode and rate whatever is asked. The result is the mode that runs. Every call
// is matched by one MixerClose. Any thread; opening and closing are
// serialised.
MixerMode MixerOpen(MixerMode wanted, int sampleRate = 48000);
// Drops a user; the last one stops rendering, detaches the sources still
// attached (they are not deleted) and closes the device. Without a user it
// does nothing.
void MixerClose();
bool MixerIsOpen();
// The mode and rate of the open mixer; Null and 0 while it is closed.
MixerMode MixerCurrentMode();
int MixerSampleRate();
// Frames rendered since the mixer opened. Any thread.
uint64_t MixerFramesRendered();

// Any thread. Adding to a closed mixer does nothing. After MixerRemoveSource
// returns the source is not being rendered and will not be again, so it may be
// deleted. Rendering holds the mixer's lock while it calls MixInto: a caller
// must not hold a lock of its own that MixInto takes while it adds or removes.
void MixerAddSource(MixerSource* src);
void MixerRemoveSource(MixerSource* src);

// Pull mode only: renders `frames` frames into `out` (stereo, cleared first,
// the sum limited to -1..1 as the device would) on the calling thread. In
// another mode, or closed, it writes silence and renders nothing.
void MixerPull(float* out, int frames);
