#include <gtest/gtest.h>

#include "platform/input/input_feed.h"
#include "platform/input/keyboard.h"

namespace {

// SDL's scancodes are USB usage ids; keycodes of printable keys are their
// characters, of the others the scancode with bit 30.
constexpr int kScanA = 4, kScanQ = 20, kScanZ = 29, kScan1 = 30, kScan0 = 39, kScanReturn = 40, kScanF1 = 58,
              kScanF12 = 69, kScanLeft = 80, kScanKpEnter = 88, kScanKp4 = 92, kScanKp0 = 98, kScanF13 = 104,
              kScanF24 = 115, kScanLShift = 225, kScanRShift = 229, kScanRAlt = 230, kScanSemicolon = 51,
              kScanGrave = 53, kScanIso = 100, kScanRo = 135, kScanYen = 137, kScanMute = 127;
constexpr int Sym(int scancode) { return scancode | (1 << 30); }
constexpr unsigned kNumLock = 0x1000;

bool Held(int vk) { return (GetAsyncKeyState(vk) & 0x8000) != 0; }

TEST(InputKeyboard, VirtualKeyCodesFromSdlKeys) {
  struct Case {
    int scancode, keycode;
    unsigned mod;
    int vk;
  } cases[] = {
      {kScanA, 'a', 0, 'A'},
      {kScanZ, 'z', 0, 'Z'},
      {kScanQ, 'a', 0, 'A'},    // the letter follows the layout (AZERTY's A on the Q place)
      {kScanA, 0x444, 0, 'A'},  // a non-Latin layout keeps the place's letter
      {kScanSemicolon, 'm', 0, 'M'},
      {kScan1, '&', 0, '1'},  // digits by place
      {kScan0, '0', 0, '0'},
      {kScanReturn, '\r', 0, 0x0D},
      {kScanKpEnter, Sym(kScanKpEnter), 0, 0x0D},
      {kScanF1, Sym(kScanF1), 0, 0x70},
      {kScanF12, Sym(kScanF12), 0, 0x7B},
      {kScanF13, Sym(kScanF13), 0, 0x7C},
      {kScanF24, Sym(kScanF24), 0, 0x87},
      {kScanLeft, Sym(kScanLeft), 0, 0x25},
      {kScanKp4, Sym(kScanKp4), kNumLock, 0x64},
      {kScanKp4, Sym(kScanKp4), 0, 0x25},  // Num Lock off: the keypad moves
      {kScanKp0, Sym(kScanKp0), kNumLock, 0x60},
      {kScanLShift, Sym(kScanLShift), 0, 0xA0},
      {kScanRAlt, Sym(kScanRAlt), 0, 0xA5},
      {kScanGrave, '`', 0, 0xC0},
      {kScanIso, '<', 0, 0xE2},
      {kScanRo, '\\', 0, 0xE2},
      {kScanYen, Sym(kScanYen), 0, 0xDC},
      {kScanMute, Sym(kScanMute), 0, 0xAD},
      {0, 0, 0, 0},
      {300, Sym(300), 0, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(VirtualKeyFromSdlKey(c.scancode, c.keycode, c.mod), c.vk) << c.scancode << " " << c.keycode;
}

TEST(InputKeyboard, SnapshotHoldsCodesUntilTheirKeysAreReleased) {
  KeySnapshotClear();
  KeySnapshotDown(kScanZ, 'z', 0);
  EXPECT_TRUE(Held('Z'));
  EXPECT_EQ(GetAsyncKeyState('Z'), static_cast<int16_t>(0x8000));
  KeySnapshotDown(kScanZ, 'z', 0);  // a repeat
  KeySnapshotUp(kScanZ);
  EXPECT_FALSE(Held('Z'));

  // Both Shift keys hold the generic code; each its own side code.
  KeySnapshotDown(kScanLShift, Sym(kScanLShift), 0);
  KeySnapshotDown(kScanRShift, Sym(kScanRShift), 0);
  KeySnapshotUp(kScanLShift);
  EXPECT_FALSE(Held(0xA0));
  EXPECT_TRUE(Held(0xA1));
  EXPECT_TRUE(Held(0x10));
  KeySnapshotUp(kScanRShift);
  EXPECT_FALSE(Held(0x10));

  // Two keys with one code: held while either is.
  KeySnapshotDown(kScanReturn, '\r', 0);
  KeySnapshotDown(kScanKpEnter, Sym(kScanKpEnter), 0);
  KeySnapshotUp(kScanReturn);
  EXPECT_TRUE(Held(0x0D));
  KeySnapshotUp(kScanKpEnter);
  EXPECT_FALSE(Held(0x0D));

  // A release frees what the press set, whatever Num Lock says meanwhile.
  KeySnapshotDown(kScanKp4, Sym(kScanKp4), 0);
  EXPECT_TRUE(Held(0x25));
  KeySnapshotUp(kScanKp4);
  EXPECT_FALSE(Held(0x25));
  EXPECT_FALSE(Held(0x64));

  // Focus lost: nothing is held.
  KeySnapshotDown(kScanLeft, Sym(kScanLeft), 0);
  KeySnapshotDown(kScanA, 'a', 0);
  KeySnapshotClear();
  EXPECT_FALSE(Held(0x25));
  EXPECT_FALSE(Held('A'));
  KeySnapshotUp(kScanA);  // a release after the clear is harmless
  EXPECT_FALSE(Held('A'));

  for (int vk : {0, -1, 256, 0x10000}) EXPECT_EQ(GetAsyncKeyState(vk), 0) << vk;
}

}  // namespace
