/*
 * Turns SDL key presses and releases into a table of held Windows virtual-key codes. A press is
 * translated once, its code is remembered under the scancode, and a counter for that code goes up;
 * the release looks up the remembered code and takes the counter down again. Shift, Ctrl and Alt
 * also count under their generic code. The main thread does all the writing, while
 * GetAsyncKeyState reads the atomic counters from any thread and adds the keys held by the script.
 */
#include "platform/input/keyboard.h"

#include <SDL.h>

#include <array>
#include <atomic>

#include "platform/input/input_feed.h"

namespace {

// Virtual-key codes that are not plain characters.
// The codes are listed in their order, several a line.
// clang-format off
enum : int {
  // Letters and digits are missing because their codes equal their ASCII characters. Codes must
  // stay within 1..255: they index the held table and are stored in a byte, where 0 means no key.
  kVkBack = 0x08, kVkTab = 0x09, kVkClear = 0x0C, kVkReturn = 0x0D, kVkShift = 0x10, kVkControl = 0x11,
  kVkMenu = 0x12, kVkPause = 0x13, kVkCapital = 0x14, kVkKana = 0x15, kVkHanja = 0x19, kVkEscape = 0x1B,
  kVkConvert = 0x1C, kVkNonConvert = 0x1D, kVkSpace = 0x20, kVkPrior = 0x21, kVkNext = 0x22, kVkEnd = 0x23,
  kVkHome = 0x24, kVkLeft = 0x25, kVkUp = 0x26, kVkRight = 0x27, kVkDown = 0x28, kVkSelect = 0x29,
  kVkExecute = 0x2B, kVkSnapshot = 0x2C, kVkInsert = 0x2D, kVkDelete = 0x2E, kVkHelp = 0x2F, kVkLWin = 0x5B,
  kVkRWin = 0x5C, kVkApps = 0x5D, kVkSleep = 0x5F, kVkNumpad0 = 0x60, kVkMultiply = 0x6A, kVkAdd = 0x6B,
  kVkSeparator = 0x6C, kVkSubtract = 0x6D, kVkDecimal = 0x6E, kVkDivide = 0x6F, kVkF1 = 0x70, kVkF13 = 0x7C,
  kVkNumLock = 0x90, kVkScroll = 0x91, kVkLShift = 0xA0, kVkRShift = 0xA1, kVkLControl = 0xA2,
  kVkRControl = 0xA3, kVkLMenu = 0xA4, kVkRMenu = 0xA5, kVkBrowserBack = 0xA6, kVkBrowserForward = 0xA7,
  kVkBrowserRefresh = 0xA8, kVkBrowserStop = 0xA9, kVkBrowserSearch = 0xAA, kVkBrowserFavorites = 0xAB,
  kVkBrowserHome = 0xAC, kVkVolumeMute = 0xAD, kVkVolumeDown = 0xAE, kVkVolumeUp = 0xAF, kVkMediaNext = 0xB0,
  kVkMediaPrev = 0xB1, kVkMediaStop = 0xB2, kVkMediaPlayPause = 0xB3, kVkLaunchMail = 0xB4,
  kVkLaunchMediaSelect = 0xB5, kVkOem1 = 0xBA, kVkOemPlus = 0xBB, kVkOemComma = 0xBC, kVkOemMinus = 0xBD,
  kVkOemPeriod = 0xBE, kVkOem2 = 0xBF, kVkOem3 = 0xC0, kVkOem4 = 0xDB, kVkOem5 = 0xDC, kVkOem6 = 0xDD,
  kVkOem7 = 0xDE, kVkOem102 = 0xE2,
};
// clang-format on

struct ScanVk {
  int scancode;
  int vk;
};

// Keys by their place (a US board's names), except the letters and the keypad.
constexpr ScanVk kPlaces[] = {
    {SDL_SCANCODE_RETURN, kVkReturn},
    {SDL_SCANCODE_ESCAPE, kVkEscape},
    {SDL_SCANCODE_BACKSPACE, kVkBack},
    {SDL_SCANCODE_TAB, kVkTab},
    {SDL_SCANCODE_SPACE, kVkSpace},
    {SDL_SCANCODE_MINUS, kVkOemMinus},
    {SDL_SCANCODE_EQUALS, kVkOemPlus},
    {SDL_SCANCODE_LEFTBRACKET, kVkOem4},
    {SDL_SCANCODE_RIGHTBRACKET, kVkOem6},
    {SDL_SCANCODE_BACKSLASH, kVkOem5},
    {SDL_SCANCODE_NONUSHASH, kVkOem5},
    {SDL_SCANCODE_SEMICOLON, kVkOem1},
    {SDL_SCANCODE_APOSTROPHE, kVkOem7},
    {SDL_SCANCODE_GRAVE, kVkOem3},
    {SDL_SCANCODE_COMMA, kVkOemComma},
    {SDL_SCANCODE_PERIOD, kVkOemPeriod},
    {SDL_SCANCODE_SLASH, kVkOem2},
    {SDL_SCANCODE_CAPSLOCK, kVkCapital},
    {SDL_SCANCODE_PRINTSCREEN, kVkSnapshot},
    {SDL_SCANCODE_SCROLLLOCK, kVkScroll},
    {SDL_SCANCODE_PAUSE, kVkPause},
    {SDL_SCANCODE_INSERT, kVkInsert},
    {SDL_SCANCODE_HOME, kVkHome},
    {SDL_SCANCODE_PAGEUP, kVkPrior},
    {SDL_SCANCODE_DELETE, kVkDelete},
    {SDL_SCANCODE_END, kVkEnd},
    {SDL_SCANCODE_PAGEDOWN, kVkNext},
    {SDL_SCANCODE_RIGHT, kVkRight},
    {SDL_SCANCODE_LEFT, kVkLeft},
    {SDL_SCANCODE_DOWN, kVkDown},
    {SDL_SCANCODE_UP, kVkUp},
    {SDL_SCANCODE_NUMLOCKCLEAR, kVkNumLock},
    {SDL_SCANCODE_KP_DIVIDE, kVkDivide},
    {SDL_SCANCODE_KP_MULTIPLY, kVkMultiply},
    {SDL_SCANCODE_KP_MINUS, kVkSubtract},
    {SDL_SCANCODE_KP_PLUS, kVkAdd},
    {SDL_SCANCODE_KP_ENTER, kVkReturn},
    {SDL_SCANCODE_KP_COMMA, kVkSeparator},
    {SDL_SCANCODE_NONUSBACKSLASH, kVkOem102},
    {SDL_SCANCODE_APPLICATION, kVkApps},
    {SDL_SCANCODE_EXECUTE, kVkExecute},
    {SDL_SCANCODE_HELP, kVkHelp},
    {SDL_SCANCODE_MENU, kVkApps},
    {SDL_SCANCODE_SELECT, kVkSelect},
    {SDL_SCANCODE_MUTE, kVkVolumeMute},
    {SDL_SCANCODE_VOLUMEUP, kVkVolumeUp},
    {SDL_SCANCODE_VOLUMEDOWN, kVkVolumeDown},
    {SDL_SCANCODE_INTERNATIONAL1, kVkOem102},
    {SDL_SCANCODE_INTERNATIONAL2, kVkKana},
    {SDL_SCANCODE_INTERNATIONAL3, kVkOem5},
    {SDL_SCANCODE_INTERNATIONAL4, kVkConvert},
    {SDL_SCANCODE_INTERNATIONAL5, kVkNonConvert},
    {SDL_SCANCODE_LANG1, kVkKana},
    {SDL_SCANCODE_LANG2, kVkHanja},
    {SDL_SCANCODE_LCTRL, kVkLControl},
    {SDL_SCANCODE_LSHIFT, kVkLShift},
    {SDL_SCANCODE_LALT, kVkLMenu},
    {SDL_SCANCODE_LGUI, kVkLWin},
    {SDL_SCANCODE_RCTRL, kVkRControl},
    {SDL_SCANCODE_RSHIFT, kVkRShift},
    {SDL_SCANCODE_RALT, kVkRMenu},
    {SDL_SCANCODE_RGUI, kVkRWin},
    {SDL_SCANCODE_AUDIONEXT, kVkMediaNext},
    {SDL_SCANCODE_AUDIOPREV, kVkMediaPrev},
    {SDL_SCANCODE_AUDIOSTOP, kVkMediaStop},
    {SDL_SCANCODE_AUDIOPLAY, kVkMediaPlayPause},
    {SDL_SCANCODE_AUDIOMUTE, kVkVolumeMute},
    {SDL_SCANCODE_MEDIASELECT, kVkLaunchMediaSelect},
    {SDL_SCANCODE_MAIL, kVkLaunchMail},
    {SDL_SCANCODE_AC_SEARCH, kVkBrowserSearch},
    {SDL_SCANCODE_AC_HOME, kVkBrowserHome},
    {SDL_SCANCODE_AC_BACK, kVkBrowserBack},
    {SDL_SCANCODE_AC_FORWARD, kVkBrowserForward},
    {SDL_SCANCODE_AC_STOP, kVkBrowserStop},
    {SDL_SCANCODE_AC_REFRESH, kVkBrowserRefresh},
    {SDL_SCANCODE_AC_BOOKMARKS, kVkBrowserFavorites},
    {SDL_SCANCODE_SLEEP, kVkSleep},
};

// The keypad's digit keys and its point, with Num Lock on and off.
struct PadVk {
  int scancode;
  int numLockOn;
  int numLockOff;
};
// The point key is listed with the digits because it too changes meaning with Num Lock. The other
// keypad keys have one code each and are in kPlaces.
constexpr PadVk kPad[] = {
    {SDL_SCANCODE_KP_0, kVkNumpad0 + 0, kVkInsert},  {SDL_SCANCODE_KP_1, kVkNumpad0 + 1, kVkEnd},
    {SDL_SCANCODE_KP_2, kVkNumpad0 + 2, kVkDown},    {SDL_SCANCODE_KP_3, kVkNumpad0 + 3, kVkNext},
    {SDL_SCANCODE_KP_4, kVkNumpad0 + 4, kVkLeft},    {SDL_SCANCODE_KP_5, kVkNumpad0 + 5, kVkClear},
    {SDL_SCANCODE_KP_6, kVkNumpad0 + 6, kVkRight},   {SDL_SCANCODE_KP_7, kVkNumpad0 + 7, kVkHome},
    {SDL_SCANCODE_KP_8, kVkNumpad0 + 8, kVkUp},      {SDL_SCANCODE_KP_9, kVkNumpad0 + 9, kVkPrior},
    {SDL_SCANCODE_KP_PERIOD, kVkDecimal, kVkDelete},
};

// The generic code a side code also holds.
int GenericOf(int vk) {
  switch (vk) {
    case kVkLShift:
    case kVkRShift: return kVkShift;
    case kVkLControl:
    case kVkRControl: return kVkControl;
    case kVkLMenu:
    case kVkRMenu: return kVkMenu;
    default: return 0;
  }
}

// The keyboard snapshot: how many keys hold each virtual key, and which key
// each scancode put down.
struct KeyboardState {
  // How many held keys give each code (Enter and the keypad's Enter are one).
  std::array<std::atomic<uint8_t>, 256> held{};
  // The code each held key set, by scancode; main thread only.
  std::array<uint8_t, SDL_NUM_SCANCODES> downVk{};
};
// Built on first use, with every counter at 0 and no key down.
KeyboardState& State() {
  static KeyboardState state;
  return state;
}

// Adds 1 or -1 to a code's counter. The cast turns -1 into 255 and the byte addition wraps, so 1 +
// 255 gives 0. Each decrement must match an earlier increment: from 0 it would wrap to 255 and the
// key would read as held.
void Adjust(int vk, int delta) {
  if (vk <= 0 || vk > 255) return;
  State().held[static_cast<size_t>(vk)].fetch_add(static_cast<uint8_t>(delta));
}

}  // namespace

int VirtualKeyFromSdlKey(int scancode, int keycode, unsigned mod) {
  // Letters come first and follow the layout: on a French board the key in the US Q position has
  // keycode 'a' and gives 'A'.
  if (keycode >= 'a' && keycode <= 'z') return 'A' + (keycode - 'a');
  // Reached when the layout prints no Latin letter on the key, as with a Cyrillic layout; the
  // key's place then decides.
  if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z) return 'A' + (scancode - SDL_SCANCODE_A);
  // SDL numbers the digit scancodes 1 to 9 and then 0, so 0 needs its own test. Digits go by
  // place, whatever the layout prints there.
  if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_9) return '1' + (scancode - SDL_SCANCODE_1);
  if (scancode == SDL_SCANCODE_0) return '0';
  // The scancodes of F1..F12 and F13..F24 are two separate runs, though the virtual-key codes are
  // continuous. F15 gives 0x7C + 2 = 0x7E.
  if (scancode >= SDL_SCANCODE_F1 && scancode <= SDL_SCANCODE_F12) return kVkF1 + (scancode - SDL_SCANCODE_F1);
  if (scancode >= SDL_SCANCODE_F13 && scancode <= SDL_SCANCODE_F24) return kVkF13 + (scancode - SDL_SCANCODE_F13);
  // Num Lock is taken from the event's modifier state: keypad 4 gives 0x64 with it on and 0x25,
  // the left arrow, with it off.
  for (const PadVk& p : kPad)
    if (p.scancode == scancode) return (mod & KMOD_NUM) ? p.numLockOn : p.numLockOff;
  for (const ScanVk& k : kPlaces)
    if (k.scancode == scancode) return k.vk;
  return 0;
}

// The scancode identifies the physical key and the virtual-key code is what readers ask for; this
// links the two until the release.
void KeySnapshotDown(int scancode, int keycode, unsigned mod) {
  KeyboardState& s = State();
  // A scancode that already has a code is a key still down. Counting it again would leave the
  // counter above 0 after its single release.
  if (scancode <= 0 || scancode >= SDL_NUM_SCANCODES || s.downVk[static_cast<size_t>(scancode)] != 0) return;
  int vk = VirtualKeyFromSdlKey(scancode, keycode, mod);
  // A key without a code leaves no record, so its release is ignored as well.
  if (vk == 0) return;
  s.downVk[static_cast<size_t>(scancode)] = static_cast<uint8_t>(vk);
  Adjust(vk, 1);
  // With both Shift keys down the generic code counts 2, so releasing one leaves it held. The two
  // counters change one after the other, and a reader in between can see the side code without the
  // generic one.
  Adjust(GenericOf(vk), 1);
}

void KeySnapshotUp(int scancode) {
  KeyboardState& s = State();
  if (scancode <= 0 || scancode >= SDL_NUM_SCANCODES) return;
  // Uses the code stored at the press instead of translating again. If Num Lock or the layout
  // changed while the key was down, a new translation could free a different code and leave the
  // first one held.
  int vk = s.downVk[static_cast<size_t>(scancode)];
  // Nothing is recorded when the press was never seen or KeySnapshotClear has already dropped it;
  // counting down then would wrap the counter.
  if (vk == 0) return;
  s.downVk[static_cast<size_t>(scancode)] = 0;
  Adjust(vk, -1);
  Adjust(GenericOf(vk), -1);
}

// Both tables must be cleared together. With downVk left filled, a late release would take a
// zeroed counter to 255, and a new press of that key would be taken for a repeat. Keys held by the
// script are kept elsewhere and stay down.
void KeySnapshotClear() {
  KeyboardState& s = State();
  s.downVk.fill(0);
  for (auto& h : s.held) h.store(0);
}

int16_t GetAsyncKeyState(int vk) {
  if (vk <= 0 || vk > 255) return 0;
  // A key counts as held if the keyboard or the script holds it, so releasing it on one side does
  // not free it on the other.
  bool held = State().held[static_cast<size_t>(vk)].load() > 0 || ScriptKeyHeld(vk);
  // As a signed 16-bit value 0x8000 is negative, so callers can test for below zero or mask the
  // bit. The low bit, which Windows uses for a press since the last call, stays 0.
  return held ? static_cast<int16_t>(0x8000) : 0;
}
