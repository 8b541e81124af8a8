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

#define REQUIRE_FONT(f)                                           \
  do {                                                            \
    if (!TextFaceHasFont(f)) GTEST_SKIP() << "no font installed"; \
  } while (0)

// A canvas with guard columns beyond its width and guard rows around it, so
// that a write outside the buffer shows.
struct GuardedCanvas {
  static constexpr int kGuard = 8;
  int width, height, bpp, pitch;
  std::vector<uint8_t> mem;
  GuardedCanvas(int w, int h, int bytesPerPixel)
      : width(w),
        height(h),
        bpp(bytesPerPixel),
        pitch((w + kGuard) * bytesPerPixel),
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
      {"A", 1, 1, 'A'},      {"\\", 1, 1, 0x5C},     {"あ", 2, 2, 0x3042},
      {"～", 2, 2, 0xFF5E},                           // both exist in CP932 only, not in plain Shift_JIS
      {"－", 2, 2, 0xFF0D},  {"\xB1", 1, 1, 0xFF71},  // half-width katakana
      {"\n", 1, 1, 0},                                // control bytes draw nothing
      {"\x80", 1, 1, 0},                              // undefined single bytes
      {"\xA0", 1, 1, 0},     {"\xFD", 1, 1, 0},      {"\x82", 1, 1, 0},  // a lead byte at the end of the text
      {"\x82\n", 2, 1, 0},                                               // a lead byte before a byte that is no trail
      {"\x85\x40", 2, 2, 0},                                             // an unassigned pair is still one character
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

// Each face keeps its glyphs inside its rows and draws exactly what FreeType
// renders for the same faces at the same size: at 16 pixels the 16-dot bitmap
// faces where installed (the NEC row's ① and the substitute for ∑ from the
// outline face), at 30 pixels the outline face alone.
TEST(TextFace, GlyphsMatchTheCellHeightRuleAndAReference) {
  const char* text = "あ｜gＷ漢yｶﾞﾎﾟ①∑\\~";
  for (int cell : {16, 30}) {
    SCOPED_TRACE(cell);
    FaceHolder f(cell);
    REQUIRE_FONT(f.face);
    ReferenceFont ref(TextFaceFile(f.face), cell, TextFaceHasBitmaps(f.face));
    ASSERT_TRUE(ref.ok());
    GuardedCanvas canvas(400, 60, 4);
    TextBuffer buf = canvas.Buffer();
    TextDrawString(f.face, buf, 4, 12, text, 0x00FFFFFF);

    ReferenceCanvas expect{400, 60, std::vector<uint32_t>(400 * 60, 0)};
    int x = 4;
    for (size_t i = 0; text[i];) {
      uint32_t cp = 0;
      int n = TextDecodeChar(text + i, std::strlen(text + i), &cp);
      ref.DrawCode(expect, x, 12, text + i, n, 0x00FFFFFF);
      x += ref.AdvanceCode(text + i, n);
      i += static_cast<size_t>(n);
    }
    int set = 0;
    for (int y = 0; y < 60; ++y)
      for (int px = 0; px < 400; ++px) {
        ASSERT_EQ(canvas.At(px, y), expect.At(px, y)) << px << "," << y;
        if (canvas.At(px, y)) {
          ++set;
          EXPECT_GE(y, 12);
          EXPECT_LT(y, 12 + cell);
        }
      }
    EXPECT_GT(set, 100);
    EXPECT_FALSE(canvas.GuardTouched());
  }
}

// The 16-pixel face of the era's screens: every character of a half-width
// word its own 8 x 16 glyph, the two sound marks ﾞ and ﾟ plainly different,
// and ∑, which neither face has, drawn rather than left empty.
TEST(TextFace, SixteenPixelTextIsReadable) {
  FaceHolder f(16);
  REQUIRE_FONT(f.face);
  if (!TextFaceHasBitmaps(f.face)) GTEST_SKIP() << "no 16-dot bitmap faces installed";
  auto mask = [&](const char* ch) {
    GuardedCanvas canvas(16, 16, 1);
    TextDrawChar(f.face, canvas.Buffer(), 0, 0, ch, std::strlen(ch), 1);
    std::vector<int> on;
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x) on.push_back(canvas.At(x, y) ? 1 : 0);
    return on;
  };
  int differ = 0, dakuten = 0;
  const std::vector<int> a = mask("\xDE"), b = mask("\xDF");
  for (size_t i = 0; i < a.size(); ++i) {
    differ += a[i] != b[i];
    dakuten += a[i];
  }
  EXPECT_GE(differ, 6);
  EXPECT_GE(dakuten, 4);
  GuardedCanvas half(16, 16, 1);
  EXPECT_EQ(TextDrawChar(f.face, half.Buffer(), 0, 0, "\xB6", 1, 1), 8);
  GuardedCanvas sum(16, 16, 1);
  EXPECT_EQ(TextDrawChar(f.face, sum.Buffer(), 0, 0, "\x87\x94", 2, 1), 16);
  EXPECT_EQ(mask("\x87\x94"), mask("\x83\xB0"));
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
