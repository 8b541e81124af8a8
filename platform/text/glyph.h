#pragma once
// The glyph rasteriser: CP932 text drawn with a Japanese outline font into
// plain pixel buffers, the way the system's text calls expect.
//
// A face is sized by the cell-height rule of the system's font creation: the
// ascent plus the descent of the font (its Windows metrics) equal the height
// asked for, so a 16-pixel face fills 16-pixel rows. A 16-pixel face takes its
// glyphs from the system's 16-dot bitmap faces where they are installed and
// have the character (JIS X 0208, ASCII and half-width katakana), and from the
// outline face for the rest (the NEC and IBM extension rows). A defined
// character that no face has is drawn as a close substitute (∑ as Σ).
// Glyphs are monochrome:
// every pixel is either left alone or set to the one pixel value given, which
// keeps colour-keyed sheets clean. Every write is clipped to the buffer.
//
// Faces may be opened and used on any thread; one face serialises its own use.
#include <cstddef>
#include <cstdint>
#include <string>

// A pixel buffer of one of the surface formats: 1 byte per pixel (palette
// index), 2 (5-6-5 or 1-5-5-5) or 4 (8-8-8-8). The caller owns the memory.
struct TextBuffer {
  void* bits = nullptr;  // top-left pixel
  int width = 0;
  int height = 0;
  int pitch = 0;  // bytes from one row to the next
  int bytesPerPixel = 4;
};

struct TextFace;

// Opens the system's Japanese face (IPAGothic where it is installed) through
// fontconfig with the given cell height in pixels. `faceName` is the CP932 name
// the caller asks for; every name, the empty one included, maps to that face.
// Without a Japanese face any installed face is taken, and a character it lacks
// draws nothing. Never null: a face with no font file at all still measures and
// draws nothing (TextFaceHasFont tells the two apart).
TextFace* TextFaceOpen(const char* faceName, int cellHeight);
// Null is harmless.
void TextFaceClose(TextFace* face);

bool TextFaceHasFont(const TextFace* face);
// True for a 16-pixel face that found all three 16-dot bitmap faces.
bool TextFaceHasBitmaps(const TextFace* face);
// The font file opened ("" when none), its cell height, and the baseline's
// distance from the top of the cell.
std::string TextFaceFile(const TextFace* face);
int TextFaceCellHeight(const TextFace* face);
int TextFaceAscent(const TextFace* face);

// Splits off the first character of a CP932 text: a lead byte followed by a
// valid trail byte is one two-byte character, any other byte one single-byte
// character. Returns the bytes taken (0 only for an empty text) and stores the
// Unicode code point in `codepoint`, or 0 when the character draws nothing
// (control bytes, bytes and pairs that CP932 does not define).
int TextDecodeChar(const char* text, size_t length, uint32_t* codepoint);

// Draws one character (the first 1 or 2 bytes of `ch`, split as TextDecodeChar
// does) with the top-left corner of its cell at (x, y). Returns the glyph's
// advance in pixels (0 for a character that draws nothing).
int TextDrawChar(TextFace* face, const TextBuffer& dst, int x, int y, const char* ch, size_t length, uint32_t pixel);

// Draws a NUL-terminated text from (x, y), each character at the previous one's
// advance; '\n' returns to x one cell height lower.
void TextDrawString(TextFace* face, const TextBuffer& dst, int x, int y, const char* text, uint32_t pixel);

// The size TextDrawString covers: the widest line's advances, and the number
// of lines times the cell height (a trailing '\n' adds an empty line).
void TextMeasureString(TextFace* face, const char* text, int* width, int* height);
