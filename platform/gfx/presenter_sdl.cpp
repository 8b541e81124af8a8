// The presenter's SDL side: runs on the main thread only.
#include <SDL.h>

#include <mutex>

#include "platform/gfx/presenter_internal.h"
#include "platform/window/pump.h"

namespace {

// outW and outH keep the output size of the last Draw, which PresenterServeWindow compares with
// the current one to notice a resize. fullScreen and cursorHidden record what was last asked of
// SDL, so those calls are made on a change and not at every pass.
struct ScreenState {
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* texture = nullptr;
  int texW = 0, texH = 0;
  bool vsync = false;
  int outW = 0, outH = 0;
  bool fullScreen = false;
  bool cursorHidden = false;
  bool haveImage = false;
};

// The window's renderer and what it shows: the main thread's alone, so no
// lock.
ScreenState& Screen() {
  static ScreenState s;
  return s;
}

// The texture goes first: SDL_DestroyRenderer frees its textures too, and destroying one after
// that would use a dead pointer.
void DropRenderer() {
  if (Screen().texture) SDL_DestroyTexture(Screen().texture);
  if (Screen().renderer) SDL_DestroyRenderer(Screen().renderer);
  Screen().texture = nullptr;
  Screen().renderer = nullptr;
  Screen().texW = Screen().texH = 0;
}

// Vsync is chosen when the renderer is created, so a change of it rebuilds the renderer, as a new
// window does. The texture is lost with it, and the picture returns with the next submitted frame.
bool EnsureRenderer(SDL_Window* window, bool vsync) {
  if (Screen().renderer && Screen().window == window && Screen().vsync == vsync) return true;
  DropRenderer();
  Screen().window = window;
  Screen().vsync = vsync;
  Uint32 flags = vsync ? SDL_RENDERER_PRESENTVSYNC : 0;
  Screen().renderer = SDL_CreateRenderer(window, -1, flags | SDL_RENDERER_ACCELERATED);
  // This try takes any renderer that accepts the vsync flag, the next a software one without
  // vsync. If all fail, the pointer stays null and the next pass tries again.
  if (!Screen().renderer) Screen().renderer = SDL_CreateRenderer(window, -1, flags);
  if (!Screen().renderer) Screen().renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
  return Screen().renderer != nullptr;
}

bool EnsureTexture(int w, int h) {
  if (Screen().texture && Screen().texW == w && Screen().texH == h) return true;
  if (Screen().texture) SDL_DestroyTexture(Screen().texture);
  Screen().texture = SDL_CreateTexture(Screen().renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, w, h);
  if (!Screen().texture) return false;
  SDL_SetTextureScaleMode(Screen().texture, SDL_ScaleModeNearest);
  Screen().texW = w;
  Screen().texH = h;
  return true;
}

// In full screen, 640 x 480 on 1920 x 1080 compares 1920 * 480 with 1080 * 640: the first is
// larger, so the width becomes 1440 and x 240. On 1280 x 1024 the height becomes 960 and y 32.
void Draw() {
  int ow = 0, oh = 0;
  SDL_GetRendererOutputSize(Screen().renderer, &ow, &oh);
  Screen().outW = ow;
  Screen().outH = oh;
  SDL_Rect dst{0, 0, ow, oh};
  if (Screen().fullScreen && Screen().texW > 0 && Screen().texH > 0) {
    // Largest size that keeps the picture's shape, centred.
    if (static_cast<int64_t>(ow) * Screen().texH > static_cast<int64_t>(oh) * Screen().texW) {
      dst.w = static_cast<int>(static_cast<int64_t>(oh) * Screen().texW / Screen().texH);
      dst.x = (ow - dst.w) / 2;
    } else {
      dst.h = static_cast<int>(static_cast<int64_t>(ow) * Screen().texH / Screen().texW);
      dst.y = (oh - dst.h) / 2;
    }
  }
  // Paints the bars beside the picture black; what the back buffer holds after a present can't be
  // relied on.
  SDL_SetRenderDrawColor(Screen().renderer, 0, 0, 0, 255);
  SDL_RenderClear(Screen().renderer);
  SDL_RenderCopy(Screen().renderer, Screen().texture, nullptr, &dst);
  SDL_RenderPresent(Screen().renderer);
}

}  // namespace

int PresenterDisplayBpp() {
  if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return 32;
  SDL_DisplayMode mode;
  if (SDL_GetDesktopDisplayMode(0, &mode) != 0) return 32;
  return SDL_BYTESPERPIXEL(mode.format) == 4 ? 32 : static_cast<int>(SDL_BITSPERPIXEL(mode.format));
}

void PresenterServeWindow(SDL_Window* window) {
  if (!window) return;
  PresenterSettings settings;
  int request = 0;
  PresenterTakeSettings(settings, request);
  if (request == 1) SDL_MinimizeWindow(window);
  if (request == 2) SDL_RestoreWindow(window);
  if (settings.fullScreen != Screen().fullScreen) {
    SDL_SetWindowFullscreen(window, settings.fullScreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    Screen().fullScreen = settings.fullScreen;
  }
  if (settings.hideCursor != Screen().cursorHidden) {
    SDL_ShowCursor(settings.hideCursor ? SDL_DISABLE : SDL_ENABLE);
    Screen().cursorHidden = settings.hideCursor;
  }
  // Returning here leaves the newest frame pending, since PresenterShowNewFrame has not taken it
  // yet.
  if (!EnsureRenderer(window, settings.vsync)) return;
  // The new frame goes straight into the texture's memory.
  bool locked = false;
  // The frame's size is known only inside the callback, so the texture is fitted there. SDL gives
  // the pitch in bytes: 2560 bytes are 640 pixels.
  const bool fresh = PresenterShowNewFrame([&locked](int w, int h, int* pitch) -> uint32_t* {
    void* pixels = nullptr;
    int bytes = 0;
    if (!EnsureTexture(w, h) || SDL_LockTexture(Screen().texture, nullptr, &pixels, &bytes) != 0) return nullptr;
    locked = true;
    *pitch = bytes / 4;
    return static_cast<uint32_t*>(pixels);
  });
  // Must come before Draw: the unlock hands the written pixels to the renderer.
  if (locked) SDL_UnlockTexture(Screen().texture);
  if (fresh) {
    Screen().haveImage = true;
    Draw();
    return;
  }
  // A resized window shows the last frame again at its new size.
  int ow = 0, oh = 0;
  SDL_GetRendererOutputSize(Screen().renderer, &ow, &oh);
  if (Screen().haveImage && Screen().texture && (ow != Screen().outW || oh != Screen().outH)) Draw();
}

// With fullScreen back at false, the first pass for a new window applies a full-screen setting
// again.
void PresenterReleaseWindow() {
  DropRenderer();
  Screen() = ScreenState();
}

namespace {
void PresenterPass() { PresenterServeWindow(MainSdlWindow()); }
}  // namespace

// A second registration would serve the window twice per pass; call_once also makes a concurrent
// caller wait until both hooks are in.
void PresenterHookPump() {
  static std::once_flag once;
  std::call_once(once, [] {
    AddPumpPassHook(&PresenterPass);
    AddMainWindowCloseHook(&PresenterReleaseWindow);
  });
}
