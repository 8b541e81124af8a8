// The Ogg player library, loaded from beside the test program as the runtime
// loads it from beside its executable, on a file made here with libvorbisenc.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <vector>

#include "media/music/vox_loader.h"
#include "platform/core/library.h"
#include "tests/support/spectrum.h"
#include "tests/support/temp_dir.h"
#include "vox/ogg_encode.h"

namespace {

// At this rate 4800 frames are 0.1 s, and 440 Hz makes exactly 44 cycles in them, so the end of
// the sine joins its start. Mix() asks for the same rate, which lets tests compare output frames
// with file frames one to one.
constexpr int kRate = 48000;
constexpr int kFrames = 4800;

class VoxPlayer : public ::testing::Test {
 protected:
  void SetUp() override {
    ogg_ = EncodeOggSine(kRate, 1, kFrames, 440.0);
    ASSERT_FALSE(ogg_.empty());
    dir_.WriteFile("bgm/Loop.ogg", ogg_);
    ASSERT_TRUE(loader_.Init());
    ASSERT_TRUE(loader_.Create(2));
    vox_ = loader_.PlayerAt(0);
    ASSERT_NE(vox_, nullptr);
  }
  VoxInfo Info() {
    VoxInfo info{};
    vox_->ops->Info(vox_, &info);
    return info;
  }
  // Fills interleaved stereo, two floats a frame, in calls of at most `chunk` frames; the last
  // call takes what is left. The buffer starts at zero, so frames the player leaves alone count as
  // silence.
  std::vector<float> Mix(int frames, int chunk = 1000) {
    std::vector<float> out(2 * static_cast<size_t>(frames), 0.0f);
    for (int done = 0; done < frames; done += chunk) {
      int n = frames - done < chunk ? frames - done : chunk;
      vox_->ops->Mix(vox_, out.data() + 2 * done, n, kRate);
    }
    return out;
  }
  static bool Silent(const std::vector<float>& v) {
    for (float f : v)
      if (f != 0.0f) return false;
    return true;
  }

  // Members are destroyed in reverse order, so the loader goes before the folder that holds its
  // files. The player in vox_ is borrowed from the loader and is not destroyed here.
  TempGameDir dir_;
  std::string ogg_;
  VoxLoader loader_;
  Vox* vox_ = nullptr;
};

}  // namespace

TEST_F(VoxPlayer, AnEndlessLoopGoesOnAtTheFirstSampleWithoutAGap) {
  ASSERT_TRUE(loader_.Play(0, "bgm\\Loop.ogg", kVoxLoopEndless));
  EXPECT_EQ(loader_.Current(), 0);
  VoxInfo info = Info();
  ASSERT_EQ(info.sampleRate, kRate);
  ASSERT_EQ(info.frames, kFrames);
  // 777 does not divide 4800, so the loop point falls inside a call: six calls give 4662 frames
  // and the seventh crosses the end after 138 more.
  std::vector<float> out = Mix(3 * kFrames + 100, 777);
  float peak = 0;
  for (int i = 0; i < kFrames; ++i) peak = std::max(peak, std::fabs(out[2 * i]));
  // Guards the comparison below, which silence would pass as well.
  EXPECT_GT(peak, 0.2f);
  for (int pass = 1; pass < 3; ++pass)
    for (int i = 0; i < kFrames; ++i) {
      ASSERT_NEAR(out[2 * (pass * kFrames + i)], out[2 * i], 1e-6) << "pass " << pass << " frame " << i;
      ASSERT_EQ(out[2 * i], out[2 * i + 1]);  // mono on both sides
    }
  // 3 x 4800 + 100 frames were mixed, so the position counts within the current pass and not from
  // the start of play.
  EXPECT_EQ(Info().position, 100);
}

TEST_F(VoxPlayer, StopKeepsThePositionAndSeekGoesBackToTheStart) {
  ASSERT_TRUE(loader_.Play(0, "bgm\\Loop.ogg", kVoxLoopEndless));
  std::vector<float> straight = Mix(3000);
  vox_->ops->Seek(vox_, 0);
  std::vector<float> first = Mix(1234);
  loader_.Stop();
  EXPECT_EQ(loader_.Current(), -1);
  // Mixing while stopped must neither sound nor move the position, which stays at the 1234 frames
  // played before the stop.
  EXPECT_TRUE(Silent(Mix(5000)));
  EXPECT_EQ(Info().position, 1234);
  // Mode 1 goes on from the kept position. The two parts are mixed in other block sizes than
  // `straight`, so their exact equality also shows that the output does not depend on how it is
  // split.
  loader_.Resume(0, 1, kVoxLoopEndless);
  EXPECT_EQ(loader_.Current(), 0);
  std::vector<float> rest = Mix(3000 - 1234);
  first.insert(first.end(), rest.begin(), rest.end());
  EXPECT_EQ(first, straight);

  loader_.Stop();
  loader_.Resume(0, 0, kVoxLoopEndless);  // mode 0: from the beginning
  EXPECT_EQ(Mix(3000), straight);
}

TEST_F(VoxPlayer, AFiniteLoopCountStopsAtTheEnd) {
  ASSERT_TRUE(loader_.Play(0, "bgm\\Loop.ogg", 2));
  std::vector<float> out = Mix(3 * kFrames);
  // The offsets count floats: 2 * kFrames is frame 4800, where the second pass begins, and 4 *
  // kFrames is frame 9600, where it ends. A count of 2 thus means two passes in all, not two
  // repeats after the first.
  EXPECT_FALSE(Silent(std::vector<float>(out.begin() + 2 * kFrames, out.begin() + 4 * kFrames)));
  EXPECT_TRUE(Silent(std::vector<float>(out.begin() + 4 * kFrames, out.end())));
  EXPECT_EQ(Info().playing, 0);
}

TEST_F(VoxPlayer, OtherRatesAndChannelsAreConvertedToTheMixRate) {
  dir_.WriteFile("bgm/Slow.ogg", EncodeOggSine(22050, 2, 2205, 300.0));
  ASSERT_TRUE(loader_.Play(1, "bgm\\Slow.ogg", 1));
  // Mix() reads from vox_, so it has to point at the player that was started.
  vox_ = loader_.PlayerAt(1);
  std::vector<float> out = Mix(6000);
  // 0.1 s of sound at 48 kHz, then silence; the right side is the inverted left.
  int last = 0;
  for (int i = 0; i < 6000; ++i)
    if (out[2 * i] != 0.0f) last = i;
  EXPECT_NEAR(last, 4800, 10);
  // The codec's own difference between the two sides reaches about 1e-3 here.
  for (int i = 100; i < 4700; ++i) ASSERT_NEAR(out[2 * i], -out[2 * i + 1], 2e-3);
}

TEST_F(VoxPlayer, AToneNearTheTopOfTheBandIsConvertedWithoutSpurs) {
  dir_.WriteFile("bgm/High.ogg", EncodeOggSine(48000, 1, 48000, 17000.0));
  ASSERT_TRUE(loader_.Play(1, "bgm\\High.ogg", 1));
  vox_ = loader_.PlayerAt(1);
  std::vector<float> out(2 * 44100, 0.0f);
  // Calls the player directly because Mix() is fixed to kRate, and here 48000 Hz must be converted
  // to 44100.
  for (int done = 0; done < 44100; done += 441) vox_->ops->Mix(vox_, out.data() + 2 * done, 441, 44100);
  std::vector<float> left;
  // The window of 16384 frames starts at 8000 and ends before 24400, well away from the start and
  // the end of the sound.
  for (int i = 8000; i < 8000 + 16384; ++i) left.push_back(out[2 * i]);
  EXPECT_LT(WorstSpurDb(left, 44100, 17000.0), -60.0);
  // The whole second of sound, at the mix rate.
  int last = 0;
  for (int i = 0; i < 44100; ++i)
    if (out[2 * i] != 0.0f) last = i;
  EXPECT_NEAR(last, 44100, 50);
}

TEST_F(VoxPlayer, StreamsAtRatesTheSoundBuffersRefuseDoNotLoad) {
  struct Case {
    uint32_t rate;
    bool loads;
  };
  // The limits 100 and 200000 are themselves accepted, and the values just outside them are
  // refused. The last two would be negative in a signed 32-bit rate.
  for (Case c : {Case{100, true}, Case{200000, true}, Case{99, false}, Case{200001, false}, Case{0x80000000u, false},
                 Case{0xFFFFFFFFu, false}}) {
    dir_.WriteFile("bgm/Odd.ogg", WithOggRate(ogg_, c.rate));
    EXPECT_EQ(loader_.Play(1, "bgm\\Odd.ogg", 1), c.loads) << c.rate;
    if (!c.loads) continue;
    // A stream that loads also ends.
    Vox* v = loader_.PlayerAt(1);
    std::vector<float> out(2 * 4096);
    int blocks = 0;
    // The cap turns a stream that never ends into a failure instead of a hang. It leaves ample
    // room: 4800 frames at 100 Hz last 48 s, about 563 blocks at 48000 Hz.
    for (VoxInfo info{}; v->ops->Info(v, &info) && info.playing && blocks < 10000; ++blocks)
      v->ops->Mix(v, out.data(), 4096, kRate);
    EXPECT_LT(blocks, 10000) << c.rate;
  }
}

TEST_F(VoxPlayer, FilesThatAreNotOggVorbisDoNotLoad) {
  dir_.WriteFile("bgm/Fake.ogg", "OggS but not really");
  // Unlike the fake file, the cut one begins with real Ogg data and then breaks off.
  dir_.WriteFile("bgm/Cut.ogg", ogg_.substr(0, 40));
  for (const char* name : {"bgm\\Fake.ogg", "bgm\\Cut.ogg", "bgm\\Missing.ogg", ""}) {
    EXPECT_FALSE(loader_.Play(0, name, kVoxLoopEndless)) << name;
    EXPECT_EQ(loader_.Current(), -1);
  }
  // SetUp created two players, so only 0 and 1 exist.
  EXPECT_FALSE(loader_.Play(5, "bgm\\Loop.ogg", kVoxLoopEndless));  // no such player
  EXPECT_EQ(vox_->ops->Load(vox_, "/nonexistent/x.ogg"), 0);
}

TEST(VoxLibrary, IsLoadedOnlyFromBesideTheExecutable) {
  TempGameDir dir;
  std::string exeDir = ExecutableDir();
  ASSERT_FALSE(exeDir.empty());
  // A copy of the real library planted in the game folder under another name is
  // not found, and one under the library's own name is not the one loaded.
  std::filesystem::copy_file(exeDir + "/" + kVoxLibraryName, dir.path() + "/planted.so");
  dir.WriteFile(kVoxLibraryName, "not a library");
  // The copy is a working library, so a null result means that it was not found, not that it could
  // not be loaded.
  EXPECT_EQ(LoadLibraryBesideExecutable("planted.so"), nullptr);
  EXPECT_EQ(LoadLibraryBesideExecutable("../planted.so"), nullptr);
  EXPECT_EQ(LoadLibraryBesideExecutable((dir.path() + "/planted.so").c_str()), nullptr);
  HMODULE lib = LoadLibraryBesideExecutable(kVoxLibraryName);
  ASSERT_NE(lib, nullptr);
  auto create = reinterpret_cast<CreateVoxFn>(GetProcAddress(lib, "CreateVox"));
  ASSERT_NE(create, nullptr);
  Vox* v = create();
  ASSERT_NE(v, nullptr);
  // The player goes before the library, because the code behind its ops is unloaded with it.
  v->ops->Destroy(v);
  FreeLibrary(lib);
}
