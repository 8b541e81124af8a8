#pragma once
// The main window: FrameWindow keeps the geometry (client rectangle, limits,
// the frame around it), GameWindow handles the runtime's messages. All of it
// runs on the main thread.
//
// The window manager draws the frame on Linux, so the margins are the borders
// it reports (0 until the window is first shown), and every size the window
// is asked for is a client size.
#include "platform/core/types.h"
#include "platform/window/message.h"

// Window styles the runtime reads back.
constexpr DWORD WS_POPUP = 0x80000000;
constexpr DWORD WS_CAPTION = 0x00C00000;
constexpr DWORD WS_SYSMENU = 0x00080000;
constexpr DWORD WS_THICKFRAME = 0x00040000;
constexpr DWORD WS_MINIMIZEBOX = 0x00020000;
constexpr DWORD WS_MAXIMIZEBOX = 0x00010000;

// The runtime's own window class, and the authoring tool's window that the
// notices go to.
extern const char* const kGameWindowClass;
extern const char* const kToolWindowClass;
extern const char* const kToolWindowCaption;

class FrameWindow {
 public:
  virtual ~FrameWindow() = default;
  // The window's message handler; the base handles nothing.
  virtual LRESULT OnMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

  // The client rectangle {0, 0, width, height}, the limits and the style,
  // then CalcFrame.
  void Setup(int width, int height, int minWidth, int minHeight, int maxWidth, int maxHeight, DWORD style);
  // The margins from the window's borders, and the outer size.
  void CalcFrame();
  // The outer rectangle centred on the desktop.
  void CenterOnDesktop();
  // The outer top-left corner to (x, y), size unchanged.
  void Move(int x, int y);
  void ResizeClient(int width, int height);
  // ORs style bits in (WS_THICKFRAME makes the window resizable), then
  // RefreshStyle.
  void AddStyle(DWORD bits);
  // The client rectangle read back from the window, then CalcFrame.
  void RefreshStyle();
  // The client-size limits given to Setup, handed to the window system (the
  // minimum and maximum track sizes the original answers WM_GETMINMAXINFO
  // with).
  void ApplyClientLimits();
  void GetWindowPos(int& x, int& y);
  RECT GetClientRect() const { return m_rcClient; }

  HWND m_hWnd = nullptr;
  DWORD m_dwStyle = 0;
  RECT m_rcClient{};
  int m_nMinWidth = 0, m_nMinHeight = 0, m_nMaxWidth = 0, m_nMaxHeight = 0;
  int m_nMarginLeft = 0, m_nMarginRight = 0, m_nMarginTop = 0, m_nMarginBottom = 0;
  int m_nOuterWidth = 0, m_nOuterHeight = 0;
};

class GameWindow : public FrameWindow {
 public:
  LRESULT OnMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override;
  // The notices to the authoring tool (the caller checks g_bFromTool): start
  // (dwData 1) and end (dwData 0) with `value`, carrying the window as this
  // object holds it.
  void NotifyToolStart(int value);
  void NotifyToolEnd(int value);

  // Set when WM_CLOSE handling begins: from then on no music starts.
  bool m_bClosing = false;

 private:
  void OnClose(HWND hwnd);
  void OnDestroy();
  void OnKeyDown(HWND hwnd, int vk);
  void OnBgm(WPARAM channel, LPARAM track);
};

extern GameWindow g_GameWindow;
// The client rectangle in screen coordinates, as of the last WM_MOVE.
extern RECT g_rcClientScreen;

// The window procedure: every message goes to g_GameWindow.
LRESULT WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

// What WM_GAME_BGM asks of the music player, by the scene current and the one
// before it: a Play from the start or going on, a Resume where it stopped, or
// nothing.
struct BgmCall {
  enum Kind { None, Play, Resume } kind = None;
  int channel = 0;
  int track = 0;
  bool pauseMidi = false;
  bool force = false;  // Play: start again even when the track plays
};
BgmCall MusicRule(int current, int prev, bool eventPageRuns, int channel, int track);

// The change a debug key (F1..F8) makes, with the workers held. False for a
// key without one.
bool ApplyDebugKey(int vk);
