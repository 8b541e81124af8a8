// The pixel kernels: the builds written for AVX-512 against the plain loops
// on random pixels, over widths around every register size, partial last
// steps and rows with room beyond them; the 16-bit channel maps over every
// pixel value of each layout.
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <vector>

#include "platform/gfx/pixel.h"
#include "platform/gfx/raster.h"

namespace {

// Every kernel call of a case writes one destination buffer of pixels of T;
// the source is read only.
template <typename T>
struct Pixels {
  std::vector<T> d, s;
};

// Values that hit the keys and alpha tests often: a few fixed ones mixed
// with random ones.
template <typename T>
std::vector<T> RandomPixels(std::mt19937& rng, size_t n, std::vector<T> common) {
  std::vector<T> v(n);
  for (T& p : v) p = (rng() & 3) ? common[rng() % common.size()] : static_cast<T>(rng());
  return v;
}

class WideKernels : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!RasterWideKernels()) GTEST_SKIP() << "the processor has no AVX-512";
  }
  void TearDown() override { RasterSetWideKernels(true); }

  // Runs `kernel(d, s, w, h, pitch)` over a rectangle of each size with the
  // plain loops and with the wide builds, from the same pixels, and expects
  // the same destination (also beyond the rectangle, which neither touches).
  template <typename T>
  void ExpectSameBothWays(const char* name, const std::vector<T>& common,
                          const std::function<void(T* d, const T* s, int w, int h, int pitch)>& kernel) {
    std::mt19937 rng(7);
    for (int w : {0, 1, 2, 7, 15, 16, 17, 31, 32, 33, 47, 63, 64, 65, 100, 129}) {
      for (int h : {1, 3}) {
        const int pitch = w + 5;
        const size_t n = static_cast<size_t>(pitch) * (h + 1);
        const std::vector<T> d0 = RandomPixels<T>(rng, n, common), s = RandomPixels<T>(rng, n, common);
        std::vector<T> plain = d0, wide = d0;
        RasterSetWideKernels(false);
        kernel(plain.data() + 1, s.data() + 2, w, h, pitch);
        RasterSetWideKernels(true);
        kernel(wide.data() + 1, s.data() + 2, w, h, pitch);
        ASSERT_EQ(wide, plain) << name << " width " << w << " height " << h;
      }
    }
  }
};

}  // namespace

TEST_F(WideKernels, KeyedCopiesMatchThePlainLoops) {
  ExpectSameBothWays<uint32_t>("keyed 32 (2-D key)", {0x00FF00FFu, 0x12FF00FFu, 0x00123456u},
                               [](uint32_t* d, const uint32_t* s, int w, int h, int p) {
                                 RectCopyKeyed32(d, p, s, p, w, h, 0xFF00FFu, 0xFFFFFFu);
                               });
  ExpectSameBothWays<uint32_t>("keyed 32 (alpha)", {0u, 0xFF123456u, 0x00FFFFFFu},
                               [](uint32_t* d, const uint32_t* s, int w, int h, int p) {
                                 RectCopyKeyed32(d, p, s, p, w, h, 0, 0xFF000000u);
                               });
  ExpectSameBothWays<uint32_t>("keyed 32 row", {0x00FF00FFu, 0x00123456u}, [](uint32_t* d, const uint32_t* s, int w, int, int) {
    RowCopyKeyed32(d, s, w, 0xFF00FFu, 0xFFFFFFu);
  });
}

TEST_F(WideKernels, AlphaBitCopiesMatchThePlainLoopsWithAndWithoutConversion) {
  for (bool to565 : {false, true}) {
    ExpectSameBothWays<uint16_t>(to565 ? "alpha 16 to 565" : "alpha 16", {0x0000, 0x7FFF, 0x8000, 0xFFFF},
                                 [to565](uint16_t* d, const uint16_t* s, int w, int h, int p) {
                                   RectCopyAlpha16(d, p, s, p, w, h, to565);
                                 });
    ExpectSameBothWays<uint16_t>("alpha 16 row", {0x0000, 0x8000, 0x83E0},
                                 [to565](uint16_t* d, const uint16_t* s, int w, int, int) {
                                   RowCopyAlpha16(d, s, w, to565);
                                 });
  }
}

TEST_F(WideKernels, BlendsTowardsAColourMatchThePlainLoops) {
  const std::vector<uint32_t> common = {0u, 0xFFFFFFFFu, 0x80808080u, 0x00FF00FFu};
  // Alpha 0 and 255 are the ends of the range; 75 is a fade step.
  for (const auto& [argb, a] : std::vector<std::pair<uint32_t, uint32_t>>{
           {0x00000000u, 1}, {0x4B000000u, 75}, {0xFE123456u, 254}, {0x80FFFFFFu, 128}, {0x00000000u, 0}, {0xFFABCDEFu, 255}}) {
    ExpectSameBothWays<uint32_t>("blend 32", common, [argb, a](uint32_t* d, const uint32_t*, int w, int h, int p) {
      RectBlendConst32(d, p, w, h, argb, a);
    });
  }
  for (uint32_t f : {0u, 1u, 181u, 255u, 256u}) {
    ExpectSameBothWays<uint32_t>("toward colour 32", common, [f](uint32_t* d, const uint32_t* s, int w, int h, int p) {
      RectTowardColor32(d, p, s, p, w, h, f, 0x12, 0xFF, 0x80);
    });
  }
}

TEST_F(WideKernels, ChannelMapsMatchThePlainLoops) {
  std::mt19937 rng(3);
  // Tables whose upper halves repeat the lower ones take the narrow lookup.
  for (int hiShift : {10, 11}) {
    for (bool repeat : {false, true}) {
      ChannelMap16 m{};
      m.hiShift = hiShift;
      for (int i = 0; i < 64; ++i) {
        m.hi[i] = static_cast<uint16_t>(repeat && i >= 32 ? m.hi[i - 32] : rng());
        m.mid[i] = static_cast<uint16_t>(repeat && i >= 32 ? m.mid[i - 32] : rng());
      }
      for (uint16_t& v : m.lo) v = static_cast<uint16_t>(rng());
      ExpectSameBothWays<uint16_t>("map 16", {0, 0xFFFF}, [&m](uint16_t* d, const uint16_t* s, int w, int h, int p) {
        RectMap16(d, p, s, p, w, h, m);
      });
      ExpectSameBothWays<uint16_t>("map 16 in place", {0, 0xFFFF}, [&m](uint16_t* d, const uint16_t*, int w, int h, int p) {
        RectMap16(d, p, d, p, w, h, m);
      });
    }
  }
}

TEST_F(WideKernels, WideningTablesMatchThePlainLoops) {
  std::mt19937 rng(11);
  for (int hiShift : {10, 11}) {
    ChannelWiden16 m{};
    m.hiShift = hiShift;
    for (uint32_t& v : m.hi) v = rng();
    for (uint32_t& v : m.mid) v = rng();
    for (uint32_t& v : m.lo) v = rng();
    // Each case's pixels are 16-bit; the results 32-bit.
    std::mt19937 px(2);
    for (int w : {0, 1, 15, 16, 17, 31, 32, 33, 63, 64, 65, 100}) {
      const int pitch = w + 3, h = 3;
      std::vector<uint16_t> s(static_cast<size_t>(pitch) * h);
      for (uint16_t& v : s) v = static_cast<uint16_t>(px());
      std::vector<uint32_t> plain(static_cast<size_t>(pitch) * h, 0x5A5A5A5Au), wide = plain;
      RasterSetWideKernels(false);
      RectWiden16(plain.data() + 1, pitch, s.data(), pitch, w, h - 1, m);
      RasterSetWideKernels(true);
      RectWiden16(wide.data() + 1, pitch, s.data(), pitch, w, h - 1, m);
      ASSERT_EQ(wide, plain) << "width " << w << " shift " << hiShift;
    }
  }
}

TEST(ChannelMaps, EveryPixelOfEachLayoutTakesEachChannelFromItsOwnLevel) {
  // A level function that tells the channels apart; the top bit of R5G6B5 is
  // red's and of X1R5G5B5 nobody's.
  auto level = [](int c, uint32_t v) { return (v * 7 + static_cast<uint32_t>(c) * 5 + 1); };
  for (PixelFormat f : {PixelFormat::R5G6B5, PixelFormat::X1R5G5B5, PixelFormat::A1R5G5B5}) {
    const PixelChannels ch = PixelFormatChannels(f);
    const uint32_t maxes[4] = {ch.maxR, ch.maxG, ch.maxB, ch.maxA};
    const int shifts[4] = {ch.shiftR, ch.shiftG, ch.shiftB, ch.shiftA};
    const ChannelMap16 m = MakeChannelMap16(ch, [&](int c, uint32_t v) { return level(c, v) % (maxes[c] + 1); });
    std::vector<uint16_t> all(65536);
    for (uint32_t p = 0; p < 65536; ++p) all[p] = static_cast<uint16_t>(p);
    for (bool wide : {false, true}) {
      if (wide && !RasterWideKernels()) continue;
      RasterSetWideKernels(wide);
      std::vector<uint16_t> out(65536);
      RectMap16(out.data(), 256, all.data(), 256, 256, 256, m);
      for (uint32_t p = 0; p < 65536; ++p) {
        uint32_t want = 0;
        for (int c = 0; c < 4; ++c) {
          if (maxes[c]) want |= level(c, (p >> shifts[c]) & maxes[c]) % (maxes[c] + 1) << shifts[c];
        }
        ASSERT_EQ(out[p], want) << PixelFormatName(f) << " pixel " << p << (wide ? " wide" : " plain");
      }
    }
    RasterSetWideKernels(true);
  }
}
