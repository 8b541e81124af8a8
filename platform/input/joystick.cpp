/*
 * Keeps the latest state of eight pads and serves it through a winmm-style call.
 * JoystickSnapshotSet replaces a pad's whole entry and joyGetPosEx copies it out under the same
 * lock, so a reader gets X, Y and buttons from one update. The read counter is atomic and needs no
 * lock.
 */
#include "platform/input/joystick.h"

#include <atomic>
#include <mutex>

#include "platform/input/input_feed.h"

namespace {

struct Pad {
  bool connected = false;
  DWORD x = 32768, y = 32768, buttons = 0;
};

// The joystick snapshot the main thread publishes for the workers.
struct JoystickState {
  std::mutex padLock;
  Pad pads[8];
  std::atomic<uint64_t> reads{0};
};
JoystickState& State() {
  static JoystickState state;
  return state;
}
}  // namespace

void JoystickSnapshotSet(int id, bool connected, DWORD x, DWORD y, DWORD buttons) {
  JoystickState& s = State();
  if (id < 0 || id >= 8) return;
  std::lock_guard<std::mutex> lk(s.padLock);
  // Unplugging puts the axes back to 32768 and clears the buttons, so nothing of the old pad
  // remains.
  s.pads[id] = connected ? Pad{true, x, y, buttons} : Pad{};
}

uint64_t JoystickReadCount() { return State().reads.load(); }

UINT joyGetPosEx(UINT id, JOYINFOEX* info) {
  JoystickState& s = State();
  // Counted before the checks, so failed calls count too.
  s.reads.fetch_add(1);
  if (id >= 8 || !info || info->dwSize != sizeof(JOYINFOEX)) return JOYERR_PARMS;
  Pad p;
  {
    std::lock_guard<std::mutex> lk(s.padLock);
    p = s.pads[id];
  }
  if (!p.connected) return JOYERR_UNPLUGGED;
  info->dwXpos = p.x;
  info->dwYpos = p.y;
  info->dwZpos = info->dwRpos = info->dwUpos = info->dwVpos = 0;
  info->dwButtons = p.buttons;
  // How many buttons are down: a mask of 0x5 gives 2.
  info->dwButtonNumber = static_cast<DWORD>(__builtin_popcount(p.buttons));
  info->dwPOV = 0xFFFF;  // centred: the hat is not read
  return JOYERR_NOERROR;
}
