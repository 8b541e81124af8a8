#pragma once
// Platform-internal: how the other platform modules take part in the main
// thread's pump. Code outside platform/ does not include this header.
//
// The main thread is the thread that created the main window (main_window.h).
// It alone touches SDL video; the hooks below run on it and nowhere else.
#include <functional>

#include "platform/core/types.h"

union SDL_Event;
struct SDL_Window;

// Runs for every SDL event the main thread takes, before the event becomes a
// message of the main window (keyboard and joystick snapshots are fed here).
using PumpEventHook = void (*)(const SDL_Event& event);
// Runs once per pump pass: at every look at the main queue (PeekMessage,
// GetMessage, WaitMessage) and at every round of the main thread's waits
// (WaitServingSent: Exit, the hold of the workers; modal loops), so a
// presenter called from here keeps showing frames while the main thread waits.
using PumpPassHook = void (*)();

// Any thread. Hooks run in the order they were added; adding one twice adds it
// once. A hook removed during a pass may still run once in that pass.
void AddPumpEventHook(PumpEventHook hook);
void RemovePumpEventHook(PumpEventHook hook);
void AddPumpPassHook(PumpPassHook hook);
void RemovePumpPassHook(PumpPassHook hook);

// Runs on the main thread when the main window is destroyed, after WM_DESTROY
// and just before its SDL window goes away: whatever was made on that window
// (a renderer) is released here. Any thread may add or remove one.
using MainWindowCloseHook = void (*)();
void AddMainWindowCloseHook(MainWindowCloseHook hook);
void RemoveMainWindowCloseHook(MainWindowCloseHook hook);

// The SDL window behind the main window: null headless and while there is no
// main window. Main thread.
SDL_Window* MainSdlWindow();
// The main thread's id; 0 while there is no main window. Any thread.
DWORD MainThreadId();
// Any thread: the main thread runs a pump pass soon, also when it sleeps in a
// wait (a presenter that has a new frame calls this).
void WakeMainThread();

// One round of a modal loop of the platform's own windows (box, dialog), main
// thread: serves sent messages, runs the pass hooks, waits at most timeoutMs
// for a window-system event or a wake, hands the events to the event hooks and
// queues the main window's events as messages. Posted messages are never
// dispatched here: a WM_CLOSE posted meanwhile waits for the pump.
void ModalPumpStep(DWORD timeoutMs);

// The same for a modal loop that takes the window-system events itself: serves
// sent messages and runs the pass hooks, without waiting or touching SDL's
// event queue.
void ModalPass();

// Runs fn on the main thread as a sent request and returns when it has run
// (directly when called there). False, without running fn, when there is no
// main thread to run it: the caller then runs it itself.
bool RunOnMainThread(const std::function<void()>& fn);
