// One full-screen 640 x 480 frame: 300 keyed 32 x 32 blits and one fade step,
// in every drawing mode, and the same work done by SDL's software blitter
// (SDL_BlitSurface with a colour key, then a blended black surface).
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>

#include "media/draw/blit.h"
#include "media/draw/device.h"
#include "media/draw/palette.h"
#include "platform/core/host.h"
#include "platform/gfx/presenter.h"

namespace {

constexpr int kBlits = 300;

struct Mode {
  const char* name;
  int d3d, bpp, windowMode;
};
const Mode kModes[] = {{"D3D32", 1, 32, 1}, {"D3D16", 1, 16, 0}, {"DD8", 0, 8, 0}, {"DD16", 0, 16, 0}, {"DD32", 0, 32, 1}};

// Where the blits land: a fixed scatter over the screen.
struct Spot {
  int x, y, cell;
};
std::vector<Spot> Spots() {
  std::vector<Spot> s;
  uint32_t r = 12345;
  for (int i = 0; i < kBlits; ++i) {
    r = r * 1103515245u + 12345u;
    s.push_back(Spot{static_cast<int>((r >> 8) % 608), static_cast<int>((r >> 16) % 448), static_cast<int>(r >> 28) % 4});
  }
  return s;
}

// Mean nanoseconds per frame of each mode and of SDL's frames timed beside
// it, for the summary.
struct Result {
  double ours = 0, sdl = 0;
};
std::map<std::string, Result> g_results;

double NsPerFrame(benchmark::State& state, std::chrono::steady_clock::duration spent) {
  return std::chrono::duration<double, std::nano>(spent).count() / static_cast<double>(state.iterations());
}

// A palette of distinct colours; the sprite sheet of 4 cells of 32 x 32 with
// a transparent ring.
void PrepareSprites(SD* sheet) {
  for (int i = 0; i < 256; ++i) g_Palette[i] = PALETTEENTRY{static_cast<BYTE>(i), static_cast<BYTE>(255 - i), static_cast<BYTE>(i * 7), 0};
  DDFillSurface(sheet, 0);
  for (int c = 0; c < 4; ++c) {
    for (int y = 0; y < 32; y += 2) DDFillRect(sheet, c * 32 + 4, y, 24, 2, 10 + c * 20 + y);
  }
}

// SDL's software blitter on the same work: 300 keyed blits from a 32-bit
// sheet, then a black surface blended over the screen.
struct SdlFrame {
  SDL_Surface* screen = SDL_CreateRGBSurfaceWithFormat(0, 640, 480, 32, SDL_PIXELFORMAT_XRGB8888);
  SDL_Surface* sheet = SDL_CreateRGBSurfaceWithFormat(0, 128, 32, 32, SDL_PIXELFORMAT_XRGB8888);
  SDL_Surface* black = SDL_CreateRGBSurfaceWithFormat(0, 640, 480, 32, SDL_PIXELFORMAT_XRGB8888);
  SdlFrame() {
    const Uint32 key = SDL_MapRGB(sheet->format, 255, 0, 255);
    SDL_FillRect(sheet, nullptr, key);
    for (int c = 0; c < 4; ++c) {
      for (int y = 0; y < 32; y += 2) {
        SDL_Rect r{c * 32 + 4, y, 24, 2};
        SDL_FillRect(sheet, &r, SDL_MapRGB(sheet->format, static_cast<Uint8>(10 + c * 20 + y), 40, 90));
      }
    }
    SDL_SetColorKey(sheet, SDL_TRUE, key);
    SDL_FillRect(screen, nullptr, SDL_MapRGB(screen->format, 3, 252, 21));
    SDL_FillRect(black, nullptr, SDL_MapRGB(black->format, 0, 0, 0));
    SDL_SetSurfaceBlendMode(black, SDL_BLENDMODE_BLEND);
    SDL_SetSurfaceAlphaMod(black, 75);
  }
  ~SdlFrame() {
    SDL_FreeSurface(black);
    SDL_FreeSurface(sheet);
    SDL_FreeSurface(screen);
  }
  void Draw(const std::vector<Spot>& spots) {
    for (const Spot& s : spots) {
      SDL_Rect src{s.cell * 32, 0, 32, 32};
      SDL_Rect dst{s.x, s.y, 32, 32};
      SDL_BlitSurface(sheet, &src, screen, &dst);
    }
    SDL_BlitSurface(black, nullptr, screen, nullptr);
  }
};

void BM_Draw(benchmark::State& state, const Mode m) {
  PlatformSetHeadless(true);
  PresenterSetDesktopBpp(m.bpp);
  SD table[SURFACE_TABLE_SIZE];
  if (!DDInit(m.d3d, nullptr, 640, 480, m.bpp, 0, m.windowMode, 1, 60, 0, table, g_SurfaceDef, SURFACE_TABLE_SIZE, 0)) {
    state.SkipWithError("the drawing layer does not open");
    return;
  }
  if (m.d3d) {
    DDSetTransmit(255, 0, 255);
  } else {
    g_dwColorKey = m.bpp == 8 ? 0 : m.bpp == 16 ? 0xF81F : 0xFF00FF;
  }
  SD sheet;
  DDCreateSurface(&sheet, 128, 32, 1, 0, DTMEMORYTYPE_VIDEO_RT, 0, 0);
  PrepareSprites(&sheet);
  DDFillSurface(&g_BackBuffer, 3);
  const std::vector<Spot> spots = Spots();
  SdlFrame sdl;
  std::chrono::steady_clock::duration spent{}, sdlSpent{};
  for (auto _ : state) {
    // SDL's frame, timed beside ours so that both see the same machine.
    const auto s0 = std::chrono::steady_clock::now();
    sdl.Draw(spots);
    sdlSpent += std::chrono::steady_clock::now() - s0;
    // The fade's first step (its snapshot) belongs to the frame before.
    DDResetFades();
    DDFadeOut(g_PaletteWork, 0, 255, 0, 0, 0, 45, g_Palette, false);
    const auto t0 = std::chrono::steady_clock::now();
    if (m.d3d) DDBeginSpriteBatch(0);
    for (const Spot& s : spots) DDBltFast(&g_BackBuffer, s.x, s.y, 32, 32, &sheet, s.cell * 32, 0, 1);
    if (m.d3d) DDEndSpriteBatch();
    DDFadeOut(g_PaletteWork, 0, 255, 0, 0, 0, 45, g_Palette, false);
    DDEndScene();
    spent += std::chrono::steady_clock::now() - t0;
    benchmark::ClobberMemory();
  }
  Result& r = g_results[m.name];
  r.ours = NsPerFrame(state, spent);
  r.sdl = NsPerFrame(state, sdlSpent);
  state.counters["ours_us"] = r.ours / 1000;
  state.counters["sdl_us"] = r.sdl / 1000;
  state.counters["speedup"] = r.sdl / r.ours;
  DDReleaseSD(&sheet);
  DDUnInit();
  PresenterResetForTests();
}

}  // namespace

int main(int argc, char** argv) {
  for (const Mode& m : kModes) benchmark::RegisterBenchmark((std::string("Frame/") + m.name).c_str(), BM_Draw, m);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (g_results.empty()) return 0;
  std::printf("\nframe of %d keyed 32x32 blits and a fade step, per mode, beside SDL_BlitSurface:\n", kBlits);
  std::printf("  %-8s %10s %10s %8s\n", "mode", "ours us", "SDL us", "speed-up");
  for (const Mode& m : kModes) {
    const auto it = g_results.find(m.name);
    if (it == g_results.end()) continue;
    std::printf("  %-8s %10.1f %10.1f %7.2fx\n", m.name, it->second.ours / 1000, it->second.sdl / 1000,
                it->second.sdl / it->second.ours);
  }
  return 0;
}
