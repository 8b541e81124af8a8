/*
 * Builds 16 x 24 palette pictures from a given or a computed colour table.
 */
#include "tools/samplegame/palette_bmp.h"

namespace {

uint32_t Expand5(uint32_t v) { return v * 255 / 31; }

}  // namespace

TestBmp PaletteBmp(const std::vector<uint32_t>& palette) {
  return MakeIndexedBmp(16, 24, palette,
                        [](int x, int y) { return y < 8 ? 0u : static_cast<uint32_t>(16 * (y - 8) + x); });
}

uint32_t FixtureColor(int i) {
  if (i == 0) return 0xFF00FF;
  // r and g together identify i, so computed entries never repeat: 33 gives r 1, g 5, b 11. g is
  // at least 1, unlike magenta's.
  const uint32_t r = i % 32, g = (i / 32) * 4 + 1, b = (i * 11) % 32;
  return Expand5(r) << 16 | Expand5(g) << 8 | Expand5(b);
}

std::vector<uint32_t> FixturePalette() {
  std::vector<uint32_t> p;
  for (int i = 0; i < 256; ++i) p.push_back(FixtureColor(i));
  return p;
}

TestBmp FixturePaletteBmp() { return PaletteBmp(FixturePalette()); }
