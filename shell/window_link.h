#pragma once
// The handle of the main window, and the one way every fatal error ends the run:
// WM_CLOSE posted to it.
#include <atomic>

#include "platform/core/types.h"
#include "platform/window/message.h"

// The runtime's own messages to the main window, sent by the workers.
constexpr UINT WM_GAME_BGM = WM_USER + 2;        // start music: wParam channel, lParam track
constexpr UINT WM_GAME_RESTORE = WM_USER + 100;  // rebuild the lost Direct3D device

// Set by the main thread once the window exists, cleared from WM_DESTROY on.
// Read from any thread.
extern std::atomic<HWND> g_hWnd;

// 1 while the application is active (the wParam of the last WM_ACTIVATEAPP);
// the pump, the game thread and the event thread idle while it is 0. Starts
// at 1. Read from any thread, set by the main thread.
extern std::atomic<int> g_bActive;

// Publishes the window handle (or clears it with null). A close that was asked
// for while no window existed is posted now, so a fault found during start-up
// still ends the run.
void SetMainWindowHandle(HWND hwnd);

// Posts WM_CLOSE (0, 0) to the main window from any thread. Before the window
// exists the request is remembered for SetMainWindowHandle; after the window is
// gone it is dropped.
void PostCloseToMainWindow();

// True when a close was asked for before the window existed and is still
// waiting for it.
bool CloseIsPending();
// Forgets a pending close (a fresh start in tests).
void ClearPendingClose();
