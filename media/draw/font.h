#pragma once
// Text styles and every piece of text, boxed text and window frame on screen.
//
// A Font lays text out on a grid of m_nPitchX x m_nPitchY cells (font_walk.h)
// and draws its glyphs with the glyph rasteriser. In DirectDraw mode the
// caching styles keep every glyph they have drawn in two sheets, so that most
// text becomes keyed blits. Letters a-z are drawn as icons from the font's icon
// sheet while that sheet has a surface.
//
// Text is drawn by the thread that owns the frame (never two at once); the
// restore calls run while that thread waits (lost-device recovery).
#include <string>
#include <vector>

#include "media/draw/surface.h"
#include "platform/core/types.h"

struct TextFace;

struct FontDef {
  char szFace[256];
  int nWidth;
  int nHeight;
  int nPitchX;
  int nPitchY;
  int nColorIndex;
  int nWindowSD;
  int nBorder;
  int nBorderColor;
  int nIconSD;
  int nCache;
};

// The game's three styles: 0 and 1 at 16 pixels (colours 190 and 191), 2 at 30
// pixels in 32 x 32 cells. Start-up sets nCache of 0 and 1 by back end.
extern FontDef g_FontDef[3];

struct FastFontGlyph {
  char code[4];
  int nIndex;
  int x, y;
};

// A glyph sheet: kind 0 holds one cell per byte value (16 x 16 cells), kind 1
// the full-width characters registered in order, with no eviction.
class FastFont {
 public:
  FastFont(int kind, int pitchX, int pitchY, int cols, int rows);
  ~FastFont();
  FastFont(const FastFont&) = delete;
  FastFont& operator=(const FastFont&) = delete;

  // Creates the sheet's surface, keyed, in video memory (a render target in
  // Direct3D), so that a loss takes it and the recovery draws it again. False
  // when it cannot be made.
  bool CreateSheet();
  // Registers a two-byte glyph in the next free cell (no drawing); false when
  // every cell is taken.
  bool Add(const char* code);
  // The registered glyph with these two bytes, or null.
  const FastFontGlyph* Find(const char* code) const;
  // Blits a registered glyph to (x, y); false when it is not registered.
  bool DrawCached(SD* dst, int x, int y, const char* code, DWORD flags);
  // Blits the cell of byte value c.
  void DrawCell(SD* dst, int x, int y, unsigned char c, DWORD flags);

  int m_nKind;
  int m_nPitchX, m_nPitchY;
  int m_nCols, m_nRows;
  int m_nCapacity;
  SD m_Sheet;
  std::vector<FastFontGlyph> m_Glyphs;
  int m_nCount = 0;
};

class Font {
 public:
  // The fonts are released by Font::Release while the drawing layer is open;
  // destruction at the end of the process releases nothing of it.
  Font() = default;
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  // Builds the style on the open back end. False when the font cannot be made
  // whole (no face, no work surface, no sheets): the start-up step that
  // creates it then fails, and the font is never used half-made.
  bool Create(const char* szFace, int nWidth, int nHeight, int nPitchX, int nPitchY, int nColorIndex, SD* lpWindowSD,
              int nBorder, int nBorderColor, SD* lpIconSD, int nCache);
  // Frees everything the font owns; twice is harmless.
  void Release();

  // Draws a text with its top-left corner at (x, y); no centring.
  void Draw(SD* dst, int x, int y, const char* szText);
  // Formats into 256 bytes (cut at a character boundary), then Draw.
  static void Printf(Font* font, SD* dst, int x, int y, const char* fmt, ...) __attribute__((format(printf, 5, 6)));
  // The window box of the font's skin and frame; x or y of 10000 centres the
  // box on the skin picture's size.
  void DrawWindow(SD* dst, int x, int y, int w, int h);
  // A window box (sized to the text where w or h is 0; the width then adds
  // the margin) and the text in it, nMargin pixels from its left edge.
  void DrawInWindow(SD* dst, int x, int y, int w, int h, const char* szText, int nMargin);
  // Formats into 512 bytes (cut at a character boundary), then DrawInWindow
  // with margin 0.
  static void PrintfInWindow(Font* font, SD* dst, int x, int y, int w, int h, const char* fmt, ...)
      __attribute__((format(printf, 7, 8)));

  // After a restore: Direct3D re-renders the sheets marked bLostContent and
  // clears the mark; DirectDraw restores lost surfaces and re-renders every
  // sheet.
  void RestoreCaches();

  int m_nSerial = 0;
  TextFace* m_hFont = nullptr;       // DirectDraw
  TextFace* m_lpD3DXFont = nullptr;  // Direct3D
  int nWidth = 0, nHeight = 0;
  int m_nPitchX = 0, m_nPitchY = 0;
  int m_nColorIndex = 0;
  DWORD m_dwColor = 0;
  SD m_WorkSD;
  SD* m_lpWindowSD = nullptr;
  int m_nBorder = 0, m_nBorderColor = 0;
  SD* m_lpIconSD = nullptr;
  int m_bIcons = 0;
  int m_bCache = 0;
  FastFont* m_lpFastFont_Half = nullptr;
  FastFont* m_lpFastFont_FullAdd = nullptr;

 private:
  struct Target;
  TextFace* Face() const { return m_lpD3DXFont ? m_lpD3DXFont : m_hFont; }
  // The surface's pixels for glyphs; `defer` keeps them until the text's
  // sprite batch has been drawn (Direct3D).
  Target OpenTarget(SD* sd, bool defer) const;
  bool IconsOn() const;
  void ReleaseSheets();
  void DrawD3D(SD* dst, int x, int y, const char* text);
  void DrawDD(SD* dst, int x, int y, const char* text);
  void DrawTextLines(Target& target, int tx, int ty, SD* final, int fx, int fy, const char* text, bool icons);
  void DrawChar(Target& target, int px, int py, const char* code, int length);
  void DrawIcons(SD* dst, int x, int y, const char* text);
  void RenderNewGlyph(const FastFontGlyph& glyph);
  void RenderHalfCache();
  void RenderFullCache(bool registerPrefill);
  void RenderSheet(FastFont* sheet, const std::string& text);
};

extern Font g_Font[3];
// Every font created and not released, in creation order. The lost-device
// recovery walks it.
extern std::vector<Font*> DDFontList;

// Font::Create for each definition, surface numbers turned into entries of
// g_SD. False at the first font that cannot be made.
bool DDCreateFontTable(Font* fonts, const FontDef* defs, int count);
