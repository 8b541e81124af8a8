// MidiStream on the stream device over the recorder, rendered by the mixer in
// pull mode, with its real feeder thread: timing, loop, stop, pause, two
// streams, and no thread left behind.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "media/music/midi_stream.h"
#include "platform/audio/midi_recorder.h"
#include "platform/audio/mixer.h"
#include "tests/support/report_log.h"
#include "tests/support/smf_writer.h"
#include "tests/support/temp_dir.h"
#include "tests/support/thread_count.h"
#include "tests/support/watchdog.h"

namespace {

constexpr int kRate = 44100;
// One tick at division 96 and the default tempo: 22050 / 96 frames.
constexpr double kTick = 22050.0 / 96;

struct Note {
  int stream;
  uint64_t frame;
  int key;
  bool operator==(const Note&) const = default;
};

class MidiPlayback : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(MixerOpen(MixerMode::Pull, kRate), MixerMode::Pull);
    MidiUseRecorder(&rec_, kRate);
    OpenTestReportLog();
  }
  void TearDown() override {
    MidiUseRecorder(nullptr);
    MixerClose();
  }
  std::unique_ptr<MidiStream> Load(const std::string& smf) {
    dir_.WriteFile("bgm/song.mid", smf);
    auto s = std::make_unique<MidiStream>("bgm\\song.mid");
    EXPECT_TRUE(s->HasImage());
    return s;
  }
  // Renders in blocks; after each the feeder thread has done what the device
  // asked of it, so the result does not depend on thread timing.
  void Render(std::initializer_list<MidiStream*> streams, uint64_t frames, int block = 512) {
    std::vector<float> out(2 * static_cast<size_t>(block));
    for (uint64_t done = 0; done < frames; done += static_cast<uint64_t>(block)) {
      MixerPull(out.data(), block);
      for (MidiStream* s : streams) s->WaitFeederIdle();
      rendered_ += static_cast<uint64_t>(block);
    }
  }
  // The note-ons heard so far; every other message must be a control change
  // (the silencing of a stop or pause).
  std::vector<Note> Notes() {
    std::vector<Note> out;
    for (const MidiRecorder::Entry& e : rec_.Take()) {
      if ((e.bytes[0] & 0xF0) == 0x90)
        out.push_back(Note{e.stream, e.frame, e.bytes[1]});
      else
        EXPECT_EQ(e.bytes[0] & 0xF0, 0xB0);
    }
    return out;
  }

  Watchdog dog_{60};
  TempGameDir dir_;
  MidiRecorder rec_;
  uint64_t rendered_ = 0;
};

SmfTrack Scale(int count, uint32_t spacing) {
  SmfTrack t;
  for (int i = 0; i < count; ++i) t.NoteOn(i == 0 ? 0 : spacing, 0, i % 100, 64);
  t.End(spacing);
  return t;
}

}  // namespace

TEST_F(MidiPlayback, NotesSoundAtTheTimesOfTheTempoMapAndAMarkersTicksAreCarried) {
  SmfTrack t;
  t.NoteOn(0, 0, 1, 64).Tempo(96, 250000).NoteOn(0, 0, 2, 64).Meta(96, 0x06, "mark").NoteOn(0, 0, 3, 64);
  t.Tempo(48, 1000000).NoteOn(96, 0, 4, 64).End(96);
  auto s = Load(SmfFile(0, 96, {t}));
  Render({s.get()}, 1024);  // opened, not playing
  EXPECT_TRUE(Notes().empty());
  s->Restart();
  Render({s.get()}, 100000);
  // 96 ticks: 22050 frames at 500000 us, 11025 at 250000; 48 ticks at 250000 =
  // 5512.5; then 96 ticks at 1000000 us = 44100.
  std::vector<Note> expect = {
      {0, 1024, 1}, {0, 1024 + 22050, 2}, {0, 1024 + 22050 + 11025, 3}, {0, 1024 + 22050 + 11025 + 5512 + 44100, 4}};
  EXPECT_EQ(Notes(), expect);
  EXPECT_EQ(s->State(), 1);
}

TEST_F(MidiPlayback, ASongShorterThanABufferLoopsFromItsFirstEvent) {
  auto s = Load(SmfFile(0, 96, {Scale(3, 96)}));
  s->Restart();
  Render({s.get()}, 3 * 88200 + 4096);
  std::vector<Note> notes = Notes();
  ASSERT_GE(notes.size(), 9u);
  // The end plays at 3 x 96 ticks = 66150; the next block starts the song again.
  const uint64_t restart = (66150 / 512 + 1) * 512;
  for (size_t i = 0; i < 9; ++i) {
    EXPECT_EQ(notes[i].key, static_cast<int>(i % 3));
    uint64_t pass = i / 3;
    EXPECT_EQ(notes[i].frame, pass * restart + (i % 3) * 22050) << i;
  }
}

TEST_F(MidiPlayback, ASongOfSeveralBuffersPlaysEveryEventOnceInOrderAndLoops) {
  // 5000 notes of 12 bytes: two full buffers and a third fill.
  auto s = Load(SmfFile(0, 96, {Scale(5000, 1)}));
  s->Restart();
  Render({s.get()}, static_cast<uint64_t>(5002 * kTick) + 8192, 4096);
  std::vector<Note> notes = Notes();
  ASSERT_GT(notes.size(), 5000u);
  for (size_t i = 0; i < 5000; ++i) {
    ASSERT_EQ(notes[i].key, static_cast<int>(i % 100)) << i;
    ASSERT_EQ(notes[i].frame, static_cast<uint64_t>(i * kTick)) << i;
  }
  EXPECT_EQ(notes[5000].key, 0);  // the loop
}

TEST_F(MidiPlayback, PauseContinuesMidSongAndStopBeginsAgainWithNothingPlayedMeanwhile) {
  auto s = Load(SmfFile(0, 96, {Scale(40, 96)}));
  s->Restart();
  Render({s.get()}, 5 * 22050 + 100);  // notes 0..5
  s->Stop(true);
  EXPECT_EQ(s->State(), 2);
  Render({s.get()}, 10 * 22050);
  s->Restart();
  Render({s.get()}, 3 * 22050);
  std::vector<Note> notes = Notes();
  ASSERT_EQ(notes.size(), 9u);
  for (size_t i = 0; i < notes.size(); ++i) EXPECT_EQ(notes[i].key, static_cast<int>(i)) << "none lost or repeated";
  const uint64_t pausedAt = ((5 * 22050 + 100) / 512 + 1) * 512;
  const uint64_t resumedAt = pausedAt + ((10 * 22050) / 512 + 1) * 512;
  EXPECT_EQ(notes[6].frame, resumedAt + 6 * 22050 - pausedAt);

  s->Stop(false);
  EXPECT_EQ(s->State(), 0);
  Render({s.get()}, 20 * 22050);
  EXPECT_TRUE(Notes().empty());
  uint64_t restartAt = rendered_;
  s->Restart();
  Render({s.get()}, 22050 + 1000);
  EXPECT_EQ(Notes(), (std::vector<Note>{{0, restartAt, 0}, {0, restartAt + 22050, 1}}));
}

TEST_F(MidiPlayback, BuffersHandedBackByAStopNeverStartTheSongAgain) {
  // 2000 notes fill the first buffer exactly; the second then holds only the end.
  auto s = Load(SmfFile(0, 96, {Scale(2000, 1)}));
  s->Restart();
  s->Stop(false);
  s->WaitFeederIdle();
  EXPECT_EQ(s->State(), 0);
  Render({s.get()}, 200000);
  EXPECT_TRUE(Notes().empty());

  // Stopped and started again at once: one song from its beginning, whatever
  // the feeder makes of the buffers the stop handed back.
  s->Restart();
  s->Stop(false);
  s->Restart();
  uint64_t start = rendered_;
  Render({s.get()}, static_cast<uint64_t>(1000 * kTick), 4096);
  std::vector<Note> notes = Notes();
  ASSERT_GE(notes.size(), 999u);
  for (size_t i = 0; i < notes.size(); ++i) {
    ASSERT_EQ(notes[i].key, static_cast<int>(i % 100)) << i;
    ASSERT_EQ(notes[i].frame, start + static_cast<uint64_t>(i * kTick)) << i;
  }
}

TEST_F(MidiPlayback, TwoStreamsKeepTheirOwnPositions) {
  dir_.WriteFile("bgm/stage.mid", SmfFile(0, 96, {Scale(40, 96)}));
  SmfTrack battle;
  battle.NoteOn(0, 1, 100, 64).NoteOn(48, 1, 101, 64).End(48);
  dir_.WriteFile("bgm/battle.mid", SmfFile(0, 96, {battle}));
  MidiStream stage("bgm\\stage.mid"), fight("bgm\\battle.mid");
  stage.Restart();
  Render({&stage, &fight}, 2 * 22050 + 10);  // stage notes 0, 1, 2
  stage.Stop(true);
  fight.Restart();
  Render({&stage, &fight}, 44100);
  fight.Stop(false);
  stage.Restart();
  Render({&stage, &fight}, 22050);
  std::vector<int> stageKeys, fightKeys;
  for (const Note& n : Notes()) (n.stream == 0 ? stageKeys : fightKeys).push_back(n.key);
  EXPECT_EQ(stageKeys, (std::vector<int>{0, 1, 2, 3}));
  EXPECT_EQ(fightKeys, (std::vector<int>{100, 101, 100, 101}));
}

TEST_F(MidiPlayback, AnEventLargerThanABufferIsSkippedWithAReportLine) {
  SmfTrack t;
  t.NoteOn(0, 0, 1, 64).Sysex(10, 0xF0, std::string(30000, '\x01') + "\xF7").NoteOn(10, 0, 2, 64).End(96);
  auto s = Load(SmfFile(0, 96, {t}));
  s->Restart();
  Render({s.get()}, 10000);
  // The sysex's ticks are carried: the second note still comes 20 ticks after the first.
  EXPECT_EQ(Notes(), (std::vector<Note>{{0, 0, 1}, {0, static_cast<uint64_t>(20 * kTick), 2}}));
  EXPECT_EQ(ReportLogLines(),
            std::vector<std::string>{"Midi bgm\\song.mid Fill バッファに入らない大きさのイベントを飛ばします"});
}

TEST_F(MidiPlayback, ClosingEndsTheFeederThreadEveryTime) {
  auto threads = ListedThreads;
  dir_.WriteFile("bgm/song.mid", SmfFile(0, 96, {Scale(3, 96)}));
  size_t before = threads();
  for (int i = 0; i < 20; ++i) {
    MidiStream s("bgm\\song.mid");
    s.Restart();
    Render({&s}, 512);
    s.Close();
    s.Close();  // a second close does nothing
  }
  EXPECT_EQ(threads(), before);
}

TEST_F(MidiPlayback, AMissingFileIsReportedAndLeavesAStreamThatDoesNothing) {
  MidiStream s("bgm\\none.mid");
  EXPECT_FALSE(s.HasImage());
  s.Restart();
  s.Stop(false);
  s.Close();
  EXPECT_EQ(ReportLogLines(), std::vector<std::string>{"Midi bgm\\none.mid Create ファイルが開けません"});
}
