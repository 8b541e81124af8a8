#pragma once
// The few scalar names the system's code is written in. They carry the sizes the
// game's files and messages assume, not any platform's headers.
#include <cstdint>

using BYTE = uint8_t;
using WORD = uint16_t;
using DWORD = uint32_t;
using UINT = uint32_t;
using BOOL = int;
using WPARAM = uintptr_t;
using LPARAM = intptr_t;
using LRESULT = intptr_t;
// Result of the device and sound services: 0 success, negative failure.
using HRESULT = int32_t;

// A rectangle by its edges; right and bottom lie just outside it.
struct RECT {
  int32_t left, top, right, bottom;
};

#ifndef TRUE
#define TRUE 1
#define FALSE 0
#endif

// A window of the message core (platform/window). Opaque outside it.
struct WindowObject;
using HWND = WindowObject*;
