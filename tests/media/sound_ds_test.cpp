/*
 * Plays sound effects through the DS layer and compares the mixer's output with the source
 * samples. The fixture opens the mixer in pull mode, so sound advances only when a test asks for
 * frames, and consecutive pulls continue where the last one stopped. A test first changes files or
 * definitions if it needs to, then calls Init, which loads the shared effect table, then plays
 * groups and pulls frames. The last test does without the fixture and lets DS_Init open the mixer
 * itself.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "media/sound/ds.h"
#include "platform/audio/mixer.h"
#include "platform/core/host.h"
#include "tests/support/report_log.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wav_writer.h"

namespace {

// Disk names of the system sounds, in SystemSE order.
const char8_t* const kSystemFiles[SE_COUNT] = {
    u8"wave/カーソル移動.wav", u8"wave/決定.wav",       u8"wave/キャンセル.wav", u8"wave/エラー.wav",
    u8"wave/装備.wav",         u8"wave/メッセージ.wav", u8"wave/売買.wav",       u8"wave/クリア.wav",
    u8"wave/攻撃.wav",         u8"wave/必殺.wav",       u8"wave/回復.wav",
};

// Each effect is a short ramp of its own, at the mixer's rate so that the
// output can be compared sample by sample.
std::vector<int16_t> Signal(int se, int n = 64) {
  // The step alternates in sign around a base of its own for each effect: effect 0 gives 200, 193,
  // 214, effect 1 gives 400, 393, 414. A wrong effect or a shift of one frame therefore shows up
  // in the comparison.
  std::vector<int16_t> s(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i)
    s[static_cast<size_t>(i)] = static_cast<int16_t>((se + 1) * 200 + i * 7 * (i % 2 ? -1 : 1));
  return s;
}

// SetUp prepares the mixer, the files and the empty table but leaves DS_Init to Init, so that a
// test can still replace a file or edit g_SEDef before anything is loaded. TearDown shuts the
// layer down again even if the test already did, so DS_UnInit has to accept repeated calls.
class DsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(MixerOpen(MixerMode::Pull, 48000), MixerMode::Pull);
    for (int i = 0; i < SE_COUNT; ++i) dir.WriteFile(Utf8(kSystemFiles[i]), PcmWav(1, 16, 48000, Pcm16(Signal(i))));
    OpenTestReportLog();
    g_SEDef.assign(g_SEDefTable, g_SEDefTable + SE_COUNT);
    g_BufferGrope.assign(SE_COUNT, BufferGrope{});
  }
  void TearDown() override {
    DS_UnInit();
    MixerClose();
  }
  void Init(int volume = 0) {
    ASSERT_TRUE(DS_Init(nullptr, 22050, 8, 1));
    ASSERT_TRUE(DSCreateBufferGropeTable(&g_BufferGrope, &g_SEDef, volume));
  }
  // Pulls interleaved stereo and keeps the even samples. Each call moves all playing sounds on by
  // that many frames, so it also serves to let time pass.
  std::vector<float> Left(int frames) {
    std::vector<float> out(2 * static_cast<size_t>(frames)), left;
    MixerPull(out.data(), frames);
    for (int i = 0; i < frames; ++i) left.push_back(out[2 * static_cast<size_t>(i)]);
    return left;
  }
  // The signal from sample `from` at `volume`, padded with silence to `frames`.
  static std::vector<float> Expect(const std::vector<int16_t>& s, int frames, int volume = 0, int from = 0) {
    // Volume is in hundredths of a decibel: -2000 gives a gain of 0.1, -600 about 0.5.
    const double gain = std::pow(10.0, volume / 2000.0);
    std::vector<float> e(static_cast<size_t>(frames), 0.0f);
    for (int i = 0; i < frames && from + i < static_cast<int>(s.size()); ++i)
      e[static_cast<size_t>(i)] = static_cast<float>(s[static_cast<size_t>(from + i)] / 32768.0 * gain);
    return e;
  }
  static void ExpectNear(const std::vector<float>& got, const std::vector<float>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], want[i], 1e-6) << "frame " << i;
  }
  TempGameDir dir;
};

TEST_F(DsTest, TheElevenSystemSoundsPlayByNumber) {
  Init();
  EXPECT_TRUE(ReportLogLines().empty());
  for (int se = 0; se < SE_COUNT; ++se) {
    SCOPED_TRACE(se);
    ASSERT_EQ(g_BufferGrope[se].nCount, 1);
    DSPlayBufferGrope(&g_BufferGrope[se], 0);
    ExpectNear(Left(80), Expect(Signal(se), 80));
    // With one buffer the next index wraps straight back to 0.
    EXPECT_EQ(g_BufferGrope[se].nNext, 0);
  }
}

TEST_F(DsTest, AMissingOrBrokenEffectStaysSilentAndTheRestPlay) {
  // Both files have to be changed before Init, since the table is loaded there.
  dir.WriteFile(Utf8(kSystemFiles[SE_HEAL]), "not a wave");
  std::remove(Utf8(kSystemFiles[SE_ERROR]).c_str());
  Init();
  EXPECT_TRUE(g_BufferGrope[SE_HEAL].lpBuffer.empty());
  EXPECT_TRUE(g_BufferGrope[SE_ERROR].lpBuffer.empty());
  // The broken file's line comes first, so the missing file has put none ahead of it.
  EXPECT_EQ(ReportLogLines().front(), "wave\\回復.wav の読み込みに失敗しました…");
  DSPlayBufferGrope(&g_BufferGrope[SE_HEAL], 0);
  DSPlayBufferGrope(&g_BufferGrope[SE_ERROR], 0);
  ExpectNear(Left(8), Expect({}, 8));
  DSPlayBufferGrope(&g_BufferGrope[SE_CLEAR], 0);
  ExpectNear(Left(8), Expect(Signal(SE_CLEAR), 8));
}

TEST_F(DsTest, PlayingAgainWhileItSoundsRestartsFromTheFirstSample) {
  Init();
  DSPlayBufferGrope(&g_BufferGrope[SE_ATTACK], 0);
  Left(20);
  DSPlayBufferGrope(&g_BufferGrope[SE_ATTACK], 0);
  // 64 frames from the first sample, then 6 silent ones. Had the first play gone on beside the
  // second, the early frames would hold the sum of both.
  ExpectNear(Left(70), Expect(Signal(SE_ATTACK), 70));
}

TEST_F(DsTest, TableVolumeOverridesTheDefinitionsAndIsRendered) {
  g_SEDef[SE_DECIDE].nVolume = -1000;
  // A table volume of 0 keeps the definition's -1000. Any other value replaces it, even a louder
  // one such as -600, and -20000 is limited to -10000.
  struct Case {
    int tableVolume, want;
  } cases[] = {{0, -1000}, {-600, -600}, {-3000, -3000}, {-20000, -10000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tableVolume);
    Init(c.tableVolume);
    EXPECT_EQ(DSGetVolume(&g_BufferGrope[SE_DECIDE], 0), c.want);
    EXPECT_EQ(DSGetVolume(&g_BufferGrope[SE_CURSOR], 0), c.tableVolume ? c.want : 0);
    DSPlayBufferGrope(&g_BufferGrope[SE_DECIDE], 0);
    ExpectNear(Left(64), Expect(Signal(SE_DECIDE), 64, c.want));
    // The next case calls Init again, so the layer and the table are emptied first; the edited
    // definition stays in g_SEDef.
    DS_UnInit();
    g_BufferGrope.assign(SE_COUNT, BufferGrope{});
  }
}

TEST_F(DsTest, SetVolumeIsLimitedAbsoluteOrRelative) {
  Init();
  BufferGrope* g = &g_BufferGrope[SE_EQUIP];
  // Each step builds on the volume left by the one before: -2000, then -500 relative makes -2500,
  // and +9000 would make 6500 and stops at 0. The extreme steps have to end at the limits -10000
  // and 0.
  EXPECT_EQ(DSSetVolume(g, 0, -2000, false), -2000);
  EXPECT_EQ(DSSetVolume(g, 0, -500, true), -2500);
  EXPECT_EQ(DSSetVolume(g, 0, 9000, true), 0);
  EXPECT_EQ(DSSetVolume(g, 0, -2147483647, true), -10000);
  EXPECT_EQ(DSSetVolume(g, 0, 2147483647, true), 0);
  EXPECT_EQ(DSGetVolume(g, 0), 0);
  // No such buffer: 0 and nothing changes.
  EXPECT_EQ(DSSetVolume(g, 1, -100, false), 0);
  EXPECT_EQ(DSGetVolume(g, -1), 0);
  EXPECT_EQ(DSSetVolume(nullptr, 0, -100, false), 0);
}

TEST_F(DsTest, AGroupOfThreePlaysInTurnAndThePlaysOverlap) {
  Init();
  BufferGrope g;
  ASSERT_TRUE(DSCreateBufferGrope(&g, "wave\\決定.wav", 3, -600));
  ASSERT_EQ(g.nCount, 3);
  EXPECT_EQ(g.szName, "wave\\決定.wav");
  for (int i = 0; i < 3; ++i) EXPECT_EQ(DSGetVolume(&g, i), -600);
  const std::vector<int16_t> s = Signal(SE_DECIDE);
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(g.nNext, k);
    DSPlayBufferGrope(&g, 0);
    Left(10);
  }
  EXPECT_EQ(g.nNext, 0);
  // Three plays started 10 frames apart sound together.
  std::vector<float> got = Left(30);
  // When these frames are pulled, the three plays are 30, 20 and 10 frames in, so the furthest
  // sample read is 59 of 64. The factor 10^-0.3 is the gain of -600.
  for (int i = 0; i < 30; ++i) {
    double sum = 0;
    for (int start : {30, 20, 10}) sum += s[static_cast<size_t>(start + i)];
    EXPECT_NEAR(got[static_cast<size_t>(i)], sum / 32768.0 * std::pow(10.0, -0.3), 2e-6) << i;
  }
  // The fourth play takes buffer 0 again and restarts it alone.
  DSPlayBufferGrope(&g, 0);
  EXPECT_EQ(g.nNext, 1);
  Left(40);  // the two older plays end
  // Buffer 0 was restarted 40 frames ago and still has 24 to play, so the silence checked below
  // shows that a release also stops the sound.
  DSReleaseBufferGrope(&g);
  EXPECT_TRUE(g.lpBuffer.empty());
  EXPECT_EQ(g.nCount, 0);
  ExpectNear(Left(4), Expect({}, 4));
}

TEST_F(DsTest, GroupsFromBadInputAreEmptyAndACountBelowOneIsOne) {
  Init();
  BufferGrope g;
  EXPECT_FALSE(DSCreateBufferGrope(&g, "wave\\none.wav", 2, 0));
  EXPECT_TRUE(g.lpBuffer.empty());
  EXPECT_EQ(g.nCount, 0);
  // Data the buffer cannot hold (fewer than 4 bytes).
  dir.WriteFile("wave/tiny.wav", PcmWav(1, 8, 22050, "ab"));
  EXPECT_FALSE(DSCreateBufferGrope(&g, "wave\\tiny.wav", 1, 0));
  EXPECT_TRUE(g.lpBuffer.empty());
  // A count of 0 makes one buffer, hence nNext is still 0 after two plays.
  ASSERT_TRUE(DSCreateBufferGrope(&g, "wave\\決定.wav", 0, 0));
  EXPECT_EQ(g.nCount, 1);
  DSPlayBufferGrope(&g, 0);
  DSPlayBufferGrope(&g, 0);
  EXPECT_EQ(g.nNext, 0);
  DSReleaseBufferGrope(&g);
}

TEST_F(DsTest, TheBattleSoundIsReplacedAndPlayedOnce) {
  Init();
  dir.WriteFile("wave/SkillAndItem/fire.wav", PcmWav(1, 16, 48000, Pcm16(Signal(20))));
  BufferGrope action;
  // No play call follows, because this function also starts the sound. The name differs from the
  // disk file in case and slashes and must still be found.
  ASSERT_TRUE(DSCreateBufferGropeFromFile(&action, "wave\\skillanditem\\FIRE.wav", -600));
  ExpectNear(Left(70), Expect(Signal(20), 70, -600));
  // The group is passed again without a release; the call replaces what it held.
  ASSERT_TRUE(DSCreateBufferGropeFromFile(&action, "wave\\決定.wav", 0));
  ExpectNear(Left(70), Expect(Signal(SE_DECIDE), 70));
  // An empty or missing name leaves the group empty.
  EXPECT_FALSE(DSCreateBufferGropeFromFile(&action, "", 0));
  EXPECT_TRUE(action.lpBuffer.empty());
  EXPECT_FALSE(DSCreateBufferGropeFromFile(&action, "wave\\gone.wav", 0));
  DSReleaseBufferGrope(&action);
}

TEST_F(DsTest, CursorSoundFollowsTheAxesAsked) {
  Init();
  // Bit 1 of which admits directions 1 and 2, bit 2 admits 4 and 8. Direction 5 is 1 + 4, so with
  // which = 3 both axes sound; with which = 0 none does.
  struct Case {
    WORD dir;
    BYTE which;
    bool sounds;
  } cases[] = {
      {1, 1, true},  {2, 1, true},  {4, 1, false}, {8, 2, true},
      {1, 2, false}, {0, 3, false}, {5, 3, true},  {2, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.dir << " " << int{c.which});
    DSPlayCursorSE(&c.dir, c.which, SE_CURSOR);
    // A diagonal plays twice; with one buffer the second restarts the first.
    ExpectNear(Left(70), c.sounds ? Expect(Signal(SE_CURSOR), 70) : Expect({}, 70));
  }
}

TEST_F(DsTest, AfterShutDownEverythingIsAHarmlessNoOp) {
  Init();
  BufferGrope action;
  ASSERT_TRUE(DSCreateBufferGropeFromFile(&action, "wave\\攻撃.wav", 0));
  // Shutting down empties the groups in the global table, but a group held elsewhere, like action,
  // stays its owner's to release.
  DS_UnInit();
  EXPECT_EQ(g_lpDS, nullptr);
  EXPECT_TRUE(g_BufferGrope[SE_CURSOR].lpBuffer.empty());
  // The battle's group outlived the sound layer: playing it does nothing, its
  // release only frees what it held.
  DSPlayBufferGrope(&action, 0);
  ExpectNear(Left(8), Expect({}, 8));
  DSReleaseBufferGrope(&action);
  EXPECT_TRUE(action.lpBuffer.empty());
  // Without the layer every operation reports success and makes nothing.
  BufferGrope g;
  EXPECT_TRUE(DSCreateBufferGrope(&g, "wave\\決定.wav", 1, 0));
  EXPECT_TRUE(g.lpBuffer.empty());
  EXPECT_TRUE(DSCreateBufferGropeFromFile(&g, "wave\\決定.wav", 0));
  EXPECT_TRUE(DSCreateBufferGropeTable(&g_BufferGrope, &g_SEDef, 0));
  EXPECT_EQ(DSSetVolume(&g, 0, -5, false), 0);
  WORD dir = 3;
  DSPlayCursorSE(&dir, 3, SE_CURSOR);
  DS_UnInit();
}

// A plain TEST, because the fixture would already have opened the mixer in pull mode. DS_Init must
// succeed without a device and leave exactly one line in the log.
TEST(DsNoDevice, StartsSilentWithOneReportLine) {
  TempGameDir dir;
  OpenTestReportLog();
  PlatformSetHeadless(true);
  ASSERT_TRUE(DS_Init(nullptr, 22050, 8, 1));
  EXPECT_EQ(MixerCurrentMode(), MixerMode::Null);
  EXPECT_EQ(ReportLogLines(),
            std::vector<std::string>{"DS_Init : サウンドデバイスが開けないため、音を出さずに続けます"});
  DS_UnInit();
  EXPECT_FALSE(MixerIsOpen());
  // Undoes the override, which would otherwise carry over to later tests in the same process.
  PlatformResetHeadless();
}

}  // namespace
