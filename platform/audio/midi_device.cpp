/*
 * Plays queues of timed MIDI events to the exact audio frame, behind functions shaped like the
 * Windows MIDI stream calls. A client opens a stream, prepares headers, queues them with
 * midiStreamOut and starts the clock with midiStreamRestart. The mixer, or midiStreamRender, then
 * drives Render, which splits each block at the due frames, sends the events to a renderer and
 * hands finished buffers back through the callback. Buffers must be handed back by playing,
 * stopping or resetting before midiStreamClose succeeds.
 */
#include "platform/audio/midi_device.h"

#include <cstring>
#include <deque>
#include <memory>
#include <mutex>

#include "platform/audio/midi_recorder.h"
#include "platform/audio/midi_renderer.h"
#include "platform/audio/mixer.h"

namespace {

using Wide = unsigned __int128;

constexpr DWORD kDefaultTempo = 500000;
constexpr DWORD kDefaultTimeDiv = 96;
// The fixed part of an event: the delta time in ticks at byte 0 and the event word at byte 8. The
// data of a long event follows it.
constexpr size_t kEventHeader = 12;

// The device's state: the recorder that tests put in place of the synthesiser.
struct DeviceState {
  std::mutex recorderLock;
  MidiRecorder* recorder = nullptr;
  int recorderRate = 48000;
};
DeviceState& State() {
  // Never deleted, so it stays usable while other static objects are being destroyed at exit.
  static DeviceState* const state = new DeviceState;
  return *state;
}

DWORD ReadDword(const BYTE* p) {
  return static_cast<DWORD>(p[0]) | static_cast<DWORD>(p[1]) << 8 | static_cast<DWORD>(p[2]) << 16 |
         static_cast<DWORD>(p[3]) << 24;
}

// Notes each message with its frame and stream number in place of making sound; Render leaves the
// output as it is. The recorder is not owned and must outlive the stream.
class RecorderRenderer : public MidiRenderer {
 public:
  explicit RecorderRenderer(MidiRecorder* rec) : rec_(rec), stream_(rec->NextStreamNumber()) {}
  void Send(uint64_t frame, const BYTE* msg, size_t n) override { rec_->Add(stream_, frame, msg, n); }
  void Render(float*, int) override {}

 private:
  MidiRecorder* rec_;
  int stream_;
};

}  // namespace

// One open stream. The lock guards the playing state: MixInto, Stop and the midi functions take
// it, and the other methods here expect it to be held already.
struct MidiStreamObject : MixerSource {
  std::mutex lock;
  MidiCallback callback = nullptr;
  void* user = nullptr;
  std::unique_ptr<MidiRenderer> renderer;
  int sampleRate = 48000;
  bool inMixer = false;
  bool noSynthSent = false;

  std::deque<MIDIHDR*> queue;
  size_t readOffset = 0;  // next event in queue.front()
  bool running = false;
  uint64_t rendered = 0;  // frames rendered since open, running or not

  // The stream clock (frames since the last rewind, advancing while running) and
  // the exact due time of the last event played: lastFrame + lastRem / den.
  uint64_t clock = 0;
  uint64_t lastFrame = 0;
  Wide lastRem = 0;
  DWORD tempo = kDefaultTempo;
  DWORD timeDiv = kDefaultTimeDiv;

  void MixInto(float* out, int frames) override {
    std::lock_guard<std::mutex> hold(lock);
    Render(out, frames);
  }

  // One tick lasts num / den frames.
  void TickRatio(Wide& num, Wide& den) const {
    // The high byte is the negative frame rate and the low byte the ticks per frame. 0xE728 is 25
    // frames of 40 ticks, so at 48000 Hz a tick lasts 48000 / 1000 = 48 frames. A rate of 29
    // stands for 30000 / 1001.
    if (timeDiv & 0x8000) {
      int fps = -static_cast<int8_t>(timeDiv >> 8);
      Wide tpf = timeDiv & 0xFF;
      if (fps == 29) {
        num = static_cast<Wide>(sampleRate) * 1001;
        den = 30000 * tpf;
      } else {
        num = static_cast<Wide>(sampleRate);
        den = static_cast<Wide>(fps) * tpf;
      }
    } else {
      // With the defaults at 48000 Hz a tick lasts 500000 * 48000 / (1000000 * 96) = 250 frames.
      num = static_cast<Wide>(tempo) * static_cast<Wide>(sampleRate);
      den = static_cast<Wide>(1000000) * timeDiv;
    }
  }

  // The time division and the count of rendered frames survive a rewind; a tempo set by the song
  // does not.
  void Rewind() {
    clock = 0;
    lastFrame = 0;
    lastRem = 0;
    tempo = kDefaultTempo;
    readOffset = 0;
  }

  // Runs with the stream's lock held, and the lock is not recursive: a callback that called one of
  // the locking functions on this stream would deadlock. It has to leave such calls to another
  // thread.
  void Post(UINT msg, MIDIHDR* hdr) {
    if (callback) callback(user, msg, hdr);
  }

  void HandBackFront() {
    MIDIHDR* hdr = queue.front();
    queue.pop_front();
    readOffset = 0;
    // The flags change before the post, so whoever receives the message finds the header done and
    // free to be queued again. The header is not touched here after the post.
    hdr->dwFlags.store((hdr->dwFlags.load() & ~MHDR_INQUEUE) | MHDR_DONE);
    Post(MM_MOM_DONE, hdr);
  }

  void HandBackAll() {
    while (!queue.empty()) HandBackFront();
  }

  // Stopped and rewound with every buffer handed back; `allSound` also cuts
  // the sounds that notes off would let ring.
  void Stop(bool allSound) {
    std::lock_guard<std::mutex> hold(lock);
    running = false;
    Silence();
    if (allSound) SendControlAll(120);
    HandBackAll();
    Rewind();
  }

  void SendControlAll(BYTE controller) {
    for (BYTE ch = 0; ch < 16; ++ch) {
      BYTE msg[3] = {static_cast<BYTE>(0xB0 | ch), controller, 0};
      renderer->Send(rendered, msg, 3);
    }
  }

  // Sustain released and every note off, on every channel.
  void Silence() {
    // The pedal goes up first, because held sustain would keep notes sounding after the notes off.
    SendControlAll(64);
    SendControlAll(123);
  }

  // The size of the event at readOffset of the front buffer, or 0 when the rest
  // of the buffer holds no whole event.
  size_t FrontEventSize() const {
    const MIDIHDR* hdr = queue.front();
    size_t end = hdr->dwBytesRecorded < hdr->dwBufferLength ? hdr->dwBytesRecorded : hdr->dwBufferLength;
    if (readOffset + kEventHeader > end) return 0;
    DWORD ev = ReadDword(hdr->lpData + readOffset + 8);
    size_t size = kEventHeader;
    // Long data is padded to a multiple of 4: 5 bytes of data take 8, which makes an event of 20
    // bytes.
    if (ev & MEVT_F_LONG) size += (MEVT_EVENTPARM(ev) + 3) & ~size_t{3};
    return readOffset + size <= end ? size : 0;
  }

  // Drops buffers that hold no further event; false when the queue runs dry.
  bool NextEventReady() {
    while (!queue.empty()) {
      if (FrontEventSize() != 0) return true;
      HandBackFront();
    }
    return false;
  }

  void DueOfFront(uint64_t& frame, Wide& rem) const {
    DWORD delta = ReadDword(queue.front()->lpData + readOffset);
    Wide num, den;
    TickRatio(num, den);
    // The remainder is carried so that rounding never adds up. At 44100 Hz with the default tempo
    // and division a tick is 229.6875 frames: events one tick apart fall on frames 229 and 459,
    // where plain truncation would give 458.
    Wide total = lastRem + static_cast<Wide>(delta) * num;
    frame = lastFrame + static_cast<uint64_t>(total / den);
    rem = total % den;
    if (frame < clock) {  // late: play now, and the next events keep their spacing from here
      frame = clock;
      rem = 0;
    }
  }

  void PlayFront() {
    MIDIHDR* hdr = queue.front();
    const BYTE* p = hdr->lpData + readOffset;
    size_t size = FrontEventSize();
    DWORD ev = ReadDword(p + 8);
    DWORD type = MEVT_EVENTTYPE(ev);
    DWORD parm = MEVT_EVENTPARM(ev);
    if (ev & MEVT_F_LONG) {
      // Only data that begins with 0xF0 is sent, and without its padding; other long events are
      // passed over but still take their time.
      if (parm > 0 && p[kEventHeader] == 0xF0) renderer->Send(rendered, p + kEventHeader, parm);
    } else if (type == MEVT_SHORTMSG) {
      // The status byte is lowest: 0x643C90 is sent as 90 3C 64. Statuses 0xC0 to 0xDF have a
      // single data byte, hence the length of 2.
      BYTE msg[3] = {static_cast<BYTE>(parm), static_cast<BYTE>(parm >> 8), static_cast<BYTE>(parm >> 16)};
      if (msg[0] >= 0x80 && msg[0] < 0xF0) renderer->Send(rendered, msg, (msg[0] >= 0xC0 && msg[0] < 0xE0) ? 2 : 3);
    } else if (type == MEVT_TEMPO) {
      // A tempo of zero would make ticks last no time, so it is ignored. A new tempo counts from
      // this event on, and lastRem stays valid because den does not depend on the tempo.
      if (parm != 0) tempo = parm;
    }
    size_t offset = readOffset;
    readOffset += size;
    if (ev & MEVT_F_CALLBACK) {
      hdr->dwOffset = static_cast<DWORD>(offset);
      Post(MM_MOM_POSITIONCB, hdr);
    }
    // Handed back as soon as its last event has played, not when the next one falls due, which
    // gives the client the longest time to refill it.
    if (FrontEventSize() == 0) HandBackFront();
  }

  void Advance(float* out, int frames) {
    if (frames <= 0) return;
    renderer->Render(out, frames);
    rendered += static_cast<uint64_t>(frames);
    // A stopped stream still renders, so that notes can ring out, but its song time stands still.
    if (running) clock += static_cast<uint64_t>(frames);
  }

  void Render(float* out, int frames) {
    // A synthesiser waiting for its soundfont holds the clock, so that the
    // song starts from its first event once the font is in.
    MidiSynthState synth = renderer->Readiness();
    if (synth != MidiSynthState::Ready) {
      if (synth == MidiSynthState::NoSound && !noSynthSent) {
        noSynthSent = true;
        Post(MM_MOM_NOSYNTH, nullptr);
      }
      return;
    }
    int pos = 0;
    // An empty queue ends the loop but not the clock. Events queued too late for their time are
    // then moved up to the present by DueOfFront.
    while (running && NextEventReady()) {
      uint64_t due;
      Wide rem;
      DueOfFront(due, rem);
      // With the clock at 1000 and 480 frames left, an event due at 1479 plays in this block and
      // one due at 1480 waits for the next.
      if (due >= clock + static_cast<uint64_t>(frames - pos)) break;
      int n = static_cast<int>(due - clock);
      // Renders up to the event's frame before it is sent. The output holds two floats a frame,
      // hence 2 * pos.
      Advance(out + 2 * pos, n);
      pos += n;
      lastFrame = due;
      lastRem = rem;
      PlayFront();
    }
    Advance(out + 2 * pos, frames - pos);
  }
};

const char* MidiErrorText(MMRESULT result) {
  switch (result) {
    case MMSYSERR_NOERROR: return "no error";
    case MMSYSERR_INVALHANDLE: return "invalid stream handle";
    case MMSYSERR_NODRIVER: return "no synthesiser or soundfont";
    case MMSYSERR_INVALPARAM: return "invalid parameter";
    case MIDIERR_UNPREPARED: return "buffer not prepared";
    case MIDIERR_STILLPLAYING: return "buffer still queued";
    default: return "unspecified error";
  }
}

// Affects only streams opened afterwards; a stream keeps the renderer it was opened with. Null
// brings the synthesiser back.
void MidiUseRecorder(MidiRecorder* rec, int sampleRate) {
  DeviceState& s = State();
  std::lock_guard<std::mutex> hold(s.recorderLock);
  s.recorder = rec;
  s.recorderRate = sampleRate;
}

MMRESULT midiStreamOpen(HMIDISTRM* out, MidiCallback callback, void* user) {
  DeviceState& dev = State();
  if (!out) return MMSYSERR_INVALPARAM;
  *out = nullptr;
  auto s = std::make_unique<MidiStreamObject>();
  s->callback = callback;
  s->user = user;
  bool mixer = MixerIsOpen();
  {
    std::lock_guard<std::mutex> hold(dev.recorderLock);
    if (dev.recorder) {
      s->sampleRate = mixer ? MixerSampleRate() : dev.recorderRate;
      s->renderer = std::make_unique<RecorderRenderer>(dev.recorder);
    }
  }
  if (!s->renderer) {
    s->sampleRate = mixer ? MixerSampleRate() : 48000;
    s->renderer = MidiCreateSynth(s->sampleRate);
    if (!s->renderer) return MMSYSERR_NODRIVER;
  }
  if (mixer) {
    s->inMixer = true;
    // Comes last in the setup, since the mixer may render the stream as soon as it is added.
    MixerAddSource(s.get());
  }
  *out = s.release();
  return MMSYSERR_NOERROR;
}

MMRESULT midiStreamTimeDiv(HMIDISTRM h, DWORD timeDiv) {
  if (!h) return MMSYSERR_INVALHANDLE;
  bool valid = (timeDiv & 0x8000) ? ((timeDiv & 0xFF) != 0 &&
                                     [&] {
                                       int fps = -static_cast<int8_t>(timeDiv >> 8);
                                       return fps == 24 || fps == 25 || fps == 29 || fps == 30;
                                     }())
                                  : (timeDiv != 0 && timeDiv <= 0x7FFF);
  if (!valid) return MMSYSERR_INVALPARAM;
  std::lock_guard<std::mutex> hold(h->lock);
  h->timeDiv = timeDiv;
  // The remainder is counted in units of the old den, so it means nothing under the new division;
  // less than one frame is lost.
  h->lastRem = 0;
  return MMSYSERR_NOERROR;
}

MMRESULT midiOutPrepareHeader(HMIDISTRM h, MIDIHDR* hdr) {
  if (!h) return MMSYSERR_INVALHANDLE;
  if (!hdr || !hdr->lpData) return MMSYSERR_INVALPARAM;
  std::lock_guard<std::mutex> hold(h->lock);
  hdr->dwFlags.store(hdr->dwFlags.load() | MHDR_PREPARED);
  return MMSYSERR_NOERROR;
}

MMRESULT midiOutUnprepareHeader(HMIDISTRM h, MIDIHDR* hdr) {
  if (!h) return MMSYSERR_INVALHANDLE;
  if (!hdr) return MMSYSERR_INVALPARAM;
  std::lock_guard<std::mutex> hold(h->lock);
  DWORD flags = hdr->dwFlags.load();
  if (flags & MHDR_INQUEUE) return MIDIERR_STILLPLAYING;
  hdr->dwFlags.store(flags & ~MHDR_PREPARED);
  return MMSYSERR_NOERROR;
}

MMRESULT midiStreamOut(HMIDISTRM h, MIDIHDR* hdr) {
  if (!h) return MMSYSERR_INVALHANDLE;
  if (!hdr || !hdr->lpData) return MMSYSERR_INVALPARAM;
  std::lock_guard<std::mutex> hold(h->lock);
  DWORD flags = hdr->dwFlags.load();
  if (!(flags & MHDR_PREPARED)) return MIDIERR_UNPREPARED;
  if (flags & MHDR_INQUEUE) return MIDIERR_STILLPLAYING;
  hdr->dwFlags.store((flags | MHDR_INQUEUE) & ~MHDR_DONE);
  // Only the pointer is queued: the header and its data must stay alive and unchanged until the
  // buffer is handed back.
  h->queue.push_back(hdr);
  return MMSYSERR_NOERROR;
}

MMRESULT midiStreamRestart(HMIDISTRM h) {
  if (!h) return MMSYSERR_INVALHANDLE;
  std::lock_guard<std::mutex> hold(h->lock);
  // Does not rewind, so after a pause the song goes on from where the clock stopped.
  h->running = true;
  return MMSYSERR_NOERROR;
}

MMRESULT midiStreamPause(HMIDISTRM h) {
  if (!h) return MMSYSERR_INVALHANDLE;
  std::lock_guard<std::mutex> hold(h->lock);
  // The queue and the clock are kept, and a second pause sends no further notes off.
  if (h->running) {
    h->running = false;
    h->Silence();
  }
  return MMSYSERR_NOERROR;
}

MMRESULT midiStreamStop(HMIDISTRM h) {
  if (!h) return MMSYSERR_INVALHANDLE;
  h->Stop(false);
  return MMSYSERR_NOERROR;
}

MMRESULT midiOutReset(HMIDISTRM h) {
  if (!h) return MMSYSERR_INVALHANDLE;
  h->Stop(true);
  return MMSYSERR_NOERROR;
}

MMRESULT midiStreamClose(HMIDISTRM h) {
  if (!h) return MMSYSERR_INVALHANDLE;
  {
    std::lock_guard<std::mutex> hold(h->lock);
    // A refused close changes nothing; midiStreamStop or midiOutReset empties the queue first.
    if (!h->queue.empty()) return MIDIERR_STILLPLAYING;
    // The mixer may still render the stream until it is removed below, and must not call into the
    // client any more.
    h->callback = nullptr;
  }
  // Not under the stream's lock: the mixer holds its own lock while it renders
  // the stream, and takes the stream's lock inside it.
  if (h->inMixer) MixerRemoveSource(h);
  delete h;
  return MMSYSERR_NOERROR;
}

// Rendering a stream by hand that is also in the mixer would advance its clock twice.
void midiStreamRender(HMIDISTRM h, float* out, int frames) {
  if (h && out && frames > 0) h->MixInto(out, frames);
}

uint64_t midiStreamFramesRendered(HMIDISTRM h) {
  if (!h) return 0;
  std::lock_guard<std::mutex> hold(h->lock);
  // Counts frames while stopped too and is not reset by a rewind, so it differs from the song's
  // clock.
  return h->rendered;
}
