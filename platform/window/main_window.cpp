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
  bool active = false;
  // Headless geometry and state (SDL keeps its own).
  int x = 0, y = 0, width = 0, height = 0;
  bool shown = false, zoomed = false, iconic = false, resizable = false;
  int minW = 0, minH = 0, maxW = 0, maxH = 0;
  std::string title;
};
MainWindow g_win;

std::atomic<bool> g_wakePending{false};
Uint32 g_wakeEvent = 0;

std::mutex g_closeHooksLock;
std::vector<MainWindowCloseHook> g_closeHooks;

// Headless: SIGINT and SIGTERM end the run in order, as SDL's quit does.
std::atomic<int> g_signalled{0};
struct sigaction g_oldInt {};
struct sigaction g_oldTerm {};
void OnSignal(int) { g_signalled.store(1); }

LPARAM PackPoint(int a, int b) {
  return static_cast<LPARAM>((static_cast<uint32_t>(a) & 0xFFFFu) | ((static_cast<uint32_t>(b) & 0xFFFFu) << 16));
}

void SetActive(bool active) {
  if (g_win.active == active) return;
  g_win.active = active;
  PostMessage(g_win.hwnd, WM_ACTIVATEAPP, active ? 1 : 0, 0);
}

// The one translation from window-system events to messages, shared by the SDL
// window and the headless script.
void Translate(const WindowEvent& e) {
  HWND w = g_win.hwnd;
  if (!w) return;
  switch (e.kind) {
    case WindowEventKind::KeyDown:
      if (e.alt) {
        if (e.a == VK_F4) PostMessage(w, WM_CLOSE, 0, 0);
        return;
      }
      if (e.a == 0 || e.a == VK_F10) return;
      PostMessage(w, WM_KEYDOWN, static_cast<WPARAM>(e.a), 1 | (e.repeat ? (1 << 30) : 0));
      return;
    case WindowEventKind::Close:
    case WindowEventKind::Quit:
      PostMessage(w, WM_CLOSE, 0, 0);
      return;
    case WindowEventKind::FocusGained:
      SetActive(true);
      return;
    case WindowEventKind::FocusLost:
      SetActive(false);
      return;
    case WindowEventKind::Moved:
      PostMessage(w, WM_MOVE, 0, PackPoint(e.a, e.b));
      return;
    case WindowEventKind::Resized:
      PostMessage(w, WM_SIZE, IsZoomed(w) ? SIZE_MAXIMIZED : SIZE_RESTORED, PackPoint(e.a, e.b));
      return;
    case WindowEventKind::Minimized:
      PostMessage(w, WM_SIZE, SIZE_MINIMIZED, 0);
      return;
    case WindowEventKind::Maximized:
    case WindowEventKind::Restored: {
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
    case 0xA0: case 0xA1: return VK_SHIFT;
    case 0xA2: case 0xA3: return VK_CONTROL;
    case 0xA4: case 0xA5: return VK_MENU;
    default: return vk;
  }
}

void HandleSdlEvent(const SDL_Event& ev) {
  if (ev.type == g_wakeEvent) {
    g_wakePending.store(false);
    return;
  }
  RunPumpEventHooks(ev);
  switch (ev.type) {
    case SDL_QUIT:
      Translate(WindowEvent{WindowEventKind::Quit});
      break;
    case SDL_WINDOWEVENT: {
      if (ev.window.windowID != g_win.sdlId) break;
      WindowEvent e{WindowEventKind::Close};
      switch (ev.window.event) {
        case SDL_WINDOWEVENT_CLOSE: e.kind = WindowEventKind::Close; break;
        case SDL_WINDOWEVENT_FOCUS_GAINED: e.kind = WindowEventKind::FocusGained; break;
        case SDL_WINDOWEVENT_FOCUS_LOST: e.kind = WindowEventKind::FocusLost; break;
        case SDL_WINDOWEVENT_MOVED: e = WindowEvent{WindowEventKind::Moved, ev.window.data1, ev.window.data2}; break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
          e = WindowEvent{WindowEventKind::Resized, ev.window.data1, ev.window.data2};
          break;
        case SDL_WINDOWEVENT_MINIMIZED: e.kind = WindowEventKind::Minimized; break;
        case SDL_WINDOWEVENT_MAXIMIZED: e.kind = WindowEventKind::Maximized; break;
        case SDL_WINDOWEVENT_RESTORED: e.kind = WindowEventKind::Restored; break;
        default: return;
      }
      Translate(e);
      break;
    }
    case SDL_KEYDOWN: {
      if (ev.key.windowID != g_win.sdlId) break;
      WindowEvent e{WindowEventKind::KeyDown, MessageKey(ev.key.keysym)};
      e.alt = (ev.key.keysym.mod & KMOD_ALT) != 0;
      e.repeat = ev.key.repeat != 0;
      Translate(e);
      break;
    }
    default:
      break;
  }
}

void SdlPoll() {
  SDL_Event ev;
  while (SDL_PollEvent(&ev)) HandleSdlEvent(ev);
}

void SdlWait(DWORD timeoutMs) {
  SDL_Event ev;
  int timeout = timeoutMs == PUMP_WAIT_FOREVER ? -1 : static_cast<int>(std::min<DWORD>(timeoutMs, 0x7FFFFFFF));
  if (SDL_WaitEventTimeout(&ev, timeout)) HandleSdlEvent(ev);
  SdlPoll();
}

void SdlWake() {
  if (g_wakePending.exchange(true)) return;
  SDL_Event ev{};
  ev.type = g_wakeEvent;
  if (SDL_PushEvent(&ev) <= 0) g_wakePending.store(false);
}

const PumpBackend kSdlBackend{SdlPoll, SdlWait, SdlWake};

// ---- headless ----

void HeadlessPoll() {
  if (g_signalled.exchange(0)) Translate(WindowEvent{WindowEventKind::Quit});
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

void OnMainWindowDestroyed(HWND) {
  std::vector<MainWindowCloseHook> hooks;
  {
    std::lock_guard<std::mutex> hold(g_closeHooksLock);
    hooks = g_closeHooks;
  }
  for (MainWindowCloseHook h : hooks) h();
  SetMainPumpBackend(nullptr);
  if (g_win.sdl) {
    SDL_DestroyWindow(g_win.sdl);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  } else {
    sigaction(SIGINT, &g_oldInt, nullptr);
    sigaction(SIGTERM, &g_oldTerm, nullptr);
  }
  g_win = MainWindow{};
}

bool IsMain(HWND hwnd) { return hwnd && hwnd == g_win.hwnd; }

}  // namespace

HWND CreateMainWindow(WNDPROC proc, int x, int y, int clientWidth, int clientHeight) {
  if (g_win.hwnd) return nullptr;
  MainWindow w;
  w.headless = PlatformHeadless();
  if (!w.headless) {
    if (!EnsureSdlVideo()) return nullptr;
    if (g_wakeEvent == 0) g_wakeEvent = SDL_RegisterEvents(1);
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
    g_signalled.store(0);
    sigaction(SIGINT, &sa, &g_oldInt);
    sigaction(SIGTERM, &sa, &g_oldTerm);
  }
  w.hwnd = CreateMessageWindow(proc);
  g_win = w;
  SetWindowDestroyedHook(w.hwnd, OnMainWindowDestroyed);
  SetMainPumpBackend(w.headless ? &kHeadlessBackend : &kSdlBackend);
  return w.hwnd;
}

void ShowWindow(HWND hwnd, int showCmd) {
  if (!IsMain(hwnd)) return;
  bool activates = showCmd != SW_HIDE && showCmd != SW_MINIMIZE && showCmd != SW_SHOWMINNOACTIVE;
  bool minimise = showCmd == SW_SHOWMINIMIZED || showCmd == SW_MINIMIZE || showCmd == SW_SHOWMINNOACTIVE;
  if (g_win.sdl) {
    if (showCmd == SW_HIDE) {
      SDL_HideWindow(g_win.sdl);
    } else {
      SDL_ShowWindow(g_win.sdl);
      if (showCmd == SW_SHOWMAXIMIZED) SDL_MaximizeWindow(g_win.sdl);
      if (minimise) SDL_MinimizeWindow(g_win.sdl);
      if (showCmd == SW_SHOWNORMAL) SDL_RestoreWindow(g_win.sdl);
      if (activates) SDL_RaiseWindow(g_win.sdl);
    }
  } else {
    g_win.shown = showCmd != SW_HIDE;
    if (showCmd == SW_SHOWMAXIMIZED) g_win.zoomed = true;
    if (showCmd == SW_SHOWNORMAL) g_win.zoomed = false;
    g_win.iconic = minimise;
  }
  if (activates && !g_win.active) {
    g_win.active = true;
    SendMessage(hwnd, WM_ACTIVATEAPP, 1, 0);
  }
}

void SetWindowText(HWND hwnd, const char* text) {
  if (!IsMain(hwnd)) return;
  g_win.title = text ? text : "";
  if (g_win.sdl) SDL_SetWindowTitle(g_win.sdl, Cp932ToUtf8Lossy(g_win.title).c_str());
}

void SetMainWindowIcon(HWND hwnd, const uint32_t* argb, int width, int height) {
  if (!IsMain(hwnd) || !g_win.sdl || !argb || width <= 0 || height <= 0) return;
  SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(argb), width, height, 32, width * 4,
                                                         SDL_PIXELFORMAT_ARGB8888);
  if (!icon) return;
  SDL_SetWindowIcon(g_win.sdl, icon);  // SDL keeps its own copy
  SDL_FreeSurface(icon);
}

bool IsZoomed(HWND hwnd) {
  if (!IsMain(hwnd)) return false;
  if (g_win.sdl) return (SDL_GetWindowFlags(g_win.sdl) & SDL_WINDOW_MAXIMIZED) != 0;
  return g_win.zoomed;
}

bool IsIconic(HWND hwnd) {
  if (!IsMain(hwnd)) return false;
  if (g_win.sdl) return (SDL_GetWindowFlags(g_win.sdl) & SDL_WINDOW_MINIMIZED) != 0;
  return g_win.iconic;
}

void GetMainWindowBorders(HWND hwnd, int& left, int& top, int& right, int& bottom) {
  left = top = right = bottom = 0;
  if (!IsMain(hwnd) || !g_win.sdl) return;
  if (SDL_GetWindowBordersSize(g_win.sdl, &top, &left, &bottom, &right) != 0) left = top = right = bottom = 0;
}

void GetMainWindowPos(HWND hwnd, int& x, int& y) {
  x = y = 0;
  if (!IsMain(hwnd)) return;
  if (!g_win.sdl) {
    x = g_win.x;
    y = g_win.y;
    return;
  }
  int l, t, r, b;
  GetMainWindowBorders(hwnd, l, t, r, b);
  SDL_GetWindowPosition(g_win.sdl, &x, &y);
  x -= l;
  y -= t;
}

void SetMainWindowPos(HWND hwnd, int x, int y) {
  if (!IsMain(hwnd)) return;
  if (!g_win.sdl) {
    g_win.x = x;
    g_win.y = y;
    return;
  }
  int l, t, r, b;
  GetMainWindowBorders(hwnd, l, t, r, b);
  SDL_SetWindowPosition(g_win.sdl, x + l, y + t);
}

void GetMainWindowClientSize(HWND hwnd, int& width, int& height) {
  width = height = 0;
  if (!IsMain(hwnd)) return;
  if (g_win.sdl) {
    SDL_GetWindowSize(g_win.sdl, &width, &height);
  } else {
    width = g_win.width;
    height = g_win.height;
  }
}

void SetMainWindowClientSize(HWND hwnd, int width, int height) {
  if (!IsMain(hwnd)) return;
  if (g_win.sdl) {
    SDL_SetWindowSize(g_win.sdl, width, height);
  } else {
    g_win.width = width;
    g_win.height = height;
  }
}

void SetMainWindowResizable(HWND hwnd, bool resizable) {
  if (!IsMain(hwnd)) return;
  g_win.resizable = resizable;
  if (g_win.sdl) SDL_SetWindowResizable(g_win.sdl, resizable ? SDL_TRUE : SDL_FALSE);
}

void SetMainWindowClientLimits(HWND hwnd, int minWidth, int minHeight, int maxWidth, int maxHeight) {
  if (!IsMain(hwnd)) return;
  g_win.minW = minWidth;
  g_win.minH = minHeight;
  g_win.maxW = maxWidth;
  g_win.maxH = maxHeight;
  if (g_win.sdl) {
    SDL_SetWindowMinimumSize(g_win.sdl, minWidth, minHeight);
    SDL_SetWindowMaximumSize(g_win.sdl, maxWidth, maxHeight);
  }
}

DesktopInfo GetDesktopInfo() {
  DesktopInfo headless{1920, 1080, 32, 60, 1920, 1040};
  if (PlatformHeadless() && !g_win.sdl) return headless;
  bool ownInit = !SDL_WasInit(SDL_INIT_VIDEO);
  if (!EnsureSdlVideo()) return headless;
  int display = g_win.sdl ? std::max(0, SDL_GetWindowDisplayIndex(g_win.sdl)) : 0;
  SDL_DisplayMode mode{};
  DesktopInfo info = headless;
  if (SDL_GetDesktopDisplayMode(display, &mode) == 0) {
    // X reports the usual 32-bit desktop as 24 bits in 4 bytes; the game
    // accepts only 16 or 32 in a window.
    int bytes = SDL_BYTESPERPIXEL(mode.format);
    info = DesktopInfo{mode.w,   mode.h, bytes == 4 ? 32 : static_cast<int>(SDL_BITSPERPIXEL(mode.format)),
                       mode.refresh_rate, mode.w, mode.h};
  }
  SDL_Rect usable{};
  if (SDL_GetDisplayUsableBounds(display, &usable) == 0) {
    int l = 0, t = 0, r = 0, b = 0;
    if (g_win.sdl) GetMainWindowBorders(g_win.hwnd, l, t, r, b);
    info.usableWidth = std::max(0, usable.w - l - r);
    info.usableHeight = std::max(0, usable.h - t - b);
  }
  if (ownInit) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  return info;
}

void ScriptWindowEvent(const WindowEvent& e) {
  if (!g_win.hwnd || !g_win.headless) return;
  switch (e.kind) {
    case WindowEventKind::Moved:
      g_win.x = e.a;
      g_win.y = e.b;
      break;
    case WindowEventKind::Resized:
      g_win.width = e.a;
      g_win.height = e.b;
      break;
    case WindowEventKind::Minimized:
      g_win.iconic = true;
      break;
    case WindowEventKind::Maximized:
      g_win.zoomed = true;
      g_win.iconic = false;
      break;
    case WindowEventKind::Restored:
      g_win.zoomed = g_win.iconic = false;
      break;
    default:
      break;
  }
  Translate(e);
}

SDL_Window* MainSdlWindow() { return g_win.sdl; }

void AddMainWindowCloseHook(MainWindowCloseHook hook) {
  std::lock_guard<std::mutex> hold(g_closeHooksLock);
  if (hook && std::find(g_closeHooks.begin(), g_closeHooks.end(), hook) == g_closeHooks.end())
    g_closeHooks.push_back(hook);
}

void RemoveMainWindowCloseHook(MainWindowCloseHook hook) {
  std::lock_guard<std::mutex> hold(g_closeHooksLock);
  g_closeHooks.erase(std::remove(g_closeHooks.begin(), g_closeHooks.end(), hook), g_closeHooks.end());
}
