// The soundfont loaded ahead on its own thread: a MIDI track started while it
// loads returns at once and sounds from its beginning once the font is in; a
// font that fails, a song changed and a close during the load. The font and
// its synthesisers are stand-ins whose load the test holds back.
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "media/music/bgm.h"
#include "platform/audio/midi_renderer.h"
#include "platform/audio/mixer.h"
#include "platform/core/thread.h"
#include "platform/window/msgbox.h"
#include "tests/support/report_log.h"
#include "tests/support/smf_writer.h"
#include "tests/support/temp_dir.h"
#include "tests/support/thread_count.h"
#include "tests/support/watchdog.h"

namespace {

constexpr int kRate = 44100;
constexpr float kLevel = 0.25f;

struct Note {
  uint64_t frame;
  int key;
  bool operator==(const Note&) const = default;
};

// The stand-in font's load waits at this gate until the test opens it.
struct Fonts {
  std::mutex lock;
  std::condition_variable changed;
  bool loading = false;
  bool open = false;
  bool fail = false;
  int loads = 0;
  int synths = 0;  // made
  int alive = 0;
  std::vector<Note> notes;
} g_fonts;

// Sounds kLevel on both sides from its first note on until its notes are cut.
class ToneSynth : public MidiRenderer {
 public:
  ToneSynth() {
    std::lock_guard<std::mutex> hold(g_fonts.lock);
    ++g_fonts.synths;
    ++g_fonts.alive;
  }
  ~ToneSynth() override {
    std::lock_guard<std::mutex> hold(g_fonts.lock);
    --g_fonts.alive;
  }
  void Send(uint64_t frame, const BYTE* m, size_t n) override {
    if (n == 3 && (m[0] & 0xF0) == 0x90 && m[2] > 0) {
      sounding_ = true;
      std::lock_guard<std::mutex> hold(g_fonts.lock);
      g_fonts.notes.push_back(Note{frame, m[1]});
    }
    if (n == 3 && (m[0] & 0xF0) == 0xB0 && m[1] == 123) sounding_ = false;
  }
  void Render(float* out, int frames) override {
    if (!sounding_) return;
    for (int i = 0; i < 2 * frames; ++i) out[i] += kLevel;
  }

 private:
  bool sounding_ = false;
};

struct ToneFont : MidiFont {
  std::unique_ptr<MidiRenderer> NewSynth() override { return std::make_unique<ToneSynth>(); }
};

std::shared_ptr<MidiFont> HeldLoad(int, const char*) {
  std::unique_lock<std::mutex> hold(g_fonts.lock);
  ++g_fonts.loads;
  g_fonts.loading = true;
  g_fonts.changed.notify_all();
  g_fonts.changed.wait(hold, [] { return g_fonts.open; });
  g_fonts.loading = false;
  if (g_fonts.fail) return nullptr;
  return std::make_shared<ToneFont>();
}

class MidiPreload : public ::testing::Test {
 protected:
  void SetUp() override {
    MessageBoxSetHeadless(true);
    ASSERT_EQ(MixerOpen(MixerMode::Pull, kRate), MixerMode::Pull);
    MidiFreeSoundfont();
    MidiUseFontLoader(&HeldLoad);
    {
      std::lock_guard<std::mutex> hold(g_fonts.lock);
      g_fonts.loading = g_fonts.open = g_fonts.fail = false;
      g_fonts.loads = g_fonts.synths = 0;
      g_fonts.notes.clear();
    }
    OpenTestReportLog();
    SmfTrack title, world;
    title.NoteOn(0, 0, 60, 100).NoteOn(96, 0, 62, 100).End(96);
    world.NoteOn(0, 0, 70, 100).End(96);
    dir_.WriteFile("bgm/Title.mid", SmfFile(0, 96, {title}));
    dir_.WriteFile("bgm/WorldMap.mid", SmfFile(0, 96, {world}));
    bgm_.Init(2, kBgmDefaultOggNames, kBgmDefaultMidNames, 4);
  }
  void TearDown() override {
    OpenGate();
    bgm_.Release();
    MidiFreeSoundfont();
    MidiUseFontLoader(nullptr);
    MixerClose();
    MessageBoxSetHeadless(false);
  }
  // Starts the load and waits until it is held at the gate.
  void StartLoading() {
    bgm_.PreloadMidi();
    std::unique_lock<std::mutex> hold(g_fonts.lock);
    g_fonts.changed.wait(hold, [] { return g_fonts.loading; });
  }
  void OpenGate() {
    std::lock_guard<std::mutex> hold(g_fonts.lock);
    g_fonts.open = true;
    g_fonts.changed.notify_all();
  }
  std::vector<float> Pull(int frames) {
    std::vector<float> all, block(2 * 512);
    for (int done = 0; done < frames; done += 512) {
      MixerPull(block.data(), 512);
      if (MidiStream* s = bgm_.Midi().StreamAt(0)) s->WaitFeederIdle();
      all.insert(all.end(), block.begin(), block.end());
    }
    return all;
  }
  static bool Silent(const std::vector<float>& v) {
    for (float f : v)
      if (f != 0.0f) return false;
    return true;
  }
  static std::vector<Note> TakeNotes() {
    std::lock_guard<std::mutex> hold(g_fonts.lock);
    return std::exchange(g_fonts.notes, {});
  }
  static int Count(const int& field) {
    std::lock_guard<std::mutex> hold(g_fonts.lock);
    return field;
  }

  Watchdog dog_{60};
  TempGameDir dir_;
  BgmPlayer bgm_;
};

}  // namespace

TEST_F(MidiPreload, ATrackStartedWhileTheFontLoadsPlaysFromItsBeginningOnceItIsIn) {
  StartLoading();
  // Play returns with the load still held.
  ASSERT_TRUE(bgm_.Play(0, BGM_TITLE, false, true));
  EXPECT_EQ(bgm_.ChannelKind(0), 2);
  // A second goes by in silence, and the song does not move on meanwhile.
  EXPECT_TRUE(Silent(Pull(kRate)));
  EXPECT_TRUE(TakeNotes().empty());
  OpenGate();
  MidiWaitForSoundfont();
  // The first frame after the font is in sounds the song's first note, and
  // its second comes 96 ticks (half a second) later.
  std::vector<float> out = Pull(kRate);
  EXPECT_EQ(out[0], kLevel);
  EXPECT_EQ(TakeNotes(), (std::vector<Note>{{0, 60}, {kRate / 2, 62}}));
  // A later track is played over the kept font at once.
  ASSERT_TRUE(bgm_.Play(0, BGM_WORLDMAP, false, true));
  out = Pull(512);
  EXPECT_EQ(out[0], kLevel);
  EXPECT_EQ(TakeNotes(), (std::vector<Note>{{0, 70}}));
  EXPECT_EQ(Count(g_fonts.loads), 1);
  EXPECT_EQ(Count(g_fonts.synths), 2);
  EXPECT_EQ(Count(g_fonts.alive), 1);
}

TEST_F(MidiPreload, ATrackChangedWhileTheFontLoadsLeavesOnlyTheNewTrack) {
  StartLoading();
  ASSERT_TRUE(bgm_.Play(0, BGM_TITLE, false, true));
  ASSERT_TRUE(bgm_.Play(0, BGM_WORLDMAP, false, true));
  Pull(4096);
  OpenGate();
  MidiWaitForSoundfont();
  Pull(4096);
  // The closed title stream got no synthesiser; the world map's song plays
  // from its beginning.
  EXPECT_EQ(TakeNotes(), (std::vector<Note>{{0, 70}}));
  EXPECT_EQ(Count(g_fonts.synths), 1);
}

TEST_F(MidiPreload, AFontThatFailsLeavesTheTrackSilentWithTheOpenReport) {
  {
    std::lock_guard<std::mutex> hold(g_fonts.lock);
    g_fonts.fail = true;
  }
  StartLoading();
  ASSERT_TRUE(bgm_.Play(0, BGM_TITLE, false, true));
  OpenGate();
  MidiWaitForSoundfont();
  EXPECT_TRUE(Silent(Pull(kRate)));
  const std::string line = "Midi bgm\\Title.mid Open no synthesiser or soundfont";
  EXPECT_EQ(ReportLogLines(), std::vector<std::string>{line});
  // Nothing is kept: the next track loads the font again itself, and is
  // reported as a stream that found no soundfont at its open.
  ASSERT_TRUE(bgm_.Play(0, BGM_WORLDMAP, false, true));
  EXPECT_TRUE(Silent(Pull(4096)));
  std::vector<std::string> lines = ReportLogLines();
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[1], "Midi bgm\\WorldMap.mid Open no synthesiser or soundfont");
  EXPECT_EQ(Count(g_fonts.synths), 0);
}

TEST_F(MidiPreload, AReleaseDuringTheLoadWaitsForTheLoaderAndLeavesNoThread) {
  // A sanitizer starts its own helper thread with the process's second thread.
  SystemThread warmUp;
  ASSERT_TRUE(warmUp.Start([] {}));
  warmUp.Join();
  const size_t before = ListedThreads();
  StartLoading();
  ASSERT_TRUE(bgm_.Play(0, BGM_TITLE, false, true));
  // The stream closes without waiting for the font.
  bgm_.Midi().CloseAll();
  // Release waits for the held load, whether it starts waiting before the
  // gate opens or after.
  SystemThread closer;
  ASSERT_TRUE(closer.Start([this] { bgm_.Release(); }));
  OpenGate();
  closer.Join();
  EXPECT_EQ(ListedThreads(), before);
  EXPECT_EQ(Count(g_fonts.synths), 0);
  EXPECT_EQ(Count(g_fonts.alive), 0);
}
