// The input devices on SDL: key and joystick events of the main thread's pump
// turned into the snapshots.
#include <SDL.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/core/file.h"
#include "platform/core/host.h"
#include "platform/input/input_devices.h"
#include "platform/input/input_feed.h"
#include "platform/window/pump.h"

namespace {

// The open pads by snapshot number; main thread only.
struct OpenPad {
  SDL_Joystick* joy = nullptr;
  SDL_JoystickID instance = -1;
};
// The joysticks SDL has opened; main thread only.
struct PadState {
  OpenPad open[8];
  bool joystickInit = false;
};
PadState& State() {
  static PadState state;
  return state;
}

DWORD AxisValue(SDL_Joystick* joy, int axis) {
  // A pad without this axis reads as centred. SDL's -32768..32767 is shifted to 0..65535, so 0 at
  // rest becomes 32768.
  if (SDL_JoystickNumAxes(joy) <= axis) return 32768;
  return static_cast<DWORD>(SDL_JoystickGetAxis(joy, axis) + 32768);
}

// Reads the pad's whole current state from SDL, not just the change an event reports. An empty
// slot is published as unplugged.
void Publish(int slot) {
  SDL_Joystick* joy = State().open[slot].joy;
  if (!joy) {
    JoystickSnapshotSet(slot, false, 0, 0, 0);
    return;
  }
  DWORD buttons = 0;
  const int n = SDL_JoystickNumButtons(joy);
  // The snapshot keeps one bit per button in 32 bits, and a shift by 32 or more would be
  // undefined.
  for (int b = 0; b < n && b < 32; ++b)
    if (SDL_JoystickGetButton(joy, b)) buttons |= 1u << b;
  JoystickSnapshotSet(slot, true, AxisValue(joy, 0), AxisValue(joy, 1), buttons);
}

// Testing joy as well keeps an id of -1 from matching an empty slot, whose instance is also -1.
int SlotOf(SDL_JoystickID instance) {
  PadState& s = State();
  for (int i = 0; i < 8; ++i)
    if (s.open[i].joy && s.open[i].instance == instance) return i;
  return -1;
}

// A device index can shift as pads come and go, so the slot keeps the lasting instance id instead.
// The lowest free slot is taken; with all eight in use the pad is ignored.
void PadAdded(int deviceIndex) {
  PadState& s = State();
  SDL_JoystickID instance = SDL_JoystickGetDeviceInstanceID(deviceIndex);
  if (SlotOf(instance) >= 0) return;
  for (int i = 0; i < 8; ++i) {
    if (s.open[i].joy) continue;
    SDL_Joystick* joy = SDL_JoystickOpen(deviceIndex);
    if (!joy) return;
    s.open[i] = OpenPad{joy, SDL_JoystickInstanceID(joy)};
    Publish(i);
    return;
  }
}

void PadRemoved(SDL_JoystickID instance) {
  PadState& s = State();
  int slot = SlotOf(instance);
  if (slot < 0) return;
  SDL_JoystickClose(s.open[slot].joy);
  // Emptied before Publish, which would otherwise read the closed joystick instead of reporting
  // the slot unplugged.
  s.open[slot] = OpenPad{};
  Publish(slot);
}

}  // namespace

// The main thread's pump hands every SDL event here.
void InputHandleSdlEvent(const SDL_Event& ev) {
  switch (ev.type) {
    case SDL_KEYDOWN:
      if (!ev.key.repeat) KeySnapshotDown(ev.key.keysym.scancode, ev.key.keysym.sym, ev.key.keysym.mod);
      break;
    case SDL_KEYUP: KeySnapshotUp(ev.key.keysym.scancode); break;
    case SDL_WINDOWEVENT:
      if (ev.window.event == SDL_WINDOWEVENT_FOCUS_LOST) KeySnapshotClear();
      break;
    // Here SDL's which is a device index; in the removal, axis and button events below it is an
    // instance id.
    case SDL_JOYDEVICEADDED: PadAdded(ev.jdevice.which); break;
    case SDL_JOYDEVICEREMOVED: PadRemoved(ev.jdevice.which); break;
    case SDL_JOYAXISMOTION:
    case SDL_JOYBUTTONDOWN:
    case SDL_JOYBUTTONUP: {
      int slot = SlotOf(ev.type == SDL_JOYAXISMOTION ? ev.jaxis.which : ev.jbutton.which);
      if (slot >= 0) Publish(slot);
      break;
    }
    default: break;
  }
}

bool InputDevicesOpen() {
  PadState& s = State();
  if (!PlatformHeadless() && !s.joystickInit) {
    // winmm read the pads whether the window had the focus or not.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    // On failure the flag stays false: start-up goes on without pads, and InputDevicesClose does
    // not quit a subsystem that never started.
    s.joystickInit = SDL_InitSubSystem(SDL_INIT_JOYSTICK) == 0;
  }
  AddPumpEventHook(InputHandleSdlEvent);
  const std::string script = PlatformSetting("VELLUMTIDE_INPUT");
  if (script.empty()) return true;
  std::vector<uint8_t> bytes;
  if (!ReadWholeFile(script, bytes, 16u << 20)) {
    std::fprintf(stderr, "vellumtide: cannot read the input script %s\n", script.c_str());
    return false;
  }
  // A script line that cannot be understood also makes the result false, though the other lines
  // still play.
  return InputScriptLoad(std::string(bytes.begin(), bytes.end()));
}

void InputDevicesClose() {
  PadState& s = State();
  // Unhooked first, so that no later event refills the snapshots cleared below.
  RemovePumpEventHook(InputHandleSdlEvent);
  for (int i = 0; i < 8; ++i) {
    if (s.open[i].joy) SDL_JoystickClose(s.open[i].joy);
    s.open[i] = OpenPad{};
    JoystickSnapshotSet(i, false, 0, 0, 0);
  }
  // Comes after the pads are closed, because quitting the subsystem can end their handles. The
  // flag pairs this call with one successful init.
  if (s.joystickInit) SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
  s.joystickInit = false;
  KeySnapshotClear();
  InputScriptLoad("");
}
