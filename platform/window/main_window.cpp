#include "platform/window/main_window.h"

#include <SDL.h>
#include <signal.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

#include "platform/core/host.h"
#include "platform/core/text.h"
#include "platform/input/input_feed.h"
#include "platform/window/pump.h"
#include "platform/window/pump_backend.h"

namespace {

// The one main window. Touched on the main thread only, except `wakePending`.
struct MainWindow {
  HWND hwnd = nullptr;
  bool headless = true;
  SDL_Window* sdl = nullptr;
  Uint32 sdlId = 0;
  // The last activation reported to the window, so that a repeated focus event posts no second
  // WM_ACTIVATEAPP.
  bool active = false;
  // Headless geometry and state (SDL keeps its own).
  int x = 0, y = 0, width = 0, height = 0;
  bool shown = false, zoomed = false, iconic = false, resizable = false;
  int minW = 0, minH = 0, maxW = 0, maxH = 0;
  std::string title;
};
// The file's whole state: the window, its wake-up, its close hooks and the
// headless run's signals.
struct MainWindowState {
  MainWindow win;
  std::atomic<bool> wakePending{false};
  Uint32 wakeEvent = 0;
  std::mutex closeHooksLock;
  std::vector<MainWindowCloseHook> closeHooks;
  // Headless: SIGINT and SIGTERM end the run in order, as SDL's quit does.
  std::atomic<int> signalled{0};
  struct sigaction oldInt {};
  struct sigaction oldTerm {};
};

// Never destroyed: globals of the system close the window from their exit
// handlers. It exists before the signal handler is set, so the handler only
// stores into a lock-free atomic.
MainWindowState& State() {
  static MainWindowState* const state = new MainWindowState;
  return *state;
}

// Only sets a flag, since little else is allowed in a signal handler; HeadlessPoll turns it into a
// close request.
void OnSignal(int) { State().signalled.store(1); }

// Puts a in the low and b in the high 16 bits. The mask keeps a negative a from spilling into b:
// (-8, 30) gives 0x001EFFF8, so a reader must sign-extend each half.
LPARAM PackPoint(int a, int b) {
  return static_cast<LPARAM>((static_cast<uint32_t>(a) & 0xFFFFu) | ((static_cast<uint32_t>(b) & 0xFFFFu) << 16));
}

void SetActive(bool active) {
  MainWindowState& s = State();
  if (s.win.active == active) return;
  s.win.active = active;
  PostMessage(s.win.hwnd, WM_ACTIVATEAPP, active ? 1 : 0, 0);
}

// The one translation from window-system events to messages, shared by the SDL
// window and the headless script.
void Translate(const WindowEvent& e) {
  HWND w = State().win.hwnd;
  if (!w) return;
  switch (e.kind) {
    case WindowEventKind::KeyDown:
      // Windows reports keys pressed with Alt, and F10, as system keys and not as WM_KEYDOWN. They
      // are dropped here, except Alt+F4, which asks the window to close.
      if (e.alt) {
        if (e.a == VK_F4) PostMessage(w, WM_CLOSE, 0, 0);
        return;
      }
      if (e.a == 0 || e.a == VK_F10) return;
      // The low word is a repeat count of 1; bit 30 says the key was already down, so a held key
      // gives 0x40000001.
      PostMessage(w, WM_KEYDOWN, static_cast<WPARAM>(e.a), 1 | (e.repeat ? (1 << 30) : 0));
      return;
    case WindowEventKind::Close:
    case WindowEventKind::Quit: PostMessage(w, WM_CLOSE, 0, 0); return;
    case WindowEventKind::FocusGained: SetActive(true); return;
    case WindowEventKind::FocusLost: SetActive(false); return;
    case WindowEventKind::Moved: PostMessage(w, WM_MOVE, 0, PackPoint(e.a, e.b)); return;
    case WindowEventKind::Resized:
      PostMessage(w, WM_SIZE, IsZoomed(w) ? SIZE_MAXIMIZED : SIZE_RESTORED, PackPoint(e.a, e.b));
      return;
    case WindowEventKind::Minimized: PostMessage(w, WM_SIZE, SIZE_MINIMIZED, 0); return;
    case WindowEventKind::Maximized:
    case WindowEventKind::Restored: {
      // These events carry no size of their own, so the current client size is looked up for the
      // message.
      int cw = 0, ch = 0;
      GetMainWindowClientSize(w, cw, ch);
      PostMessage(w, WM_SIZE, e.kind == WindowEventKind::Maximized ? SIZE_MAXIMIZED : SIZE_RESTORED, PackPoint(cw, ch));
      return;
    }
  }
}

// ---- SDL ----

// The key's code as WM_KEYDOWN gives it: the key snapshots' code, with the
// generic code for either Shift, Ctrl or Alt.
int MessageKey(const SDL_Keysym& key) {
  int vk = VirtualKeyFromSdlKey(key.scancode, key.sym, key.mod);
  switch (vk) {
    case 0xA0:
    case 0xA1: return VK_SHIFT;
    case 0xA2:
    case 0xA3: return VK_CONTROL;
    case 0xA4:
    case 0xA5: return VK_MENU;
    default: return vk;
  }
}

void HandleSdlEvent(const SDL_Event& ev) {
  MainWindowState& s = State();
  // The wake event exists only to end a wait. Its flag is cleared here so that the next SdlWake
  // pushes a new one, and the pump hooks do not see it.
  if (ev.type == s.wakeEvent) {
    s.wakePending.store(false);
    return;
  }
  RunPumpEventHooks(ev);
  switch (ev.type) {
    case SDL_QUIT: Translate(WindowEvent{WindowEventKind::Quit}); break;
    case SDL_WINDOWEVENT: {
      if (ev.window.windowID != s.win.sdlId) break;
      WindowEvent e{WindowEventKind::Close};
      switch (ev.window.event) {
        case SDL_WINDOWEVENT_CLOSE: e.kind = WindowEventKind::Close; break;
        case SDL_WINDOWEVENT_FOCUS_GAINED: e.kind = WindowEventKind::FocusGained; break;
        case SDL_WINDOWEVENT_FOCUS_LOST: e.kind = WindowEventKind::FocusLost; break;
        case SDL_WINDOWEVENT_MOVED: e = WindowEvent{WindowEventKind::Moved, ev.window.data1, ev.window.data2}; break;
        // SDL sends this for size changes made by the program as well as by the user, so
        // SetMainWindowClientSize also leads to a WM_SIZE.
        case SDL_WINDOWEVENT_SIZE_CHANGED:
          e = WindowEvent{WindowEventKind::Resized, ev.window.data1, ev.window.data2};
          break;
        case SDL_WINDOWEVENT_MINIMIZED: e.kind = WindowEventKind::Minimized; break;
        case SDL_WINDOWEVENT_MAXIMIZED: e.kind = WindowEventKind::Maximized; break;
        case SDL_WINDOWEVENT_RESTORED: e.kind = WindowEventKind::Restored; break;
        // This must return and not break: e starts out as Close, so an unlisted event such as an
        // expose would otherwise close the window.
        default: return;
      }
      Translate(e);
      break;
    }
    case SDL_KEYDOWN: {
      if (ev.key.windowID != s.win.sdlId) break;
      WindowEvent e{WindowEventKind::KeyDown, MessageKey(ev.key.keysym)};
      e.alt = (ev.key.keysym.mod & KMOD_ALT) != 0;
      e.repeat = ev.key.repeat != 0;
      Translate(e);
      break;
    }
    default: break;
  }
}

void SdlPoll() {
  SDL_Event ev;
  while (SDL_PollEvent(&ev)) HandleSdlEvent(ev);
}

void SdlWait(DWORD timeoutMs) {
  SDL_Event ev;
  // The clamp keeps a long wait from turning negative in the cast, as 0x80000000 would; -1 is
  // SDL's endless wait.
  int timeout = timeoutMs == PUMP_WAIT_FOREVER ? -1 : static_cast<int>(std::min<DWORD>(timeoutMs, 0x7FFFFFFF));
  if (SDL_WaitEventTimeout(&ev, timeout)) HandleSdlEvent(ev);
  SdlPoll();
}

void SdlWake() {
  MainWindowState& s = State();
  // One queued wake event is enough for any number of callers, so later calls return until it is
  // handled. If the push fails the flag is cleared again, or no later wake could get through.
  if (s.wakePending.exchange(true)) return;
  SDL_Event ev{};
  ev.type = s.wakeEvent;
  if (SDL_PushEvent(&ev) <= 0) s.wakePending.store(false);
}

const PumpBackend kSdlBackend{SdlPoll, SdlWait, SdlWake};

// ---- headless ----

void HeadlessPoll() {
  if (State().signalled.exchange(0)) Translate(WindowEvent{WindowEventKind::Quit});
}

const PumpBackend kHeadlessBackend{HeadlessPoll, nullptr, nullptr};

bool EnsureSdlVideo() {
  if (SDL_WasInit(SDL_INIT_VIDEO)) return true;
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "vellumtide: SDL video: %s\n", SDL_GetError());
    return false;
  }
  return true;
}

// The order matters. The hooks run first, while the SDL window still exists, and from a copy, so
// that a hook may add or remove hooks without deadlocking on the lock. The backend goes before the
// window and SDL video do. The reset comes last, because it clears the handle and the SDL pointer
// used above. The hook list itself is kept for the next window.
void OnMainWindowDestroyed(HWND) {
  MainWindowState& s = State();
  std::vector<MainWindowCloseHook> hooks;
  {
    std::lock_guard<std::mutex> hold(s.closeHooksLock);
    hooks = s.closeHooks;
  }
  for (MainWindowCloseHook h : hooks) h();
  SetMainPumpBackend(nullptr);
  if (s.win.sdl) {
    SDL_DestroyWindow(s.win.sdl);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  } else {
    sigaction(SIGINT, &s.oldInt, nullptr);
    sigaction(SIGTERM, &s.oldTerm, nullptr);
  }
  s.win = MainWindow{};
}

// The null test matters when no window exists, as the stored handle is null then too.
bool IsMain(HWND hwnd) { return hwnd && hwnd == State().win.hwnd; }

}  // namespace

HWND CreateMainWindow(WNDPROC proc, int x, int y, int clientWidth, int clientHeight) {
  MainWindowState& s = State();
  if (s.win.hwnd) return nullptr;
  MainWindow w;
  w.headless = PlatformHeadless();
  if (!w.headless) {
    if (!EnsureSdlVideo()) return nullptr;
    if (s.wakeEvent == 0) s.wakeEvent = SDL_RegisterEvents(1);
    // The presenter draws through OpenGL where it can, and SDL rebuilds a
    // window made without it when that renderer comes: the rebuilt window
    // forgets where it was moved to while hidden (centred, or Window.dat's
    // place). Without OpenGL the window is made plainly.
    w.sdl = SDL_CreateWindow("", x, y, clientWidth, clientHeight, SDL_WINDOW_HIDDEN | SDL_WINDOW_OPENGL);
    if (!w.sdl) w.sdl = SDL_CreateWindow("", x, y, clientWidth, clientHeight, SDL_WINDOW_HIDDEN);
    if (!w.sdl) {
      std::fprintf(stderr, "vellumtide: SDL window: %s\n", SDL_GetError());
      SDL_QuitSubSystem(SDL_INIT_VIDEO);
      return nullptr;
    }
    w.sdlId = SDL_GetWindowID(w.sdl);
  } else {
    w.x = x;
    w.y = y;
    w.width = clientWidth;
    w.height = clientHeight;
    struct sigaction sa {};
    sa.sa_handler = OnSignal;
    sigemptyset(&sa.sa_mask);
    // Cleared before the handlers are set, so that a signal left over from an earlier window does
    // not close this one.
    s.signalled.store(0);
    sigaction(SIGINT, &sa, &s.oldInt);
    sigaction(SIGTERM, &sa, &s.oldTerm);
  }
  w.hwnd = CreateMessageWindow(proc);
  // The state is stored only once everything has been made, so a failed creation leaves it
  // untouched. The destroy hook and the backend come after it because both work on s.win.
  s.win = w;
  SetWindowDestroyedHook(w.hwnd, OnMainWindowDestroyed);
  SetMainPumpBackend(w.headless ? &kHeadlessBackend : &kSdlBackend);
  return w.hwnd;
}

void ShowWindow(HWND hwnd, int showCmd) {
  MainWindowState& s = State();
  if (!IsMain(hwnd)) return;
  // SW_SHOWMINIMIZED counts as both activating and minimising; SW_MINIMIZE and SW_SHOWMINNOACTIVE
  // only minimise.
  bool activates = showCmd != SW_HIDE && showCmd != SW_MINIMIZE && showCmd != SW_SHOWMINNOACTIVE;
  bool minimise = showCmd == SW_SHOWMINIMIZED || showCmd == SW_MINIMIZE || showCmd == SW_SHOWMINNOACTIVE;
  if (s.win.sdl) {
    if (showCmd == SW_HIDE) {
      SDL_HideWindow(s.win.sdl);
    } else {
      SDL_ShowWindow(s.win.sdl);
      if (showCmd == SW_SHOWMAXIMIZED) SDL_MaximizeWindow(s.win.sdl);
      if (minimise) SDL_MinimizeWindow(s.win.sdl);
      if (showCmd == SW_SHOWNORMAL) SDL_RestoreWindow(s.win.sdl);
      if (activates) SDL_RaiseWindow(s.win.sdl);
    }
  } else {
    s.win.shown = showCmd != SW_HIDE;
    if (showCmd == SW_SHOWMAXIMIZED) s.win.zoomed = true;
    if (showCmd == SW_SHOWNORMAL) s.win.zoomed = false;
    s.win.iconic = minimise;
  }
  // The flag is set before the message is sent, so the focus event SDL reports afterwards finds no
  // change and posts no duplicate. Hiding leaves the flag alone; only a focus-lost event clears
  // it.
  if (activates && !s.win.active) {
    s.win.active = true;
    SendMessage(hwnd, WM_ACTIVATEAPP, 1, 0);
  }
}

void SetWindowText(HWND hwnd, const char* text) {
  MainWindowState& s = State();
  if (!IsMain(hwnd)) return;
  s.win.title = text ? text : "";
  if (s.win.sdl) SDL_SetWindowTitle(s.win.sdl, Cp932ToUtf8Lossy(s.win.title).c_str());
}

void SetMainWindowIcon(HWND hwnd, const uint32_t* argb, int width, int height) {
  MainWindowState& s = State();
  if (!IsMain(hwnd) || !s.win.sdl || !argb || width <= 0 || height <= 0) return;
  // The surface borrows the caller's pixels, rows packed at width * 4 bytes, so they need to last
  // only until this returns. SDL takes a non-const pointer, hence the cast.
  SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(argb), width, height, 32, width * 4,
                                                         SDL_PIXELFORMAT_ARGB8888);
  if (!icon) return;
  SDL_SetWindowIcon(s.win.sdl, icon);  // SDL keeps its own copy
  SDL_FreeSurface(icon);
}

bool IsZoomed(HWND hwnd) {
  MainWindowState& s = State();
  if (!IsMain(hwnd)) return false;
  if (s.win.sdl) return (SDL_GetWindowFlags(s.win.sdl) & SDL_WINDOW_MAXIMIZED) != 0;
  return s.win.zoomed;
}

bool IsIconic(HWND hwnd) {
  MainWindowState& s = State();
  if (!IsMain(hwnd)) return false;
  if (s.win.sdl) return (SDL_GetWindowFlags(s.win.sdl) & SDL_WINDOW_MINIMIZED) != 0;
  return s.win.iconic;
}

void GetMainWindowBorders(HWND hwnd, int& left, int& top, int& right, int& bottom) {
  MainWindowState& s = State();
  left = top = right = bottom = 0;
  if (!IsMain(hwnd) || !s.win.sdl) return;
  // SDL's order is top, left, bottom, right, unlike this function's. A failure gives zero borders.
  if (SDL_GetWindowBordersSize(s.win.sdl, &top, &left, &bottom, &right) != 0) left = top = right = bottom = 0;
}

// Gives the corner of the outer frame, while SDL reports that of the client area: SDL's (108, 130)
// with borders of 8 left and 30 top becomes (100, 100). SetMainWindowPos adds the borders back.
void GetMainWindowPos(HWND hwnd, int& x, int& y) {
  MainWindowState& s = State();
  x = y = 0;
  if (!IsMain(hwnd)) return;
  if (!s.win.sdl) {
    x = s.win.x;
    y = s.win.y;
    return;
  }
  int l, t, r, b;
  GetMainWindowBorders(hwnd, l, t, r, b);
  SDL_GetWindowPosition(s.win.sdl, &x, &y);
  x -= l;
  y -= t;
}

void SetMainWindowPos(HWND hwnd, int x, int y) {
  MainWindowState& s = State();
  if (!IsMain(hwnd)) return;
  if (!s.win.sdl) {
    s.win.x = x;
    s.win.y = y;
    return;
  }
  int l, t, r, b;
  GetMainWindowBorders(hwnd, l, t, r, b);
  SDL_SetWindowPosition(s.win.sdl, x + l, y + t);
}

void GetMainWindowClientSize(HWND hwnd, int& width, int& height) {
  MainWindowState& s = State();
  width = height = 0;
  if (!IsMain(hwnd)) return;
  if (s.win.sdl) {
    SDL_GetWindowSize(s.win.sdl, &width, &height);
  } else {
    width = s.win.width;
    height = s.win.height;
  }
}

// No message is posted here. With SDL the WM_SIZE follows from its size event; headless, only
// ScriptWindowEvent produces one.
void SetMainWindowClientSize(HWND hwnd, int width, int height) {
  MainWindowState& s = State();
  if (!IsMain(hwnd)) return;
  if (s.win.sdl) {
    SDL_SetWindowSize(s.win.sdl, width, height);
  } else {
    s.win.width = width;
    s.win.height = height;
  }
}

void SetMainWindowResizable(HWND hwnd, bool resizable) {
  MainWindowState& s = State();
  if (!IsMain(hwnd)) return;
  s.win.resizable = resizable;
  if (s.win.sdl) SDL_SetWindowResizable(s.win.sdl, resizable ? SDL_TRUE : SDL_FALSE);
}

void SetMainWindowClientLimits(HWND hwnd, int minWidth, int minHeight, int maxWidth, int maxHeight) {
  MainWindowState& s = State();
  if (!IsMain(hwnd)) return;
  s.win.minW = minWidth;
  s.win.minH = minHeight;
  s.win.maxW = maxWidth;
  s.win.maxH = maxHeight;
  if (s.win.sdl) {
    SDL_SetWindowMinimumSize(s.win.sdl, minWidth, minHeight);
    SDL_SetWindowMaximumSize(s.win.sdl, maxWidth, maxHeight);
  }
}

DesktopInfo GetDesktopInfo() {
  MainWindowState& s = State();
  DesktopInfo headless{1920, 1080, 32, 60, 1920, 1040};
  if (PlatformHeadless() && !s.win.sdl) return headless;
  // Video brought up just for this query is shut down again at the end; video already running is
  // left alone.
  bool ownInit = !SDL_WasInit(SDL_INIT_VIDEO);
  if (!EnsureSdlVideo()) return headless;
  // Display 0 is used before a window exists, or when SDL cannot tell which display the window is
  // on.
  int display = s.win.sdl ? std::max(0, SDL_GetWindowDisplayIndex(s.win.sdl)) : 0;
  SDL_DisplayMode mode{};
  DesktopInfo info = headless;
  if (SDL_GetDesktopDisplayMode(display, &mode) == 0) {
    // X reports the usual 32-bit desktop as 24 bits in 4 bytes; the game
    // accepts only 16 or 32 in a window.
    int bytes = SDL_BYTESPERPIXEL(mode.format);
    info = DesktopInfo{
        mode.w, mode.h, bytes == 4 ? 32 : static_cast<int>(SDL_BITSPERPIXEL(mode.format)), mode.refresh_rate,
        mode.w, mode.h};
  }
  SDL_Rect usable{};
  if (SDL_GetDisplayUsableBounds(display, &usable) == 0) {
    int l = 0, t = 0, r = 0, b = 0;
    if (s.win.sdl) GetMainWindowBorders(s.win.hwnd, l, t, r, b);
    // With a window, its borders are taken off to leave the largest client area: 1920x1040 usable
    // with borders of 8 at the sides and bottom and 30 on top gives 1904x1002.
    info.usableWidth = std::max(0, usable.w - l - r);
    info.usableHeight = std::max(0, usable.h - t - b);
  }
  if (ownInit) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  return info;
}

// Headless only. The fields are updated before Translate, which reads them back: a Resized after a
// Maximized is posted as SIZE_MAXIMIZED, and a Maximized carries the stored size.
void ScriptWindowEvent(const WindowEvent& e) {
  MainWindowState& s = State();
  if (!s.win.hwnd || !s.win.headless) return;
  switch (e.kind) {
    case WindowEventKind::Moved:
      s.win.x = e.a;
      s.win.y = e.b;
      break;
    case WindowEventKind::Resized:
      s.win.width = e.a;
      s.win.height = e.b;
      break;
    case WindowEventKind::Minimized: s.win.iconic = true; break;
    case WindowEventKind::Maximized:
      s.win.zoomed = true;
      s.win.iconic = false;
      break;
    case WindowEventKind::Restored: s.win.zoomed = s.win.iconic = false; break;
    default: break;
  }
  Translate(e);
}

// Null when headless or when there is no window. The window stays owned here, and the pointer is
// dead once the main window is destroyed.
SDL_Window* MainSdlWindow() { return State().win.sdl; }

// Null and duplicates are ignored, so a hook runs once per close, in the order added.
void AddMainWindowCloseHook(MainWindowCloseHook hook) {
  MainWindowState& s = State();
  std::lock_guard<std::mutex> hold(s.closeHooksLock);
  if (hook && std::find(s.closeHooks.begin(), s.closeHooks.end(), hook) == s.closeHooks.end())
    s.closeHooks.push_back(hook);
}

// An unknown hook is ignored. Removal during a close does not stop a hook already copied for that
// run.
void RemoveMainWindowCloseHook(MainWindowCloseHook hook) {
  MainWindowState& s = State();
  std::lock_guard<std::mutex> hold(s.closeHooksLock);
  s.closeHooks.erase(std::remove(s.closeHooks.begin(), s.closeHooks.end(), hook), s.closeHooks.end());
}
