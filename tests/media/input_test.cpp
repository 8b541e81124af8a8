#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "media/input/input.h"
#include "platform/input/input_devices.h"
#include "platform/input/input_feed.h"
#include "tests/support/temp_dir.h"

namespace {

// A fresh player as start-up leaves it, at a frame rate.
InputState Player(int frameRate = 60) {
  InputState s;
  const double scale = frameRate * (1.0 / 60);
  s.SetRepeat(static_cast<int>(18 * scale), std::max(static_cast<int>(6 * scale), 1));
  s.SetDefaultButtons();
  return s;
}

class InputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetDefaultKeyConfig(&g_KeyConfig);
    for (int i = 0; i < 8; ++i) JoystickSnapshotSet(i, false, 0, 0, 0);
    KeySnapshotClear();
  }
  void TearDown() override {
    InputScriptLoad("");
    g_KeyConfig = KeyConfig{};
    for (int i = 0; i < 8; ++i) JoystickSnapshotSet(i, false, 0, 0, 0);
  }
  // Runs `frames` frames of a scene: poll, repeat, one-shot; returns the
  // (wDir, wButton) each frame reported.
  static std::vector<std::pair<WORD, WORD>> Run(InputState& s, const std::string& script, int frames, WORD mask = 3) {
    EXPECT_TRUE(InputScriptLoad(script));
    std::vector<std::pair<WORD, WORD>> out;
    for (int f = 0; f < frames; ++f) {
      if (g_KeyConfig.bCustom)
        s.PollCustom(1, 60);
      else
        s.Poll(0, 3, 60);
      s.Repeat();
      s.Trigger(mask);
      out.emplace_back(s.wDir, s.wButton);
    }
    return out;
  }
  static std::vector<int> FramesWith(const std::vector<std::pair<WORD, WORD>>& r, WORD dir, WORD button = 0) {
    std::vector<int> f;
    for (size_t i = 0; i < r.size(); ++i)
      if ((dir && (r[i].first & dir)) || (button && (r[i].second & button))) f.push_back(static_cast<int>(i));
    return f;
  }
};

TEST_F(InputTest, HeldDirectionsRepeatOnTheFrameRatesSchedule) {
  struct Case {
    int fps;
    std::vector<int> frames;
  } cases[] = {
      {60, {0, 18, 24, 30, 36}},
      {30, {0, 9, 12, 15, 18, 21, 24, 27, 30, 33, 36, 39}},
      {45, {0, 16, 20, 24, 28, 32, 36}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fps);
    InputState s = Player(c.fps);
    EXPECT_EQ(FramesWith(Run(s, "0 RIGHT down\n", 40), DIR_RIGHT), c.frames);
  }
  // Releasing restarts the count; the axes repeat independently.
  InputState s = Player(60);
  auto r = Run(s, "0 RIGHT down\n20 RIGHT up\n22 RIGHT down\n5 DOWN down\n", 50);
  EXPECT_EQ(FramesWith(r, DIR_RIGHT), (std::vector<int>{0, 18, 22, 40, 46}));
  EXPECT_EQ(FramesWith(r, DIR_DOWN), (std::vector<int>{5, 23, 29, 35, 41, 47}));
  // A change within the axis (right to left) counts as a new press.
  s = Player(60);
  EXPECT_EQ(FramesWith(Run(s, "0 RIGHT down\n3 LEFT down\n3 RIGHT up\n", 25), DIR_LEFT), (std::vector<int>{3, 21}));
}

TEST_F(InputTest, RepeatWithoutAnIntervalStillWorks) {
  InputState s = Player(60);
  s.SetRepeat(2, 0);
  EXPECT_EQ(FramesWith(Run(s, "0 UP down\n", 5), DIR_UP), (std::vector<int>{0, 2, 3, 4}));
}

TEST_F(InputTest, ButtonsAreReportedOncePerPress) {
  InputState s = Player();
  // Z held 10 frames: once. X pressed while Z is held: nothing. Both released,
  // then X again: reported.
  auto r = Run(s, "0 Z down\n4 X down\n10 Z up\n12 X up\n14 X down\n", 20);
  EXPECT_EQ(FramesWith(r, 0, 1), (std::vector<int>{0}));
  EXPECT_EQ(FramesWith(r, 0, 2), (std::vector<int>{14}));

  // The stage's mask 11: V (button 4) while Z is held gives nothing, C (button
  // 3, outside the mask) reads as held every frame.
  s = Player();
  r = Run(s, "0 Z down\n2 V down\n3 C down\n6 C up\n", 8, 11);
  EXPECT_EQ(FramesWith(r, 0, 1), (std::vector<int>{0}));
  EXPECT_EQ(FramesWith(r, 0, 8), (std::vector<int>{}));
  EXPECT_EQ(FramesWith(r, 0, 4), (std::vector<int>{3, 4, 5}));

  // Mask 0 filters all eight buttons.
  s = Player();
  r = Run(s, "0 F down\n", 3, 0);
  EXPECT_EQ(FramesWith(r, 0, 0x80), (std::vector<int>{0}));
}

TEST_F(InputTest, BuiltInAndCustomMappingsOfOppositeKeys) {
  InputState s = Player();
  InputScriptLoad("0 LEFT down\n0 RIGHT down\n0 UP down\n");
  ASSERT_TRUE(s.Poll(0, 3, 60));
  EXPECT_EQ(s.wDir, DIR_LEFT | DIR_RIGHT | DIR_UP);
  EXPECT_EQ(s.nDir, 2);
  EXPECT_FALSE(s.PollCustom(1, 60));  // the built-in mapping is in use

  g_KeyConfig.bCustom = 1;
  s = Player();
  InputScriptLoad("0 LEFT down\n0 RIGHT down\n0 UP down\n0 DOWN down\n");
  EXPECT_FALSE(s.Poll(0, 3, 60));
  EXPECT_EQ(s.wDir, 0);
  ASSERT_TRUE(s.PollCustom(1, 60));
  EXPECT_EQ(s.wDir, DIR_LEFT | DIR_UP);
  EXPECT_EQ(s.nDir, 1);
}

TEST_F(InputTest, ThePadWinsOverTheKeyboardForEachKindAlone) {
  InputState s = Player();
  JoystickSnapshotSet(0, true, 0, 32768, 0);  // pad left, no button
  InputScriptLoad("0 RIGHT down\n0 Z down\n");
  s.Poll(0, 3, 60);
  EXPECT_EQ(s.wDir, DIR_LEFT);
  EXPECT_EQ(s.nDir, 4);
  EXPECT_EQ(s.wButton, 1);  // the keyboard's Z: the pad gave no button

  JoystickSnapshotSet(0, true, 32768, 60000, 1u << 2);  // pad down and button 3
  s.Poll(0, 3, 60);
  EXPECT_EQ(s.wDir, DIR_DOWN);
  EXPECT_EQ(s.nDir, 8);
  EXPECT_EQ(s.wButton, 4);  // Z is not read that frame

  JoystickSnapshotSet(0, true, 32768, 32768, 0);  // pad at rest: the keyboard's
  s.Poll(0, 3, 60);
  EXPECT_EQ(s.wDir, DIR_RIGHT);
  EXPECT_EQ(s.nDir, 6);

  // The masks choose which pad buttons make buttons 1..8.
  s.wJoyMask[0] = 1u << 5;
  JoystickSnapshotSet(0, true, 32768, 32768, 1u << 5);
  s.Poll(0, 3, 60);
  EXPECT_EQ(s.wButton, 1 | 32);
  // Without the pad flag the pad is not read: the keyboard's Z again.
  s.Poll(0, 2, 60);
  EXPECT_EQ(s.wButton, 1);
  EXPECT_EQ(s.wDir, DIR_RIGHT);
}

TEST_F(InputTest, AMissingPadIsTriedOncePer121PollsAndFoundWhenPluggedIn) {
  InputState s = Player();
  uint64_t before = JoystickReadCount();
  for (int i = 0; i < 121 * 3; ++i) s.Poll(0, 3, 60);
  EXPECT_EQ(JoystickReadCount() - before, 3u);
  JoystickSnapshotSet(0, true, 0, 32768, 0);
  int found = -1;
  for (int i = 0; i < 121 && found < 0; ++i) {
    s.Poll(0, 3, 60);
    if (s.wDir == DIR_LEFT) found = i;
  }
  EXPECT_GE(found, 0);
  // Read on every poll once it answers.
  before = JoystickReadCount();
  for (int i = 0; i < 10; ++i) s.Poll(0, 3, 60);
  EXPECT_EQ(JoystickReadCount() - before, 10u);
}

// CustomKey.dat bytes: entries {device, code}, then the three counts.
std::string KeyFile(const std::vector<std::pair<int32_t, uint16_t>>& keys, int32_t nKeys, int32_t nJoys,
                    int32_t custom) {
  std::string b;
  auto put = [&](uint32_t v, int n) {
    for (int i = 0; i < n; ++i) b.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
  };
  for (size_t k = 0; k < 12; ++k) {
    auto e = k < keys.size() ? keys[k] : std::pair<int32_t, uint16_t>{8, 0};
    put(static_cast<uint32_t>(e.first), 4);
    put(e.second, 2);
    put(0xBEEF, 2);
  }
  put(static_cast<uint32_t>(nKeys), 4);
  put(static_cast<uint32_t>(nJoys), 4);
  put(static_cast<uint32_t>(custom), 4);
  return b;
}

TEST_F(InputTest, CustomKeyFileRoundTripShortAndMissingFiles) {
  TempGameDir dir;
  const std::vector<std::pair<int32_t, uint16_t>> keys = {{8, 'J'}, {8, 'L'}, {0, 1024}, {0, 2048},
                                                          {0, 1},   {8, 'K'}, {1, 4},    {8, 0x20}};
  dir.WriteFile("user_data/CustomKey.dat", KeyFile(keys, 12, 2, 1));
  KeyConfig cfg;
  ASSERT_TRUE(LoadKeyConfig("user_data\\CustomKey.dat", &cfg));
  for (size_t k = 0; k < keys.size(); ++k) {
    EXPECT_EQ(cfg.aKey[k].nDevice, keys[k].first) << k;
    EXPECT_EQ(cfg.aKey[k].wCode, keys[k].second) << k;
  }
  EXPECT_EQ(cfg.nKeyCount, 12);
  EXPECT_EQ(cfg.nJoyCount, 2);
  EXPECT_EQ(cfg.bCustom, 1);

  // A short file leaves the rest as it was; read byte for byte, so a count
  // cut in half keeps its upper bytes.
  KeyConfig def;
  SetDefaultKeyConfig(&def);
  cfg = def;
  cfg.nKeyCount = 0x12345678;
  dir.WriteFile("user_data/CustomKey.dat", KeyFile(keys, 0x11, 2, 1).substr(0, 98));
  ASSERT_TRUE(LoadKeyConfig("user_data\\customkey.DAT", &cfg));
  EXPECT_EQ(cfg.aKey[0].wCode, 'J');
  EXPECT_EQ(cfg.nKeyCount, 0x12340011);
  EXPECT_EQ(cfg.nJoyCount, 1);
  EXPECT_EQ(cfg.bCustom, 0);

  dir.WriteFile("user_data/CustomKey.dat", "");
  cfg = def;
  ASSERT_TRUE(LoadKeyConfig("user_data\\CustomKey.dat", &cfg));
  EXPECT_EQ(cfg.aKey[4].wCode, 'Z');

  std::remove((dir.path() + "/user_data/CustomKey.dat").c_str());
  EXPECT_FALSE(LoadKeyConfig("user_data\\CustomKey.dat", &cfg));
  EXPECT_EQ(cfg.aKey[0].wCode, 0x25);
}

TEST_F(InputTest, CustomMappingReadsPadAxesAndButtonsAndKeys) {
  g_KeyConfig.bCustom = 1;
  g_KeyConfig.nJoyCount = 2;
  g_KeyConfig.aKey[0] = {1, JOYAXIS_XLEFT};
  g_KeyConfig.aKey[1] = {8, 'L'};
  g_KeyConfig.aKey[2] = {0, JOYAXIS_YUP};
  g_KeyConfig.aKey[4] = {0, 1};              // button 1: pad 0's first button
  g_KeyConfig.aKey[5] = {8, 'K'};            // button 2: a key
  g_KeyConfig.aKey[6] = {1, JOYAXIS_XLEFT};  // button 3: an axis code counts only as a button mask
  InputState s = Player();
  JoystickSnapshotSet(0, true, 32768, 0, 1);
  JoystickSnapshotSet(1, true, 0, 32768, 0);
  InputScriptLoad("0 L down\n0 K down\n");
  ASSERT_TRUE(s.PollCustom(1, 60));
  EXPECT_EQ(s.wDir, DIR_LEFT | DIR_UP);  // pad 1's left beats the key for right
  EXPECT_EQ(s.nDir, 1);
  EXPECT_EQ(s.wButton, 1 | 2);
  // Buttons 9..12 share their bits with the axis codes and so move too.
  JoystickSnapshotSet(0, true, 32768, 32768, 1024);
  JoystickSnapshotSet(1, true, 32768, 32768, 256);
  s.PollCustom(1, 60);
  EXPECT_EQ(s.wDir, DIR_LEFT | DIR_UP);
  EXPECT_EQ(s.wButton, 2 | 4);
  // A pad that fails this frame holds nothing: the key for right counts.
  JoystickSnapshotSet(1, false, 0, 0, 0);
  s.PollCustom(1, 60);
  EXPECT_EQ(s.wDir, DIR_RIGHT | DIR_UP);
  EXPECT_EQ(s.wButton, 2);
}

TEST_F(InputTest, HostileKeyFilesNeverIndexOutsideTheirTables) {
  TempGameDir dir;
  KeyConfig cfg;
  for (int32_t joys : {1000, -5, 8, 0x7FFFFFFF}) {
    dir.WriteFile("user_data/CustomKey.dat", KeyFile({}, 12, joys, 1));
    ASSERT_TRUE(LoadKeyConfig("user_data\\CustomKey.dat", &cfg));
    EXPECT_EQ(cfg.nJoyCount, std::clamp(joys, 0, 8)) << joys;
  }

  // Every pad plugged in with every button down and the stick in a corner.
  for (int i = 0; i < 8; ++i) JoystickSnapshotSet(i, true, 0, 0, 0xFFFFFFFFu);
  g_KeyConfig.bCustom = 1;
  g_KeyConfig.nJoyCount = 1000;  // set without the loader: still at most 8 reads
  InputState s = Player();
  uint64_t before = JoystickReadCount();
  s.PollCustom(1, 60);
  EXPECT_EQ(JoystickReadCount() - before, 8u);

  // Pads outside 0..nJoyCount-1 and keys outside 1..255 are never held.
  g_KeyConfig.nJoyCount = 2;
  const int32_t devices[] = {-1, 2, 7, 9, 1000, -2147483647 - 1};
  for (int k = 0; k < 12; ++k) g_KeyConfig.aKey[k] = {devices[k % 6], 0xFFFF};
  s.PollCustom(1, 60);
  EXPECT_EQ(s.wDir, 0);
  EXPECT_EQ(s.wButton, 0);
  g_KeyConfig.aKey[0] = {8, 0};
  g_KeyConfig.aKey[4] = {8, 300};
  InputScriptLoad("0 0x2C down\n");  // 300 & 0xFF
  s.PollCustom(1, 60);
  EXPECT_EQ(s.wDir, 0);
  EXPECT_EQ(s.wButton, 0);

  // The key count: at most 12 entries, fewer than 5 means no buttons.
  for (int k = 4; k < 12; ++k) g_KeyConfig.aKey[k] = {0, 1};
  const struct {
    int32_t count;
    WORD buttons;
  } counts[] = {{1000, 0xFF}, {12, 0xFF}, {6, 0x03}, {4, 0}, {-3, 0}};
  for (const auto& c : counts) {
    g_KeyConfig.nKeyCount = c.count;
    s.PollCustom(1, 60);
    EXPECT_EQ(s.wButton, c.buttons) << c.count;
  }
}

}  // namespace
