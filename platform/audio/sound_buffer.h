#pragma once
// Sound-effect buffers on the mixer, with the semantics of static DirectSound
// buffers.
//
// A SoundDevice is the output the effects play through: it is one user of the
// mixer (mixer.h) and mixes every playing buffer of its own. A buffer holds PCM
// (8-bit unsigned or 16-bit signed little-endian, mono or stereo, any rate from
// 100 to 200000 Hz) converted once at creation, to 16 bits at the mixer's rate
// through a band-limited converter (a file at that rate is kept as it is); a
// mono buffer sounds at full level on both sides. A duplicate shares the samples of its source and has its own play
// position, playing state and volume.
//
// Threads: every function may be called from any thread at the same time as
// the others and while the mixer renders; one buffer must not be released by
// one thread while another still uses it.
//
// Lifetime: a buffer may outlive its device. Once the device is released its
// buffers are silent, Play fails and Release still frees them; nothing touches
// the closed device.
#include "platform/core/types.h"

constexpr WORD WAVE_FORMAT_PCM = 1;

// The format of PCM data, as a wave file's "fmt " chunk gives it.
struct WAVEFORMATEX {
  WORD wFormatTag;
  WORD nChannels;
  DWORD nSamplesPerSec;
  DWORD nAvgBytesPerSec;
  WORD nBlockAlign;
  WORD wBitsPerSample;
  WORD cbSize;
};

// Volumes are in hundredths of a decibel: 0 is the data's own level, -10000
// the lowest; the amplitude gain is 10^(volume / 2000).
constexpr int DSBVOLUME_MIN = -10000;
constexpr int DSBVOLUME_MAX = 0;

struct SoundDevice;
struct SoundBuffer;

// Opens the effects output on the mixer (opening the mixer in Device mode if
// nobody has opened it; see MixerOpen for the fall-back to the silent sink).
// Null only when the mixer cannot be opened at all.
SoundDevice* SoundDeviceCreate();
// Stops every buffer of the device and drops its mixer user. Null is ignored.
void SoundDeviceRelease(SoundDevice* dev);

// The primary buffer: it only takes a format, which is accepted and ignored
// (the mixer runs at its own rate). Null when the device is null.
SoundBuffer* SoundDeviceCreatePrimaryBuffer(SoundDevice* dev);
bool SoundBufferSetFormat(SoundBuffer* primary, const WAVEFORMATEX& fmt);

// True when a buffer can hold `bytes` bytes in `fmt`: the tag is PCM, 1 or 2
// channels of 8 or 16 bits, nBlockAlign is channels x bits / 8, the rate lies
// in 100..200000 and bytes is at least 4 and below 0x10000000.
bool SoundFormatAccepted(const WAVEFORMATEX& fmt, DWORD bytes);
// A static buffer holding `bytes` bytes of PCM in `fmt`, copied in; null unless
// SoundFormatAccepted. The size is rounded down to whole frames. Stopped, at
// position 0, volume 0.
SoundBuffer* SoundDeviceCreateBuffer(SoundDevice* dev, const WAVEFORMATEX& fmt, const void* pcm, DWORD bytes);
// A new buffer sharing src's samples: stopped at position 0, with src's
// volume. Null for a primary buffer, a null source or a released device.
SoundBuffer* SoundDeviceDuplicateBuffer(SoundDevice* dev, SoundBuffer* src);
// Frees the buffer (the samples go with their last buffer). Null is ignored.
void SoundBufferRelease(SoundBuffer* buf);

// Starts playing once from the current position; at the end the buffer stops
// and its position goes back to 0. Playing an already playing buffer changes
// nothing. False when the device is released or for a primary buffer.
bool SoundBufferPlay(SoundBuffer* buf);
// Stops and keeps the position.
void SoundBufferStop(SoundBuffer* buf);
// The position as a byte offset into the data, rounded down to a whole frame;
// false (and no change) beyond the end.
bool SoundBufferSetCurrentPosition(SoundBuffer* buf, DWORD byteOffset);
// Limited to DSBVOLUME_MIN..DSBVOLUME_MAX; takes effect from the next frame
// rendered.
void SoundBufferSetVolume(SoundBuffer* buf, int volume);
int SoundBufferGetVolume(SoundBuffer* buf);
