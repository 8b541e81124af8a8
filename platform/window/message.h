#pragma once
// The message core, in the vocabulary the system is written in.
//
// Every thread has a message queue of its own, made the first time the thread
// uses one of these calls (or before it runs, by StartThreadWithQueue). A window
// belongs to the thread that created it, the main thread; messages for it go
// into that thread's queue. Each queue holds two kinds of traffic:
//  - posted messages (PostMessage, PostThreadMessage, PostQuitMessage), taken
//    out oldest first by PeekMessage/GetMessage;
//  - sent messages (SendMessage from another thread), which the owner serves,
//    ahead of every posted message, whenever it looks at its queue and inside
//    each of its waits; the sender is blocked until the handler has returned.
// On the main thread every look at the queue is also a pass of the pump: the
// window system's events become messages (see main_window.h).
#include <functional>

#include "platform/core/thread.h"
#include "platform/core/types.h"

constexpr UINT WM_CREATE = 0x0001;
constexpr UINT WM_DESTROY = 0x0002;
constexpr UINT WM_MOVE = 0x0003;
constexpr UINT WM_SIZE = 0x0005;
constexpr UINT WM_PAINT = 0x000F;
constexpr UINT WM_CLOSE = 0x0010;
constexpr UINT WM_QUIT = 0x0012;
constexpr UINT WM_ACTIVATEAPP = 0x001C;
constexpr UINT WM_COPYDATA = 0x004A;
constexpr UINT WM_KEYDOWN = 0x0100;
// The dialog procedure's messages (the start-up dialog).
constexpr UINT WM_INITDIALOG = 0x0110;
constexpr UINT WM_COMMAND = 0x0111;
constexpr UINT WM_LBUTTONDOWN = 0x0201;
constexpr UINT WM_USER = 0x0400;
constexpr UINT WM_APP = 0x8000;

struct MSG {
  HWND hwnd;  // null for a thread message
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};

using WNDPROC = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);

// The calling thread's id (never 0). Any thread.
DWORD GetCurrentThreadId();

// A window with no picture of its own (the main window is made by
// main_window.h). Its procedure receives every message dispatched or sent to
// it, on the creating thread. DestroyWindow (creating thread only) delivers
// WM_DESTROY synchronously, then drops the window's queued messages and ends
// every send still waiting for it with 0.
HWND CreateMessageWindow(WNDPROC proc);
void DestroyWindow(HWND hwnd);
// True while the window exists. Any thread.
BOOL IsWindow(HWND hwnd);

// Any thread. FALSE, and nothing queued, for a null or destroyed window: a
// faulty loop that posts WM_CLOSE many times relies on that.
BOOL PostMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// Any thread: a posted message with no window for the thread `threadId`. FALSE
// when that thread has no queue (it has not started or has ended).
BOOL PostThreadMessage(DWORD threadId, UINT msg, WPARAM wParam, LPARAM lParam);
// Any thread. On the window's own thread the procedure is called directly.
// From another thread the call blocks until the owner has run the handler and
// returns its result. 0 at once for a null or destroyed window, and 0 when the
// window is destroyed (or its thread ends) while the send waits.
LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

// The calling thread's queue: serves the sent messages first, then takes the
// oldest posted message (PM_REMOVE) or only looks at it. FALSE when no posted
// message waits.
constexpr UINT PM_NOREMOVE = 0;
constexpr UINT PM_REMOVE = 1;
BOOL PeekMessage(MSG* out, UINT removeFlag);
// As PeekMessage(PM_REMOVE), waiting for a message. FALSE for WM_QUIT.
BOOL GetMessage(MSG* out);
// Calls the procedure of the message's window, which must belong to the calling
// thread; 0 for a thread message or a window that is gone.
LRESULT DispatchMessage(const MSG* msg);
// Queues WM_QUIT (wParam = exitCode) for the calling thread, after every
// message posted before it.
void PostQuitMessage(int exitCode);
// Blocks the calling thread until a message is posted or sent to it, the window
// system has an event for it, or WakeThread names it. Returns at once when a
// message already waits.
void WaitMessage();

// Blocks the calling thread until done() is true, serving the messages sent to
// it meanwhile and taking no posted message out. done() runs on the calling
// thread, before the first wait and after every wake; whoever makes it true
// must call WakeThread for the waiting thread. On the main thread each round is
// also a pump pass (window events are queued, never dispatched, so a WM_CLOSE
// posted meanwhile waits for the pump).
void WaitServingSent(const std::function<bool()>& done);
// Makes `threadId` look again: WaitMessage returns, WaitServingSent re-tests
// its condition. Any thread; nothing for an unknown id.
void WakeThread(DWORD threadId);

// Starts `body` on a new thread whose queue exists before it runs, so posts to
// `id` succeed from the start; the queue goes away when the thread ends, and
// posts to `id` fail from then on. False, and no thread, when the system cannot
// create one. Joining `out` waits until the system has let the thread go.
bool StartThreadWithQueue(SystemThread& out, DWORD& id, std::function<void()> body);
