#pragma once
// The main thread's message core, in the vocabulary the system is written in.
//
// Windows are created and destroyed on the main thread. PostMessage may be
// called from any thread: it appends to the main thread's queue and wakes its
// pump; a post to a null or destroyed window is dropped (a faulty loop that
// posts WM_CLOSE many times relies on that).
#include "platform/core/types.h"

constexpr UINT WM_DESTROY = 0x0002;
constexpr UINT WM_MOVE = 0x0003;
constexpr UINT WM_SIZE = 0x0005;
constexpr UINT WM_PAINT = 0x000F;
constexpr UINT WM_CLOSE = 0x0010;
constexpr UINT WM_QUIT = 0x0012;
constexpr UINT WM_ACTIVATEAPP = 0x001C;
constexpr UINT WM_COPYDATA = 0x004A;
constexpr UINT WM_KEYDOWN = 0x0100;
constexpr UINT WM_USER = 0x0400;

struct MSG {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};

using WNDPROC = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);

// Main thread only. The procedure receives every message dispatched to the
// window; WM_DESTROY is delivered synchronously by DestroyWindow.
HWND CreateMessageWindow(WNDPROC proc);
void DestroyWindow(HWND hwnd);
// True while the window exists. Any thread.
BOOL IsWindow(HWND hwnd);

// Any thread. FALSE (and nothing queued) for a null or destroyed window.
BOOL PostMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

// Main thread: takes the oldest posted message (PM_REMOVE) or only looks at it.
constexpr UINT PM_NOREMOVE = 0;
constexpr UINT PM_REMOVE = 1;
BOOL PeekMessage(MSG* out, UINT removeFlag);
// Main thread: calls the procedure of the message's window.
LRESULT DispatchMessage(const MSG* msg);
// Main thread: queues WM_QUIT, which PeekMessage hands out after every message
// posted before it.
void PostQuitMessage(int exitCode);
// Main thread: blocks until something is queued.
void WaitMessage();
