// The whole road with real renderers: General MIDI files through FluidSynth and
// an Ogg file through the Ogg library, mixed in pull mode. Not a thread test:
// FluidSynth loads soundfonts on OpenMP threads that ThreadSanitizer cannot see
// into.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <vector>

#include "media/music/bgm.h"
#include "platform/audio/midi_renderer.h"
#include "platform/audio/mixer.h"
#include "tests/support/smf_writer.h"
#include "tests/support/spectrum.h"
#include "tests/support/temp_dir.h"
#include "tests/support/watchdog.h"
#include "vox/ogg_encode.h"

namespace {

constexpr int kRate = 44100;

double Rms(const std::vector<float>& v) {
  double sum = 0;
  for (float f : v) sum += static_cast<double>(f) * f;
  return v.empty() ? 0 : std::sqrt(sum / static_cast<double>(v.size()));
}

class RealRenderers : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(MixerOpen(MixerMode::Pull, kRate), MixerMode::Pull); }
  void TearDown() override { MixerClose(); }
  // Pulls `frames` frames, letting the MIDI feeder keep up with every block.
  std::vector<float> Pull(int frames, MidiStream* s) {
    std::vector<float> all, block(2 * 1024);
    for (int done = 0; done < frames; done += 1024) {
      MixerPull(block.data(), 1024);
      if (s) s->WaitFeederIdle();
      all.insert(all.end(), block.begin(), block.end());
    }
    return all;
  }
  Watchdog dog_{120};
  TempGameDir dir_;
};

}  // namespace

TEST_F(RealRenderers, GeneralMidiFilesSoundThroughTheSynthesiser) {
  std::vector<std::filesystem::path> files;
  for (const auto& e : std::filesystem::directory_iterator("/usr/share/planetblupi/music"))
    if (e.path().extension() == ".mid") files.push_back(e.path());
  std::sort(files.begin(), files.end());
  ASSERT_GE(files.size(), 10u) << "the planetblupi-music-midi package is missing";
  for (const auto& f : files) {
    SCOPED_TRACE(f.string());
    std::filesystem::copy_file(f, dir_.path() + "/song.mid", std::filesystem::copy_options::overwrite_existing);
    MidiStream s("song.mid");
    ASSERT_TRUE(s.HasImage());
    s.Restart();
    std::vector<float> out = Pull(3 * kRate, &s);
    EXPECT_GT(Rms(out), 0.003);
    s.Stop(false);
    s.Close();
  }
}

TEST_F(RealRenderers, AnOggTrackSoundsThroughTheMixer) {
  dir_.WriteFile("bgm/Title.ogg", EncodeOggSine(kRate, 2, kRate / 2, 440.0));
  BgmPlayer bgm;
  ASSERT_TRUE(bgm.Init(2, kBgmDefaultOggNames, kBgmDefaultMidNames, 4));
  ASSERT_TRUE(bgm.Play(0, BGM_TITLE, false, true));
  std::vector<float> out = Pull(kRate, nullptr);  // two passes of the loop
  EXPECT_NEAR(Rms(out), 0.5 / std::sqrt(2.0), 0.05);
  bgm.Stop();
  EXPECT_EQ(Rms(Pull(4096, nullptr)), 0.0);
  bgm.Release();
}

// An Ogg stream whose rate the player refuses counts as an Ogg file that does
// not load: the track's MIDI file plays instead, and nothing hangs.
TEST_F(RealRenderers, AnOggAtARefusedRateGivesWayToTheMidiFile) {
  dir_.WriteFile("bgm/Title.ogg", WithOggRate(EncodeOggSine(kRate, 1, kRate / 10, 440.0), 0x80000000u));
  SmfTrack t;
  t.NoteOn(0, 0, 60, 100).End(96 * 4);
  dir_.WriteFile("bgm/Title.mid", SmfFile(0, 96, {t}));
  BgmPlayer bgm;
  ASSERT_TRUE(bgm.Init(2, kBgmDefaultOggNames, kBgmDefaultMidNames, 4));
  ASSERT_TRUE(bgm.Play(0, BGM_TITLE, false, true));
  EXPECT_EQ(bgm.ChannelKind(0), 2);
  bgm.Stop();
  bgm.Release();
}

// A song change keeps the soundfont of the song before: the new song must
// start as on a freshly loaded synthesiser, with no reverb tail and no sample
// of the old song.
TEST_F(RealRenderers, ANewSongStartsAsOnAFreshSynthesiser) {
  // The old song: a loud chord with full reverb and chorus, held to the end.
  SmfTrack loud;
  loud.Ev(0, {0xB0, 91, 127}).Ev(0, {0xB0, 93, 127}).Ev(0, {0xB0, 7, 127});
  for (int key : {48, 52, 55, 60, 64, 67}) loud.NoteOn(0, 0, key, 127);
  loud.End(96 * 8);
  dir_.WriteFile("old.mid", SmfFile(0, 96, {loud}));
  // The new song: silent for its first 100 ms (at 96 ticks a half second,
  // 20 ticks), then one soft note.
  SmfTrack soft;
  soft.NoteOn(20, 0, 72, 60).End(96 * 4);
  dir_.WriteFile("new.mid", SmfFile(0, 96, {soft}));
  const int first50ms = kRate / 20;
  const int first150ms = 3 * kRate / 20;

  auto play = [&](const char* file, int frames) {
    MidiStream s(file);
    EXPECT_TRUE(s.HasImage());
    s.Restart();
    std::vector<float> out = Pull(frames, &s);
    s.Stop(false);
    s.Close();
    return out;
  };
  MidiFreeSoundfont();
  const std::vector<float> fresh = play("new.mid", first150ms);
  play("old.mid", kRate);
  const std::vector<float> reused = play("new.mid", first150ms);
  // Nothing at all before the new song's first note...
  EXPECT_LT(LeftLevelDb(reused, 0, first50ms), -120.0);
  // ... and its note as on a fresh synthesiser.
  const size_t note = kRate / 10;
  EXPECT_NEAR(LeftLevelDb(reused, note, first50ms), LeftLevelDb(fresh, note, first50ms), 1.0);
}

// A song started while the soundfont loads on its own thread waits for it and
// then sounds as a song started over the loaded font: from its first event.
TEST_F(RealRenderers, ASongStartedWhileTheFontLoadsSoundsAsOverALoadedFont) {
  // Silent for its first 100 ms, then one note.
  SmfTrack soft;
  soft.NoteOn(20, 0, 72, 60).End(96 * 4);
  dir_.WriteFile("song.mid", SmfFile(0, 96, {soft}));
  const int first150ms = 3 * kRate / 20;
  auto play = [&](bool ahead) {
    MidiFreeSoundfont();
    if (ahead) MidiPreloadSoundfont(kRate);
    MidiStream s("song.mid");
    EXPECT_TRUE(s.HasImage());
    s.Restart();
    MidiWaitForSoundfont();
    std::vector<float> out = Pull(first150ms, &s);
    s.Stop(false);
    s.Close();
    return out;
  };
  const std::vector<float> loaded = play(false);
  const std::vector<float> waited = play(true);
  const size_t note = kRate / 10;
  EXPECT_LT(LeftLevelDb(waited, 0, kRate / 20), -120.0);
  EXPECT_GT(LeftLevelDb(waited, note, kRate / 20), -60.0);
  EXPECT_NEAR(LeftLevelDb(waited, note, kRate / 20), LeftLevelDb(loaded, note, kRate / 20), 1.0);
}
