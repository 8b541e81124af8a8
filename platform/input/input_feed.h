#pragma once
// Platform-internal: the writers of the key and joystick snapshots. The main
// thread's pump feeds them from SDL events; tests feed them directly. Code
// outside platform/ does not include this header.
#include <cstdint>

#include "platform/core/types.h"

union SDL_Event;

// The main thread's pump hands every SDL event here: keys, focus loss, pads
// plugged in and out, their axes and buttons.
void InputHandleSdlEvent(const SDL_Event& event);

// The virtual-key code of a key, from SDL's scancode (the key's place), its
// keycode (what the layout prints on it) and the modifier state: letters follow
// the layout, as Windows' codes do, every other key its place; the keypad gives
// the navigation codes while Num Lock is off. The side codes of Shift, Ctrl
// and Alt (VK_LSHIFT ...) are given; the generic ones follow from them. 0 for
// a key without a code.
int VirtualKeyFromSdlKey(int scancode, int keycode, unsigned mod);

// A key went down or up. A repeat of a held key changes nothing; a release
// frees the code that the press set. Main thread.
void KeySnapshotDown(int scancode, int keycode, unsigned mod);
void KeySnapshotUp(int scancode);
// Every key released (focus lost). Main thread.
void KeySnapshotClear();

// True while the script holds the key (input_devices.h). Any thread.
bool ScriptKeyHeld(int vk);

// Pad `id` (0..7) plugged in with its state, or unplugged. Main thread.
void JoystickSnapshotSet(int id, bool connected, DWORD x, DWORD y, DWORD buttons);
// Calls of joyGetPosEx so far (tests count the reads of the poll).
uint64_t JoystickReadCount();
