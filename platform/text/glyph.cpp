#include "platform/text/glyph.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H
#include <fontconfig/fontconfig.h>
#include <unistd.h>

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

// The 16-dot bitmap faces where the system has them (Debian's
// xfonts-shinonome): full-width JIS X 0208, half-width ASCII and half-width
// katakana. Fontconfig does not list faces of these encodings, so they are
// looked for by name in the folders bitmap fonts are installed to.
struct BitmapFiles {
  std::string full, roman, kana;
};

std::string FindBitmapFile(const char* name) {
  static const char* const kDirs[] = {"/usr/share/fonts/X11/misc", "/usr/share/fonts/misc",
                                      "/usr/share/fonts/X11/japanese"};
  for (const char* dir : kDirs)
    for (const char* ext : {".pcf.gz", ".pcf"}) {
      std::string path = std::string(dir) + "/" + name + ext;
      if (access(path.c_str(), R_OK) == 0) return path;
    }
  return std::string();
}

const BitmapFiles& DefaultBitmapFiles() {
  static std::once_flag once;
  static BitmapFiles files;
  std::call_once(once, [] {
    files.full = FindBitmapFile("shnmk16");
    files.roman = FindBitmapFile("shnm8x16a");
    files.kana = FindBitmapFile("shnm8x16r");
  });
  return files;
}

// Characters no face has, drawn as a close substitute (by CP932 code): the
// NEC row's ∑ as Σ.
struct Substitute {
  uint32_t code, as;
};
constexpr Substitute kSubstitutes[] = {{0x8794, 0x83B0}};

// The JIS X 0208 code of a Shift-JIS pair in the standard rows (leads 0x81 to
// 0x9F and 0xE0 to 0xEF); 0 for every other pair.
uint32_t JisOf(uint32_t code) {
  uint32_t lead = code >> 8, trail = code & 0xFF;
  if (!((lead >= 0x81 && lead <= 0x9F) || (lead >= 0xE0 && lead <= 0xEF))) return 0;
  uint32_t row = ((lead >= 0xE0 ? lead - 0x40 : lead) - 0x81) * 2 + 0x21;
  uint32_t col;
  if (trail >= 0x9F) {
    ++row;
    col = trail - 0x9F + 0x21;
  } else {
    col = trail - 0x40 + 0x21 - (trail >= 0x80 ? 1 : 0);
  }
  return row << 8 | col;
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
    case 1: row[x] = static_cast<uint8_t>(pixel); break;
    case 2: {
      uint16_t v = static_cast<uint16_t>(pixel);
      std::memcpy(row + x * 2, &v, 2);
      break;
    }
    default: std::memcpy(row + x * 4, &pixel, 4); break;
  }
}

}  // namespace

// One 16-dot bitmap face of a TextFace, with the codes it is asked by.
struct BitmapFace {
  FT_Face face = nullptr;
  int ascent = 0;
};

struct TextFace {
  std::mutex lock;
  FT_Library library = nullptr;
  FT_Face face = nullptr;  // the outline face
  std::string file;
  int cellHeight = 0;
  int ascent = 0;
  // A 16-pixel face's bitmap faces (empty where not installed): by JIS X
  // 0208 code, by byte for ASCII, by byte for half-width katakana.
  BitmapFace full, roman, kana;
  std::unordered_map<uint32_t, Glyph> glyphs;  // by CP932 code, rendered once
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

// Renders glyph `index` of `face` as it lies in a cell whose baseline is
// `ascent` below its top. False when the face has no such glyph.
bool RenderGlyph(FT_Face face, FT_UInt index, int ascent, Glyph& g) {
  if (!face || index == 0 || FT_Load_Glyph(face, index, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO) != 0) return false;
  FT_GlyphSlot slot = face->glyph;
  const FT_Bitmap& bm = slot->bitmap;
  g.advance = static_cast<int>((slot->advance.x + 32) >> 6);
  g.left = slot->bitmap_left;
  g.top = ascent - slot->bitmap_top;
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
  return true;
}

// The glyph of a 16-pixel face's bitmap faces for CP932 `code`, if they have one.
bool RenderBitmap(TextFace* f, uint32_t code, Glyph& g) {
  const BitmapFace* b = nullptr;
  uint32_t at = code;
  if (code >= 0x20 && code < 0x7F)
    b = &f->roman;
  else if (code >= 0xA1 && code <= 0xDF)
    b = &f->kana;
  else if ((at = JisOf(code)) != 0)
    b = &f->full;
  return b && b->face && RenderGlyph(b->face, FT_Get_Char_Index(b->face, at), b->ascent, g);
}

// The glyph of CP932 `code` (Unicode `cp`): the bitmap face's, else the
// outline face's, else a substitute's; an empty glyph when none has it.
Glyph RenderChar(TextFace* f, uint32_t code, uint32_t cp, int depth = 0) {
  Glyph g;
  if (RenderBitmap(f, code, g)) return g;
  if (f->face && RenderGlyph(f->face, FT_Get_Char_Index(f->face, cp), f->ascent, g)) return g;
  for (const Substitute& sub : kSubstitutes) {
    if (sub.code != code || depth > 0) continue;
    char bytes[2] = {static_cast<char>(sub.as >> 8), static_cast<char>(sub.as)};
    uint32_t subCp = 0;
    TextDecodeChar(bytes, 2, &subCp);
    return RenderChar(f, sub.as, subCp, depth + 1);
  }
  return g;
}

const Glyph& GlyphOf(TextFace* f, uint32_t code, uint32_t cp) {
  auto it = f->glyphs.find(code);
  if (it != f->glyphs.end()) return it->second;
  return f->glyphs.emplace(code, RenderChar(f, code, cp)).first->second;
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
  if (cp == 0) return 0;
  const auto* b = reinterpret_cast<const uint8_t*>(ch);
  const uint32_t code = *taken == 2 ? static_cast<uint32_t>(b[0]) << 8 | b[1] : b[0];
  const Glyph& g = GlyphOf(f, code, cp);
  if (dst) DrawGlyph(g, *dst, x, y, pixel);
  return g.advance;
}

}  // namespace

namespace {

// Opens a 16-dot bitmap face at its one size, asked by the codes of its own
// encoding; nothing when the file is missing or of another size.
void OpenBitmapFace(TextFace* f, const std::string& path, BitmapFace& b) {
  if (path.empty() || FT_New_Face(f->library, path.c_str(), 0, &b.face) != 0) {
    b.face = nullptr;
    return;
  }
  if (b.face->num_fixed_sizes < 1 || b.face->available_sizes[0].height != f->cellHeight ||
      FT_Select_Size(b.face, 0) != 0 || b.face->num_charmaps < 1 || FT_Set_Charmap(b.face, b.face->charmaps[0]) != 0) {
    FT_Done_Face(b.face);
    b.face = nullptr;
    return;
  }
  b.ascent = static_cast<int>(b.face->size->metrics.ascender >> 6);
}

}  // namespace

TextFace* TextFaceOpen(const char* /*faceName*/, int cellHeight) {
  auto* f = new TextFace;
  f->cellHeight = cellHeight > 0 ? cellHeight : 1;
  if (FT_Init_FreeType(&f->library) != 0) {
    f->library = nullptr;
    return f;
  }
  // The screens this system comes from drew their 16-pixel text with 16-dot
  // glyphs; every other size, and the characters the bitmap faces lack, take
  // the outline face.
  if (f->cellHeight == 16) {
    const BitmapFiles& bitmaps = DefaultBitmapFiles();
    OpenBitmapFace(f, bitmaps.full, f->full);
    OpenBitmapFace(f, bitmaps.roman, f->roman);
    OpenBitmapFace(f, bitmaps.kana, f->kana);
  }
  const FontFile& file = DefaultFontFile();
  if (file.path.empty()) return f;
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
  for (FT_Face ft : {face->face, face->full.face, face->roman.face, face->kana.face})
    if (ft) FT_Done_Face(ft);
  if (face->library) FT_Done_FreeType(face->library);
  delete face;
}

bool TextFaceHasFont(const TextFace* face) { return face && face->face; }
bool TextFaceHasBitmaps(const TextFace* face) { return face && face->full.face && face->roman.face && face->kana.face; }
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
  if (b >= 0x20 && b < 0x7F)
    *codepoint = b;
  else if (b >= 0xA1 && b <= 0xDF)
    *codepoint = 0xFF61 + (b - 0xA1u);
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
