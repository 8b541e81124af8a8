#pragma once
// Small helpers every subsystem shares.
#include <cstdarg>
#include <string>
#include <vector>

#include "shell/vector.h"

// printf into `out`. The text and its terminator fit 5120 bytes; a longer result
// is cut at the last whole CP932 character that fits.
void FormatString(std::string& out, const char* fmt, ...) __attribute__((format(printf, 2, 3)));

// printf into 256 bytes (cut like FormatString) and append as a new last line.
void AddMessage(Vector<std::string>& lines, const char* fmt, ...) __attribute__((format(printf, 2, 3)));

// The number of characters of a CP932 text as the player sees them: a lead byte
// with its trail byte is one, a newline is none, any other byte is one.
int CountMbcsChars(const char* text);

// True with a probability of `percent` percent: percent >= GameRand() % 100 + 1.
bool RandPercent(int percent);

// The text after the last '.' of a file name; false (and `ext` untouched) when
// there is no '.'.
bool GetFileExt(std::string& ext, const char* fileName);

// `fileName` with the text after its last '.' replaced by `newExt` (given
// without its dot), or with the dot and extension removed when `newExt` is
// null. False when there is no '.', and `out` then holds the name unchanged.
bool ReplaceFileExt(std::string& out, const char* fileName, const char* newExt);

// vprintf into a string cut like FormatString to fit bufferSize bytes with
// its terminator.
std::string VFormatBounded(size_t bufferSize, const char* fmt, va_list ap) __attribute__((format(printf, 2, 0)));

// Cuts `text` to at most `maxBytes` bytes without splitting a CP932 character.
void CutAtCharBoundary(std::string& text, size_t maxBytes);
