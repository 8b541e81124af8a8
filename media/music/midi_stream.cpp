/*
 * Plays a format-0 MIDI image by converting its events into a ring of buffers queued on a stream
 * device. The device callback posts each finished buffer to the stream's own feeder thread, which
 * refills the ring or, after the end-of-track event, rewinds and starts the song again. m_Lock
 * guards the read position, the carried ticks and the state (0 stopped, 1 playing, 2 paused); the
 * methods ending in Locked expect it to be held already. m_Epoch changes at each rewind, so that
 * messages about earlier buffers can be told apart and dropped.
 */
#include "media/music/midi_stream.h"

#include <cstring>

#include "platform/window/message.h"
#include "shell/log.h"

namespace {

void PutDword(BYTE* p, DWORD v) {
  p[0] = static_cast<BYTE>(v);
  p[1] = static_cast<BYTE>(v >> 8);
  p[2] = static_cast<BYTE>(v >> 16);
  p[3] = static_cast<BYTE>(v >> 24);
}
DWORD GetDword(const BYTE* p) {
  return static_cast<DWORD>(p[0]) | static_cast<DWORD>(p[1]) << 8 | static_cast<DWORD>(p[2]) << 16 |
         static_cast<DWORD>(p[3]) << 24;
}

// The end-of-track event as Fill places it: a short message FF 2F 00.
bool IsEndOfTrack(DWORD ev) {
  return !(ev & MEVT_F_LONG) && MEVT_EVENTTYPE(ev) == MEVT_SHORTMSG && MEVT_EVENTPARM(ev) == 0x002FFF;
}

// Saturates instead of wrapping: with a = 0xFFFFFFF0 only 0xF is left, so adding 0x20 gives
// 0xFFFFFFFF.
DWORD AddTicks(DWORD a, DWORD b) { return b > 0xFFFFFFFFu - a ? 0xFFFFFFFFu : a + b; }

}  // namespace

MidiStream::MidiStream(const char* szFile) {
  if (LoadFile(szFile)) Open();
}

MidiStream::~MidiStream() { Close(); }

// The feeder starts before the device opens, so the first callback already has a thread to post
// to. A device failure leaves the song loaded but silent and still returns true; only a missing
// feeder gives false and drops the image.
bool MidiStream::Open() {
  m_nBuffer = 0;
  for (int i = 0; i < kBufferCount; ++i) {
    m_Headers[i].data.assign(kBufferSize, 0);
    m_Headers[i].hdr.lpData = m_Headers[i].data.data();
    m_Headers[i].hdr.dwBufferLength = kBufferSize;
    m_Headers[i].hdr.dwUser = static_cast<uintptr_t>(i);
  }
  DWORD id = 0;
  if (!StartThreadWithQueue(m_hThread, id, [this] { MidiFeedThread(this); })) {
    ReportLogECF("Midi %s Open %s", m_strName.c_str(), "feeder thread not started");
    m_Image.clear();
    return false;
  }
  m_dwThreadId = id;
  MMRESULT r = midiStreamOpen(&m_hStream, &MidiStream::DeviceCallback, this);
  if (r != MMSYSERR_NOERROR) {
    ReportLogECF("Midi %s Open %s", m_strName.c_str(), MidiErrorText(r));
    m_hStream = nullptr;
  } else {
    DWORD division = static_cast<DWORD>(m_Image[12]) << 8 | m_Image[13];
    r = midiStreamTimeDiv(m_hStream, division);
    if (r != MMSYSERR_NOERROR) ReportLogECF("Midi %s Property %s", m_strName.c_str(), MidiErrorText(r));
  }
  std::lock_guard<std::mutex> hold(m_Lock);
  m_nPos = static_cast<int>(kMidiImageHeader);
  m_nState = 0;
  m_dwCarried = 0;
  FillLocked();
  return true;
}

void MidiStream::DeviceCallback(void* user, UINT msg, MIDIHDR* hdr) {
  if (msg != MM_MOM_DONE && msg != MM_MOM_NOSYNTH) return;
  auto* self = static_cast<MidiStream*>(user);
  // Counted before the post, since the feeder may handle the message at once and m_nHandled must
  // not overtake m_nPosted; a failed post takes the count back.
  self->m_nPosted.fetch_add(1);
  if (!PostThreadMessage(self->m_dwThreadId.load(), msg, self->m_Epoch.load(), reinterpret_cast<LPARAM>(hdr)))
    self->m_nPosted.fetch_sub(1);
}

void MidiStream::Fill() {
  std::lock_guard<std::mutex> hold(m_Lock);
  FillLocked();
}

// Queues at most one buffer per call, and none while the next one in the ring is still with the
// device.
void MidiStream::FillLocked() {
  if (!HasImage() || !m_hStream) return;
  size_t end = ImageEnd(m_Image);
  Buffer& buf = m_Headers[m_nBuffer];
  if (static_cast<size_t>(m_nPos) >= end || (buf.hdr.dwFlags.load() & MHDR_INQUEUE)) return;
  std::memset(buf.data.data(), 0, buf.data.size());
  BYTE* out = buf.data.data();
  size_t placed = 0;
  size_t last = 0;
  bool any = false;
  size_t pos = static_cast<size_t>(m_nPos);
  while (pos < end) {
    MidiImageEvent ev;
    if (!ReadImageEvent(m_Image, pos, ev)) {
      pos = end;
      break;
    }
    size_t consumed = ev.offset + ev.size - pos;
    const BYTE* e = m_Image.data() + ev.offset;
    // Skipped events hand their ticks on, so the following notes keep their time: a text event at
    // delta 96 and then a note at delta 24 place the note at 120.
    DWORD delta = AddTicks(m_dwCarried, ev.delta);
    DWORD word = 0;
    size_t size = 12;
    size_t longLength = 0;
    bool places = true;
    bool endOfTrack = false;
    if (ev.status == 0xFF) {
      if (ev.metaType == 0x51 && ev.dataLength == 3) {
        const BYTE* t = m_Image.data() + ev.dataOffset;
        // The tempo is big-endian microseconds per quarter note: 07 A1 20 gives 500000, which is
        // 120 beats a minute.
        word = MEVT_TEMPO << 24 | static_cast<DWORD>(t[0]) << 16 | static_cast<DWORD>(t[1]) << 8 | t[2];
      } else if (ev.metaType == 0x2F) {
        word = MEVT_F_CALLBACK | 0x002FFF;
        endOfTrack = true;
      } else {
        places = false;
      }
    } else if (ev.status == 0xF0 || ev.status == 0xF7) {
      // The status byte goes in front of the data, and the record is padded to a multiple of 4: 5
      // data bytes make a length of 6, padded to 8, and a record of 20 bytes.
      longLength = ev.dataLength + 1;
      word = MEVT_LONGMSG | static_cast<DWORD>(longLength);
      size = 12 + ((longLength + 3) & ~size_t{3});
    } else {
      // The status takes the low byte: 90 3C 64 becomes 0x00643C90.
      word = ev.status | static_cast<DWORD>(e[1]) << 8;
      if (ev.size == 3) word |= static_cast<DWORD>(e[2]) << 16;
    }
    if (places && size > static_cast<size_t>(kBufferSize)) {
      // It could never be placed, and would stall the song for ever.
      ReportLogECF("Midi %s Fill バッファに入らない大きさのイベントを飛ばします", m_strName.c_str());
      places = false;
    }
    if (!places) {
      m_dwCarried = delta;
      pos += consumed;
      continue;
    }
    // Neither pos nor m_dwCarried has changed for this event, so the next buffer begins with it.
    if (placed + size > static_cast<size_t>(kBufferSize)) break;
    PutDword(out + placed, delta);
    PutDword(out + placed + 4, 0);
    PutDword(out + placed + 8, word);
    if (longLength) {
      out[placed + 12] = ev.status;
      std::memcpy(out + placed + 13, m_Image.data() + ev.dataOffset, ev.dataLength);
    }
    last = placed;
    any = true;
    placed += size;
    m_dwCarried = 0;
    pos += consumed;
    if (endOfTrack) break;
  }
  m_nPos = static_cast<int>(pos);
  if (!any) return;
  // The flag on the last event makes the device leave that event's place in dwOffset, where
  // OnBufferDone looks for the end of track.
  PutDword(out + last + 8, GetDword(out + last + 8) | MEVT_F_CALLBACK);
  buf.hdr.dwBytesRecorded = static_cast<DWORD>(placed);
  buf.hdr.dwFlags.store(0);
  buf.hdr.dwOffset = 0;
  MMRESULT r = midiOutPrepareHeader(m_hStream, &buf.hdr);
  if (r != MMSYSERR_NOERROR) ReportLogECF("Midi %s Prepare %s", m_strName.c_str(), MidiErrorText(r));
  r = midiStreamOut(m_hStream, &buf.hdr);
  if (r != MMSYSERR_NOERROR) ReportLogECF("Midi %s Out %s", m_strName.c_str(), MidiErrorText(r));
  m_nBuffer = (m_nBuffer + 1) % kBufferCount;
}

void MidiStream::Restart(int, int) {
  std::lock_guard<std::mutex> hold(m_Lock);
  RestartLocked();
}

void MidiStream::RestartLocked() {
  if (!HasImage() || m_nState == 1) return;
  MMRESULT r = midiStreamRestart(m_hStream);
  if (r != MMSYSERR_NOERROR) ReportLogECF("Midi %s Restart %s", m_strName.c_str(), MidiErrorText(r));
  int previous = m_nState;
  m_nState = 1;
  // A paused song still has its buffers queued. A stopped one has only the buffer filled at the
  // rewind, so a second is added below to follow it without a gap.
  if (previous == 2) return;
  if (static_cast<size_t>(m_nPos) < ImageEnd(m_Image)) FillLocked();
}

void MidiStream::Stop(bool bPause) {
  std::lock_guard<std::mutex> hold(m_Lock);
  StopLocked(bPause);
}

// A pause keeps the position and the queued buffers, and does nothing unless the song is playing.
// A stop rewinds and fills the first buffer at once, ready for the next restart.
void MidiStream::StopLocked(bool bPause) {
  if (!HasImage()) return;
  if (bPause) {
    if (m_nState != 1) return;
    MMRESULT r = midiStreamPause(m_hStream);
    if (r != MMSYSERR_NOERROR) ReportLogECF("Midi %s Pause %s", m_strName.c_str(), MidiErrorText(r));
    m_nState = 2;
    return;
  }
  MMRESULT r = midiStreamStop(m_hStream);
  if (r != MMSYSERR_NOERROR) ReportLogECF("Midi %s Stop %s", m_strName.c_str(), MidiErrorText(r));
  // The buffers that stop handed back carry the old epoch: none of them can
  // refill or loop the rewound song.
  m_Epoch.fetch_add(1);
  m_nState = 0;
  m_nPos = static_cast<int>(kMidiImageHeader);
  m_dwCarried = 0;
  FillLocked();
}

void MidiStream::OnBufferDone(WPARAM epoch, MIDIHDR* hdr) {
  std::lock_guard<std::mutex> hold(m_Lock);
  // Only a playing song loops or refills, and only for a buffer it queued since
  // its last rewind that has not been queued again since.
  if (epoch != m_Epoch.load() || m_nState != 1 || (hdr->dwFlags.load() & MHDR_INQUEUE)) return;
  bool ended = false;
  if (hdr->dwOffset + 12 <= hdr->dwBytesRecorded) ended = IsEndOfTrack(GetDword(hdr->lpData + hdr->dwOffset + 8));
  if (ended) {
    // Both steps run under the one lock, so no outside Stop can fall between the rewind and the
    // new start.
    StopLocked(false);
    RestartLocked();
  } else if (static_cast<size_t>(m_nPos) < ImageEnd(m_Image)) {
    FillLocked();
  }
}

void MidiFeedThread(MidiStream* stream) {
  MSG msg;
  while (GetMessage(&msg)) {
    if (msg.message == MM_MOM_DONE || msg.message == MM_MOM_NOSYNTH) {
      if (msg.message == MM_MOM_DONE) {
        stream->OnBufferDone(msg.wParam, reinterpret_cast<MIDIHDR*>(msg.lParam));
      } else {
        // The stream opened while its soundfont loaded, and the load failed:
        // the report of an open that found no soundfont.
        ReportLogECF("Midi %s Open %s", stream->m_strName.c_str(), MidiErrorText(MMSYSERR_NODRIVER));
      }
      stream->m_nHandled.fetch_add(1);
      // Taking the lock before notifying prevents a lost wake-up: a waiter either sees the new
      // count or is already waiting.
      std::lock_guard<std::mutex> hold(stream->m_IdleLock);
      stream->m_IdleChanged.notify_all();
    }
  }
}

void MidiStream::Close() {
  if (!HasImage()) return;
  // The feeder must be gone before the headers it reads are released. m_Lock is not held here,
  // because the feeder may need it to finish its last message before the join can return.
  if (m_hThread.Joinable()) {
    PostThreadMessage(m_dwThreadId.load(), WM_QUIT, 0, 0);
    m_hThread.Join();
  }
  if (m_hStream) {
    // The reset makes the device give back its queued buffers, which must happen before they are
    // unprepared and the stream is closed.
    MMRESULT r = midiOutReset(m_hStream);
    if (r != MMSYSERR_NOERROR) ReportLogECF("Midi %s Reset %s", m_strName.c_str(), MidiErrorText(r));
    for (Buffer& b : m_Headers) {
      r = midiOutUnprepareHeader(m_hStream, &b.hdr);
      if (r != MMSYSERR_NOERROR) ReportLogECF("Midi %s Unprepare %s", m_strName.c_str(), MidiErrorText(r));
    }
    r = midiStreamClose(m_hStream);
    if (r != MMSYSERR_NOERROR) ReportLogECF("Midi %s Close %s", m_strName.c_str(), MidiErrorText(r));
    m_hStream = nullptr;
  }
  for (Buffer& b : m_Headers) {
    b.data.clear();
    b.data.shrink_to_fit();
    b.hdr.lpData = nullptr;
  }
  // With the image gone, Fill, Restart, Stop and a second Close return without touching the
  // device.
  m_Image.clear();
  m_Image.shrink_to_fit();
  m_nState = 0;
}

int MidiStream::State() {
  std::lock_guard<std::mutex> hold(m_Lock);
  return m_nState;
}

// The counts can match for a moment only: a playing song posts again when its next buffer ends.
void MidiStream::WaitFeederIdle() {
  std::unique_lock<std::mutex> hold(m_IdleLock);
  m_IdleChanged.wait(hold, [this] { return m_nHandled.load() == m_nPosted.load(); });
}
