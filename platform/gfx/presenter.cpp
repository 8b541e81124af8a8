/*
 * Keeps the newest submitted picture and converts it to 0x00RRGGBB only when someone reads it.
 * PresenterSubmit copies the raw pixels into a State shared under one mutex, numbers the frame and
 * wakes the main thread; PresenterShowNewFrame later converts it into the memory its caller
 * provides. Settings and minimise or show requests wait in the same State until
 * PresenterTakeSettings collects them. Chosen frames can also be written as PNG files during
 * submission.
 */
#include "platform/gfx/presenter.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

#include "platform/core/host.h"
#include "platform/gfx/png_write.h"
#include "platform/gfx/presenter_internal.h"
#include "platform/gfx/raster.h"
#include "platform/window/pump.h"

namespace {

struct Capture {
  bool parsed = false;
  std::string dir;
  std::vector<std::pair<uint64_t, uint64_t>> ranges;  // empty: every frame
  // Both ends of a range count. Without a directory nothing is captured, whatever the ranges say.
  bool Wants(uint64_t n) const {
    if (dir.empty()) return false;
    if (ranges.empty()) return true;
    for (const auto& r : ranges) {
      if (n >= r.first && n <= r.second) return true;
    }
    return false;
  }
};

struct State {
  std::mutex lock;
  PresenterFrame latest;  // the newest frame, raw
  bool haveFrame = false;
  uint64_t frames = 0;
  // Equal to frames when there is nothing new to show.
  uint64_t shown = 0;  // frame number the window shows
  PresenterSettings settings;
  int desktopBpp = 0;
  int windowRequest = 0;  // 1 minimise, 2 show normally
  Capture capture;
};

State& S() {
  static State* s = new State();  // outlives every thread that may present at exit
  return *s;
}

// Reads a comma-separated list of frame numbers and ranges: "5,10-20" gives (5,5) and (10,20).
// Frames are numbered from 1, so an item starting at 0 is dropped, as is a reversed range or one
// with no end, such as "7-", whose end parses as 0.
void ParseCapture(Capture& c) {
  c.parsed = true;
  c.dir = PlatformSetting("VELLUMTIDE_CAPTURE");
  std::string list = PlatformSetting("VELLUMTIDE_CAPTURE_FRAMES");
  size_t i = 0;
  while (i < list.size()) {
    size_t end = list.find(',', i);
    if (end == std::string::npos) end = list.size();
    std::string item = list.substr(i, end - i);
    i = end + 1;
    if (item.empty()) continue;
    size_t dash = item.find('-');
    char* stop = nullptr;
    uint64_t a = std::strtoull(item.c_str(), &stop, 10);
    uint64_t b = a;
    if (dash != std::string::npos) b = std::strtoull(item.c_str() + dash + 1, &stop, 10);
    if (a > 0 && b >= a) c.ranges.emplace_back(a, b);
  }
}

}  // namespace

// pitch is in bytes but outPitch is in pixels, and an outPitch of 0 or less means rows without
// gaps. Indexed pixels with no palette come out black.
void PresenterConvert(const void* bits, int pitch, int width, int height, PixelFormat format, const uint32_t* palette,
                      uint32_t* out, int outPitch) {
  if (outPitch <= 0) outPitch = width;
  switch (format) {
    case PixelFormat::P8: {
      uint32_t colours[256] = {};
      if (palette) {
        for (int i = 0; i < 256; ++i) colours[i] = palette[i] & 0x00FFFFFFu;
      }
      RectPalette8(out, outPitch, static_cast<const uint8_t*>(bits), pitch, width, height, colours);
      break;
    }
    case PixelFormat::X8R8G8B8:
    case PixelFormat::A8R8G8B8:
      RectAnd32(out, outPitch, static_cast<const uint32_t*>(bits), pitch / 4, width, height, 0x00FFFFFFu);
      break;
    default: {
      // Each channel widened on its own, into its byte of 0x00RRGGBB.
      const PixelChannels ch = PixelFormatChannels(format);
      const uint32_t maxes[3] = {ch.maxR, ch.maxG, ch.maxB};
      const ChannelWiden16 widen = MakeChannelTables<uint32_t>(
          ch, [&](int c, uint32_t level) { return c < 3 ? ExpandChannel(level, maxes[c]) << (16 - 8 * c) : 0u; });
      RectWiden16(out, outPitch, static_cast<const uint16_t*>(bits), pitch / 2, width, height, widen);
      break;
    }
  }
}

void PresenterFrame::ToRgb(std::vector<uint32_t>& out) const {
  out.resize(static_cast<size_t>(width) * height);
  PresenterConvert(pixels.data(), pitch, width, height, format, palette, out.data());
}

void PresenterConfigure(const PresenterSettings& settings) {
  PresenterHookPump();
  {
    std::lock_guard<std::mutex> hold(S().lock);
    S().settings = settings;
  }
  // Woken after the lock is released, so the main thread need not wait for it.
  WakeMainThread();
}

PresenterSettings PresenterCurrentSettings() {
  std::lock_guard<std::mutex> hold(S().lock);
  return S().settings;
}

// The caller may reuse its memory on return, since the rows are copied here. They are packed
// without padding: a 100-pixel wide 16-bit frame is stored with a pitch of 200 whatever the source
// pitch.
void PresenterSubmit(const void* bits, int pitch, int width, int height, PixelFormat format, const uint32_t* palette) {
  if (!bits || width <= 0 || height <= 0 || PixelFormatBytes(format) == 0) return;
  PresenterHookPump();
  State& s = S();
  PresenterFrame copy;
  uint64_t number;
  bool capture;
  {
    std::lock_guard<std::mutex> hold(s.lock);
    PresenterFrame& f = s.latest;
    const size_t rowBytes = static_cast<size_t>(width) * PixelFormatBytes(format);
    f.pixels.resize(rowBytes * height);
    for (int y = 0; y < height; ++y) {
      std::memcpy(f.pixels.data() + rowBytes * y, static_cast<const uint8_t*>(bits) + static_cast<size_t>(pitch) * y,
                  rowBytes);
    }
    f.pitch = static_cast<int>(rowBytes);
    f.width = width;
    f.height = height;
    f.format = format;
    // Without a palette the one from an earlier frame stays.
    if (palette) std::memcpy(f.palette, palette, sizeof(f.palette));
    s.haveFrame = true;
    number = ++s.frames;
    if (!s.capture.parsed) ParseCapture(s.capture);
    capture = s.capture.Wants(number);
    // The copy lets the slow conversion and file writing run after the lock is released, while
    // other threads may already replace the latest frame.
    if (capture) copy = f;
  }
  WakeMainThread();
  if (capture) {
    std::vector<uint32_t> rgb;
    copy.ToRgb(rgb);
    char name[32];
    std::snprintf(name, sizeof(name), "/frame_%06llu.png", static_cast<unsigned long long>(number));
    if (!WritePngRgb(S().capture.dir + name, rgb.data(), copy.width, copy.height)) {
      std::fprintf(stderr, "capture: cannot write %s%s\n", S().capture.dir.c_str(), name);
    }
  }
}

int PresenterDesktopBpp() {
  {
    std::lock_guard<std::mutex> hold(S().lock);
    // A depth set through PresenterSetDesktopBpp wins; 0 means none was set, and the display is
    // then asked outside the lock.
    if (S().desktopBpp) return S().desktopBpp;
  }
  return PlatformHeadless() ? 32 : PresenterDisplayBpp();
}

void PresenterMinimize() {
  {
    std::lock_guard<std::mutex> hold(S().lock);
    // Only one request is held, so a later one replaces an earlier one not yet taken.
    S().windowRequest = 1;
  }
  WakeMainThread();
}

void PresenterShowNormal() {
  {
    std::lock_guard<std::mutex> hold(S().lock);
    S().windowRequest = 2;
  }
  WakeMainThread();
}

void PresenterTakeSettings(PresenterSettings& settings, int& windowRequest) {
  State& s = S();
  std::lock_guard<std::mutex> hold(s.lock);
  settings = s.settings;
  windowRequest = s.windowRequest;
  // Cleared on reading so that each request is delivered once, while the settings stay for the
  // next call.
  s.windowRequest = 0;
}

bool PresenterShowNewFrame(const std::function<uint32_t*(int width, int height, int* pitch)>& target) {
  State& s = S();
  std::lock_guard<std::mutex> hold(s.lock);
  // Frames submitted between two calls are skipped: with shown at 3 and frames at 5, frame 5 is
  // drawn and 4 never is.
  if (!s.haveFrame || s.shown == s.frames) return false;
  s.shown = s.frames;
  const PresenterFrame& f = s.latest;
  int pitch = 0;
  // target runs with the lock held and the mutex is not recursive, so it must not call presenter
  // functions that take the lock.
  uint32_t* out = target(f.width, f.height, &pitch);
  if (!out) return false;
  PresenterConvert(f.pixels.data(), f.pitch, f.width, f.height, f.format, f.palette, out, pitch);
  return true;
}

// Leaves the outputs untouched when no frame has arrived. Conversion works on a private copy,
// keeping the lock short.
bool PresenterLastFrame(std::vector<uint32_t>& xrgb, int& width, int& height) {
  PresenterFrame f;
  {
    std::lock_guard<std::mutex> hold(S().lock);
    if (!S().haveFrame) return false;
    f = S().latest;
  }
  f.ToRgb(xrgb);
  width = f.width;
  height = f.height;
  return true;
}

uint64_t PresenterFrameCount() {
  std::lock_guard<std::mutex> hold(S().lock);
  return S().frames;
}

void PresenterSetDesktopBpp(int bpp) {
  std::lock_guard<std::mutex> hold(S().lock);
  S().desktopBpp = bpp;
}

void PresenterResetForTests() {
  std::lock_guard<std::mutex> hold(S().lock);
  State& s = S();
  s.latest = PresenterFrame();
  s.haveFrame = false;
  s.frames = 0;
  s.shown = 0;
  s.settings = PresenterSettings();
  s.desktopBpp = 0;
  s.windowRequest = 0;
  // Marks the capture settings unparsed, so the next submission reads them again.
  s.capture = Capture();
}
