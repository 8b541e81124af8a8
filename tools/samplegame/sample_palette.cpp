#include <algorithm>
#include <cmath>

#include "tools/samplegame/sample_art.h"

namespace {

// 8-bit channel to the nearest 5-bit level, widened back.
uint32_t Level5(double c) {
  int v = static_cast<int>(std::lround(std::clamp(c, 0.0, 255.0) * 31.0 / 255.0));
  return static_cast<uint32_t>(v * 255 / 31);
}

uint32_t Rgb(double r, double g, double b) { return Level5(r) << 16 | Level5(g) << 8 | Level5(b); }
uint32_t Hex(uint32_t c) { return Rgb(c >> 16 & 0xFF, c >> 8 & 0xFF, c & 0xFF); }

double Channel(uint32_t c, int shift) { return static_cast<double>(c >> shift & 0xFF); }

// a + (b - a) * t, per channel.
uint32_t Mix(uint32_t a, uint32_t b, double t) {
  return Rgb(Channel(a, 16) + (Channel(b, 16) - Channel(a, 16)) * t,
             Channel(a, 8) + (Channel(b, 8) - Channel(a, 8)) * t, Channel(a, 0) + (Channel(b, 0) - Channel(a, 0)) * t);
}

// The greyed look of a unit that has acted: half its own colour, half grey.
uint32_t Dim(uint32_t c) {
  double lum = (Channel(c, 16) * 3 + Channel(c, 8) * 6 + Channel(c, 0)) / 10.0;
  auto ch = [&](int s) { return Channel(c, s) * 0.35 + lum * 0.35; };
  return Rgb(ch(16), ch(8), ch(0));
}

const uint32_t kBasic[16] = {0xFF00FF, 0x000000, 0x000080, 0x008000, 0x008080, 0x800000, 0x800080, 0x806000,
                             0xC0C0C0, 0x606060, 0x3060FF, 0x30D040, 0x30E0E0, 0xFF3030, 0xFFE030, 0xFFFFFF};
// 16..47: the backdrop, then the lands of the maps.
const uint32_t kTerrain[32] = {0x183050, 0x70C050, 0x50A040, 0x388030, 0x2C7030, 0x1C5020, 0x604020, 0xB0A090,
                               0x887860, 0x605040, 0x60A0F0, 0x3070D0, 0x2050A0, 0xE0C890, 0xC0A070, 0x907850,
                               0xC8C8D0, 0x9898A8, 0x686878, 0xF0E0A0, 0xF080C0, 0xF8E060, 0xC04030, 0xE8D8B8,
                               0xF06020, 0xF0F8FF, 0xA06830, 0x183878, 0x504840, 0x90D060, 0xB0A8A0, 0x607040};
// Body colours of the class pictures, three to a block of the unit colours.
const uint32_t kBodies[27] = {0x808080, 0xD03030, 0x3050D0, 0x40C040, 0xF0F0F0, 0x8040C0, 0xE08020, 0x20A0A0, 0xC0A020,
                              0xA05030, 0xE060A0, 0x406020, 0x60C0F0, 0x303030, 0xF0D060, 0x70A0A0, 0xA070D0, 0xD0A070,
                              0x5070A0, 0xB04060, 0x60B080, 0x907050, 0x4040A0, 0xC0C040, 0x80C0C0, 0xC08080, 0x80C080};
// 172..191: faces, props, the walker's marks, window frame and text.
const uint32_t kMisc[20] = {0xF8D0B0, 0x603818, 0xF0D070, 0x202040, 0xC0C8D8, 0x707888, 0x90F090,
                            0xA06020, 0xFFD040, 0xF0E8D0, 0x1838B0, 0x2850C8, 0x3868E8, 0x80FF00,
                            0x0080FF, 0xFF0080, 0x804000, 0xE8D890, 0xF8F8F8, 0x8890A0};
// The effect bands, each a loop of eight shades so that rotating it shimmers.
const uint32_t kBandDark[6] = {0x600000, 0x603000, 0x005000, 0x004060, 0x000060, 0x400060};
const uint32_t kBandLight[6] = {0xFFE040, 0xFFF0A0, 0xC0FF80, 0xC0FFFF, 0xA0C0FF, 0xFFA0FF};
const double kBandShade[8] = {0.15, 0.4, 0.65, 0.9, 1.0, 0.8, 0.55, 0.3};
// 240..255: the marks of the accessory sheet, each its own colour.
const uint32_t kMarks[16] = {0xFFF040, 0xF8F8A0, 0xFF70C0, 0xFFC020, 0xE0FFFF, 0xFF9030, 0x50B0FF, 0x80D0FF,
                             0xFF3060, 0xB0B0C0, 0xA09070, 0x2040C0, 0x2848D0, 0x3050E0, 0x3858F0, 0x4060F8};

std::vector<uint32_t> BuildPalette() {
  std::vector<uint32_t> p(256, 0);
  for (int i = 0; i < 16; ++i) p[i] = Hex(kBasic[i]);
  for (int i = 0; i < 32; ++i) p[16 + i] = Hex(kTerrain[i]);
  for (int i = 0; i < 32; ++i) p[48 + i] = Mix(0x3058B0, 0x101838, i / 31.0);  // window skin, top to bottom
  for (int i = 0; i < 32; ++i) p[80 + i] = Mix(0x201048, 0xF0A060, i / 31.0);  // title sky, top to horizon
  const uint32_t block0[3] = {0xF0C8A0, 0x4080FF, 0xFF4040};                   // skin and the two rings
  for (int k = 0; k < 10; ++k)
    for (int j = 0; j < 3; ++j) {
      uint32_t c = k == 0 ? block0[j] : kBodies[(k - 1) * 3 + j];
      p[112 + 6 * k + j] = Hex(c);
      p[112 + 6 * k + j + kUnitDim] = Dim(c);
    }
  for (int i = 0; i < 20; ++i) p[172 + i] = Hex(kMisc[i]);
  for (int b = 0; b < 6; ++b)
    for (int i = 0; i < 8; ++i) p[192 + 8 * b + i] = Mix(kBandDark[b], kBandLight[b], kBandShade[i]);
  for (int i = 0; i < 16; ++i) p[240 + i] = Hex(kMarks[i]);
  p[0] = 0xFF00FF;
  return p;
}

}  // namespace

std::vector<uint32_t> SamplePalette() {
  static const std::vector<uint32_t> palette = BuildPalette();
  return palette;
}

uint32_t SampleColour(int index) { return SamplePalette().at(static_cast<size_t>(index & 0xFF)); }

int SampleUnitBody(int picture) {
  const int p = std::clamp(picture, 0, kSamplePictures - 1);
  return SC_UNIT_BODY + 6 * (p / 3) + p % 3;
}
