#pragma once
// The presenter's main-thread side, for the platform layer (the window's
// event pump) and the presenter's own tests. Game code uses presenter.h.
#include <cstdint>
#include <vector>

#include "platform/gfx/pixel.h"
#include "platform/gfx/presenter.h"

// One submitted frame as it was handed over.
struct PresenterFrame {
  std::vector<uint8_t> pixels;
  int pitch = 0, width = 0, height = 0;
  PixelFormat format = PixelFormat::Unknown;
  uint32_t palette[256] = {};
  void ToRgb(std::vector<uint32_t>& out) const;
};

// Takes the newest frame when one arrived since the last call; also hands out
// the settings and a pending window request (0 none, 1 minimise, 2 normal).
bool PresenterTakeNewFrame(PresenterFrame& out, PresenterSettings& settings, int& windowRequest);

// The depth of the desktop as SDL reports it (4 bytes per pixel: 32); 32 when
// SDL video is not up. Main thread.
int PresenterDisplayBpp();

struct SDL_Window;
// Main thread, once per pass of the event pump: applies the settings and
// shows the newest frame in the window (nothing when no frame is new).
void PresenterServeWindow(SDL_Window* window);
// Main thread: drops the renderer before the window is destroyed.
void PresenterReleaseWindow();

// Registers the main-thread side with the window's pump (once; any thread).
void PresenterHookPump();
