/*
 * Turns keyboard and joystick state into one direction and one button word per frame, then thins
 * them out for menus and single presses. Poll uses the built-in keys and PollCustom the entries of
 * g_KeyConfig; its bCustom flag lets only one of them get past its first line. Repeat and Trigger
 * then edit wDir and wButton in place, so they belong after the frame's poll, once each. Pad reads
 * of both polls go through ReadPad and share the retry countdown kept in InputState. LoadKeyConfig
 * and SetDefaultKeyConfig fill the record that decides all this.
 */
#include "media/input/input.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>

#include "platform/core/file.h"
#include "platform/core/path.h"
#include "platform/input/input_devices.h"
#include "platform/input/keyboard.h"
#include "platform/window/main_window.h"

Vector<InputState> g_Input(1);
KeyConfig g_KeyConfig;

namespace {

// Both limits lie 10000 from the ends of the 0 to 65535 axis range; 10001 to 55534 counts as
// centred.
constexpr DWORD kAxisLow = 10000;
constexpr DWORD kAxisHigh = 55535;
constexpr int kMaxPads = 8;

// The built-in mapping: left, right, up, down, buttons 1..8.
constexpr int kDefaultKeys[12] = {VK_LEFT, VK_RIGHT, VK_UP, VK_DOWN, 'Z', 'X', 'C', 'V', 'A', 'S', 'D', 'F'};

// What each direction does to wDir and nDir, in the order of kDefaultKeys.
struct DirStep {
  WORD bit;
  // Added to a centre of 5 on a 3 by 3 grid with up as the low row: up and right give 5 - 3 + 1 =
  // 3, left and down give 7.
  int delta;
};
constexpr DirStep kDirSteps[4] = {{DIR_LEFT, -1}, {DIR_RIGHT, 1}, {DIR_UP, -3}, {DIR_DOWN, 3}};

// Only accumulates, so the caller must first set wDir to 0 and nDir to 5.
void Step(InputState& s, int dir) {
  s.wDir |= kDirSteps[dir].bit;
  s.nDir += kDirSteps[dir].delta;
}

bool KeyHeld(int vk) { return (GetAsyncKeyState(vk) & 0x8000) != 0; }

JOYINFOEX EmptyInfo() {
  JOYINFOEX info{};
  info.dwSize = sizeof info;
  info.dwFlags = JOY_RETURNX | JOY_RETURNY | JOY_RETURNBUTTONS;
  return info;
}

// One pad read under the shared retry countdown: the read's result, or -1
// when the countdown skipped it.
int ReadPad(InputState& s, int id, int nRetry, JOYINFOEX* info) {
  // After a failure the next 2 * nRetry calls are skipped: nRetry 30 skips 60. The count is per
  // call, not per pad, so two pads use it up in about 30 frames.
  if (s.bJoyOk == 0 && s.nJoyRetry > 0) {
    --s.nJoyRetry;
    return -1;
  }
  *info = EmptyInfo();
  UINT r = joyGetPosEx(static_cast<UINT>(id), info);
  if (r == JOYERR_NOERROR) {
    s.bJoyOk = 1;
  } else {
    s.bJoyOk = 0;
    s.nJoyRetry = 2 * nRetry;
  }
  return static_cast<int>(r);
}

// An axis's bits in wDir: unchanged since the last frame they are reported
// only on the repeat beat.
void RepeatAxis(InputState& s, WORD bits, int& count) {
  const WORD now = s.wDir & bits;
  // Repeat has already pushed this frame into the low four bits, so the previous frame is the
  // nibble above.
  const WORD before = (s.wHistory >> 4) & bits;
  if (now != before) {
    count = 0;
    return;
  }
  if (count < INT_MAX) ++count;
  // At least 1, since it is the divisor below.
  const int interval = std::max(s.nRepeatInterval, 1);
  // With nRepeatFirst 10 and interval 4, a held direction shows on the frame it changes, then at
  // counts 12, 16 and 20: beats are multiples of the interval, not counted from nRepeatFirst. Only
  // wDir is thinned, nDir keeps the held direction.
  if (count < s.nRepeatFirst || count % interval != 0) s.wDir &= static_cast<WORD>(~bits);
}

}  // namespace

// Bit 1 of nFlags reads the pad and bit 2 the keyboard. The pad wins separately for direction and
// buttons, so a pad's stick can be combined with keyboard buttons.
bool InputState::Poll(int nJoyID, int nFlags, int nRetry) {
  if (g_KeyConfig.bCustom) return false;
  InputScriptFrame();
  bool padDir = false, padButton = false;
  if (nFlags & 1) {
    JOYINFOEX info;
    if (ReadPad(*this, nJoyID, nRetry, &info) == 0) {
      nDir = 5;
      wDir = 0;
      // The shift needs the four axis codes to be consecutive bits in the order of kDirSteps.
      for (int d = 0; d < 4; ++d)
        if (IsJoyAxis(&info, static_cast<WORD>(JOYAXIS_XLEFT << d))) Step(*this, d);
      wButton = 0;
      for (int i = 0; i < 8; ++i)
        if (info.dwButtons & wJoyMask[i]) wButton |= static_cast<WORD>(1u << i);
      padDir = nDir != 5;
      padButton = wButton != 0;
    }
  }
  if (nFlags & 2) {
    if (!padDir) {
      nDir = 5;
      wDir = 0;
      // Opposite keys held together set both bits and cancel in nDir.
      for (int d = 0; d < 4; ++d)
        if (KeyHeld(kDefaultKeys[d])) Step(*this, d);
    }
    if (!padButton) {
      wButton = 0;
      for (int i = 0; i < 8; ++i)
        if (KeyHeld(kDefaultKeys[4 + i])) wButton |= static_cast<WORD>(1u << i);
    }
  }
  return true;
}

bool InputState::PollCustom(int nPlayers, int nRetry) {
  if (!g_KeyConfig.bCustom) return false;
  InputScriptFrame();
  const KeyConfig& cfg = g_KeyConfig;
  // Bounds the two arrays below, whatever count the record holds.
  const int pads = std::clamp<int32_t>(cfg.nJoyCount, 0, kMaxPads);
  JOYINFOEX info[kMaxPads];
  int result[kMaxPads];
  for (int j = 0; j < pads; ++j) result[j] = ReadPad(*this, j, nRetry, &info[j]);

  // A pad entry counts only for a pad read this frame; `axes` lets it count
  // for its axis codes too (the directions), not only for its button mask.
  auto held = [&](const KeyConfigEntry& e, bool axes) {
    if (e.nDevice == KEYCONFIG_KEYBOARD) return KeyHeld(e.wCode);
    if (e.nDevice < 0 || e.nDevice >= pads || result[e.nDevice] != 0) return false;
    const JOYINFOEX& p = info[e.nDevice];
    return (axes && IsJoyAxis(&p, e.wCode)) || (p.dwButtons & e.wCode) != 0;
  };
  if (nPlayers < 1) return true;
  nDir = 5;
  wDir = 0;
  wButton = 0;
  // Left beats right and up beats down.
  for (int d = 0; d < 4; d += 2) {
    if (held(cfg.aKey[d], true))
      Step(*this, d);
    else if (held(cfg.aKey[d + 1], true))
      Step(*this, d + 1);
  }
  // nKeyCount includes the four directions: 12 gives eight buttons, 6 gives two.
  const int keys = std::min<int32_t>(cfg.nKeyCount, 12);
  for (int i = 0; 4 + i < keys; ++i)
    if (held(cfg.aKey[4 + i], false)) wButton |= static_cast<WORD>(1u << i);
  return true;
}

bool InputState::IsJoyAxis(const JOYINFOEX* info, WORD wCode) {
  switch (wCode) {
    case JOYAXIS_XLEFT: return info->dwXpos <= kAxisLow;
    case JOYAXIS_XRIGHT: return info->dwXpos >= kAxisHigh;
    case JOYAXIS_YUP: return info->dwYpos <= kAxisLow;
    case JOYAXIS_YDOWN: return info->dwYpos >= kAxisHigh;
    default: return false;
  }
}

void InputState::Repeat() {
  // The unthinned wDir is stored before RepeatAxis clears bits; otherwise a suppressed frame would
  // look like a release and restart the repeat.
  wHistory = static_cast<WORD>((wHistory << 4) | wDir);
  RepeatAxis(*this, DIR_LEFT | DIR_RIGHT, nRepeatH);
  RepeatAxis(*this, DIR_UP | DIR_DOWN, nRepeatV);
}

void InputState::Trigger(WORD mask) {
  if (mask == 0) mask = 0xFF;
  // One latch serves the whole mask. Button words 1, 1, 3, 0, 2 on successive frames come out as
  // 1, 0, 0, 0, 2: the second button is not reported until a frame with no masked button held.
  if (!bTriggerLatch) {
    if (wButton & mask) bTriggerLatch = 1;
    return;
  }
  const WORD pressed = wButton & mask;
  wButton &= static_cast<WORD>(~mask);
  if (pressed == 0) bTriggerLatch = 0;
}

void InputState::SetRepeat(int nFirst, int nInterval) {
  nRepeatFirst = nFirst;
  nRepeatInterval = nInterval;
}

void InputState::SetDefaultButtons() {
  for (int i = 0; i < 8; ++i) wJoyMask[i] = static_cast<WORD>(1u << i);
}

bool LoadKeyConfig(const char* szFile, KeyConfig* cfg) {
  std::string host;
  FileReader f;
  if (ResolveDataPath(szFile, host) != PathStatus::Ok || !f.Open(host)) return false;
  // The file lies over the record byte for byte, as far as it reaches.
  uint8_t b[108];
  auto put32 = [&](int at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
  };
  // The buffer starts with the caller's values, so a short file leaves the remaining fields
  // unchanged; cfg must therefore be initialised. Entry k takes 8 bytes at 8 * k, and the three
  // counters follow at 96.
  for (int k = 0; k < 12; ++k) {
    put32(8 * k, static_cast<uint32_t>(cfg->aKey[k].nDevice));
    put32(8 * k + 4, cfg->aKey[k].wCode | static_cast<uint32_t>(cfg->aKey[k].wReserved) << 16);
  }
  put32(96, static_cast<uint32_t>(cfg->nKeyCount));
  put32(100, static_cast<uint32_t>(cfg->nJoyCount));
  put32(104, static_cast<uint32_t>(cfg->bCustom));
  f.Read(b, sizeof b);
  auto get32 = [&](int at) {
    return static_cast<uint32_t>(b[at]) | static_cast<uint32_t>(b[at + 1]) << 8 |
           static_cast<uint32_t>(b[at + 2]) << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
  };
  for (int k = 0; k < 12; ++k) {
    cfg->aKey[k].nDevice = static_cast<int32_t>(get32(8 * k));
    cfg->aKey[k].wCode = static_cast<WORD>(get32(8 * k + 4) & 0xFFFF);
    cfg->aKey[k].wReserved = static_cast<WORD>(get32(8 * k + 4) >> 16);
  }
  cfg->nKeyCount = static_cast<int32_t>(get32(96));
  // Only the pad count is limited here; PollCustom caps nKeyCount itself.
  cfg->nJoyCount = std::clamp<int32_t>(static_cast<int32_t>(get32(100)), 0, kMaxPads);
  cfg->bCustom = static_cast<int32_t>(get32(104));
  return true;
}

void SetDefaultKeyConfig(KeyConfig* cfg) {
  for (int k = 0; k < 12; ++k) cfg->aKey[k] = KeyConfigEntry{KEYCONFIG_KEYBOARD, static_cast<WORD>(kDefaultKeys[k]), 0};
  cfg->nKeyCount = 12;
  cfg->nJoyCount = 1;
  // Zero hands polling to Poll, which uses the same keys.
  cfg->bCustom = 0;
}
