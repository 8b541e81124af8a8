#pragma once
// Palette pictures: bmp\Palette.bmp is where a game keeps its 256 colours.
// The runtime takes the colour table as the palette and the top-left pixel as
// the transparent colour; the 16 x 16 block below it shows every entry.
#include <cstdint>
#include <vector>

#include "tools/samplegame/bmp_writer.h"

// 16 x 24, 8 bits, the colour table `palette` (256 entries, 0x00RRGGBB): rows
// 0..7 index 0, then pixel (c, 8 + r) = index 16r + c.
TestBmp PaletteBmp(const std::vector<uint32_t>& palette);

// The drawing tests' palette. Entry 0 is magenta, the transparent colour; the
// others are distinct at 5 bits per channel and are exact widenings of 5-bit
// levels, so 16-bit modes keep them.
uint32_t FixtureColor(int i);
std::vector<uint32_t> FixturePalette();
// PaletteBmp of the fixture palette.
TestBmp FixturePaletteBmp();
