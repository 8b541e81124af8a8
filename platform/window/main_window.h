#pragma once
// The main window: an SDL window, or headless (PlatformHeadless) a window with
// no picture and no SDL video at all, whose events come from a script.
//
// Main thread only: the thread that creates the main window becomes the main
// thread. Its pump (every PeekMessage, GetMessage, WaitMessage and wait of
// message.h on that thread) turns the window system's events into messages of
// the main window, queued behind what was posted before:
//   key pressed (and its repeats)      WM_KEYDOWN (virtual-key code, lParam
//                                      bit 30 set for a repeat); keys held with
//                                      Alt and F10 are system keys: no message
//   close button, Alt+F4, SIGINT,      WM_CLOSE (0, 0)
//   SIGTERM, the window system's quit
//   focus gained / lost                WM_ACTIVATEAPP (1 / 0), only on a change
//   moved                              WM_MOVE (0, client x | client y << 16)
//   resized, minimised, maximised,     WM_SIZE (SIZE_*, client w | client h << 16)
//   restored
// Positions are outer top-left corners in screen coordinates: the client
// position minus the borders, so a position read and set again does not drift.
#include "platform/window/message.h"

constexpr int SW_HIDE = 0;
constexpr int SW_SHOWNORMAL = 1;
constexpr int SW_SHOWMINIMIZED = 2;
constexpr int SW_SHOWMAXIMIZED = 3;
constexpr int SW_SHOW = 5;
constexpr int SW_MINIMIZE = 6;
constexpr int SW_SHOWMINNOACTIVE = 7;

constexpr WPARAM SIZE_RESTORED = 0;
constexpr WPARAM SIZE_MINIMIZED = 1;
constexpr WPARAM SIZE_MAXIMIZED = 2;

// Virtual-key codes by which keys reach WM_KEYDOWN and the key snapshots.
// Letters and digits are their upper-case ASCII codes.
constexpr int VK_BACK = 0x08;
constexpr int VK_TAB = 0x09;
constexpr int VK_RETURN = 0x0D;
constexpr int VK_SHIFT = 0x10;
constexpr int VK_CONTROL = 0x11;
constexpr int VK_MENU = 0x12;
constexpr int VK_PAUSE = 0x13;
constexpr int VK_ESCAPE = 0x1B;
constexpr int VK_SPACE = 0x20;
constexpr int VK_PRIOR = 0x21;
constexpr int VK_NEXT = 0x22;
constexpr int VK_END = 0x23;
constexpr int VK_HOME = 0x24;
constexpr int VK_LEFT = 0x25;
constexpr int VK_UP = 0x26;
constexpr int VK_RIGHT = 0x27;
constexpr int VK_DOWN = 0x28;
constexpr int VK_INSERT = 0x2D;
constexpr int VK_DELETE = 0x2E;
constexpr int VK_NUMPAD0 = 0x60;  // to VK_NUMPAD9 = 0x69
constexpr int VK_MULTIPLY = 0x6A;
constexpr int VK_ADD = 0x6B;
constexpr int VK_SUBTRACT = 0x6D;
constexpr int VK_DECIMAL = 0x6E;
constexpr int VK_DIVIDE = 0x6F;
constexpr int VK_F1 = 0x70;  // to VK_F12 = 0x7B
constexpr int VK_F4 = 0x73;
constexpr int VK_F10 = 0x79;

// Creates the main window, hidden, its outer top-left corner at (x, y) and its
// client area clientWidth × clientHeight. Null when the window system refuses
// it (an SDL error goes to stderr) or a main window exists already.
HWND CreateMainWindow(WNDPROC proc, int x, int y, int clientWidth, int clientHeight);
// The main window is destroyed with DestroyWindow (message.h): WM_DESTROY
// first, then the SDL window closes.

// Shows or hides the window by a show code (SW_*). A show that activates
// (every code but SW_HIDE and SW_SHOWMINNOACTIVE) sends WM_ACTIVATEAPP (1)
// before it returns, when the window was not active: some window managers never
// give focus, and the game runs its frames only while active.
void ShowWindow(HWND hwnd, int showCmd);
// The caption, CP932.
void SetWindowText(HWND hwnd, const char* text);
// The window's icon, for the title bar and the task bar: width x height
// pixels 0xAARRGGBB, row by row, copied. Nothing headless.
void SetMainWindowIcon(HWND hwnd, const uint32_t* argb, int width, int height);
bool IsZoomed(HWND hwnd);
bool IsIconic(HWND hwnd);

void GetMainWindowPos(HWND hwnd, int& x, int& y);
void SetMainWindowPos(HWND hwnd, int x, int y);
void GetMainWindowClientSize(HWND hwnd, int& width, int& height);
void SetMainWindowClientSize(HWND hwnd, int width, int height);
// The frame around the client area; 0s while the window system does not tell
// (before the window is first shown, or without decorations).
void GetMainWindowBorders(HWND hwnd, int& left, int& top, int& right, int& bottom);
void SetMainWindowResizable(HWND hwnd, bool resizable);
void SetMainWindowClientLimits(HWND hwnd, int minWidth, int minHeight, int maxWidth, int maxHeight);

struct DesktopInfo {
  int width;
  int height;
  int depth;      // bits per pixel; a desktop of 4 bytes per pixel is 32
  int refreshHz;  // 0 when unknown
  // The client size of a maximised window: the usable area of the display
  // (without panels and task bars) less the window's borders.
  int usableWidth;
  int usableHeight;
};
// Headless: 1920 × 1080, 32 bits, 60 Hz, a usable client area of 1920 × 1040.
// Main thread.
DesktopInfo GetDesktopInfo();

// Headless only: what a window system would deliver, for tests and scripted
// runs. Main thread; each event is turned into its message as described above
// (nothing while there is no headless main window).
enum class WindowEventKind {
  KeyDown,
  Close,
  Quit,
  FocusGained,
  FocusLost,
  Moved,
  Resized,
  Minimized,
  Maximized,
  Restored
};
struct WindowEvent {
  WindowEventKind kind;
  int a = 0;            // KeyDown: virtual-key code; Moved: client x; Resized: width
  int b = 0;            // Moved: client y; Resized: height
  bool alt = false;     // KeyDown: Alt held
  bool repeat = false;  // KeyDown: a repeat of a held key
};
void ScriptWindowEvent(const WindowEvent& event);
