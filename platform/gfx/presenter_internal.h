#pragma once
// The presenter's main-thread side, for the platform layer (the window's
// event pump) and the presenter's own tests. Game code uses presenter.h.
#include <cstdint>
#include <functional>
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

// The settings and a pending window request (0 none, 1 minimise, 2 normal),
// which is taken.
void PresenterTakeSettings(PresenterSettings& settings, int& windowRequest);
// When a frame arrived since the last call: converts it to 0x00RRGGBB rows
// straight into the memory target(width, height, &pitch in pixels) gives,
// under the presenter's lock (a submit waits meanwhile), and returns true.
// The frame counts as shown even when the target gives null.
bool PresenterShowNewFrame(const std::function<uint32_t*(int width, int height, int* pitch)>& target);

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
