#pragma once
// Private to platform/window: the joint between the message core and the main
// window's window system (SDL or headless).
#include "platform/core/types.h"

union SDL_Event;

constexpr DWORD PUMP_WAIT_FOREVER = 0xFFFFFFFFu;

struct PumpBackend {
  // Main thread: takes the window system's pending events without blocking
  // and turns them into messages.
  void (*poll)();
  // Main thread: blocks until an event or a wake arrives or timeoutMs pass,
  // then handles what arrived as poll does. Null: the core waits on its own
  // condition variable, calling poll every 100 ms.
  void (*wait)(DWORD timeoutMs);
  // Any thread: ends a wait of the main thread.
  void (*wake)();
};

// Main thread: makes the calling thread the main thread with this backend
// (null: no main thread any more).
void SetMainPumpBackend(const PumpBackend* backend);

// Runs the pass hooks (main thread).
void RunPumpPassHooks();
// Hands an SDL event to the event hooks (main thread).
void RunPumpEventHooks(const SDL_Event& event);

// Called once after WM_DESTROY has been delivered, while the window is still
// known (main thread).
using WindowDestroyedFn = void (*)(HWND hwnd);
void SetWindowDestroyedHook(HWND hwnd, WindowDestroyedFn fn);
