/*
 * Checks joystick reads from a stored snapshot and keys held by a timed input script. A script is
 * loaded first, then each InputScriptFrame call plays the next frame, counted from 0, and
 * GetAsyncKeyState shows what is held. Snapshots and script state are shared by the process, so
 * tests that set them clear them again at the end.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/input/input_devices.h"
#include "platform/input/input_feed.h"
#include "platform/input/joystick.h"
#include "platform/input/keyboard.h"
#include "tests/support/temp_dir.h"

namespace {

JOYINFOEX Info() {
  JOYINFOEX j{};
  j.dwSize = sizeof j;
  j.dwFlags = JOY_RETURNX | JOY_RETURNY | JOY_RETURNBUTTONS;
  return j;
}

TEST(InputJoystick, ReadsThePadsStateOrSaysWhyNot) {
  JOYINFOEX j = Info();
  // Pad 0 has no snapshot yet: a valid number without a pad is unplugged, not a bad parameter.
  EXPECT_EQ(joyGetPosEx(0, &j), JOYERR_UNPLUGGED);
  JoystickSnapshotSet(1, true, 0, 65535, 0x80000005u);
  const uint64_t before = JoystickReadCount();
  ASSERT_EQ(joyGetPosEx(1, &j), JOYERR_NOERROR);
  EXPECT_EQ(j.dwXpos, 0u);
  EXPECT_EQ(j.dwYpos, 65535u);
  EXPECT_EQ(j.dwButtons, 0x80000005u);
  EXPECT_EQ(joyGetPosEx(8, &j), JOYERR_PARMS);
  EXPECT_EQ(joyGetPosEx(1, nullptr), JOYERR_PARMS);
  // A size that is not the structure's own is refused, even for a connected pad.
  j.dwSize = 40;
  EXPECT_EQ(joyGetPosEx(1, &j), JOYERR_PARMS);
  // Four reads since the count was taken, the three refused ones included.
  EXPECT_EQ(JoystickReadCount(), before + 4);
  JoystickSnapshotSet(1, false, 0, 0, 0);
  j = Info();
  EXPECT_EQ(joyGetPosEx(1, &j), JOYERR_UNPLUGGED);
}

// The high bit means the key is down now; the other bits are ignored.
bool Held(int vk) { return (GetAsyncKeyState(vk) & 0x8000) != 0; }

std::vector<int> g_pressed;
void Record(int vk) { g_pressed.push_back(vk); }

TEST(InputScript, KeysAreHeldFromTheirFrameUntilReleased) {
  ASSERT_TRUE(
      InputScriptLoad("# title, then a move\n"
                      "2 Z down\n"
                      "0 RIGHT down   # the order in the file does not matter\n"
                      "\n"
                      "3 Z up\n"
                      "3 0x58 down\n"
                      "4 RIGHT up\n"
                      "4 F9 down\n"
                      "5 NUMPAD3 down\n"));
  SetScriptKeyDownSink(Record);
  // frame -> keys held during its poll
  const std::vector<std::vector<int>> held = {{0x27}, {0x27}, {0x27, 'Z'}, {0x27, 'X'}, {'X', 0x78}, {'X', 0x78, 0x63}};
  const std::vector<int> all = {0x27, 'Z', 'X', 0x78, 0x63};
  for (size_t f = 0; f < held.size(); ++f) {
    InputScriptFrame();
    for (int vk : all) {
      bool want = std::find(held[f].begin(), held[f].end(), vk) != held[f].end();
      EXPECT_EQ(Held(vk), want) << "frame " << f << " key " << vk;
    }
  }
  // One entry per press, in frame order: RIGHT comes first although the file lists Z before it.
  EXPECT_EQ(g_pressed, (std::vector<int>{0x27, 'Z', 'X', 0x78, 0x63}));
  SetScriptKeyDownSink(nullptr);
  // Loading an empty script also lets go of keys still held.
  InputScriptLoad("");
  EXPECT_FALSE(Held('X'));
}

TEST(InputScript, LinesThatCannotBeReadAreSkipped) {
  // One unreadable line makes the result false, but the readable ones still play.
  EXPECT_FALSE(
      InputScriptLoad("1 Z down\nx Z down\n2 NOSUCHKEY down\n3 Z sideways\n4 Z down extra\n5 F25 down\n"
                      "6 0 down\n7 300 down\n-1 Z up\n"));
  InputScriptFrame();
  InputScriptFrame();
  EXPECT_TRUE(Held('Z'));
  // These are frames 2 to 7, so the press at frame 6 has happened.
  for (int i = 0; i < 6; ++i) InputScriptFrame();
  EXPECT_TRUE(Held('0'));  // "0" is the digit key
  InputScriptLoad("");
}

TEST(InputScript, TheFileIsNamedByTheHostSetting) {
  TempGameDir dir;
  dir.WriteFile("keys.txt", "0 ESCAPE down\n");
  setenv("VELLUMTIDE_INPUT", (dir.path() + "/keys.txt").c_str(), 1);
  ASSERT_TRUE(InputDevicesOpen());
  InputScriptFrame();
  EXPECT_TRUE(Held(0x1B));
  InputDevicesClose();
  // Closing releases the key, though the script never did.
  EXPECT_FALSE(Held(0x1B));
  setenv("VELLUMTIDE_INPUT", (dir.path() + "/none.txt").c_str(), 1);
  EXPECT_FALSE(InputDevicesOpen());
  InputDevicesClose();
  unsetenv("VELLUMTIDE_INPUT");
}

}  // namespace
