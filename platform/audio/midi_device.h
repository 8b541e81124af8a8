#pragma once
// The MIDI stream device: queued buffers of timed MIDI events played by a
// synthesiser, in the vocabulary of the stream interface the music player is
// written against.
//
// A stream is opened paused at position 0 with a tempo of 500000 us per quarter
// note and 96 ticks per quarter note. Buffers are queued with midiStreamOut and
// play back to back once the stream runs. The clock is the sample count the
// stream has rendered (through the mixer, or midiStreamRender in tests), never
// the wall clock: an event is due its delta (in ticks, at the tempo in force)
// after the previous event; one whose buffer arrives late plays at once and the
// events after it keep their spacing.
//
// Buffer data: events of three DWORDs {delta ticks, stream id (0), event}; the
// event's top byte is its type (MEVT_SHORTMSG, MEVT_TEMPO, MEVT_NOP, or
// MEVT_LONGMSG with the byte count in the low 24 bits, followed by that many
// bytes padded to a multiple of 4), MEVT_F_CALLBACK may be added to any event.
// A short message whose status is 0xF0 or above, and a long message that does
// not start with 0xF0, are never passed to the synthesiser.
//
// Callbacks: the stream reports to the function given at open, on the thread
// that renders or on the thread that stops or resets it, never while that
// function could block it: MM_MOM_POSITIONCB when an event with
// MEVT_F_CALLBACK has played (dwOffset then holds its byte offset), MM_MOM_DONE
// when a buffer is handed back (played to its end, or returned by a stop or
// reset), in queue order, and MM_MOM_NOSYNTH (header null) once when the
// soundfont a stream waited for could not be loaded. The function must not
// block and must not call back into the device.
//
// Every function may be called from any thread; a stream is used after
// midiStreamClose by nobody.
#include <atomic>
#include <cstdint>

#include "platform/core/types.h"

using MMRESULT = UINT;
constexpr MMRESULT MMSYSERR_NOERROR = 0;
constexpr MMRESULT MMSYSERR_ERROR = 1;
constexpr MMRESULT MMSYSERR_INVALHANDLE = 5;
constexpr MMRESULT MMSYSERR_NODRIVER = 6;
constexpr MMRESULT MMSYSERR_INVALPARAM = 11;
constexpr MMRESULT MIDIERR_UNPREPARED = 64;
constexpr MMRESULT MIDIERR_STILLPLAYING = 65;

// The device's own text for a result (never null).
const char* MidiErrorText(MMRESULT result);

constexpr DWORD MHDR_DONE = 1;
constexpr DWORD MHDR_PREPARED = 2;
constexpr DWORD MHDR_INQUEUE = 4;

// One buffer. The owner fills lpData, dwBufferLength, dwBytesRecorded and
// dwUser; the device sets the flags and dwOffset. dwFlags is atomic because the
// owner tests MHDR_INQUEUE while the device may be handing the buffer back.
struct MIDIHDR {
  BYTE* lpData = nullptr;
  DWORD dwBufferLength = 0;
  DWORD dwBytesRecorded = 0;
  uintptr_t dwUser = 0;
  std::atomic<DWORD> dwFlags{0};
  DWORD dwOffset = 0;
};

constexpr DWORD MEVT_F_SHORT = 0x00000000;
constexpr DWORD MEVT_F_LONG = 0x80000000;
constexpr DWORD MEVT_F_CALLBACK = 0x40000000;
constexpr DWORD MEVT_SHORTMSG = 0x00;
constexpr DWORD MEVT_TEMPO = 0x01;
constexpr DWORD MEVT_NOP = 0x02;
constexpr DWORD MEVT_LONGMSG = MEVT_F_LONG;
// The type byte of an event word (MEVT_F_CALLBACK removed).
inline DWORD MEVT_EVENTTYPE(DWORD ev) { return (ev >> 24) & 0xBF; }
inline DWORD MEVT_EVENTPARM(DWORD ev) { return ev & 0x00FFFFFF; }

constexpr UINT MM_MOM_DONE = 0x3C9;
constexpr UINT MM_MOM_POSITIONCB = 0x3CA;
constexpr UINT MM_MOM_NOSYNTH = 0x3CB;

struct MidiStreamObject;
using HMIDISTRM = MidiStreamObject*;
using MidiCallback = void (*)(void* user, UINT msg, MIDIHDR* hdr);

class MidiRecorder;

// Opens a stream on the synthesiser (or on the recorder installed with
// MidiUseRecorder). Fails with MMSYSERR_NODRIVER when no synthesiser or no
// soundfont can be had. While the soundfont still loads (MidiPreloadSoundfont)
// the stream opens at once and renders silence with its clock held at 0 until
// the font is in, so its events play from the first; when the font cannot be
// loaded the stream stays silent and sends MM_MOM_NOSYNTH. While the mixer is
// open the stream is one of its sources; otherwise only midiStreamRender
// advances it.
MMRESULT midiStreamOpen(HMIDISTRM* out, MidiCallback callback, void* user);
// Ticks per quarter note (1..32767), or SMPTE with bit 15 set (-frames per
// second in the high byte: 24, 25, 29 = 29.97, 30; ticks per frame in the low
// byte), for the events played from now on.
MMRESULT midiStreamTimeDiv(HMIDISTRM h, DWORD timeDiv);
MMRESULT midiOutPrepareHeader(HMIDISTRM h, MIDIHDR* hdr);
// MIDIERR_STILLPLAYING while the buffer is queued.
MMRESULT midiOutUnprepareHeader(HMIDISTRM h, MIDIHDR* hdr);
// Appends a prepared buffer to the queue (MIDIERR_UNPREPARED otherwise).
MMRESULT midiStreamOut(HMIDISTRM h, MIDIHDR* hdr);
// Starts or continues the clock; nothing when already running.
MMRESULT midiStreamRestart(HMIDISTRM h);
// Freezes the clock where it is and silences the sounding notes.
MMRESULT midiStreamPause(HMIDISTRM h);
// Silences the notes, hands back every queued buffer and rewinds to position 0,
// stopped.
MMRESULT midiStreamStop(HMIDISTRM h);
// As stop, and also every sound, sustain released, on every channel.
MMRESULT midiOutReset(HMIDISTRM h);
// MIDIERR_STILLPLAYING while buffers are queued; afterwards nothing renders or
// calls back for the stream and the handle is gone.
MMRESULT midiStreamClose(HMIDISTRM h);

// Renders `frames` stereo frames of the stream, added into `out`, advancing its
// clock. For a stream outside the mixer (tests); the mixer calls the same.
void midiStreamRender(HMIDISTRM h, float* out, int frames);
// Frames the stream has rendered since it opened.
uint64_t midiStreamFramesRendered(HMIDISTRM h);

// Tests: streams opened from now on render into `rec` (null: the synthesiser
// again), at the mixer's rate when it is open, else at `sampleRate`.
void MidiUseRecorder(MidiRecorder* rec, int sampleRate = 48000);
