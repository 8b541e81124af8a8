#pragma once
// A private X server (Xvfb) for the tests that show real windows, and a
// capture of what it shows.
#include <cstdint>
#include <string>
#include <vector>

class XvfbDisplay {
 public:
  // Starts Xvfb on a free display number with a black root window; ok() is
  // false when it cannot be started (not installed, no sockets).
  XvfbDisplay();
  ~XvfbDisplay();
  XvfbDisplay(const XvfbDisplay&) = delete;
  XvfbDisplay& operator=(const XvfbDisplay&) = delete;

  bool ok() const { return pid_ > 0; }
  // ":N", for DISPLAY.
  const std::string& name() const { return name_; }

 private:
  int pid_ = -1;
  std::string name_;
};

struct WindowCapture {
  unsigned long window = 0;
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;  // 0x00RRGGBB, row-major
  uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

// Waits up to timeoutMs for a viewable top-level window of the given size on
// the display and captures its contents, again and again until `done` says the
// capture is what the caller waits for (or the time is up). False when no such
// window appeared.
bool CaptureWindow(const std::string& display, int width, int height, int timeoutMs,
                   bool (*done)(const WindowCapture&, const void*), const void* context, WindowCapture& out);

// The mouse pointer's position relative to the window.
bool PointerInWindow(const std::string& display, unsigned long window, int* x, int* y);

// The window's top-left corner on the screen (no window manager: its own).
bool WindowPosition(const std::string& display, unsigned long window, int* x, int* y);

// Asks the window to close as a window manager's close button does.
bool CloseWindow(const std::string& display, unsigned long window);
