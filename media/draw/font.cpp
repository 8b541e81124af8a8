/*
 * Draws text by walking it cell by cell and either blitting glyphs from prepared sheets or
 * rasterising them into a surface's pixels. Draw picks the path for the open back end,
 * DrawTextLines handles the glyphs, and DrawIcons makes a second pass over the same cells. Create
 * has to succeed before Draw has any effect, because Draw does nothing without a face. The sheets
 * are themselves filled through Draw with caching switched off for the moment, so normal text and
 * sheets share one layout. After a surface loss, RestoreCaches rebuilds the sheets from the glyph
 * lists kept in memory.
 */
#include "media/draw/font.h"

#include <algorithm>
#include <cstdarg>
#include <cstring>
#include <string>

#include "media/draw/blit.h"
#include "media/draw/device.h"
#include "media/draw/font_walk.h"
#include "media/draw/palette.h"
#include "platform/gfx/pixel.h"
#include "platform/text/glyph.h"
#include "shell/helpers.h"
#include "shell/log.h"
#include "shell/window_link.h"

// Fields in order: face, width, height, pitch x and y, colour, window surface, border, border
// colour, icon surface, cache flag. Create tests the cache flag for non-zero, so 2 counts as on.
FontDef g_FontDef[3] = {
    {"", 0, 16, 16, 16, 190, 2, 1, 189, 5, 2},
    {"", 0, 16, 16, 16, 191, 2, 1, 189, 5, 2},
    {"", 0, 30, 32, 32, 190, 2, 1, 189, 5, 0},
};

Font g_Font[3];
// Holds plain pointers that Create adds and Release removes. A Font has to be released before its
// memory goes away, or the list keeps a dangling entry.
std::vector<Font*> DDFontList;

namespace {

bool Direct3DMode() { return lpDTCon != nullptr; }

// The text colour of a palette number in the back end's form: ARGB in
// Direct3D; a GDI colour (red in the low byte) in DirectDraw, whose 16-bit
// palette holds channels at the display's precision and is widened to 8 bits.
DWORD FontColorValue(int index) {
  const PALETTEENTRY& pe = g_Palette[index & 0xFF];
  DWORD r = pe.peRed, g = pe.peGreen, b = pe.peBlue;
  if (Direct3DMode()) return 0xFF000000u | r << 16 | g << 8 | b;
  // The zero checks guard the divisions below. With a 5-bit channel (maximum 31), a palette value
  // of 16 becomes 16 * 255 / 31 = 131, and GdiPixel later shifts 131 right by 3 to get 16 again.
  if (g_DDConfig.nBpp == 16 && g_PixelLayout.nMaxR && g_PixelLayout.nMaxG && g_PixelLayout.nMaxB) {
    r = r * 255 / g_PixelLayout.nMaxR;
    g = g * 255 / g_PixelLayout.nMaxG;
    b = b * 255 / g_PixelLayout.nMaxB;
  }
  return r | g << 8 | b << 16;
}

// The counter belongs to whichever back end is open, so numbering restarts with a new context;
// with neither open the serial is 0.
int FontSerialTake() {
  if (lpDTCon) return lpDTCon->nFontSerial++;
  if (DDInfo) return DDInfo->nFontSerial++;
  return 0;
}

// Counts the shifts until the value is gone: 31 gives 5, 63 gives 6 and 0 gives 0.
int ChannelBits(int max) {
  int bits = 0;
  while (max > 0) {
    ++bits;
    max >>= 1;
  }
  return bits;
}

// A GDI colour as a pixel of a 2-D surface. At 16 bits each channel keeps its
// top bits, which maps a colour widened from the palette back onto the palette
// entry's own value; 8 bits write the palette number itself.
uint32_t GdiPixel(DWORD colorRef, int colorIndex, int bpp) {
  uint32_t r = colorRef & 0xFF, g = (colorRef >> 8) & 0xFF, b = (colorRef >> 16) & 0xFF;
  if (bpp == 8) return static_cast<uint32_t>(colorIndex) & 0xFF;
  if (bpp == 16) {
    const ChannelLayout& l = g_PixelLayout;
    // A channel maximum of 0 gives a shift of 8, which clears that channel instead of shifting by
    // a negative amount.
    return (r >> (8 - ChannelBits(l.nMaxR))) << l.nShiftR | (g >> (8 - ChannelBits(l.nMaxG))) << l.nShiftG |
           (b >> (8 - ChannelBits(l.nMaxB))) << l.nShiftB;
  }
  return r << 16 | g << 8 | b;
}

// The pixels of a surface as the glyph rasteriser writes them, and the text
// pixel in its format. False when the surface has none (or is lost).
bool FontTargetOpen(SD* sd, DWORD color, int colorIndex, TextBuffer* buf, uint32_t* pixel) {
  if (!sd) return false;
  if (lpDTCon) {
    if (!sd->lpDT || !sd->lpDT->lpSurface) return false;
    D3DSurface* s = sd->lpDT->lpSurface;
    *buf = TextBuffer{s->BitsForAnyWrite(), s->Width(), s->Height(), s->Pitch(), PixelFormatBytes(s->Format())};
    *pixel = PackArgb(s->Format(), color);
    return buf->bits != nullptr;
  }
  if (!sd->lpDDRec || !sd->lpDDRec->lpSurface) return false;
  DDrawSurface* s = sd->lpDDRec->lpSurface;
  // Tested before Bits() is asked for, since a lost surface has no memory to write to.
  if (s->IsLost() == DDERR_SURFACELOST) return false;
  *buf = TextBuffer{s->Bits(), s->Width(), s->Height(), s->Pitch(), PixelFormatBytes(s->Format())};
  *pixel = GdiPixel(color, colorIndex, PixelFormatBits(s->Format()));
  return buf->bits != nullptr;
}

// Compares addresses, not contents, so DrawD3D has to resolve links and back buffer redirection
// before asking.
bool FontIsRenderTarget(const SD* sd) { return sd == &g_BackBuffer || (sd->lpDT && sd->lpDT->bRenderTarget); }

void FontRestTarget() {
  if (lpDTCon && lpDTCon->lpRestTarget && DDHasSurface(lpDTCon->lpRestTarget))
    DDSetRenderTarget(0, lpDTCon->lpRestTarget);
}

// Glyphs written straight into a render target must land on top of every blit
// queued before them, also those of a sprite batch that a caller has open
// around the text: that batch is drawn first and then opened again as it was.
void FlushOpenSpriteBatch() {
  SpriteBatch& b = g_SpriteBatch;
  if (!b.bOpen) return;
  // Both values are saved before the batch is ended. Depth is forced to 1 so that a single End
  // closes the batch however deeply callers have nested it, and is put back afterwards so that
  // their own End calls still balance.
  const int depth = b.nDepth, sort = b.bSort;
  b.nDepth = 1;
  DDEndSpriteBatch();
  DDBeginSpriteBatch(sort);
  g_SpriteBatch.nDepth = depth;
}

// Yields null when there is no DirectDraw record, which makes the lost test false and the restore
// a no-op. The SD pointer itself must not be null.
DDrawSurface* DDSurfaceOf(SD* sd) { return sd->lpDDRec ? sd->lpDDRec->lpSurface : nullptr; }
bool SurfaceIsLost(SD* sd) {
  DDrawSurface* s = DDSurfaceOf(sd);
  return s && s->IsLost() == DDERR_SURFACELOST;
}
void SurfaceRestore(SD* sd) {
  if (DDrawSurface* s = DDSurfaceOf(sd)) s->Restore();
}

// A fatal font failure: the debug line of the system, the same line in the
// report log so that the end of the run has a visible cause, then WM_CLOSE.
void FontFatal(const char* line) {
  // Control returns to the caller after the close message is posted, so each caller still has to
  // clean up and report failure.
  ECLogF("%s", line);
  ReportLogF("%s", line);
  PostCloseToMainWindow();
}

}  // namespace

// ---------------------------------------------------------------------------
// FastFont

FastFont::FastFont(int kind, int pitchX, int pitchY, int cols, int rows)
    : m_nKind(kind), m_nPitchX(pitchX), m_nPitchY(pitchY), m_nCols(cols), m_nRows(rows), m_nCapacity(cols * rows) {}

FastFont::~FastFont() { DDReleaseSD(&m_Sheet); }

bool FastFont::CreateSheet() {
  return DDCreateSurface(&m_Sheet, m_nPitchX * m_nCols, m_nPitchY * m_nRows, 1, 0, DTMEMORYTYPE_VIDEO_RT, 0, 0);
}

// Cells fill left to right, then downwards: with 32 columns and a pitch of 16, index 32 lands at x
// 0, y 16. Duplicates are not checked here; DrawTextLines adds a code only after the lookup has
// failed.
bool FastFont::Add(const char* code) {
  if (m_nCount >= m_nCapacity) return false;
  FastFontGlyph g{};
  g.code[0] = code[0];
  g.code[1] = code[1];
  g.nIndex = m_nCount;
  g.x = (m_nCount % m_nCols) * m_nPitchX;
  g.y = (m_nCount / m_nCols) * m_nPitchY;
  m_Glyphs.push_back(g);
  ++m_nCount;
  return true;
}

// Linear search in registration order. The result points into m_Glyphs, so a later Add may
// invalidate it when the vector grows.
const FastFontGlyph* FastFont::Find(const char* code) const {
  for (const FastFontGlyph& g : m_Glyphs)
    if (g.code[0] == code[0] && g.code[1] == code[1]) return &g;
  return nullptr;
}

bool FastFont::DrawCached(SD* dst, int x, int y, const char* code, DWORD flags) {
  const FastFontGlyph* g = Find(code);
  if (!g) return false;
  DDBltFast(dst, x, y, m_nPitchX, m_nPitchY, &m_Sheet, g->x, g->y, flags);
  return true;
}

// The byte value is the cell number, so no lookup is needed: 0x41 is 65, which in 16 columns is
// column 1, row 4, or (16, 64) at a pitch of 16.
void FastFont::DrawCell(SD* dst, int x, int y, unsigned char c, DWORD flags) {
  DDBltFast(dst, x, y, m_nPitchX, m_nPitchY, &m_Sheet, (c % m_nCols) * m_nPitchX, (c / m_nCols) * m_nPitchY, flags);
}

// ---------------------------------------------------------------------------
// Font

// Where uncached glyphs go: a surface's pixels with the text pixel in its
// format. Direct3D keeps the glyphs until the text's sprite batch has been
// drawn, so that they land on top of what the batch held, as the font's own
// sprite would draw them.
struct Font::Target {
  SD* sd = nullptr;
  bool ready = false;
  TextBuffer buf;
  uint32_t pixel = 0;
  bool defer = false;
  // The bytes are copied because the walker reuses its cell for the next character before the
  // pending glyphs are drawn.
  struct Pending {
    int x, y;
    char code[3];
    int length;
  };
  std::vector<Pending> pending;
};

Font::Target Font::OpenTarget(SD* sd, bool defer) const {
  Target t;
  t.sd = sd;
  t.defer = defer;
  t.ready = FontTargetOpen(sd, m_dwColor, m_nColorIndex, &t.buf, &t.pixel);
  return t;
}

// Asked at each draw rather than settled in Create, so icons follow the icon sheet's surface as it
// comes and goes.
bool Font::IconsOn() const { return m_bIcons && m_lpIconSD && DDHasSurface(m_lpIconSD); }

// Deleting a FastFont also releases its surface. The pointers are cleared because DrawTextLines
// and RestoreCaches test them.
void Font::ReleaseSheets() {
  delete m_lpFastFont_Half;
  delete m_lpFastFont_FullAdd;
  m_lpFastFont_Half = nullptr;
  m_lpFastFont_FullAdd = nullptr;
}

bool Font::Create(const char* szFace, int nWidth_, int nHeight_, int nPitchX, int nPitchY, int nColorIndex,
                  SD* lpWindowSD, int nBorder, int nBorderColor, SD* lpIconSD, int nCache) {
  // The fields are set before anything else because filling the sheets at the end runs Draw on
  // this same font, which reads the pitches and the colour.
  nWidth = nWidth_;
  nHeight = nHeight_;
  m_nPitchX = nPitchX;
  m_nPitchY = nPitchY;
  m_nColorIndex = nColorIndex;
  m_dwColor = FontColorValue(nColorIndex);
  m_lpWindowSD = lpWindowSD;
  m_nBorder = nBorder;
  m_nBorderColor = nBorderColor;
  m_lpIconSD = lpIconSD;
  m_bIcons = lpIconSD ? 1 : 0;

  const bool d3d = Direct3DMode();
  // Picks the face slot of the current back end by reference. Closing what it held lets Create run
  // again on a font already in use.
  TextFace*& face = d3d ? m_lpD3DXFont : m_hFont;
  TextFaceClose(face);
  face = TextFaceOpen(szFace ? szFace : "", nHeight);
  if (!TextFaceHasFont(face)) {
    ReportLogF("フォントを作成できません (%d)", nHeight);
    TextFaceClose(face);
    // A null face makes Draw return at once, so a font that failed here draws nothing.
    face = nullptr;
    return false;
  }
  // An existing work surface is kept when Create runs again. It has the size of the back buffer,
  // and text is assembled on it before being blitted.
  if (!DDHasSurface(&m_WorkSD)) {
    int w = g_BackBuffer.nWidth, h = g_BackBuffer.nHeight;
    bool made = d3d ? DDCreateSurface(&m_WorkSD, w, h, 1, 0, DTMEMORYTYPE_VIDEO_RT, 0, 0)
                    : DDCreateSurface(&m_WorkSD, w, h, 1, 1, DTMEMORYTYPE_SYSTEM, 0, 0);
    if (!made) {
      FontFatal("DDCreateSurface Font::Work");
      return false;
    }
  }
  m_nSerial = FontSerialTake();
  // The search keeps a font that is created twice from being listed, and so restored, twice.
  if (std::find(DDFontList.begin(), DDFontList.end(), this) == DDFontList.end()) DDFontList.push_back(this);

  m_bCache = nCache;
  if (!m_bCache) {
    ReleaseSheets();
    return true;
  }
  // The sheet dimensions below divide by the pitches, so a zero pitch has to leave here. The font
  // still counts as created.
  if (m_nPitchX == 0 || m_nPitchY == 0) {
    ECLogF("※フォントクラスで文字間が未設定！");
    return true;
  }
  ReleaseSheets();
  m_lpFastFont_Half = new FastFont(0, m_nPitchX, m_nPitchY, 16, 16);
  if (!m_lpFastFont_Half->CreateSheet()) {
    FontFatal("m_lpFastFont_Half Err");
    ReleaseSheets();
    return false;
  }
  // Direct3D with a pitch of 16 gives min(64, 32) = 32 columns and 32 rows, room for 1024 glyphs.
  // DirectDraw with a 640 x 480 back buffer gives 32 columns and 30 rows, room for 960.
  int limitW = d3d ? 1024 : g_BackBuffer.nWidth;
  int limitH = d3d ? 1024 : g_BackBuffer.nHeight;
  int cols = std::min(limitW / m_nPitchX, 32);
  int rows = std::min(limitH / m_nPitchY, d3d ? 32 : 30);
  m_lpFastFont_FullAdd = new FastFont(1, m_nPitchX, m_nPitchY, cols, rows);
  // A pitch larger than the limit divides to 0 cells; that is caught before a surface of no size
  // is asked for.
  if (cols <= 0 || rows <= 0 || !m_lpFastFont_FullAdd->CreateSheet()) {
    FontFatal("m_lpFastFont_FullAdd Err");
    ReleaseSheets();
    return false;
  }
  RenderHalfCache();
  RenderFullCache(true);
  return true;
}

void Font::Release() {
  // A released font has nothing left to restore.
  DDFontList.erase(std::remove(DDFontList.begin(), DDFontList.end(), this), DDFontList.end());
  // Both slots are closed although Create fills just the one of its back end. Clearing them
  // afterwards is what makes a second Release harmless.
  TextFaceClose(m_hFont);
  TextFaceClose(m_lpD3DXFont);
  m_hFont = m_lpD3DXFont = nullptr;
  ReleaseSheets();
  DDReleaseSD(&m_WorkSD);
}

void Font::DrawChar(Target& t, int px, int py, const char* code, int length) {
  // Single-byte glyphs are shifted inside their cell: by (2, 0) at a pitch of 16 and by (4, 1) at
  // 32. This happens before queueing, so pending positions are final and must not be shifted
  // again.
  if (length == 1) {
    px += m_nPitchX / 8;
    py += m_nPitchY / 16 - 1;
  }
  if (t.defer) {
    Target::Pending p{px, py, {code[0], length == 2 ? code[1] : '\0', '\0'}, length};
    t.pending.push_back(p);
    return;
  }
  if (!t.ready) return;
  TextDrawChar(Face(), t.buf, px, py, code, static_cast<size_t>(length), t.pixel);
}

// Opened without deferral because the caller blits from this cell straight afterwards, so the
// pixels have to be in the sheet by then.
void Font::RenderNewGlyph(const FastFontGlyph& g) {
  Target sheet = OpenTarget(&m_lpFastFont_FullAdd->m_Sheet, false);
  DrawChar(sheet, g.x, g.y, g.code, 2);
}

// Two origins are in play: (tx, ty) places rasterised glyphs on the target, and (fx, fy) places
// sheet blits on the final surface. DrawDD uses different surfaces for the two; DrawD3D passes the
// same one.
void Font::DrawTextLines(Target& target, int tx, int ty, SD* final, int fx, int fy, const char* text, bool icons) {
  DDBeginSpriteBatch(1);
  FontWalker walk(text, m_nPitchX, m_nPitchY, icons);
  FontCell cell;
  const bool cached = m_bCache && final && m_lpFastFont_Half && m_lpFastFont_FullAdd;
  while (walk.Next(&cell)) {
    switch (cell.kind) {
      case FontCellKind::Full:
        if (cached) {
          FastFont* full = m_lpFastFont_FullAdd;
          // Three steps: blit a known glyph; otherwise register it, render it and blit it; and if
          // the sheet is full, fall through to rasterising it on the target for this draw alone.
          if (full->DrawCached(final, fx + cell.cx, fy + cell.cy, cell.code, 1)) break;
          if (full->Add(cell.code)) {
            RenderNewGlyph(full->m_Glyphs.back());
            full->DrawCached(final, fx + cell.cx, fy + cell.cy, cell.code, 1);
            break;
          }
        }
        DrawChar(target, tx + cell.cx, ty + cell.cy, cell.code, 2);
        break;
      case FontCellKind::Single:
        if (cached)
          m_lpFastFont_Half->DrawCell(final, fx + cell.cx, fy + cell.cy, static_cast<unsigned char>(cell.code[0]), 1);
        else
          DrawChar(target, tx + cell.cx, ty + cell.cy, cell.code, 1);
        break;
      // Nothing is drawn for these, but the walker has already advanced past them. Icons are left
      // to DrawIcons, which finds the same cells again.
      case FontCellKind::FullSpace:
      case FontCellKind::Space:
      case FontCellKind::Icon:
      case FontCellKind::Newline: break;
    }
  }
  DDEndSpriteBatch();
  // Comes after this text's own batch has ended. If a caller's batch is still open around it, the
  // flush draws that first, so the pixels written next are not covered by older blits.
  if (target.defer && target.ready) {
    FlushOpenSpriteBatch();
    for (const Target::Pending& p : target.pending)
      TextDrawChar(Face(), target.buf, p.x, p.y, p.code, static_cast<size_t>(p.length), target.pixel);
    target.pending.clear();
  }
}

// Walks with icons on, as DrawTextLines did, so positions agree. Letter 'c' takes the third
// picture in the row, at x = 2 * 16 = 32 for a pitch of 16.
void Font::DrawIcons(SD* dst, int x, int y, const char* text) {
  if (!IconsOn() || m_nPitchX == 0) return;
  DDBeginSpriteBatch(0);
  FontWalker walk(text, m_nPitchX, m_nPitchY, true);
  FontCell cell;
  while (walk.Next(&cell))
    if (cell.kind == FontCellKind::Icon)
      DDBltFast(dst, x + cell.cx, y + cell.cy, m_nPitchX, m_nPitchY, m_lpIconSD, (cell.code[0] - 'a') * m_nPitchX, 0,
                1);
  DDEndSpriteBatch();
}

void Font::DrawDD(SD* dst, int x, int y, const char* text) {
  int w = 0, h = 0;
  FontMeasureText(text, m_nPitchX, m_nPitchY, &w, &h);
  // Clears just the measured box; without this, glyphs of the previous text would be blitted along
  // with the new ones.
  DDFillRect(&m_WorkSD, 0, 0, w, h, 0);
  Target work = OpenTarget(&m_WorkSD, false);
  DrawTextLines(work, 0, 0, dst, x, y, text, IconsOn());
  // Cached glyphs are already on the destination by now; this adds the ones rasterised on the work
  // surface, and the icons follow last.
  DDBltFast(dst, x, y, w, h, &m_WorkSD, 0, 0, 1);
  DrawIcons(dst, x, y, text);
}

void Font::DrawD3D(SD* dst, int x, int y, const char* text) {
  DDFollowLink(&dst);
  DDRedirectBackBuffer(&dst);
  const bool icons = IconsOn();
  // Straight onto the destination: a render target, or any target of a caching
  // font, whose glyphs come from the sheets (one without a cell goes straight
  // there too, its scene steps then belonging to the glyph).
  if (m_bCache || FontIsRenderTarget(dst)) {
    // A caching font skips the scene and target set-up here, and accordingly the restore at the
    // end. If the scene cannot begin, the text is dropped for this call.
    if (!m_bCache) {
      if (!DDBeginScene()) return;
      DDSetRenderTarget(0, dst);
    }
    Target t = OpenTarget(dst, true);
    DrawTextLines(t, x, y, dst, x, y, text, icons);
    DrawIcons(dst, x, y, text);
    if (!m_bCache) FontRestTarget();
    return;
  }
  int w = 0, h = 0;
  FontMeasureText(text, m_nPitchX, m_nPitchY, &w, &h);
  DDFillRect(&m_WorkSD, 0, 0, w, h, 0);
  if (!DDBeginScene()) return;
  DDSetRenderTarget(0, &m_WorkSD);
  Target t = OpenTarget(&m_WorkSD, true);
  DrawTextLines(t, 0, 0, &m_WorkSD, 0, 0, text, icons);
  DrawIcons(&m_WorkSD, 0, 0, text);
  // The work surface is unbound as render target before it becomes the source of the blit below.
  FontRestTarget();
  DDBltFast(dst, x, y, w, h, &m_WorkSD, 0, 0, 1);
}

void Font::Draw(SD* dst, int x, int y, const char* szText) {
  if (!dst || !szText || !Face()) return;
  if (Direct3DMode())
    DrawD3D(dst, x, y, szText);
  else
    DrawDD(dst, x, y, szText);
}

void Font::Printf(Font* font, SD* dst, int x, int y, const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  std::string text = VFormatBounded(256, fmt, ap);
  va_end(ap);
  // A null font is accepted and draws nothing, although the text has been formatted by then.
  if (font) font->Draw(dst, x, y, text.c_str());
}

void Font::DrawWindow(SD* dst, int x, int y, int w, int h) {
  if (m_lpWindowSD) {
    // With a skin 640 wide and a box of 200, x becomes 320 - 100 = 220. Without a skin, 10000 is
    // used as an ordinary coordinate.
    if (x == 10000) x = m_lpWindowSD->nWidth / 2 - w / 2;
    if (y == 10000) y = m_lpWindowSD->nHeight / 2 - h / 2;
  }
  DDDrawWindow(dst, x, y, w, h, m_lpWindowSD, m_nBorder, m_nBorderColor);
}

void Font::DrawInWindow(SD* dst, int x, int y, int w, int h, const char* szText, int nMargin) {
  const char* text = szText ? szText : "";
  // Sizes are settled before centring, which needs the final w and h. Text 80 wide with a margin
  // of 8 gives a box of 88; a width passed in is left unchanged.
  if (w == 0 || h == 0) {
    int tw = 0, th = 0;
    FontMeasureText(text, m_nPitchX, m_nPitchY, &tw, &th);
    if (w == 0) w = tw + nMargin;
    if (h == 0) h = th;
  }
  if (m_lpWindowSD) {
    if (x == 10000) x = m_lpWindowSD->nWidth / 2 - w / 2;
    if (y == 10000) y = m_lpWindowSD->nHeight / 2 - h / 2;
  }
  DDDrawWindow(dst, x, y, w, h, m_lpWindowSD, m_nBorder, m_nBorderColor);
  Draw(dst, x + nMargin, y, text);
}

void Font::PrintfInWindow(Font* font, SD* dst, int x, int y, int w, int h, const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  std::string text = VFormatBounded(512, fmt, ap);
  va_end(ap);
  if (font) font->DrawInWindow(dst, x, y, w, h, text.c_str(), 0);
}

void Font::RenderSheet(FastFont* sheet, const std::string& text) {
  // With icons on, the letters a to z would be missing from the sheet; with caching on, the sheet
  // would be drawn from its own empty cells. Both settings are put back afterwards.
  int saveIcons = m_bIcons, saveCache = m_bCache;
  m_bIcons = 0;
  m_bCache = 0;
  DDFillSurface(&sheet->m_Sheet, 0);
  Draw(&sheet->m_Sheet, 0, 0, text.c_str());
  m_bIcons = saveIcons;
  m_bCache = saveCache;
}

void Font::RenderHalfCache() {
  if (m_lpFastFont_Half) RenderSheet(m_lpFastFont_Half, FontHalfSheetText());
}

void Font::RenderFullCache(bool registerPrefill) {
  FastFont* full = m_lpFastFont_FullAdd;
  if (!full) return;
  // Done once at creation. A restore passes false because m_Glyphs still lists the prefill and
  // whatever was added since; registering again would fill cells with duplicates.
  if (registerPrefill) {
    FontWalker walk(FullWidthPrefill, 1, 1, false);
    FontCell cell;
    while (walk.Next(&cell) && full->Add(cell.code)) {
    }
  }
  std::string text;
  for (const FastFontGlyph& g : full->m_Glyphs) {
    text.append(g.code, 2);
    // The line break after each full row makes the text layout match the positions given by Add:
    // with 32 columns, index 31 ends the first line and index 32 starts the second at x 0.
    if ((g.nIndex + 1) % full->m_nCols == 0) text.push_back('\n');
  }
  RenderSheet(full, text);
}

void Font::RestoreCaches() {
  if (Direct3DMode()) {
    if (m_lpFastFont_Half && m_lpFastFont_Half->m_Sheet.bLostContent) {
      RenderHalfCache();
      // The mark is cleared after the sheet has been drawn again, so later calls leave it alone
      // until the next loss.
      m_lpFastFont_Half->m_Sheet.bLostContent = 0;
    }
    if (m_lpFastFont_FullAdd && m_lpFastFont_FullAdd->m_Sheet.bLostContent) {
      RenderFullCache(false);
      m_lpFastFont_FullAdd->m_Sheet.bLostContent = 0;
    }
    return;
  }
  // The work surface goes first because in DirectDraw the sheets are drawn by way of it. Restoring
  // brings back a surface's memory but not its picture, hence the rendering that follows.
  if (SurfaceIsLost(&m_WorkSD)) SurfaceRestore(&m_WorkSD);
  for (FastFont* sheet : {m_lpFastFont_Half, m_lpFastFont_FullAdd}) {
    if (!sheet || !DDHasSurface(&sheet->m_Sheet)) continue;
    if (SurfaceIsLost(&sheet->m_Sheet)) SurfaceRestore(&sheet->m_Sheet);
    if (sheet == m_lpFastFont_Half)
      RenderHalfCache();
    else
      RenderFullCache(false);
  }
}

bool DDCreateFontTable(Font* fonts, const FontDef* defs, int count) {
  for (int i = 0; i < count; ++i) {
    const FontDef& d = defs[i];
    // The surface numbers must be valid indexes into g_SD. On failure the fonts made earlier stay
    // created and listed, so releasing them is up to the caller.
    if (!fonts[i].Create(d.szFace, d.nWidth, d.nHeight, d.nPitchX, d.nPitchY, d.nColorIndex, &g_SD[d.nWindowSD],
                         d.nBorder, d.nBorderColor, &g_SD[d.nIconSD], d.nCache))
      return false;
  }
  return true;
}
