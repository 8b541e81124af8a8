// The music manager: track kinds, the two channels, the stage music held under
// the battle music, MIDI streams one at a time, and a missing Ogg library.
// Ogg players are fakes that keep a position; MIDI is real, on the recorder.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "media/music/bgm.h"
#include "platform/audio/midi_recorder.h"
#include "platform/audio/mixer.h"
#include "platform/window/msgbox.h"
#include "tests/support/report_log.h"
#include "tests/support/smf_writer.h"
#include "tests/support/temp_dir.h"
#include "tests/support/watchdog.h"

namespace {

// A player that loads any existing host file whose name ends in ".ogg" and
// advances its position by what the test plays.
struct FakeVox : Vox {
  int id = 0;
  // Empty means nothing is loaded, and then the play operation below leaves the player silent.
  std::string file;
  bool playing = false;
  // Survives a pause, so a test can tell held music from restarted music. Loading a file and the
  // last operation in the table set it back to 0.
  int64_t position = 0;
  int loops = 0;
};

// Indexed by creation order. A destroyed player leaves a null entry, so the indices of the others
// stay valid. The entries do not own the players.
std::vector<FakeVox*> g_fakes;
bool g_failCreate = false;

FakeVox* Fake(Vox* v) { return static_cast<FakeVox*>(v); }

// The entries are positional and must keep the order of VoxOps. A nullptr marks an operation that
// the fake does not provide.
const VoxOps kFakeOps = {
    [](Vox* v, const char* path) -> unsigned char {
      size_t n = std::strlen(path);
      // The length test comes first so that path + n - 4 cannot point before the string. The
      // comparison is case-sensitive, and an empty file counts as missing, which is why SetUp
      // writes some text into its .ogg files.
      if (n < 4 || std::strcmp(path + n - 4, ".ogg") != 0 || TempGameDir::ReadFile(path).empty()) return 0;
      Fake(v)->file = path;
      Fake(v)->position = 0;
      return 1;
    },
    [](Vox* v) { Fake(v)->playing = !Fake(v)->file.empty(); },
    [](Vox* v) { Fake(v)->playing = false; },
    [](Vox* v) {
      Fake(v)->file.clear();
      Fake(v)->playing = false;
    },
    [](Vox* v, int count) { Fake(v)->loops = count; },
    [](Vox*, float*, int, int) {},
    [](Vox*, VoxInfo*) { return 0; },
    nullptr,
    nullptr,
    [](Vox* v) {
      // Clears the entry before the delete, so that PlayOgg does not follow a dangling pointer.
      for (FakeVox*& f : g_fakes)
        if (f == v) f = nullptr;
      delete Fake(v);
    },
    nullptr,
    nullptr,
    [](Vox* v, int) { Fake(v)->position = 0; },
};

Vox* CreateFake() {
  // Stands for a factory that cannot make a player. Nothing is added to g_fakes in that case.
  if (g_failCreate) return nullptr;
  auto* v = new FakeVox;
  v->ops = &kFakeOps;
  v->id = static_cast<int>(g_fakes.size());
  g_fakes.push_back(v);
  return v;
}

// Time passes for the Ogg players that play.
void PlayOgg(int64_t frames) {
  for (FakeVox* f : g_fakes)
    if (f && f->playing) f->position += frames;
}

class BgmTest : public ::testing::Test {
 protected:
  // Leaves Init to the tests, because some of them change the Ogg factory or library name first.
  // Those settings have to be in place when Init makes the players.
  void SetUp() override {
    MessageBoxSetHeadless(true);
    // Drops boxes recorded by earlier tests, since some tests count them.
    MessageBoxTakeRecord();
    ASSERT_EQ(MixerOpen(MixerMode::Pull, 44100), MixerMode::Pull);
    MidiUseRecorder(&rec_, 44100);
    VoxLoader::UseFactory(&CreateFake);
    g_fakes.clear();
    g_failCreate = false;
    OpenTestReportLog();
    SmfTrack stage, battle;
    // The first argument is the delta in ticks. With 96 ticks to the quarter note and the default
    // tempo, 96 ticks last half a second, or 22050 frames. Stage notes 10, 11 and 12 thus fall at
    // frames 0, 22050 and 44100. The battle song has 20 and 21 at 0 and 22050 and ends at 44100.
    stage.NoteOn(0, 0, 10, 64).NoteOn(96, 0, 11, 64).NoteOn(96, 0, 12, 64).End(96);
    battle.NoteOn(0, 1, 20, 64).NoteOn(96, 1, 21, 64).End(96);
    dir_.WriteFile("bgm/Stage.mid", SmfFile(0, 96, {stage}));
    dir_.WriteFile("bgm/Battle.mid", SmfFile(0, 96, {battle}));
    dir_.WriteFile("bgm/Stage.ogg", "fake ogg");
    dir_.WriteFile("bgm/Battle.ogg", "fake ogg");
    dir_.WriteFile("bgm/Title.ogg", "fake ogg");
    dir_.WriteFile("bgm/WorldMap.mid", SmfFile(0, 96, {battle}));
  }
  void TearDown() override {
    // Releases the player while the fakes, the recorder and the mixer it uses are still in place.
    // The overrides are taken back afterwards so that they do not reach the next test.
    bgm_.Release();
    VoxLoader::UseFactory(nullptr);
    VoxLoader::UseLibraryName(nullptr);
    MidiUseRecorder(nullptr);
    MixerClose();
    MessageBoxSetHeadless(false);
  }
  void Init() { bgm_.Init(2, kBgmDefaultOggNames, kBgmDefaultMidNames, 4); }
  // Plays MIDI for `frames` and returns the keys of the notes heard.
  std::vector<int> PlayMidi(int frames) {
    std::vector<float> out(2 * 512);
    // Pulls whole blocks, so the count is rounded up: 30000 frames become 59 blocks, or 30208
    // frames. Waiting for the feeder after each block keeps the result independent of thread
    // timing.
    for (int done = 0; done < frames; done += 512) {
      MixerPull(out.data(), 512);
      for (int ch = 0; ch < 2; ++ch)
        if (MidiStream* s = bgm_.Midi().StreamAt(ch)) s->WaitFeederIdle();
    }
    std::vector<int> keys;
    // Take empties the recorder, so each call reports just the notes since the last one. The mask
    // drops the MIDI channel, which lets the stage notes on channel 0 and the battle notes on
    // channel 1 both count.
    for (const auto& e : rec_.Take())
      if ((e.bytes[0] & 0xF0) == 0x90) keys.push_back(e.bytes[1]);
    return keys;
  }
  // Counts streams that exist, including a paused one.
  int MidiStreams() { return (bgm_.Midi().StreamAt(0) ? 1 : 0) + (bgm_.Midi().StreamAt(1) ? 1 : 0); }
  bool NoVectorError() {
    for (const std::string& l : ReportLogLines())
      if (l.rfind("err Vector", 0) == 0) return false;
    return true;
  }

  // Members are destroyed in reverse order: bgm_ goes before the recorder and the directory, and
  // the watchdog goes last, so it also covers their destruction.
  Watchdog dog_{60};
  TempGameDir dir_;
  MidiRecorder rec_;
  BgmPlayer bgm_;
};

}  // namespace

// The cases build on each other and must run in this order. A .mid or .ogg name replaces the name
// of its own kind and keeps the other, so b.ogg still shows a.mid from the row before. Another
// extension goes into both names with kind 0, and a name without an extension clears both.
TEST_F(BgmTest, SetFileChoosesTheKindByTheExactExtension) {
  Init();
  struct Case {
    const char* file;
    bool result;
    int kind;
    const char* ogg;
    const char* mid;
  } cases[] = {
      {"bgm\\a.mid", true, 2, "bgm\\Stage.ogg", "bgm\\a.mid"},
      {"bgm\\b.ogg", true, 1, "bgm\\b.ogg", "bgm\\a.mid"},
      {"bgm\\c.MID", false, 0, "bgm\\c.MID", "bgm\\c.MID"},
      {"bgm\\d.wav", false, 0, "bgm\\d.wav", "bgm\\d.wav"},
      {"bgm\\none", false, 0, "", ""},
      {"", false, 0, "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(bgm_.SetFile(BGM_STAGE, c.file), c.result) << c.file;
    EXPECT_EQ(bgm_.TrackKind(BGM_STAGE), c.kind) << c.file;
    EXPECT_EQ(bgm_.OggName(BGM_STAGE), c.ogg) << c.file;
    EXPECT_EQ(bgm_.MidName(BGM_STAGE), c.mid) << c.file;
  }
  // 308 characters in all. The name is refused despite its valid extension, and the old name is
  // cleared rather than kept.
  std::string longName = "bgm\\" + std::string(300, 'x') + ".mid";
  EXPECT_FALSE(bgm_.SetFile(BGM_STAGE, longName.c_str()));
  EXPECT_EQ(bgm_.TrackKind(BGM_STAGE), 0);
  EXPECT_EQ(bgm_.MidName(BGM_STAGE), "");
  EXPECT_TRUE(NoVectorError());
}

TEST_F(BgmTest, UndecidedTracksTryOggFirstThenMidiAndAnUpperCaseMidIsSilent) {
  Init();
  EXPECT_TRUE(bgm_.Play(0, BGM_TITLE, false, true));  // Title.ogg exists
  EXPECT_EQ(bgm_.ChannelKind(0), 1);
  EXPECT_TRUE(bgm_.Play(0, BGM_WORLDMAP, false, true));  // only WorldMap.mid
  EXPECT_EQ(bgm_.ChannelKind(0), 2);
  EXPECT_EQ(bgm_.VoxPlayers().Current(), -1);
  // WorldMap.mid holds the battle song, hence key 20. Note 21 lies beyond these 1024 frames.
  EXPECT_EQ(PlayMidi(1024), std::vector<int>{20});

  // The file exists and holds a real song, so the silence comes from the spelling of its
  // extension. The failed Play also ends the world map's stream.
  dir_.WriteFile("bgm/Loud.MID", SmfFile(0, 96, {SmfTrack().NoteOn(0, 0, 1, 1).End()}));
  bgm_.SetFile(BGM_STAGE, "bgm\\Loud.MID");
  EXPECT_FALSE(bgm_.Play(0, BGM_STAGE, true, true));
  EXPECT_EQ(bgm_.CurrentTrack(), -1);
  EXPECT_EQ(bgm_.ChannelKind(0), 0);
  EXPECT_EQ(MidiStreams(), 0);
  EXPECT_TRUE(PlayMidi(30000).empty());
}

TEST_F(BgmTest, ATrackThatPlaysGoesOnUnlessForced) {
  Init();
  bgm_.SetFile(BGM_WORLDMAP, "bgm\\WorldMap.mid");
  ASSERT_TRUE(bgm_.Play(0, BGM_WORLDMAP, false, false));  // the world map
  // 25000 frames are pulled as 25088. The second pull of that size reaches frame 50176, past the
  // loop point at 44100, so it hears 20 again. A restart would have given 20 and 21.
  EXPECT_EQ(PlayMidi(25000), (std::vector<int>{20, 21}));
  MidiStream* before = bgm_.Midi().StreamAt(0);
  ASSERT_TRUE(bgm_.Play(0, BGM_WORLDMAP, false, false));  // the camp: same track goes on
  EXPECT_EQ(bgm_.Midi().StreamAt(0), before);
  EXPECT_EQ(PlayMidi(25000), std::vector<int>{20});      // the loop, not a restart
  ASSERT_TRUE(bgm_.Play(0, BGM_WORLDMAP, false, true));  // forced: from the beginning
  EXPECT_EQ(PlayMidi(1024), std::vector<int>{20});
}

// Stage on channel 0, battle on channel 1, then back to the stage as the main
// window does it (Resume in mode 1), for every mix of Ogg and MIDI.
TEST_F(BgmTest, TheStageMusicAfterABattle) {
  struct Case {
    const char* stage;
    const char* battle;
    // After the battle's Play: the Ogg player sounding, the MIDI streams.
    int battleVox;
    int battleStreams;
    // After Resume: the Ogg player sounding and its position, the stage's MIDI
    // notes in the next 30000 frames.
    int resumedVox;
    int64_t resumedPosition;
    std::vector<int> resumedNotes;
  } cases[] = {
      {"bgm\\Stage.ogg", "bgm\\Battle.ogg", 1, 0, 0, 1000, {}},
      {"bgm\\Stage.ogg", "bgm\\Battle.mid", -1, 1, 0, 1000, {}},
      {"bgm\\Stage.mid", "bgm\\Battle.ogg", 1, 1, -1, 0, {10, 11}},
      {"bgm\\Stage.mid", "bgm\\Battle.mid", -1, 1, -1, 0, {10, 11}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.stage) + " / " + c.battle);
    // Release has to come before the clear and the clear before Init, so that the new players are
    // numbered from 0 again. Otherwise g_fakes[0] and g_fakes[1] would not be the players of
    // channels 0 and 1.
    bgm_.Release();
    g_fakes.clear();
    Init();
    bgm_.SetFile(BGM_STAGE, c.stage);
    bgm_.SetFile(BGM_BATTLE, c.battle);
    ASSERT_TRUE(bgm_.Play(0, BGM_STAGE, true, true));
    PlayOgg(1000);
    PlayMidi(30000);  // stage MIDI notes 10, 11
    ASSERT_TRUE(bgm_.Play(1, BGM_BATTLE, false, true));
    EXPECT_EQ(bgm_.VoxPlayers().Current(), c.battleVox);
    EXPECT_EQ(MidiStreams(), c.battleStreams);
    EXPECT_FALSE(g_fakes[0]->playing);
    EXPECT_EQ(g_fakes[0]->position, std::string(c.stage).ends_with("ogg") ? 1000 : 0);
    // Moves the battle's player if it is an Ogg one. The held stage player must stay at 1000.
    PlayOgg(500);
    std::vector<int> battleNotes = PlayMidi(30000);
    std::vector<int> expectBattle;
    if (std::string(c.battle).ends_with("mid")) expectBattle = {20, 21};
    EXPECT_EQ(battleNotes, expectBattle);

    bgm_.Resume(0, BGM_STAGE, 1, true);
    EXPECT_EQ(bgm_.CurrentTrack(), BGM_STAGE);
    EXPECT_EQ(bgm_.VoxPlayers().Current(), c.resumedVox);
    EXPECT_FALSE(g_fakes[1]->playing);
    EXPECT_EQ(g_fakes[0]->playing, c.resumedVox == 0);
    EXPECT_EQ(g_fakes[0]->position, c.resumedPosition);
    EXPECT_EQ(PlayMidi(30000), c.resumedNotes);
    EXPECT_LE(MidiStreams(), 1);
  }
  EXPECT_TRUE(NoVectorError());
}

TEST_F(BgmTest, AResumedOggThatIsCurrentIsLeftAlone) {
  Init();
  bgm_.SetFile(BGM_STAGE, "bgm\\Stage.ogg");
  ASSERT_TRUE(bgm_.Play(0, BGM_STAGE, true, true));
  PlayOgg(700);
  bgm_.Resume(0, BGM_STAGE, 0, true);  // mode 0 would go back to the start, but it is current
  EXPECT_EQ(g_fakes[0]->position, 700);
  EXPECT_TRUE(g_fakes[0]->playing);
  // After Stop the player is no longer current, so the same Resume now takes effect and mode 0
  // starts it from 0.
  bgm_.Stop();
  bgm_.Resume(0, BGM_STAGE, 0, true);
  EXPECT_EQ(g_fakes[0]->position, 0);
  EXPECT_TRUE(g_fakes[0]->playing);
  EXPECT_EQ(g_fakes[0]->loops, kVoxLoopEndless);
}

TEST_F(BgmTest, OggPausesTheStageMidiUnderItAndStopSilencesEverything) {
  Init();
  bgm_.SetFile(BGM_STAGE, "bgm\\Stage.mid");
  ASSERT_TRUE(bgm_.Play(0, BGM_STAGE, true, true));
  // Takes note 10 out of the recorder, so the empty result below speaks for the pause alone.
  // Without the pause, notes 11 and 12 would fall within those 50000 frames.
  PlayMidi(1024);
  ASSERT_TRUE(bgm_.Play(0, BGM_TITLE, true, true));  // undecided, Ogg found: the MIDI pauses
  ASSERT_NE(bgm_.Midi().StreamAt(0), nullptr);
  EXPECT_EQ(bgm_.Midi().StreamAt(0)->State(), 2);
  EXPECT_TRUE(PlayMidi(50000).empty());
  bgm_.Stop();
  // Stop halts the stream but leaves it in its channel; Release is what removes it.
  EXPECT_EQ(bgm_.Midi().StreamAt(0)->State(), 0);
  EXPECT_FALSE(g_fakes[0]->playing);
  bgm_.Release();
  bgm_.Release();
  bgm_.Stop();
  EXPECT_EQ(MidiStreams(), 0);
}

TEST_F(BgmTest, DisabledPlayerIgnoresEveryRequest) {
  // Init is never called on this player. SetFile and Play still return true, so callers do not see
  // a disabled player as a failure.
  BgmPlayer off;
  EXPECT_TRUE(off.SetFile(BGM_STAGE, "bgm\\Stage.mid"));
  EXPECT_TRUE(off.Play(0, BGM_STAGE, false, true));
  off.Resume(0, BGM_STAGE, 1, true);
  off.Stop();
  off.Release();
  EXPECT_TRUE(g_fakes.empty());
  EXPECT_TRUE(PlayMidi(30000).empty());
  EXPECT_TRUE(ReportLogLines().empty());
}

TEST_F(BgmTest, WithoutTheOggLibraryMidiStillPlays) {
  // Without the factory the loader looks for a library by name, and this name does not exist.
  VoxLoader::UseFactory(nullptr);
  VoxLoader::UseLibraryName("missing-vox.so");
  EXPECT_FALSE(bgm_.Init(2, kBgmDefaultOggNames, kBgmDefaultMidNames, 4));
  std::vector<RecordedBox> boxes = MessageBoxTakeRecord();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "oggの初期化に失敗！");
  EXPECT_TRUE(bgm_.Play(0, BGM_STAGE, true, true));  // Stage.ogg cannot play: Stage.mid does
  EXPECT_EQ(PlayMidi(1024), std::vector<int>{10});
  bgm_.SetFile(BGM_BATTLE, "bgm\\Battle.ogg");
  // SetFile has fixed this track's kind to Ogg, so there is no fallback to Battle.mid although
  // that file exists.
  EXPECT_FALSE(bgm_.Play(1, BGM_BATTLE, false, true));
  EXPECT_TRUE(NoVectorError());
}

TEST_F(BgmTest, PlayersThatCannotBeMadeAreNeverCalled) {
  g_failCreate = true;
  Init();
  std::vector<RecordedBox> boxes = MessageBoxTakeRecord();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "メモリが不足しています！");
  EXPECT_TRUE(bgm_.Play(0, BGM_STAGE, true, true));  // MIDI
  bgm_.SetFile(BGM_BATTLE, "bgm\\Battle.ogg");
  EXPECT_FALSE(bgm_.Play(1, BGM_BATTLE, false, true));
  // Resume and Stop return nothing to check; the test is that they get by without a player.
  bgm_.Resume(1, BGM_BATTLE, 1, true);
  bgm_.Stop();
}

TEST_F(BgmTest, OnlyOneMidiStreamExistsAtATime) {
  Init();
  bgm_.SetFile(BGM_STAGE, "bgm\\Stage.mid");
  bgm_.SetFile(BGM_BATTLE, "bgm\\Battle.mid");
  ASSERT_TRUE(bgm_.Play(0, BGM_STAGE, true, true));
  ASSERT_TRUE(bgm_.Play(1, BGM_BATTLE, false, true));
  EXPECT_EQ(bgm_.Midi().StreamAt(0), nullptr);
  EXPECT_NE(bgm_.Midi().StreamAt(1), nullptr);
  // No frames are pulled between the two Play calls, so the stage's note 10 is not heard.
  EXPECT_EQ(PlayMidi(1024), std::vector<int>{20});
}
