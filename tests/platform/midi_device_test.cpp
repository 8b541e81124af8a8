// The MIDI stream device over the recorder: timing, queue, flags, callbacks,
// stop, pause and what reaches the synthesiser.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/audio/midi_device.h"
#include "platform/audio/midi_recorder.h"

namespace {

constexpr int kRate = 44100;

// One buffer of stream events, built by hand.
struct Buffer {
  // Sized once and never grown, because hdr.lpData keeps a raw pointer into it. Put and Ev write
  // without a bounds check, so a test's events must fit in 4096 bytes.
  std::vector<BYTE> data = std::vector<BYTE>(4096, 0);
  MIDIHDR hdr;
  size_t used = 0;
  Buffer() {
    hdr.lpData = data.data();
    hdr.dwBufferLength = static_cast<DWORD>(data.size());
  }
  // Stores the value low byte first: a note event 0x00403C90 becomes 90 3C 40 00.
  void Put(DWORD v) {
    for (int i = 0; i < 4; ++i) data[used++] = static_cast<BYTE>(v >> (8 * i));
  }
  // An event is three words (delta, a zero stream id, the event word), then any extra bytes padded
  // with zeros to a multiple of four. A plain event thus takes 12 bytes, and one with 6 extra
  // bytes takes 20. The recorded length is refreshed on each call, so the buffer can be queued
  // after any link of the chain.
  Buffer& Ev(DWORD delta, DWORD event, const std::vector<BYTE>& extra = {}) {
    Put(delta);
    Put(0);
    Put(event);
    for (BYTE b : extra) data[used++] = b;
    while (used % 4) data[used++] = 0;
    hdr.dwBytesRecorded = static_cast<DWORD>(used);
    return *this;
  }
  Buffer& Note(DWORD delta, int key) { return Ev(delta, 0x90 | static_cast<DWORD>(key) << 8 | 0x40u << 16); }
};

struct Message {
  UINT msg;
  MIDIHDR* hdr;
  DWORD offset;
};

// Opens a stream over a recorder for each test. Nothing plays until the test restarts the stream
// and calls Render, so time advances only by the frames asked for.
class MidiDevice : public ::testing::Test {
 protected:
  void SetUp() override {
    MidiUseRecorder(&rec_, kRate);
    ASSERT_EQ(midiStreamOpen(&h_, &MidiDevice::Callback, this), MMSYSERR_NOERROR);
  }
  void TearDown() override {
    // The reset hands back buffers still queued; without it the close would be refused with
    // MIDIERR_STILLPLAYING. The recorder is detached last, since rec_ dies with the fixture.
    midiOutReset(h_);
    EXPECT_EQ(midiStreamClose(h_), MMSYSERR_NOERROR);
    MidiUseRecorder(nullptr);
  }
  static void Callback(void* user, UINT msg, MIDIHDR* hdr) {
    // The offset is copied now because a later callback event in the same buffer can change
    // hdr->dwOffset.
    static_cast<MidiDevice*>(user)->messages_.push_back(Message{msg, hdr, hdr->dwOffset});
  }
  void Queue(Buffer& b) {
    ASSERT_EQ(midiOutPrepareHeader(h_, &b.hdr), MMSYSERR_NOERROR);
    ASSERT_EQ(midiStreamOut(h_, &b.hdr), MMSYSERR_NOERROR);
  }
  // Renders in uneven blocks, so that block edges never line up with events.
  void Render(int frames) {
    // Two floats for each frame. Render(1000) runs as blocks of 997 and 3 frames.
    std::vector<float> out(2 * 997);
    while (frames > 0) {
      int n = frames < 997 ? frames : 997;
      midiStreamRender(h_, out.data(), n);
      frames -= n;
    }
  }
  // (frame, first byte, second byte) of each recorded message.
  std::vector<std::vector<uint64_t>> Played(bool withControls = false) {
    std::vector<std::vector<uint64_t>> out;
    // Take empties the recorder, so each call returns only what was played since the last one.
    // Controller messages (0xB0 to 0xBF) are left out by default, because stop and pause send 32
    // of them.
    for (const auto& e : rec_.Take())
      if (withControls || (e.bytes[0] & 0xF0) != 0xB0) out.push_back({e.frame, e.bytes[0], e.bytes[1]});
    return out;
  }

  MidiRecorder rec_;
  HMIDISTRM h_ = nullptr;
  std::vector<Message> messages_;
};

}  // namespace

TEST_F(MidiDevice, EventsPlayAtTheSampleTimesOfTheTempoMap) {
  ASSERT_EQ(midiStreamTimeDiv(h_, 96), MMSYSERR_NOERROR);
  Buffer b;
  // Default tempo 500000 us: tick 96 = 0.5 s = 22050 frames. From there 250000 us,
  // then ticks of 1/3 frame's remainder must not drift: 7 ticks at 250000 us per
  // 96 ticks = 18229.166... us = 803.906 frames.
  b.Note(0, 60).Ev(96, MEVT_TEMPO << 24 | 250000).Note(0, 61).Note(96, 62).Note(7, 63).Note(7, 64);
  Queue(b);
  // These frames move the frame counter but not the stream position, which is why 100 is added to
  // each expected time below.
  Render(100);  // a stream opens paused: nothing yet
  EXPECT_TRUE(Played().empty());
  ASSERT_EQ(midiStreamRestart(h_), MMSYSERR_NOERROR);
  Render(60000);
  // Times are cut down to whole frames from an exact running position: 14 ticks are 1607.81
  // frames, giving 1607, where adding up two rounded steps of 803 would give 1606.
  std::vector<std::vector<uint64_t>> expect = {{100, 0x90, 60},
                                               {100 + 22050, 0x90, 61},
                                               {100 + 22050 + 11025, 0x90, 62},
                                               {100 + 22050 + 11025 + 803, 0x90, 63},
                                               {100 + 22050 + 11025 + 1607, 0x90, 64}};
  EXPECT_EQ(Played(), expect);
}

TEST_F(MidiDevice, SmpteDivisionIgnoresTheTempo) {
  // The high byte 0xE7 is -25 as a signed byte, and the low byte 0x28 is 40.
  ASSERT_EQ(midiStreamTimeDiv(h_, 0xE728), MMSYSERR_NOERROR);  // 25 fps x 40 ticks: 1 ms a tick
  Buffer b;
  b.Ev(0, MEVT_TEMPO << 24 | 100000).Note(10, 60).Note(1000, 61);
  Queue(b);
  midiStreamRestart(h_);
  Render(50000);
  // At 1 ms a tick, 10 ticks are 441 frames and 1000 ticks are 44100, whatever the tempo event
  // says.
  std::vector<std::vector<uint64_t>> expect = {{441, 0x90, 60}, {441 + 44100, 0x90, 61}};
  EXPECT_EQ(Played(), expect);
  // Zero ticks to a quarter note, or to an SMPTE frame, give no usable tick length, so both forms
  // are refused.
  EXPECT_EQ(midiStreamTimeDiv(h_, 0), MMSYSERR_INVALPARAM);
  EXPECT_EQ(midiStreamTimeDiv(h_, 0xE700), MMSYSERR_INVALPARAM);
}

TEST_F(MidiDevice, BuffersPlayBackToBackAndComeBackDoneWithTheirLastCallbackOffset) {
  Buffer a, b;
  // The callback event is the second one, so it starts at byte 12, after the 12 bytes of the first
  // note.
  a.Note(0, 60).Ev(10, MEVT_F_CALLBACK | 0x90 | 61u << 8 | 1u << 16).Note(10, 62);
  b.Note(10, 63).Ev(10, MEVT_F_CALLBACK | 0x90 | 64u << 8 | 1u << 16);
  Queue(a);
  Queue(b);
  EXPECT_EQ(a.hdr.dwFlags.load(), MHDR_PREPARED | MHDR_INQUEUE);
  EXPECT_EQ(midiOutUnprepareHeader(h_, &a.hdr), MIDIERR_STILLPLAYING);
  EXPECT_EQ(midiStreamOut(h_, &a.hdr), MIDIERR_STILLPLAYING);
  midiStreamRestart(h_);
  Render(20000);
  // Each buffer yields a position callback and then its done message. No later event asks for a
  // callback, so the done message still carries offset 12.
  ASSERT_EQ(messages_.size(), 4u);
  EXPECT_EQ(messages_[0].msg, MM_MOM_POSITIONCB);
  EXPECT_EQ(messages_[0].offset, 12u);
  EXPECT_EQ(messages_[1].msg, MM_MOM_DONE);
  EXPECT_EQ(messages_[1].hdr, &a.hdr);
  EXPECT_EQ(messages_[1].offset, 12u);
  EXPECT_EQ(messages_[3].msg, MM_MOM_DONE);
  EXPECT_EQ(messages_[3].hdr, &b.hdr);
  EXPECT_EQ(messages_[3].offset, 12u);
  EXPECT_EQ(a.hdr.dwFlags.load(), MHDR_PREPARED | MHDR_DONE);
  // 96 ticks of 500000 us are 22050 frames: 10 ticks are 2296.875 frames.
  std::vector<uint64_t> frames;
  for (const auto& p : Played()) frames.push_back(p[0]);
  // The first delta of b counts from the last event of a: its note falls on tick 30, 6890.625
  // frames, and the next on tick 40, 9187.5.
  EXPECT_EQ(frames, (std::vector<uint64_t>{0, 2296, 4593, 6890, 9187}));
  EXPECT_EQ(midiOutUnprepareHeader(h_, &a.hdr), MMSYSERR_NOERROR);
  EXPECT_EQ(midiStreamOut(h_, &a.hdr), MIDIERR_UNPREPARED);
}

TEST_F(MidiDevice, StopSilencesHandsBackEveryBufferInOrderAndRewinds) {
  Buffer a, b;
  // 960 ticks are 5 seconds, so a is still in the middle of playing when the stop comes after 1000
  // frames.
  a.Note(0, 60).Note(960, 61);
  b.Note(0, 62);
  Queue(a);
  Queue(b);
  midiStreamRestart(h_);
  Render(1000);
  ASSERT_EQ(midiStreamStop(h_), MMSYSERR_NOERROR);
  ASSERT_EQ(messages_.size(), 2u);
  EXPECT_EQ(messages_[0].hdr, &a.hdr);
  EXPECT_EQ(messages_[1].hdr, &b.hdr);
  EXPECT_EQ(messages_[1].msg, MM_MOM_DONE);
  EXPECT_EQ(b.hdr.dwFlags.load(), MHDR_PREPARED | MHDR_DONE);
  std::vector<std::vector<uint64_t>> all = Played(true);
  ASSERT_EQ(all.size(), 1u + 32u);
  for (int ch = 0; ch < 16; ++ch) {
    // Controller 64 (sustain) goes to all 16 channels before controller 123 (all notes off), so
    // that a held pedal does not keep the released notes sounding. Both carry frame 1000, the
    // moment of the stop.
    EXPECT_EQ(all[1 + ch], (std::vector<uint64_t>{1000, 0xB0u + ch, 64}));
    EXPECT_EQ(all[17 + ch], (std::vector<uint64_t>{1000, 0xB0u + ch, 123}));
  }
  Render(5000);  // stopped: nothing plays, nothing more comes back
  EXPECT_TRUE(Played().empty());
  EXPECT_EQ(messages_.size(), 2u);

  // Rewound to position 0: a buffer queued now plays from the restart.
  Buffer c;
  c.Note(96, 63);
  Queue(c);
  midiStreamRestart(h_);
  Render(30000);
  // 1000 and 5000 frames were rendered before the restart, and the 96 ticks then count in full
  // from position 0.
  EXPECT_EQ(Played(), (std::vector<std::vector<uint64_t>>{{6000 + 22050, 0x90, 63}}));
}

TEST_F(MidiDevice, PauseKeepsThePositionAndRestartContinues) {
  Buffer a;
  a.Note(0, 60).Note(96, 61);
  Queue(a);
  midiStreamRestart(h_);
  Render(10000);
  ASSERT_EQ(midiStreamPause(h_), MMSYSERR_NOERROR);
  EXPECT_EQ(Played(true).size(), 1u + 32u);  // the note, then sustain off and all notes off
  Render(50000);
  EXPECT_TRUE(Played().empty());
  // A paused buffer stays queued; unlike a stop, a pause hands nothing back.
  EXPECT_TRUE(messages_.empty());
  midiStreamRestart(h_);
  midiStreamRestart(h_);  // already running: nothing changes
  Render(20000);
  // The note was due at 22050 and 10000 frames had played, so 12050 remain after the restart at
  // frame 60000.
  EXPECT_EQ(Played(), (std::vector<std::vector<uint64_t>>{{60000 + 12050, 0x90, 61}}));
  EXPECT_EQ(messages_.size(), 1u);
}

TEST_F(MidiDevice, OnlyChannelMessagesAndWholeSysexReachTheSynthesiser) {
  Buffer a;
  // The low 24 bits of a long event give its length without padding. The 3 and 6 byte bodies here
  // are followed by 1 and 2 padding bytes, which the device must step over to find the next event.
  a.Ev(0, 0x002FFF)                                 // end of track: a system reset on the wire
      .Ev(0, 0xF8)                                  // clock
      .Ev(0, MEVT_LONGMSG | 3, {0xF7, 0x01, 0x02})  // escape, not a whole sysex
      .Ev(0, MEVT_LONGMSG | 6, {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7})
      .Ev(0, MEVT_NOP << 24)
      .Ev(0, 0xC3 | 5u << 8)
      .Ev(0, 0xE1 | 0u << 8 | 64u << 16);
  Queue(a);
  midiStreamRestart(h_);
  Render(100);
  // Read straight from the recorder, since Played keeps only two bytes of a message. The program
  // change arrives with one data byte, the pitch bend with two.
  std::vector<MidiRecorder::Entry> got = rec_.Take();
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[0].bytes, (std::vector<BYTE>{0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7}));
  EXPECT_EQ(got[1].bytes, (std::vector<BYTE>{0xC3, 5}));
  EXPECT_EQ(got[2].bytes, (std::vector<BYTE>{0xE1, 0, 64}));
}

TEST_F(MidiDevice, ALateBufferPlaysAtOnceAndKeepsItsSpacing) {
  Buffer a, b;
  a.Note(0, 60);
  b.Note(96, 61).Note(96, 62);
  Queue(a);
  midiStreamRestart(h_);
  Render(100000);  // the queue ran dry long before b's first event was due
  Queue(b);
  Render(30000);
  // The first note of b was due at frame 22050. It plays at once at 100000, and the second follows
  // 96 ticks after that, not at its old time of 44100.
  EXPECT_EQ(Played(), (std::vector<std::vector<uint64_t>>{{0, 0x90, 60}, {100000, 0x90, 61}, {122050, 0x90, 62}}));
  // The counter includes the frames rendered while the queue was empty.
  EXPECT_EQ(midiStreamFramesRendered(h_), 130000u);
}

TEST(MidiDeviceClose, ClosingWithBuffersQueuedIsRefused) {
  MidiRecorder rec;
  MidiUseRecorder(&rec, kRate);
  HMIDISTRM h = nullptr;
  ASSERT_EQ(midiStreamOpen(&h, nullptr, nullptr), MMSYSERR_NOERROR);
  Buffer a;
  a.Note(0, 60);
  midiOutPrepareHeader(h, &a.hdr);
  midiStreamOut(h, &a.hdr);
  // The stream was never restarted, so the buffer is still queued. A refused close leaves the
  // handle usable, and the reset and second close below depend on that.
  EXPECT_EQ(midiStreamClose(h), MIDIERR_STILLPLAYING);
  midiOutReset(h);
  EXPECT_EQ(midiStreamClose(h), MMSYSERR_NOERROR);
  MidiUseRecorder(nullptr);
}
