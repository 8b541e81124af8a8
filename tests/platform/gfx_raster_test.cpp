// The pixel kernels: the build of every level this machine runs against the
// plain loops, on random pixels, over widths around every register size,
// partial last steps and rows with room beyond them; the 16-bit tables and
// conversions over every pixel value.
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <vector>

#include "platform/gfx/pixel.h"
#include "platform/gfx/raster.h"

namespace {

// The levels above the plain loops that this machine runs.
std::vector<RasterLevel> FastLevels() {
  // Relies on the enum being ordered from the plain loops upwards. On a machine that runs nothing
  // above them the list is empty, and the comparisons by level have nothing to do.
  std::vector<RasterLevel> v;
  for (RasterLevel l : {RasterLevel::Base, RasterLevel::Avx2, RasterLevel::Avx512}) {
    if (l <= RasterMachineLevel()) v.push_back(l);
  }
  return v;
}

// Values that hit the keys and alpha tests often: a few fixed ones mixed
// with random ones.
template <typename T>
std::vector<T> RandomPixels(std::mt19937& rng, size_t n, const std::vector<T>& common) {
  std::vector<T> v(n);
  // Three pixels in four come from the common list, the rest are random. The list must not be
  // empty, because its size is the divisor.
  for (T& p : v) p = (rng() & 3) ? common[rng() % common.size()] : static_cast<T>(rng());
  return v;
}

// One pitch, in elements, serves source and destination. The int carries whatever a kernel
// reports, so that it can be compared too; kernels that report nothing return 0.
template <typename T>
using Kernel = std::function<int(T* d, const T* s, int w, int h, int pitch)>;

// The helpers take the plain loops' output as the reference and switch the process-wide level as
// they go. They show that the levels agree, not that the plain loops are right; the ChannelMaps
// test checks that separately for the channel maps.
class EveryLevel : public ::testing::Test {
 protected:
  // Also runs when a failed assertion leaves a helper early, so no test hands a forced level to
  // the next one.
  void TearDown() override { RasterSetLevel(RasterMachineLevel()); }

  // Runs `kernel(d, s, w, h, pitch)` over a rectangle of each size with the
  // plain loops and at each level, from the same pixels, and expects the
  // same destination (also beyond the rectangle, which none touches) and the
  // same result.
  template <typename T>
  void ExpectSameAsPlain(const char* name, const std::vector<T>& common, const Kernel<T>& kernel) {
    // A fixed seed gives the same pixels on every run, so a reported width and level can be
    // reproduced.
    std::mt19937 rng(7);
    for (int w : {0, 1, 2, 3, 4, 5, 7, 8, 9, 15, 16, 17, 31, 32, 33, 47, 63, 64, 65, 100, 129}) {
      for (int h : {1, 3}) {
        // Five spare elements follow each row and one spare row follows the rectangle. For width
        // 16 and height 3 the pitch is 21 and the buffer holds 84 elements.
        const int pitch = w + 5;
        const size_t n = static_cast<size_t>(pitch) * (h + 1);
        const std::vector<T> d0 = RandomPixels<T>(rng, n, common), s = RandomPixels<T>(rng, n, common);
        std::vector<T> plain = d0;
        RasterSetLevel(RasterLevel::Plain);
        // Starting one element into the destination and two into the source keeps the two at
        // different offsets, so a kernel cannot count on aligned rows. The element before the
        // destination is also a guard.
        const int want = kernel(plain.data() + 1, s.data() + 2, w, h, pitch);
        for (RasterLevel level : FastLevels()) {
          std::vector<T> got = d0;
          RasterSetLevel(level);
          ASSERT_EQ(kernel(got.data() + 1, s.data() + 2, w, h, pitch), want)
              << name << " at " << RasterLevelName(level) << ", width " << w << " height " << h;
          // Compares the whole buffer, including the gaps between rows and the spare row, so a
          // register-wide store past the width is caught even when the rectangle itself is right.
          ASSERT_EQ(got, plain) << name << " at " << RasterLevelName(level) << ", width " << w << " height " << h;
        }
      }
    }
  }

  // Runs `kernel(out, in)` over a 256 x 256 frame of every 16-bit value with
  // the plain loops and at each level, and expects the same frame.
  template <typename T>
  void ExpectEveryValueAsPlain(const char* name, const std::function<void(T* out, const uint16_t* in)>& kernel) {
    std::vector<uint16_t> all(65536);
    for (uint32_t p = 0; p < 65536; ++p) all[p] = static_cast<uint16_t>(p);
    // Both frames start from the same pattern, so pixels a kernel leaves alone compare equal, and
    // one that only some level writes shows up. For 16-bit pixels the cast leaves 0x5A5A.
    std::vector<T> plain(65536, static_cast<T>(0x5A5A5A5Au));
    RasterSetLevel(RasterLevel::Plain);
    kernel(plain.data(), all.data());
    for (RasterLevel level : FastLevels()) {
      std::vector<T> got(65536, static_cast<T>(0x5A5A5A5Au));
      RasterSetLevel(level);
      kernel(got.data(), all.data());
      for (uint32_t p = 0; p < 65536; ++p) {
        // Compared one by one so that a failure names the pixel value, which is the same as its
        // position.
        ASSERT_EQ(got[p], plain[p]) << name << " at " << RasterLevelName(level) << ", pixel " << p;
      }
    }
  }
};

}  // namespace

TEST_F(EveryLevel, KeyedCopiesMatchThePlainLoops) {
  ExpectSameAsPlain<uint32_t>("keyed 32 (2-D key)", {0x00FF00FFu, 0x12FF00FFu, 0x00123456u},
                              [](uint32_t* d, const uint32_t* s, int w, int h, int p) {
                                // The mask leaves the top byte out of the comparison: 0x12FF00FF &
                                // 0xFFFFFF is 0xFF00FF and counts as the key, just as 0x00FF00FF
                                // does.
                                RectCopyKeyed32(d, p, s, p, w, h, 0xFF00FFu, 0xFFFFFFu);
                                return 0;
                              });
  ExpectSameAsPlain<uint32_t>("keyed 32 (alpha)", {0u, 0xFF123456u, 0x00FFFFFFu},
                              [](uint32_t* d, const uint32_t* s, int w, int h, int p) {
                                // With a key of 0 under the alpha mask, only the top byte decides:
                                // 0x00FFFFFF matches in spite of its colour, and 0xFF123456 does
                                // not.
                                RectCopyKeyed32(d, p, s, p, w, h, 0, 0xFF000000u);
                                return 0;
                              });
  // The row kernels get no height, so they work on the first row only; the rows below must come
  // out unchanged for every height.
  ExpectSameAsPlain<uint32_t>("keyed 32 row", {0x00FF00FFu, 0x00123456u},
                              [](uint32_t* d, const uint32_t* s, int w, int, int) {
                                RowCopyKeyed32(d, s, w, 0xFF00FFu, 0xFFFFFFu);
                                return 0;
                              });
  ExpectSameAsPlain<uint16_t>("keyed 16", {0xF81F, 0xF81E, 0x0000},
                              [](uint16_t* d, const uint16_t* s, int w, int h, int p) {
                                // 0xF81E is one bit away from the key, so a comparison that is not
                                // exact in the lowest bit gives a different picture.
                                RectCopyKeyed16(d, p, s, p, w, h, 0xF81F);
                                return 0;
                              });
  // The two common values differ only in the top bit, which is the alpha bit in A1R5G5B5, and only
  // 0x7C1F is the key.
  ExpectSameAsPlain<uint16_t>("keyed 16 row", {0x7C1F, 0xFC1F}, [](uint16_t* d, const uint16_t* s, int w, int, int) {
    RowCopyKeyed16(d, s, w, 0x7C1F);
    return 0;
  });
  ExpectSameAsPlain<uint8_t>("keyed 8", {0, 1, 255}, [](uint8_t* d, const uint8_t* s, int w, int h, int p) {
    RectCopyKeyed8(d, p, s, p, w, h, 0);
    return 0;
  });
  ExpectSameAsPlain<uint8_t>("keyed 8 row", {0, 200, 201}, [](uint8_t* d, const uint8_t* s, int w, int, int) {
    RowCopyKeyed8(d, s, w, 200);
    return 0;
  });
}

TEST_F(EveryLevel, OpaqueCopiesMatchThePlainLoopsAndTellPartialAlpha) {
  // Mostly 0 and 255, so that many rectangles have no partial alpha at all.
  const std::vector<uint32_t> binary = {0u, 0xFF123456u, 0x00FFFFFFu, 0xFFFFFFFFu};
  ExpectSameAsPlain<uint32_t>("opaque 32", binary, [](uint32_t* d, const uint32_t* s, int w, int h, int p) {
    // The kernel tells whether it met an alpha that is neither 0 nor 255. Returning that as the
    // int has it compared with the plain loops' answer along with the pixels.
    return static_cast<int>(RectCopyOpaque32(d, p, s, p, w, h));
  });
  ExpectSameAsPlain<uint32_t>(
      "opaque 32 row", {0u, 0xFF000000u, 0x80FFFFFFu},
      [](uint32_t* d, const uint32_t* s, int w, int, int) { return static_cast<int>(RowCopyOpaque32(d, s, w)); });
  // A single partial texel anywhere in a rectangle of opaque ones.
  for (RasterLevel level : FastLevels()) {
    RasterSetLevel(level);
    // A width of 37 is no multiple of 4, 8 or 16, so the partial texel moves through full register
    // steps and through the leftover pixels at the end of the row. It sits in the second row, so
    // an answer taken from the first row alone would fail.
    for (int at = 0; at < 37; ++at) {
      std::vector<uint32_t> s(37 * 2, 0xFF102030u), d(37 * 2, 0);
      // Alpha 1 is the smallest partial value. The same texel with alpha 0 must then give false,
      // since fully clear is not partial.
      s[37 + at] = 0x01102030u;
      EXPECT_TRUE(RectCopyOpaque32(d.data(), 37, s.data(), 37, 37, 2)) << RasterLevelName(level) << " at " << at;
      s[37 + at] = 0x00102030u;
      EXPECT_FALSE(RectCopyOpaque32(d.data(), 37, s.data(), 37, 37, 2)) << RasterLevelName(level) << " at " << at;
    }
  }
}

TEST_F(EveryLevel, AlphaBitCopiesMatchThePlainLoopsWithAndWithoutConversion) {
  for (bool to565 : {false, true}) {
    // 0x7FFF and 0x8000 lie on either side of the alpha bit: every colour bit without it, and the
    // bit alone.
    ExpectSameAsPlain<uint16_t>(to565 ? "alpha 16 to 565" : "alpha 16", {0x0000, 0x7FFF, 0x8000, 0xFFFF},
                                [to565](uint16_t* d, const uint16_t* s, int w, int h, int p) {
                                  RectCopyAlpha16(d, p, s, p, w, h, to565);
                                  return 0;
                                });
    // 0x83E0 is the alpha bit with full five-bit green, the channel that has six bits in 565.
    ExpectSameAsPlain<uint16_t>("alpha 16 row", {0x0000, 0x8000, 0x83E0},
                                [to565](uint16_t* d, const uint16_t* s, int w, int, int) {
                                  RowCopyAlpha16(d, s, w, to565);
                                  return 0;
                                });
    ExpectEveryValueAsPlain<uint16_t>(
        to565 ? "every texel to 565" : "every texel",
        [to565](uint16_t* out, const uint16_t* in) { RectCopyAlpha16(out, 256, in, 256, 256, 256, to565); });
  }
}

TEST_F(EveryLevel, FillsMatchThePlainLoops) {
  // Fills read no source and get no height. Their 32-bit and 16-bit values have bytes that all
  // differ, so a fill repeating the wrong byte or half would show.
  ExpectSameAsPlain<uint32_t>("fill 32", {0u}, [](uint32_t* d, const uint32_t*, int w, int, int) {
    RowFill32(d, w, 0x12345678u);
    return 0;
  });
  ExpectSameAsPlain<uint16_t>("fill 16", {0}, [](uint16_t* d, const uint16_t*, int w, int, int) {
    RowFill16(d, w, 0xABCD);
    return 0;
  });
  ExpectSameAsPlain<uint8_t>("fill 8", {0}, [](uint8_t* d, const uint8_t*, int w, int, int) {
    RowFill8(d, w, 0x5A);
    return 0;
  });
}

TEST_F(EveryLevel, BlendsTowardsAColourMatchThePlainLoops) {
  const std::vector<uint32_t> common = {0u, 0xFFFFFFFFu, 0x80808080u, 0x00FF00FFu};
  // Alpha 0 and 255 are the ends of the range; 75 is a fade step.
  for (const auto& [argb, a] : std::vector<std::pair<uint32_t, uint32_t>>{{0x00000000u, 1},
                                                                          {0x4B000000u, 75},
                                                                          {0xFE123456u, 254},
                                                                          {0x80FFFFFFu, 128},
                                                                          {0x00000000u, 0},
                                                                          {0xFFABCDEFu, 255}}) {
    // The weight is passed apart from the colour. In most pairs it equals the top byte, as 0x4B is
    // 75, but the first pair has a top byte of 0 and a weight of 1.
    ExpectSameAsPlain<uint32_t>("blend 32", common, [argb, a](uint32_t* d, const uint32_t*, int w, int h, int p) {
      RectBlendConst32(d, p, w, h, argb, a);
      return 0;
    });
  }
  // The factor goes up to 256, which no longer fits in a byte, so both 255 and 256 are tried.
  for (uint32_t f : {0u, 1u, 181u, 255u, 256u}) {
    ExpectSameAsPlain<uint32_t>("toward colour 32", common, [f](uint32_t* d, const uint32_t* s, int w, int h, int p) {
      RectTowardColor32(d, p, s, p, w, h, f, 0x12, 0xFF, 0x80);
      return 0;
    });
  }
}

TEST_F(EveryLevel, ChannelMapsMatchThePlainLoops) {
  std::mt19937 rng(3);
  // Tables whose upper halves repeat the lower ones take the narrow lookup;
  // bytes that are zero in a whole table are not looked up.
  for (int hiShift : {10, 11}) {
    // Shape 0 is random throughout, shape 1 repeats the lower half of the high and middle tables,
    // and shape 2 leaves one byte zero in the whole high table and the other in the whole low
    // table.
    for (int shape = 0; shape < 3; ++shape) {
      const bool repeat = shape == 1;
      const uint16_t keep = shape == 2 ? 0xFF00 : 0xFFFF;
      ChannelMap16 m{};
      m.hiShift = hiShift;
      for (int i = 0; i < 64; ++i) {
        // In shape 1, entry 40 is a copy of entry 8. The mask applies to fresh random values only,
        // which is enough because shape 1 keeps all 16 bits.
        m.hi[i] = static_cast<uint16_t>(repeat && i >= 32 ? m.hi[i - 32] : rng() & keep);
        m.mid[i] = static_cast<uint16_t>(repeat && i >= 32 ? m.mid[i - 32] : rng());
      }
      // The low table gets the byte that the high table gives up: a keep of 0xFF00 makes this mask
      // 0x00FF, while a keep of 0xFFFF leaves all 16 bits.
      for (uint16_t& v : m.lo) v = static_cast<uint16_t>(rng() & (keep ^ 0xFFFF ? 0x00FF : 0xFFFF));
      ExpectSameAsPlain<uint16_t>("map 16", {0, 0xFFFF}, [&m](uint16_t* d, const uint16_t* s, int w, int h, int p) {
        RectMap16(d, p, s, p, w, h, m);
        return 0;
      });
      // Source and destination are the same pixels here, so each step must read its pixels before
      // it stores over them.
      ExpectSameAsPlain<uint16_t>("map 16 in place", {0, 0xFFFF},
                                  [&m](uint16_t* d, const uint16_t*, int w, int h, int p) {
                                    RectMap16(d, p, d, p, w, h, m);
                                    return 0;
                                  });
      ExpectEveryValueAsPlain<uint16_t>("map 16, every value", [&m](uint16_t* out, const uint16_t* in) {
        RectMap16(out, 256, in, 256, 256, 256, m);
      });
    }
  }
}

TEST_F(EveryLevel, ChannelMapsOfEachLayoutMatchThePlainLoops) {
  // The maps the fades and blended fills make: each channel's result at its
  // own place (the builds take a shorter way for them).
  std::mt19937 rng(9);
  for (PixelFormat f : {PixelFormat::R5G6B5, PixelFormat::X1R5G5B5, PixelFormat::A1R5G5B5}) {
    const PixelChannels ch = PixelFormatChannels(f);
    const uint32_t maxes[4] = {ch.maxR, ch.maxG, ch.maxB, ch.maxA};
    // The results are drawn once and then looked up, so the map gets the same answer for a channel
    // and value however often or in whatever order it asks. Sixty-four columns are enough for
    // six-bit green.
    uint32_t levels[4][64];
    for (auto& row : levels) {
      for (uint32_t& v : row) v = rng();
    }
    // The remainder keeps a result inside its channel: a maximum of 63 gives % 64. A channel that
    // the layout lacks has a maximum of 0, and % 1 is then 0.
    const ChannelMap16 m = MakeChannelMap16(ch, [&](int c, uint32_t v) { return levels[c][v] % (maxes[c] + 1); });
    ExpectEveryValueAsPlain<uint16_t>(
        PixelFormatName(f), [&m](uint16_t* out, const uint16_t* in) { RectMap16(out, 256, in, 256, 256, 256, m); });
    ExpectSameAsPlain<uint16_t>("layout map in place", {0, 0xFFFF},
                                [&m](uint16_t* d, const uint16_t*, int w, int h, int p) {
                                  RectMap16(d, p, d, p, w, h, m);
                                  return 0;
                                });
  }
}

// Source and destination have different pixel types, which the shared rectangle helper cannot
// express, so the sweep over widths is written out here.
TEST_F(EveryLevel, WideningTablesMatchThePlainLoops) {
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
      // Only two of the three rows are converted. The last row, the gaps, and the element before
      // the first pixel keep their pattern and show stray writes.
      const int pitch = w + 3, h = 3;
      std::vector<uint16_t> s(static_cast<size_t>(pitch) * h);
      for (uint16_t& v : s) v = static_cast<uint16_t>(px());
      std::vector<uint32_t> plain(static_cast<size_t>(pitch) * h, 0x5A5A5A5Au);
      RasterSetLevel(RasterLevel::Plain);
      RectWiden16(plain.data() + 1, pitch, s.data(), pitch, w, h - 1, m);
      for (RasterLevel level : FastLevels()) {
        std::vector<uint32_t> got(static_cast<size_t>(pitch) * h, 0x5A5A5A5Au);
        RasterSetLevel(level);
        RectWiden16(got.data() + 1, pitch, s.data(), pitch, w, h - 1, m);
        ASSERT_EQ(got, plain) << RasterLevelName(level) << ", width " << w << " shift " << hiShift;
      }
    }
    ExpectEveryValueAsPlain<uint32_t>("widen 16, every value", [&m](uint32_t* out, const uint16_t* in) {
      RectWiden16(out, 256, in, 256, 256, 256, m);
    });
  }
}

TEST_F(EveryLevel, PaletteAndMaskConversionsMatchThePlainLoops) {
  std::vector<uint32_t> palette(256);
  std::mt19937 rng(5);
  for (uint32_t& c : palette) c = rng();
  // The indexes are the bytes of 16-bit values here: every one of them.
  ExpectEveryValueAsPlain<uint32_t>("palette 8", [&palette](uint32_t* out, const uint16_t* in) {
    // The frame takes 65536 bytes, which is the first 32768 values; their low bytes alone run
    // through all 256 indexes.
    RectPalette8(out, 256, reinterpret_cast<const uint8_t*>(in), 256, 256, 256, palette.data());
  });
  ExpectSameAsPlain<uint32_t>("and 32", {0u, 0xFFFFFFFFu}, [](uint32_t* d, const uint32_t* s, int w, int h, int p) {
    RectAnd32(d, p, s, p, w, h, 0x00FFFFFFu);
    return 0;
  });
}

// Works without the fixture, so the first check holds only because the tests that force a level
// put the machine's back afterwards.
TEST(RasterLevels, TheMachineLevelIsInUseAndLowerOnesCanBeForced) {
  EXPECT_EQ(RasterCurrentLevel(), RasterMachineLevel());
  RasterSetLevel(RasterLevel::Plain);
  EXPECT_EQ(RasterCurrentLevel(), RasterLevel::Plain);
  // A level above the machine's gives the machine's.
  RasterSetLevel(RasterLevel::Avx512);
  // The request was brought down to the machine's level, which is also the level later tests need,
  // so nothing has to be restored.
  EXPECT_EQ(RasterCurrentLevel(), RasterMachineLevel());
}

// Checks the plain loops against the arithmetic itself, channel by channel. The other map tests
// use those loops as their reference, so this is what ties them to the right result.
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
    RasterSetLevel(RasterLevel::Plain);
    std::vector<uint16_t> out(65536);
    RectMap16(out.data(), 256, all.data(), 256, 256, 256, m);
    for (uint32_t p = 0; p < 65536; ++p) {
      uint32_t want = 0;
      for (int c = 0; c < 4; ++c) {
        // The remainder is taken before the shift. For R5G6B5 pixel 0x0821 each channel is 1, the
        // results are 8, 13 and 18, and the pixel wanted is 0x41B2. Channels without bits are
        // passed over.
        if (maxes[c]) want |= level(c, (p >> shifts[c]) & maxes[c]) % (maxes[c] + 1) << shifts[c];
      }
      ASSERT_EQ(out[p], want) << PixelFormatName(f) << " pixel " << p;
    }
    RasterSetLevel(RasterMachineLevel());
  }
}
