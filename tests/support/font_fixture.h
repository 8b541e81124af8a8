#pragma once
// The text styles on an open drawing layer (a DrawFixture): the window skin
// (surface 2, 640 x 480, a pattern of palette colours), the letter-icon sheet
// (surface 5, one 16 x 16 cell of palette colour 10 + i per letter) and the
// three fonts of g_FontDef, with glyph caches in DirectDraw mode as start-up
// makes them. The destructor releases them before the layer closes.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "media/draw/font.h"
#include "tests/support/draw_fixture.h"
#include "tests/support/text_reference.h"

// True when the text service finds a font: the text tests skip without one.
bool HaveJapaneseFont();

class FontFixture {
 public:
  // `cacheOverride` >= 0 replaces the cache flag of styles 0 and 1.
  explicit FontFixture(const DrawFixture& draw, int cacheOverride = -1);
  ~FontFixture();
  FontFixture(const FontFixture&) = delete;
  FontFixture& operator=(const FontFixture&) = delete;

  bool ok() const { return ok_; }
  // Paints the skin and the icon sheet (again, after a recovery left them
  // blank: their owner's redraw).
  static void PaintSheets();
  // The palette number of the skin's pixel (x, y).
  static int SkinColor(int x, int y) { return 40 + ((x / 8) + (y / 8)) % 8; }
  static int IconColor(int letter) { return 10 + letter; }

 private:
  bool ok_ = false;
};

// What a text of one style should look like on the cell grid, drawn by the
// test's own FreeType rendering onto a canvas of the back buffer's size that
// starts as `background` (0x00RRGGBB). Letters a-z become icon cells when
// `icons` is set.
ReferenceCanvas ReferenceText(const Font& font, const char* text, int x, int y, uint32_t color, uint32_t background,
                              bool icons);

// Counts the pixels of the back buffer's w x h area at (x, y) that differ from
// the reference (channel tolerance of the mode), and reports the first few.
int CountDifferences(SD* sd, const ReferenceCanvas& expect, int x, int y, int w, int h, int tolerance);

// A gtest fixture for the panels of the records: DirectDraw 32 bits, the
// fonts, a report log, the back buffer filled with palette colour 1; at the
// end no line of the log may be a Vector bounds report.
class PanelTestBase : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Pixels of the back buffer's rectangle in palette colour `pal`.
  static int Count(int x, int y, int w, int h, int pal);

  DrawFixture draw_{DrawMode::DD32};
  std::unique_ptr<FontFixture> fonts_;
};
