#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/text/glyph.h"
#include "tests/support/text_reference.h"

namespace {

struct FaceHolder {
  TextFace* face;
  explicit FaceHolder(int cell) : face(TextFaceOpen("", cell)) {}
  ~FaceHolder() { TextFaceClose(face); }
};

#define REQUIRE_FONT(f)                                                          \
  do {                                                                           \
    if (!TextFaceHasFont(f)) GTEST_SKIP() << "no font installed";                \
  } while (0)

// A canvas with guard columns beyond its width and guard rows around it, so
// that a write outside the buffer shows.
struct GuardedCanvas {
  static constexpr int kGuard = 8;
  int width, height, bpp, pitch;
  std::vector<uint8_t> mem;
  GuardedCanvas(int w, int h, int bytesPerPixel)
      : width(w), height(h), bpp(bytesPerPixel), pitch((w + kGuard) * bytesPerPixel),
        mem(static_cast<size_t>(pitch) * (h + 2 * kGuard), 0) {}
  TextBuffer Buffer() {
    return TextBuffer{mem.data() + static_cast<size_t>(pitch) * kGuard, width, height, pitch, bpp};
  }
  uint32_t At(int x, int y) const {
    uint32_t v = 0;
    std::memcpy(&v, mem.data() + static_cast<size_t>(pitch) * (y + kGuard) + static_cast<size_t>(x) * bpp, bpp);
    return v;
  }
  // True when some byte outside the visible area was written.
  bool GuardTouched() const {
    for (int y = -kGuard; y < height + kGuard; ++y)
      for (int x = 0; x < width + kGuard; ++x) {
        bool inside = y >= 0 && y < height && x < width;
        if (!inside && At(x, y) != 0) return true;
      }
    return false;
  }
};

}  // namespace

TEST(TextDecode, SplitsCp932Characters) {
  struct Case {
    const char* bytes;
    size_t length;
    int taken;
    uint32_t codepoint;
  } cases[] = {
      {"A", 1, 1, 'A'},
      {"\\", 1, 1, 0x5C},
      {"あ", 2, 2, 0x3042},
      {"～", 2, 2, 0xFF5E},  // both exist in CP932 only, not in plain Shift_JIS
      {"－", 2, 2, 0xFF0D},
      {"\xB1", 1, 1, 0xFF71},        // half-width katakana
      {"\n", 1, 1, 0},               // control bytes draw nothing
      {"\x80", 1, 1, 0},             // undefined single bytes
      {"\xA0", 1, 1, 0},
      {"\xFD", 1, 1, 0},
      {"\x82", 1, 1, 0},             // a lead byte at the end of the text
      {"\x82\n", 2, 1, 0},           // a lead byte before a byte that is no trail
      {"\x85\x40", 2, 2, 0},         // an unassigned pair is still one character
  };
  for (const Case& c : cases) {
    uint32_t cp = 99;
    EXPECT_EQ(TextDecodeChar(c.bytes, c.length, &cp), c.taken) << c.bytes;
    EXPECT_EQ(cp, c.codepoint) << c.bytes;
  }
  uint32_t cp = 99;
  EXPECT_EQ(TextDecodeChar("", 0, &cp), 0);
  EXPECT_EQ(cp, 0u);
}

// A 16-pixel face keeps its glyphs inside the 16-pixel row and draws exactly
// what FreeType renders for the same font at the same size.
TEST(TextFace, GlyphsMatchTheCellHeightRuleAndAReference) {
  FaceHolder f(16);
  REQUIRE_FONT(f.face);
  ReferenceFont ref(TextFaceFile(f.face), 16);
  ASSERT_TRUE(ref.ok());
  const char* text = "あ｜gＷ漢y";
  const uint32_t cps[] = {0x3042, 0xFF5C, 'g', 0xFF37, 0x6F22, 'y'};
  GuardedCanvas canvas(120, 40, 4);
  TextBuffer buf = canvas.Buffer();
  TextDrawString(f.face, buf, 4, 12, text, 0x00FFFFFF);

  ReferenceCanvas expect{120, 40, std::vector<uint32_t>(120 * 40, 0)};
  int x = 4;
  for (uint32_t cp : cps) {
    ref.Draw(expect, x, 12, cp, 0x00FFFFFF);
    x += ref.Advance(cp);
  }
  int set = 0;
  for (int y = 0; y < 40; ++y)
    for (int px = 0; px < 120; ++px) {
      ASSERT_EQ(canvas.At(px, y), expect.At(px, y)) << px << "," << y;
      if (canvas.At(px, y)) {
        ++set;
        EXPECT_GE(y, 12);
        EXPECT_LT(y, 28);
      }
    }
  EXPECT_GT(set, 100);
  EXPECT_FALSE(canvas.GuardTouched());
}

// The same glyph lands on the same pixels in every surface format, with the
// pixel value written whole, and nothing is written past the buffer's edges.
TEST(TextFace, DrawsEveryFormatClipped) {
  FaceHolder f(16);
  REQUIRE_FONT(f.face);
  const struct {
    int bpp;
    uint32_t pixel;
  } formats[] = {{1, 0xBE}, {2, 0xF81F}, {4, 0x00123456}};
  GuardedCanvas reference(40, 40, 4);
  TextDrawChar(f.face, reference.Buffer(), 12, 12, "漢", 2, 1);
  for (auto fmt : formats) {
    GuardedCanvas canvas(40, 40, fmt.bpp);
    TextDrawChar(f.face, canvas.Buffer(), 12, 12, "漢", 2, fmt.pixel);
    for (int y = 0; y < 40; ++y)
      for (int x = 0; x < 40; ++x) ASSERT_EQ(canvas.At(x, y), reference.At(x, y) ? fmt.pixel : 0u) << fmt.bpp;
    // Characters hanging over every edge.
    for (int pos : {-8, 30}) {
      TextDrawChar(f.face, canvas.Buffer(), pos, pos, "■", 2, fmt.pixel);
      TextDrawChar(f.face, canvas.Buffer(), pos, 12, "■", 2, fmt.pixel);
      TextDrawChar(f.face, canvas.Buffer(), 12, pos, "■", 2, fmt.pixel);
    }
    EXPECT_FALSE(canvas.GuardTouched()) << fmt.bpp;
    EXPECT_EQ(canvas.At(0, 0), fmt.pixel);
    EXPECT_EQ(canvas.At(39, 39), fmt.pixel);
  }
}

TEST(TextFace, MeasuresLinesByAdvances) {
  FaceHolder f(16);
  REQUIRE_FONT(f.face);
  int wA = 0, wKan = 0, h = 0;
  TextMeasureString(f.face, "A", &wA, &h);
  EXPECT_EQ(h, 16);
  TextMeasureString(f.face, "漢", &wKan, &h);
  EXPECT_GT(wKan, wA);
  int w = 0;
  TextMeasureString(f.face, "漢A\nAAAA", &w, &h);
  EXPECT_EQ(w, std::max(wKan + wA, 4 * wA));
  EXPECT_EQ(h, 32);
  TextMeasureString(f.face, "A\n", &w, &h);
  EXPECT_EQ(h, 32);  // a trailing newline adds an empty line
  TextMeasureString(f.face, "\x01\x80", &w, &h);
  EXPECT_EQ(w, 0);  // characters that draw nothing take no room
}
