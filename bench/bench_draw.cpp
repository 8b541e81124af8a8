// One full-screen 640 x 480 frame: 300 keyed 32 x 32 blits and one fade step,
// in every drawing mode, and the same work done by SDL's software blitter on
// surfaces of the mode's own pixel format (SDL_BlitSurface with a colour key,
// then the fade: a blended black surface, or at 8 bits a new display
// palette). Beside each frame, in the same run:
//  - the presenter's conversion of the finished frame into the window
//    texture's format (0x00RRGGBB), beside SDL blitting its screen onto a
//    surface of that format;
//  - the frame's memory floor: the bytes the frame reads and writes, moved as
//    plain copies (each blit's rows from the sheet, then the whole screen
//    from a snapshot of it, or at 8 bits the palette).
// Every level of the pixel kernels that the machine runs gets its own table;
// with --benchmark_repetitions=N the tables give the median of the N runs.
//
// Both sides run their frame once untimed just before the timed one, so that
// each finds its own pixels as warm as a game loop leaves them.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <numbers>
#include <string>
#include <vector>

#include "media/draw/blit.h"
#include "media/draw/device.h"
#include "media/draw/palette.h"
#include "platform/core/host.h"
#include "platform/gfx/presenter.h"
#include "platform/gfx/raster.h"

namespace {

constexpr int kBlits = 300;
constexpr int kIterations = 300;
constexpr int kFadeAngle = 45;  // the step timed: alpha 75 (3-D), factor 181 (2-D)

double Sine(int degrees) { return std::sin(degrees * std::numbers::pi / 180); }

struct Mode {
  const char* name;
  int d3d, bpp, windowMode;
  Uint32 sdlFormat;    // the back buffer's format
  PixelFormat format;  // the same, as the presenter is given it
};
const Mode kModes[] = {{"D3D32", 1, 32, 1, SDL_PIXELFORMAT_XRGB8888, PixelFormat::X8R8G8B8},
                       {"D3D16", 1, 16, 0, SDL_PIXELFORMAT_RGB565, PixelFormat::R5G6B5},
                       {"DD8", 0, 8, 0, SDL_PIXELFORMAT_INDEX8, PixelFormat::P8},
                       {"DD16", 0, 16, 0, SDL_PIXELFORMAT_RGB565, PixelFormat::R5G6B5},
                       {"DD32", 0, 32, 1, SDL_PIXELFORMAT_XRGB8888, PixelFormat::X8R8G8B8}};

const RasterLevel kLevels[] = {RasterLevel::Avx512, RasterLevel::Avx2, RasterLevel::Base};

// Where the blits land: a fixed scatter over the screen.
struct Spot {
  int x, y, cell;
};
std::vector<Spot> Spots() {
  std::vector<Spot> s;
  uint32_t r = 12345;
  for (int i = 0; i < kBlits; ++i) {
    r = r * 1103515245u + 12345u;
    s.push_back(
        Spot{static_cast<int>((r >> 8) % 608), static_cast<int>((r >> 16) % 448), static_cast<int>(r >> 28) % 4});
  }
  return s;
}

// Mean nanoseconds per frame of one run of a mode at one level, for the
// summary: the frame, SDL's frame, the presenter's conversion, SDL's, and
// the memory floor.
struct Result {
  double ours = 0, sdl = 0, present = 0, sdlPresent = 0, floor = 0;
};
// Every run of each level and mode, in order.
std::map<std::pair<RasterLevel, std::string>, std::vector<Result>> g_results;

double NsPerFrame(benchmark::State& state, std::chrono::steady_clock::duration spent) {
  return std::chrono::duration<double, std::nano>(spent).count() / static_cast<double>(state.iterations());
}

// Palette entry i: distinct colours, entry 0 the transparent colour (at the
// 2-D 16-bit display's precision there, as the mode keeps its palette).
PALETTEENTRY Entry(int i, bool precision16) {
  if (i == 0) return precision16 ? PALETTEENTRY{31, 0, 31, 0} : PALETTEENTRY{255, 0, 255, 0};
  const PALETTEENTRY e{static_cast<BYTE>(i), static_cast<BYTE>(255 - i), static_cast<BYTE>(i * 7), 0};
  return precision16 ? PALETTEENTRY{static_cast<BYTE>(e.peRed >> 3), static_cast<BYTE>(e.peGreen >> 2),
                                    static_cast<BYTE>(e.peBlue >> 3), 0}
                     : e;
}

// The sprite sheet: 4 cells of 32 x 32, each 24 columns of colour inside a
// transparent band of 4 columns on either side.
void PrepareSprites(const Mode& m, SD* sheet) {
  for (int i = 0; i < 256; ++i) g_Palette[i] = g_PaletteWork[i] = Entry(i, !m.d3d && m.bpp == 16);
  DDFillSurface(sheet, 0);
  for (int c = 0; c < 4; ++c) {
    for (int y = 0; y < 32; y += 2) DDFillRect(sheet, c * 32 + 4, y, 24, 2, 10 + c * 20 + y);
  }
}

// SDL's software blitter on the same work: 300 keyed blits from a sheet
// already in the screen's format (as an SDL program converts its pictures
// once), then the fade step: a black surface of the screen's format blended
// over it with the same alpha, or at 8 bits the blended display palette set.
struct SdlFrame {
  SDL_Surface* screen;
  SDL_Surface* sheet;
  SDL_Surface* black = nullptr;
  SDL_Surface* window;              // the window texture's format
  SDL_Palette* pictures = nullptr;  // the indexes' palette of screen and sheet (8 bits)
  SDL_Palette* display = nullptr;   // the palette the fade changes (8 bits)
  SDL_Color master[256];
  explicit SdlFrame(Uint32 format) {
    const int bpp = SDL_BITSPERPIXEL(format);
    screen = SDL_CreateRGBSurfaceWithFormat(0, 640, 480, bpp, format);
    sheet = SDL_CreateRGBSurfaceWithFormat(0, 128, 32, bpp, format);
    window = SDL_CreateRGBSurfaceWithFormat(0, 640, 480, 32, SDL_PIXELFORMAT_XRGB8888);
    SDL_SetSurfaceBlendMode(screen, SDL_BLENDMODE_NONE);
    for (int i = 0; i < 256; ++i) {
      const PALETTEENTRY e = Entry(i, false);
      master[i] = SDL_Color{e.peRed, e.peGreen, e.peBlue, 255};
    }
    auto colour = [&](int i) {
      return bpp == 8 ? static_cast<Uint32>(i) : SDL_MapRGB(sheet->format, master[i].r, master[i].g, master[i].b);
    };
    if (bpp == 8) {
      pictures = SDL_AllocPalette(256);
      display = SDL_AllocPalette(256);
      SDL_SetPaletteColors(pictures, master, 0, 256);
      SDL_SetSurfacePalette(screen, pictures);
      SDL_SetSurfacePalette(sheet, pictures);
    } else {
      black = SDL_CreateRGBSurfaceWithFormat(0, 640, 480, bpp, format);
      SDL_FillRect(black, nullptr, SDL_MapRGB(black->format, 0, 0, 0));
      SDL_SetSurfaceBlendMode(black, SDL_BLENDMODE_BLEND);
      SDL_SetSurfaceAlphaMod(black, 255 - static_cast<int>(255 * Sine(kFadeAngle)));
    }
    SDL_FillRect(sheet, nullptr, colour(0));
    for (int c = 0; c < 4; ++c) {
      for (int y = 0; y < 32; y += 2) {
        SDL_Rect r{c * 32 + 4, y, 24, 2};
        SDL_FillRect(sheet, &r, colour(10 + c * 20 + y));
      }
    }
    SDL_SetColorKey(sheet, SDL_TRUE, colour(0));
    SDL_FillRect(screen, nullptr, colour(3));
  }
  ~SdlFrame() {
    if (black) SDL_FreeSurface(black);
    SDL_FreeSurface(window);
    SDL_FreeSurface(sheet);
    SDL_FreeSurface(screen);
    if (pictures) SDL_FreePalette(pictures);
    if (display) SDL_FreePalette(display);
  }
  void Draw(const std::vector<Spot>& spots) {
    for (const Spot& s : spots) {
      SDL_Rect src{s.cell * 32, 0, 32, 32};
      SDL_Rect dst{s.x, s.y, 32, 32};
      SDL_BlitSurface(sheet, &src, screen, &dst);
    }
    if (black) {
      SDL_BlitSurface(black, nullptr, screen, nullptr);
    } else {
      const int f = static_cast<int>(256 * Sine(kFadeAngle));
      SDL_Color faded[256];
      for (int i = 0; i < 256; ++i) {
        faded[i] = SDL_Color{static_cast<Uint8>(master[i].r * f >> 8), static_cast<Uint8>(master[i].g * f >> 8),
                             static_cast<Uint8>(master[i].b * f >> 8), 255};
      }
      SDL_SetPaletteColors(display, faded, 0, 256);
    }
  }
  void Present() { SDL_BlitSurface(screen, nullptr, window, nullptr); }
};

// The frame's bytes as plain copies: each blit's rows from a sheet of the
// mode's depth, then a frame-sized snapshot onto the screen (the blended
// screen is read and written once) or, at 8 bits, the display palette.
struct FloorFrame {
  int bytes;
  std::vector<uint8_t> screen, snapshot, sheet;
  PALETTEENTRY palette[256] = {}, faded[256] = {};
  explicit FloorFrame(int bpp)
      : bytes(bpp / 8), screen(640 * 480 * bytes, 3), snapshot(640 * 480 * bytes, 5), sheet(128 * 32 * bytes, 7) {}
  // A blit's rows, each copied whole at once.
  template <int kRowBytes>
  void Blits(const std::vector<Spot>& spots) {
    const size_t pitch = 640 * static_cast<size_t>(bytes);
    for (const Spot& s : spots) {
      uint8_t* d = screen.data() + static_cast<size_t>(s.y) * pitch + static_cast<size_t>(s.x) * bytes;
      const uint8_t* from = sheet.data() + static_cast<size_t>(s.cell) * kRowBytes;
      for (int y = 0; y < 32; ++y) __builtin_memcpy(d + y * pitch, from + y * 4 * kRowBytes, kRowBytes);
    }
  }
  void Draw(const std::vector<Spot>& spots) {
    if (bytes == 1) Blits<32>(spots);
    if (bytes == 2) Blits<64>(spots);
    if (bytes == 4) Blits<128>(spots);
    if (bytes == 1) {
      std::memcpy(faded, palette, sizeof(palette));
    } else {
      std::memcpy(screen.data(), snapshot.data(), screen.size());
    }
    benchmark::DoNotOptimize(screen.data());
  }
};

// Our frame: the blits (in a sprite batch at 3-D, as the scenes draw), then
// the fade step at kFadeAngle. The fade's first step, which takes the 2-D
// snapshot, belongs to the frame before and is not part of it.
void OurFrame(const Mode& m, SD* sheet, const std::vector<Spot>& spots) {
  if (m.d3d) DDBeginSpriteBatch(0);
  for (const Spot& s : spots) DDBltFast(&g_BackBuffer, s.x, s.y, 32, 32, sheet, s.cell * 32, 0, 1);
  if (m.d3d) DDEndSpriteBatch();
  DDFadeOut(g_PaletteWork, 0, 255, 0, 0, 0, 90 - kFadeAngle, g_Palette, false);
  DDEndScene();
}

void StartFade() {
  DDResetFades();
  DDFadeOut(g_PaletteWork, 0, 255, 0, 0, 0, 90 - kFadeAngle, g_Palette, false);
}

void BM_Draw(benchmark::State& state, const Mode m, RasterLevel level) {
  PlatformSetHeadless(true);
  RasterSetLevel(level);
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
  PrepareSprites(m, &sheet);
  DDFillSurface(&g_BackBuffer, 3);
  const std::vector<Spot> spots = Spots();
  SdlFrame sdl(m.sdlFormat);
  FloorFrame floor(m.bpp);
  // The presenter reads the finished frame where the back end keeps it.
  const void* frameBits = nullptr;
  int framePitch = 0;
  {
    SDLockGuard lock;
    if (lock.Lock(&g_BackBuffer)) {
      frameBits = lock.m_pBits;
      framePitch = lock.m_nPitch * lock.m_nBytesPerPixel;
    }
  }
  if (!frameBits) {
    state.SkipWithError("the back buffer does not lock");
    return;
  }
  uint32_t palette[256];
  for (int i = 0; i < 256; ++i) {
    palette[i] =
        static_cast<uint32_t>(g_PaletteWork[i].peRed) << 16 | g_PaletteWork[i].peGreen << 8 | g_PaletteWork[i].peBlue;
  }
  std::vector<uint32_t> window(640 * 480);
  std::chrono::steady_clock::duration spent{}, sdlSpent{}, presentSpent{}, sdlPresentSpent{}, floorSpent{};
  for (auto _ : state) {
    // SDL's frame, timed beside ours so that both see the same machine.
    sdl.Draw(spots);
    const auto s0 = std::chrono::steady_clock::now();
    sdl.Draw(spots);
    sdlSpent += std::chrono::steady_clock::now() - s0;
    StartFade();
    OurFrame(m, &sheet, spots);
    StartFade();
    const auto t0 = std::chrono::steady_clock::now();
    OurFrame(m, &sheet, spots);
    spent += std::chrono::steady_clock::now() - t0;
    // The floor, warmed the same way.
    floor.Draw(spots);
    const auto f0 = std::chrono::steady_clock::now();
    floor.Draw(spots);
    floorSpent += std::chrono::steady_clock::now() - f0;
    // Both frames into the window texture's format.
    const auto p0 = std::chrono::steady_clock::now();
    PresenterConvert(frameBits, framePitch, 640, 480, m.format, palette, window.data());
    presentSpent += std::chrono::steady_clock::now() - p0;
    const auto q0 = std::chrono::steady_clock::now();
    sdl.Present();
    sdlPresentSpent += std::chrono::steady_clock::now() - q0;
    benchmark::ClobberMemory();
  }
  Result r;
  r.ours = NsPerFrame(state, spent);
  r.sdl = NsPerFrame(state, sdlSpent);
  r.present = NsPerFrame(state, presentSpent);
  r.sdlPresent = NsPerFrame(state, sdlPresentSpent);
  r.floor = NsPerFrame(state, floorSpent);
  g_results[{level, m.name}].push_back(r);
  state.counters["ours_us"] = r.ours / 1000;
  state.counters["sdl_us"] = r.sdl / 1000;
  state.counters["speedup"] = r.sdl / r.ours;
  state.counters["floor_us"] = r.floor / 1000;
  DDReleaseSD(&sheet);
  DDUnInit();
  PresenterResetForTests();
  RasterSetLevel(RasterMachineLevel());
}

// The median of one figure over the runs.
double Median(const std::vector<Result>& runs, double Result::*field) {
  std::vector<double> v;
  for (const Result& r : runs) v.push_back(r.*field);
  std::sort(v.begin(), v.end());
  return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

void PrintLevel(RasterLevel level) {
  bool header = false;
  for (const Mode& m : kModes) {
    const auto it = g_results.find({level, m.name});
    if (it == g_results.end()) continue;
    const std::vector<Result>& runs = it->second;
    if (!header) {
      std::printf("\n%s kernels: one frame (%d keyed 32x32 blits and a fade step) beside SDL, median of %zu run%s\n",
                  RasterLevelName(level), kBlits, runs.size(), runs.size() == 1 ? "" : "s");
      std::printf("  %-6s %-8s %10s %10s %9s\n", "mode", "row", "ours us", "SDL us", "speed-up");
      header = true;
    }
    const double ours = Median(runs, &Result::ours), sdl = Median(runs, &Result::sdl);
    const double present = Median(runs, &Result::present), sdlPresent = Median(runs, &Result::sdlPresent);
    const double floor = Median(runs, &Result::floor);
    std::printf("  %-6s %-8s %10.1f %10.1f %8.2fx\n", m.name, "frame", ours / 1000, sdl / 1000, sdl / ours);
    std::printf("  %-6s %-8s %10.1f %10.1f %8.2fx\n", m.name, "present", present / 1000, sdlPresent / 1000,
                sdlPresent / present);
    std::printf("  %-6s %-8s %10.1f %10s %9s  (the frame takes %.2fx the floor)\n", m.name, "floor", floor / 1000, "",
                "", ours / floor);
  }
}

}  // namespace

int main(int argc, char** argv) {
  for (RasterLevel level : kLevels) {
    if (level > RasterMachineLevel()) continue;
    for (const Mode& m : kModes) {
      const std::string name = std::string("Frame/") + RasterLevelName(level) + "/" + m.name;
      // A fixed count, so that each repetition is one run of the summary.
      benchmark::RegisterBenchmark(name.c_str(), BM_Draw, m, level)->Iterations(kIterations);
    }
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  for (RasterLevel level : kLevels) PrintLevel(level);
  return 0;
}
