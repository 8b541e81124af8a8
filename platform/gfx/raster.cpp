/*
 * Sends the rectangle and row calls of raster.h through a table of function pointers that suits
 * the processor. The first use builds the shared State, which detects the machine's level and
 * picks its table; from then on a call loads the table pointer and jumps through it. A row call is
 * the rectangle kernel with height 1. The plain table is defined here too: its kernels step
 * through the rows and leave the pixels to the loops of raster_loops.h. RasterSetLevel swaps the
 * table for all threads, never above the machine's level.
 */
#include "platform/gfx/raster.h"

#include <atomic>
#include <cstring>

#include "platform/gfx/raster_kernels.h"
#include "platform/gfx/raster_loops.h"

namespace {

using namespace raster_loops;

// ---- the plain loops ----

void PlainCopyKeyed32(uint32_t* d, int dPitch, const uint32_t* s, int sPitch, int w, int h, uint32_t key,
                      uint32_t mask) {
  // The row offset is computed in size_t because an int product could overflow: row 40000 at a
  // pitch of 60000 is pixel 2400000000, above 2147483647. With h at 0 or below nothing is touched.
  for (int y = 0; y < h; ++y)
    KeyedRow(d + static_cast<size_t>(y) * dPitch, s + static_cast<size_t>(y) * sPitch, w, key, mask);
}

void PlainCopyKeyed16(uint16_t* d, int dPitch, const uint16_t* s, int sPitch, int w, int h, uint16_t key) {
  // The mask covers the whole pixel, so a pixel is skipped only when all 16 bits equal the key.
  for (int y = 0; y < h; ++y)
    KeyedRow(d + static_cast<size_t>(y) * dPitch, s + static_cast<size_t>(y) * sPitch, w, key, 0xFFFFu);
}

void PlainCopyKeyed8(uint8_t* d, int dPitch, const uint8_t* s, int sPitch, int w, int h, uint8_t key) {
  for (int y = 0; y < h; ++y)
    KeyedRow(d + static_cast<size_t>(y) * dPitch, s + static_cast<size_t>(y) * sPitch, w, key, 0xFFu);
}

bool PlainCopyOpaque32(uint32_t* d, int dPitch, const uint32_t* s, int sPitch, int w, int h) {
  uint32_t partial = 0;
  // The rows' results are or-ed together without an early exit: the rows after a partly
  // transparent texel still have to be copied.
  for (int y = 0; y < h; ++y)
    partial |= OpaqueRow(d + static_cast<size_t>(y) * dPitch, s + static_cast<size_t>(y) * sPitch, w);
  return partial != 0;
}

void PlainCopyAlpha16(uint16_t* d, int dPitch, const uint16_t* s, int sPitch, int w, int h, bool to565) {
  for (int y = 0; y < h; ++y)
    Alpha16Row(d + static_cast<size_t>(y) * dPitch, s + static_cast<size_t>(y) * sPitch, w, to565);
}

void PlainFill32(uint32_t* d, int n, uint32_t v) { FillRow(d, n, v); }
void PlainFill16(uint16_t* d, int n, uint16_t v) { FillRow(d, n, v); }
void PlainFill8(uint8_t* d, int n, uint8_t v) {
  // A negative n must not reach memset: cast to size_t, -1 would become the largest size there is.
  if (n > 0) std::memset(d, v, static_cast<size_t>(n));
}

void PlainBlendConst32(uint32_t* d, int dPitch, int w, int h, uint32_t argb, uint32_t a) {
  for (int y = 0; y < h; ++y) BlendConstRow(d + static_cast<size_t>(y) * dPitch, w, argb, a);
}

void PlainMap16(uint16_t* d, int dPitch, const uint16_t* s, int sPitch, int w, int h, const ChannelMap16& map) {
  for (int y = 0; y < h; ++y)
    TablesRow(d + static_cast<size_t>(y) * dPitch, s + static_cast<size_t>(y) * sPitch, w, map);
}

void PlainWiden16(uint32_t* d, int dPitch, const uint16_t* s, int sPitch, int w, int h, const ChannelWiden16& map) {
  for (int y = 0; y < h; ++y)
    TablesRow(d + static_cast<size_t>(y) * dPitch, s + static_cast<size_t>(y) * sPitch, w, map);
}

void PlainPalette8(uint32_t* d, int dPitch, const uint8_t* s, int sPitch, int w, int h, const uint32_t* palette) {
  for (int y = 0; y < h; ++y)
    PaletteRow(d + static_cast<size_t>(y) * dPitch, s + static_cast<size_t>(y) * sPitch, w, palette);
}

void PlainAnd32(uint32_t* d, int dPitch, const uint32_t* s, int sPitch, int w, int h, uint32_t mask) {
  for (int y = 0; y < h; ++y) AndRow(d + static_cast<size_t>(y) * dPitch, s + static_cast<size_t>(y) * sPitch, w, mask);
}

void PlainTowardColor32(uint32_t* d, int dPitch, const uint32_t* s, int sPitch, int w, int h, uint32_t f, uint32_t r,
                        uint32_t g, uint32_t b) {
  for (int y = 0; y < h; ++y) {
    TowardColorRow(d + static_cast<size_t>(y) * dPitch, s + static_cast<size_t>(y) * sPitch, w, f, r, g, b);
  }
}

// ---- the level in use ----

#if defined(__x86_64__)
RasterLevel MachineLevel() {
  // State may be built from another file's static initialiser, before the compiler's own processor
  // detection has run; the feature tests below need its result.
  __builtin_cpu_init();
  // Both features are required, since the AVX-512 kernels use F and BW. The highest level is
  // tested first because such a processor normally passes the AVX2 test as well.
  if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw")) return RasterLevel::Avx512;
  if (__builtin_cpu_supports("avx2")) return RasterLevel::Avx2;
  return RasterLevel::Base;
}
#else
RasterLevel MachineLevel() { return RasterLevel::Plain; }
#endif

const RasterKernels* KernelsOf(RasterLevel level) {
  switch (level) {
#if defined(__x86_64__)
    case RasterLevel::Base: return &kBaseKernels;
    case RasterLevel::Avx2: return &kAvx2Kernels;
    case RasterLevel::Avx512: return &kAvx512Kernels;
#endif
    // Serves Plain, and every level on processors other than x86-64, where the cases above are not
    // built.
    default: return &kPlainKernels;
  }
}

// Every kernel call reads the table once, so a change of level (the tests',
// the benchmark's) takes effect at the next call on every thread.
struct State {
  // Must stay the first member: the initialisers of level and kernels read it, and members are
  // initialised in the order of their declaration.
  const RasterLevel machine = MachineLevel();
  std::atomic<RasterLevel> level{machine};
  std::atomic<const RasterKernels*> kernels{KernelsOf(machine)};
};

// Built at the first call, once even when several threads arrive together, so kernels also work
// during static initialisation.
State& S() {
  static State s;
  return s;
}

// Relaxed order is enough: the tables are constants, so the pointer publishes no other data, and a
// thread that still sees the old table gets the same pixels from it.
const RasterKernels& K() { return *S().kernels.load(std::memory_order_relaxed); }

}  // namespace

const RasterKernels kPlainKernels = {
    .copyKeyed32 = PlainCopyKeyed32,
    .copyKeyed16 = PlainCopyKeyed16,
    .copyKeyed8 = PlainCopyKeyed8,
    .copyOpaque32 = PlainCopyOpaque32,
    .copyAlpha16 = PlainCopyAlpha16,
    .fill32 = PlainFill32,
    .fill16 = PlainFill16,
    .fill8 = PlainFill8,
    .blendConst32 = PlainBlendConst32,
    .map16 = PlainMap16,
    .widen16 = PlainWiden16,
    .palette8 = PlainPalette8,
    .and32 = PlainAnd32,
    .towardColor32 = PlainTowardColor32,
};

RasterLevel RasterMachineLevel() { return S().machine; }

RasterLevel RasterCurrentLevel() { return S().level.load(std::memory_order_relaxed); }

void RasterSetLevel(RasterLevel level) {
  State& s = S();
  // Relies on the enum's ascending order: Avx512 asked of an AVX2 machine gives Avx2. Without the
  // clamp a kernel could run instructions the processor lacks.
  if (level > s.machine) level = s.machine;
  s.level.store(level, std::memory_order_relaxed);
  // Stored apart from the level, so another thread may briefly see the new level with the old
  // table; kernel calls read the table alone.
  s.kernels.store(KernelsOf(level), std::memory_order_relaxed);
}

const char* RasterLevelName(RasterLevel level) {
  switch (level) {
    case RasterLevel::Plain: return "plain";
    case RasterLevel::Base: return "base";
    case RasterLevel::Avx2: return "AVX2";
    case RasterLevel::Avx512: return "AVX-512";
  }
  // Reached only by a value outside the enum.
  return "?";
}

void RectCopyKeyed32(uint32_t* d, int dPitch, const uint32_t* s, int sPitch, int w, int h, uint32_t key,
                     uint32_t mask) {
  // The key must have no bits outside the mask. With mask 0x00FFFFFF, key 0x0000FF00 skips the
  // pixel 0xFF00FF00, while key 0xFF00FF00 would match nothing and every pixel would be copied.
  K().copyKeyed32(d, dPitch, s, sPitch, w, h, key, mask);
}

void RectCopyKeyed16(uint16_t* d, int dPitch, const uint16_t* s, int sPitch, int w, int h, uint16_t key) {
  K().copyKeyed16(d, dPitch, s, sPitch, w, h, key);
}

void RectCopyKeyed8(uint8_t* d, int dPitch, const uint8_t* s, int sPitch, int w, int h, uint8_t key) {
  K().copyKeyed8(d, dPitch, s, sPitch, w, h, key);
}

void RowCopyKeyed32(uint32_t* d, const uint32_t* s, int n, uint32_t key, uint32_t mask) {
  // A pitch of 0 is fine for a single row: the offset of row 0 is 0 whatever the pitch. The other
  // row calls rely on the same.
  K().copyKeyed32(d, 0, s, 0, n, 1, key, mask);
}

void RowCopyKeyed16(uint16_t* d, const uint16_t* s, int n, uint16_t key) { K().copyKeyed16(d, 0, s, 0, n, 1, key); }

void RowCopyKeyed8(uint8_t* d, const uint8_t* s, int n, uint8_t key) { K().copyKeyed8(d, 0, s, 0, n, 1, key); }

bool RectCopyOpaque32(uint32_t* d, int dPitch, const uint32_t* s, int sPitch, int w, int h) {
  return K().copyOpaque32(d, dPitch, s, sPitch, w, h);
}

bool RowCopyOpaque32(uint32_t* d, const uint32_t* s, int n) { return K().copyOpaque32(d, 0, s, 0, n, 1); }

void RectCopyAlpha16(uint16_t* d, int dPitch, const uint16_t* s, int sPitch, int w, int h, bool to565) {
  // With to565, green 16 widens to 16 * 255 / 31 = 131 and reduces to (131 * 63 + 127) / 255 = 32.
  K().copyAlpha16(d, dPitch, s, sPitch, w, h, to565);
}

void RowCopyAlpha16(uint16_t* d, const uint16_t* s, int n, bool to565) { K().copyAlpha16(d, 0, s, 0, n, 1, to565); }

void RowFill32(uint32_t* d, int n, uint32_t v) { K().fill32(d, n, v); }

void RowFill16(uint16_t* d, int n, uint16_t v) { K().fill16(d, n, v); }

void RowFill8(uint8_t* d, int n, uint8_t v) { K().fill8(d, n, v); }

void RectBlendConst32(uint32_t* d, int dPitch, int w, int h, uint32_t argb, uint32_t a) {
  // For example colour byte 200 with a = 128 over 100 gives (25600 + 12700) / 255, rounded to 150.
  K().blendConst32(d, dPitch, w, h, argb, a);
}

void RectMap16(uint16_t* d, int dPitch, const uint16_t* s, int sPitch, int w, int h, const ChannelMap16& map) {
  // The middle index has six bits, so with 5-bit green its top bit is red's lowest.
  // MakeChannelTables masks it off, making entries i and i + 32 equal; tables filled by hand must
  // do the same.
  K().map16(d, dPitch, s, sPitch, w, h, map);
}

void RectWiden16(uint32_t* d, int dPitch, const uint16_t* s, int sPitch, int w, int h, const ChannelWiden16& map) {
  K().widen16(d, dPitch, s, sPitch, w, h, map);
}

void RectPalette8(uint32_t* d, int dPitch, const uint8_t* s, int sPitch, int w, int h, const uint32_t* palette) {
  // The palette needs an entry for each index that occurs in s, so 256 to cover any byte.
  K().palette8(d, dPitch, s, sPitch, w, h, palette);
}

void RectAnd32(uint32_t* d, int dPitch, const uint32_t* s, int sPitch, int w, int h, uint32_t mask) {
  K().and32(d, dPitch, s, sPitch, w, h, mask);
}

void RectTowardColor32(uint32_t* d, int dPitch, const uint32_t* s, int sPitch, int w, int h, uint32_t f, uint32_t r,
                       uint32_t g, uint32_t b) {
  // At f = 256 the snapshot's colour stays, at 0 it becomes the given colour. Level 100 towards
  // 200 with f = 64 gives (6400 + 38400) >> 8 = 175.
  K().towardColor32(d, dPitch, s, sPitch, w, h, f, r, g, b);
}
