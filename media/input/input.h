#pragma once
// The input layer: one player's keyboard and joystick read once per frame into
// direction and button bits, auto-repeat of the directions, a one-shot latch
// of the buttons, and the key configuration of user_data\CustomKey.dat.
//
// Threads: one thread at a time polls (the game thread, or the event thread
// while it runs a page); g_KeyConfig is written only at start-up.
#include <cstdint>

#include "platform/core/types.h"
#include "platform/input/joystick.h"
#include "shell/vector.h"

// Bits of InputState::wDir.
constexpr WORD DIR_LEFT = 1;
constexpr WORD DIR_RIGHT = 2;
constexpr WORD DIR_UP = 4;
constexpr WORD DIR_DOWN = 8;

// Bits of InputState::wButton by the scenes' convention: button 1 decides,
// button 2 cancels.
constexpr WORD BUTTON_DECIDE = 1;
constexpr WORD BUTTON_CANCEL = 2;
constexpr WORD BUTTON_3 = 4;
constexpr WORD BUTTON_4 = 8;

// The joystick number that stands for the keyboard in a KeyConfigEntry.
constexpr int KEYCONFIG_KEYBOARD = 8;
// The joystick axis codes of a KeyConfigEntry.
constexpr WORD JOYAXIS_XLEFT = 256;
constexpr WORD JOYAXIS_XRIGHT = 512;
constexpr WORD JOYAXIS_YUP = 1024;
constexpr WORD JOYAXIS_YDOWN = 2048;

struct KeyConfigEntry {
  int32_t nDevice = 0;  // KEYCONFIG_KEYBOARD, or a joystick number
  WORD wCode = 0;       // a virtual-key code; for a joystick an axis code or a button mask
  WORD wReserved = 0;
};

// user_data\CustomKey.dat as it lies in the file (108 bytes, little-endian).
struct KeyConfig {
  KeyConfigEntry aKey[12];  // left, right, up, down, buttons 1..8
  int32_t nKeyCount = 0;
  int32_t nJoyCount = 0;
  int32_t bCustom = 0;  // non-zero: InputState::PollCustom; 0: InputState::Poll
};

class InputState {
 public:
  WORD wDir = 0;      // DIR_* bits
  WORD wButton = 0;   // bit i: button i + 1
  WORD wHistory = 0;  // unfiltered wDir of the last frames, newest in bits 0-3
  int nDir = 0;       // keypad digit: 5 neutral, -1 left, +1 right, -3 up, +3 down
  int nRepeatH = 0;
  int nRepeatV = 0;
  int nRepeatFirst = 0;
  int nRepeatInterval = 0;
  int bTriggerLatch = 0;
  WORD wJoyMask[8] = {};  // the pad buttons that make buttons 1..8
  int bJoyOk = 0;
  int nJoyRetry = 0;

  // The built-in mapping: the arrow keys and Z X C V A S D F; nFlags bit 0
  // reads joystick nJoyID, whose directions and buttons each win over the
  // keyboard's, bit 1 the keyboard. A pad that fails to read is left alone for
  // 2 x nRetry polls. False, and nothing read, while g_KeyConfig.bCustom is set.
  bool Poll(int nJoyID, int nFlags, int nRetry);
  // The mapping of g_KeyConfig: left beats right, up beats down. Pads at
  // nJoyCount (limited to 0..8) or beyond, or of a number outside 0..7, and
  // keys outside 1..255 are never held. Only this state is filled, whatever
  // nPlayers says. False, and nothing read, while g_KeyConfig.bCustom is 0.
  bool PollCustom(int nPlayers, int nRetry);
  // True for an axis code whose axis is deflected that way; false for any
  // other code.
  static bool IsJoyAxis(const JOYINFOEX* info, WORD wCode);
  // Auto-repeat of wDir, once per frame after the poll: an axis that changes
  // is reported at once, one held unchanged again after nRepeatFirst frames
  // and then every nRepeatInterval frames (an interval below 1 counts as 1).
  void Repeat();
  // One-shot filter of the buttons in mask (0: all eight), once per frame
  // after Repeat: a press is reported on its first frame only, and a new one
  // counts after every button of the mask has been released.
  void Trigger(WORD mask);
  void SetRepeat(int nFirst, int nInterval);
  // wJoyMask[i] = button i + 1 of the pad.
  void SetDefaultButtons();
};

// One InputState: the player. Every caller takes element 0.
extern Vector<InputState> g_Input;
extern KeyConfig g_KeyConfig;

// Reads the file's first 108 bytes over *cfg; a shorter file leaves the rest
// as it was. A joystick count outside 0..8 is limited to that range. False
// only when the file cannot be opened.
bool LoadKeyConfig(const char* szFile, KeyConfig* cfg);
// All twelve entries on the keyboard (arrows, Z X C V A S D F), 12 keys, one
// joystick, the built-in mapping.
void SetDefaultKeyConfig(KeyConfig* cfg);
