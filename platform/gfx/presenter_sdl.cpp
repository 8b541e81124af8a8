// The presenter's SDL side: runs on the main thread only.
#include <SDL.h>

#include <mutex>

#include "platform/gfx/presenter_internal.h"
#include "platform/window/pump.h"

namespace {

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

ScreenState g_screen;

void DropRenderer() {
  if (g_screen.texture) SDL_DestroyTexture(g_screen.texture);
  if (g_screen.renderer) SDL_DestroyRenderer(g_screen.renderer);
  g_screen.texture = nullptr;
  g_screen.renderer = nullptr;
  g_screen.texW = g_screen.texH = 0;
}

bool EnsureRenderer(SDL_Window* window, bool vsync) {
  if (g_screen.renderer && g_screen.window == window && g_screen.vsync == vsync) return true;
  DropRenderer();
  g_screen.window = window;
  g_screen.vsync = vsync;
  Uint32 flags = vsync ? SDL_RENDERER_PRESENTVSYNC : 0;
  g_screen.renderer = SDL_CreateRenderer(window, -1, flags | SDL_RENDERER_ACCELERATED);
  if (!g_screen.renderer) g_screen.renderer = SDL_CreateRenderer(window, -1, flags);
  if (!g_screen.renderer) g_screen.renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
  return g_screen.renderer != nullptr;
}

bool EnsureTexture(int w, int h) {
  if (g_screen.texture && g_screen.texW == w && g_screen.texH == h) return true;
  if (g_screen.texture) SDL_DestroyTexture(g_screen.texture);
  g_screen.texture = SDL_CreateTexture(g_screen.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, w, h);
  if (!g_screen.texture) return false;
  SDL_SetTextureScaleMode(g_screen.texture, SDL_ScaleModeNearest);
  g_screen.texW = w;
  g_screen.texH = h;
  return true;
}

void Draw() {
  int ow = 0, oh = 0;
  SDL_GetRendererOutputSize(g_screen.renderer, &ow, &oh);
  g_screen.outW = ow;
  g_screen.outH = oh;
  SDL_Rect dst{0, 0, ow, oh};
  if (g_screen.fullScreen && g_screen.texW > 0 && g_screen.texH > 0) {
    // Largest size that keeps the picture's shape, centred.
    if (static_cast<int64_t>(ow) * g_screen.texH > static_cast<int64_t>(oh) * g_screen.texW) {
      dst.w = static_cast<int>(static_cast<int64_t>(oh) * g_screen.texW / g_screen.texH);
      dst.x = (ow - dst.w) / 2;
    } else {
      dst.h = static_cast<int>(static_cast<int64_t>(ow) * g_screen.texH / g_screen.texW);
      dst.y = (oh - dst.h) / 2;
    }
  }
  SDL_SetRenderDrawColor(g_screen.renderer, 0, 0, 0, 255);
  SDL_RenderClear(g_screen.renderer);
  SDL_RenderCopy(g_screen.renderer, g_screen.texture, nullptr, &dst);
  SDL_RenderPresent(g_screen.renderer);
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
  if (settings.fullScreen != g_screen.fullScreen) {
    SDL_SetWindowFullscreen(window, settings.fullScreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    g_screen.fullScreen = settings.fullScreen;
  }
  if (settings.hideCursor != g_screen.cursorHidden) {
    SDL_ShowCursor(settings.hideCursor ? SDL_DISABLE : SDL_ENABLE);
    g_screen.cursorHidden = settings.hideCursor;
  }
  if (!EnsureRenderer(window, settings.vsync)) return;
  // The new frame goes straight into the texture's memory.
  bool locked = false;
  const bool fresh = PresenterShowNewFrame([&locked](int w, int h, int* pitch) -> uint32_t* {
    void* pixels = nullptr;
    int bytes = 0;
    if (!EnsureTexture(w, h) || SDL_LockTexture(g_screen.texture, nullptr, &pixels, &bytes) != 0) return nullptr;
    locked = true;
    *pitch = bytes / 4;
    return static_cast<uint32_t*>(pixels);
  });
  if (locked) SDL_UnlockTexture(g_screen.texture);
  if (fresh) {
    g_screen.haveImage = true;
    Draw();
    return;
  }
  // A resized window shows the last frame again at its new size.
  int ow = 0, oh = 0;
  SDL_GetRendererOutputSize(g_screen.renderer, &ow, &oh);
  if (g_screen.haveImage && g_screen.texture && (ow != g_screen.outW || oh != g_screen.outH)) Draw();
}

void PresenterReleaseWindow() {
  DropRenderer();
  g_screen = ScreenState();
}

namespace {
void PresenterPass() { PresenterServeWindow(MainSdlWindow()); }
}  // namespace

void PresenterHookPump() {
  static std::once_flag once;
  std::call_once(once, [] {
    AddPumpPassHook(&PresenterPass);
    AddMainWindowCloseHook(&PresenterReleaseWindow);
  });
}
