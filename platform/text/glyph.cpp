#include "platform/text/glyph.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H
#include <fontconfig/fontconfig.h>

#include <cstring>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "platform/core/text.h"

namespace {

struct Glyph {
  int left = 0;  // from the pen position
  int top = 0;   // from the top of the cell
  int width = 0;
  int height = 0;
  int advance = 0;
  std::vector<uint8_t> mask;  // width * height, 1 = set
};

struct FontFile {
  std::string path;
  int index = 0;
};

bool MatchHasJapanese(FcPattern* match) {
  FcLangSet* langs = nullptr;
  if (FcPatternGetLangSet(match, FC_LANG, 0, &langs) != FcResultMatch || !langs) return false;
  return FcLangSetHasLang(langs, reinterpret_cast<const FcChar8*>("ja")) == FcLangEqual;
}

bool MatchFamilyIs(FcPattern* match, const char* family) {
  for (int i = 0;; ++i) {
    FcChar8* name = nullptr;
    if (FcPatternGetString(match, FC_FAMILY, i, &name) != FcResultMatch) return false;
    if (std::strcmp(reinterpret_cast<const char*>(name), family) == 0) return true;
  }
}

// Fontconfig always answers with its best match, so each pattern states what the
// answer must have to be taken: the named family, then any Japanese face
// (monospaced first), then anything at all.
FontFile FindFontFile() {
  struct Want {
    const char* pattern;
    const char* family;  // the match must carry this family
    bool japanese;       // the match must cover Japanese
  };
  static const Want kWants[] = {
      {"IPAGothic", "IPAGothic", true},
      {":lang=ja:spacing=mono", nullptr, true},
      {":lang=ja", nullptr, true},
      {"", nullptr, false},
  };
  FontFile found;
  if (!FcInit()) return found;
  for (const Want& want : kWants) {
    FcPattern* pat = FcNameParse(reinterpret_cast<const FcChar8*>(want.pattern));
    if (!pat) continue;
    FcConfigSubstitute(nullptr, pat, FcMatchPattern);
    FcDefaultSubstitute(pat);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pat, &result);
    FcPatternDestroy(pat);
    if (!match) continue;
    FcChar8* file = nullptr;
    int index = 0;
    bool ok = FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file;
    if (ok && want.family) ok = MatchFamilyIs(match, want.family);
    if (ok && want.japanese) ok = MatchHasJapanese(match);
    if (ok) {
      FcPatternGetInteger(match, FC_INDEX, 0, &index);
      found.path = reinterpret_cast<const char*>(file);
      found.index = index;
    }
    FcPatternDestroy(match);
    if (ok) break;
  }
  return found;
}

// The search runs once per process; fontconfig's own caches make it slow.
const FontFile& DefaultFontFile() {
  static std::once_flag once;
  static FontFile file;
  std::call_once(once, [] { file = FindFontFile(); });
  return file;
}

uint32_t DecodeUtf8(const std::string& s) {
  const auto* p = reinterpret_cast<const uint8_t*>(s.data());
  size_t n = s.size();
  if (n == 1 && p[0] < 0x80) return p[0];
  if (n == 2 && (p[0] & 0xE0) == 0xC0) return (p[0] & 0x1Fu) << 6 | (p[1] & 0x3Fu);
  if (n == 3 && (p[0] & 0xF0) == 0xE0) return (p[0] & 0x0Fu) << 12 | (p[1] & 0x3Fu) << 6 | (p[2] & 0x3Fu);
  if (n == 4 && (p[0] & 0xF8) == 0xF0)
    return (p[0] & 0x07u) << 18 | (p[1] & 0x3Fu) << 12 | (p[2] & 0x3Fu) << 6 | (p[3] & 0x3Fu);
  return 0;  // one CP932 character is exactly one code point
}

void PutPixel(const TextBuffer& dst, int x, int y, uint32_t pixel) {
  uint8_t* row = static_cast<uint8_t*>(dst.bits) + static_cast<ptrdiff_t>(y) * dst.pitch;
  switch (dst.bytesPerPixel) {
    case 1:
      row[x] = static_cast<uint8_t>(pixel);
      break;
    case 2: {
      uint16_t v = static_cast<uint16_t>(pixel);
      std::memcpy(row + x * 2, &v, 2);
      break;
    }
    default:
      std::memcpy(row + x * 4, &pixel, 4);
      break;
  }
}

}  // namespace

struct TextFace {
  std::mutex lock;
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  std::string file;
  int cellHeight = 0;
  int ascent = 0;
  std::unordered_map<uint32_t, Glyph> glyphs;  // by code point, rendered once
};

namespace {

// Sizes the face so that the Windows ascent plus descent span `cellHeight`
// pixels, and puts the baseline at the ascent's share of the cell.
bool SizeFace(TextFace* f) {
  FT_Face face = f->face;
  long ascent = face->ascender;
  long descent = -face->descender;
  if (auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
      os2 && os2->usWinAscent + os2->usWinDescent > 0) {
    ascent = os2->usWinAscent;
    descent = os2->usWinDescent;
  }
  long total = ascent + descent;
  if (total <= 0 || face->units_per_EM == 0) return false;
  // 26.6 fixed point at 72 dpi: one point is one pixel.
  long em = (static_cast<long>(f->cellHeight) * face->units_per_EM * 64 + total / 2) / total;
  if (FT_Set_Char_Size(face, 0, em, 72, 72) != 0) return false;
  f->ascent = static_cast<int>((static_cast<long>(f->cellHeight) * ascent + total / 2) / total);
  return true;
}

const Glyph& GlyphOf(TextFace* f, uint32_t cp) {
  auto it = f->glyphs.find(cp);
  if (it != f->glyphs.end()) return it->second;
  Glyph g;
  FT_UInt index = f->face ? FT_Get_Char_Index(f->face, cp) : 0;
  if (index != 0 && FT_Load_Glyph(f->face, index, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO) == 0) {
    FT_GlyphSlot slot = f->face->glyph;
    const FT_Bitmap& bm = slot->bitmap;
    g.advance = static_cast<int>((slot->advance.x + 32) >> 6);
    g.left = slot->bitmap_left;
    g.top = f->ascent - slot->bitmap_top;
    g.width = static_cast<int>(bm.width);
    g.height = static_cast<int>(bm.rows);
    g.mask.assign(static_cast<size_t>(g.width) * g.height, 0);
    for (int y = 0; y < g.height; ++y) {
      const uint8_t* row = bm.buffer + static_cast<ptrdiff_t>(y) * bm.pitch;
      for (int x = 0; x < g.width; ++x) {
        bool on = bm.pixel_mode == FT_PIXEL_MODE_MONO ? (row[x >> 3] >> (7 - (x & 7))) & 1 : row[x] >= 128;
        g.mask[static_cast<size_t>(y) * g.width + x] = on ? 1 : 0;
      }
    }
  }
  return f->glyphs.emplace(cp, std::move(g)).first->second;
}

void DrawGlyph(const Glyph& g, const TextBuffer& dst, int x, int y, uint32_t pixel) {
  if (!dst.bits) return;
  int x0 = x + g.left;
  int y0 = y + g.top;
  for (int gy = 0; gy < g.height; ++gy) {
    int py = y0 + gy;
    if (py < 0 || py >= dst.height) continue;
    for (int gx = 0; gx < g.width; ++gx) {
      int px = x0 + gx;
      if (px < 0 || px >= dst.width) continue;
      if (g.mask[static_cast<size_t>(gy) * g.width + gx]) PutPixel(dst, px, py, pixel);
    }
  }
}

// One character at (x, y); the face's lock is held.
int DrawCharLocked(TextFace* f, const TextBuffer* dst, int x, int y, const char* ch, size_t length, uint32_t pixel,
                   int* taken) {
  uint32_t cp = 0;
  *taken = TextDecodeChar(ch, length, &cp);
  if (cp == 0 || !f->face) return 0;
  const Glyph& g = GlyphOf(f, cp);
  if (dst) DrawGlyph(g, *dst, x, y, pixel);
  return g.advance;
}

}  // namespace

TextFace* TextFaceOpen(const char* /*faceName*/, int cellHeight) {
  auto* f = new TextFace;
  f->cellHeight = cellHeight > 0 ? cellHeight : 1;
  const FontFile& file = DefaultFontFile();
  if (file.path.empty() || FT_Init_FreeType(&f->library) != 0) return f;
  if (FT_New_Face(f->library, file.path.c_str(), file.index, &f->face) != 0) {
    f->face = nullptr;
    return f;
  }
  if (!SizeFace(f)) {
    FT_Done_Face(f->face);
    f->face = nullptr;
    return f;
  }
  f->file = file.path;
  return f;
}

void TextFaceClose(TextFace* face) {
  if (!face) return;
  if (face->face) FT_Done_Face(face->face);
  if (face->library) FT_Done_FreeType(face->library);
  delete face;
}

bool TextFaceHasFont(const TextFace* face) { return face && face->face; }
std::string TextFaceFile(const TextFace* face) { return face ? face->file : std::string(); }
int TextFaceCellHeight(const TextFace* face) { return face ? face->cellHeight : 0; }
int TextFaceAscent(const TextFace* face) { return face ? face->ascent : 0; }

int TextDecodeChar(const char* text, size_t length, uint32_t* codepoint) {
  *codepoint = 0;
  if (!text || length == 0) return 0;
  auto b = static_cast<uint8_t>(text[0]);
  if (IsSjisLead(b) && length >= 2 && IsSjisTrail(static_cast<uint8_t>(text[1]))) {
    std::string utf8;
    if (Cp932ToUtf8(std::string_view(text, 2), utf8)) *codepoint = DecodeUtf8(utf8);
    return 2;
  }
  if (b >= 0x20 && b < 0x7F) *codepoint = b;
  else if (b >= 0xA1 && b <= 0xDF) *codepoint = 0xFF61 + (b - 0xA1u);
  return 1;
}

int TextDrawChar(TextFace* face, const TextBuffer& dst, int x, int y, const char* ch, size_t length, uint32_t pixel) {
  if (!face) return 0;
  std::lock_guard<std::mutex> hold(face->lock);
  int taken = 0;
  return DrawCharLocked(face, &dst, x, y, ch, length, pixel, &taken);
}

namespace {

// Walks a text as TextDrawString draws it; dst null only measures.
void WalkString(TextFace* face, const TextBuffer* dst, int x, int y, const char* text, uint32_t pixel, int* width,
                int* height) {
  std::lock_guard<std::mutex> hold(face->lock);
  size_t length = std::strlen(text);
  int cx = 0;
  int lines = 1;
  int widest = 0;
  for (size_t i = 0; i < length;) {
    if (text[i] == '\n') {
      cx = 0;
      ++lines;
      ++i;
      continue;
    }
    int taken = 1;
    cx += DrawCharLocked(face, dst, x + cx, y + (lines - 1) * face->cellHeight, text + i, length - i, pixel, &taken);
    if (cx > widest) widest = cx;
    i += static_cast<size_t>(taken);
  }
  if (width) *width = widest;
  if (height) *height = lines * face->cellHeight;
}

}  // namespace

void TextDrawString(TextFace* face, const TextBuffer& dst, int x, int y, const char* text, uint32_t pixel) {
  if (!face || !text) return;
  WalkString(face, &dst, x, y, text, pixel, nullptr, nullptr);
}

void TextMeasureString(TextFace* face, const char* text, int* width, int* height) {
  if (width) *width = 0;
  if (height) *height = 0;
  if (!face || !text) return;
  WalkString(face, nullptr, 0, 0, text, 0, width, height);
}
