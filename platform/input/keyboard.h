#pragma once
// The key snapshot: which keys are held, by Windows virtual-key code.
//
// The main thread writes it from the window system's key events (and drops
// every key when the window loses focus); any thread reads it. A read sees
// each key as it was after the last event the main thread took. Scripted input
// (VELLUMTIDE_INPUT) is merged into the same snapshot: see input_devices.h.
#include <cstdint>

// 0x8000 (the sign bit) while the key is held, else 0. Codes outside 1..255
// and codes no key produces are never held. Any thread.
int16_t GetAsyncKeyState(int vk);
