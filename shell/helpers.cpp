/*
 * Formats bounded text, handles CP932 strings by whole characters, rolls percentages and edits
 * file extensions. FormatString and AddMessage both go through VFormatBounded, which formats in
 * full and leaves the trimming to CutAtCharBoundary.
 */
#include "shell/helpers.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "platform/core/random.h"
#include "platform/core/text.h"

std::string VFormatBounded(size_t bufferSize, const char* fmt, va_list ap) {
  // Format whole first, then cut: a cut made by vsnprintf could split a character.
  va_list again;
  // The measuring pass uses up ap, so the writing pass needs its own copy.
  va_copy(again, ap);
  int n = std::vsnprintf(nullptr, 0, fmt, ap);
  std::string s;
  if (n >= 0) {
    s.resize(static_cast<size_t>(n) + 1);
    std::vsnprintf(s.data(), s.size(), fmt, again);
    s.resize(static_cast<size_t>(n));
  }
  va_end(again);
  // One byte is kept for the terminator, so bufferSize must be at least 1; 0 would wrap round and
  // cut nothing.
  CutAtCharBoundary(s, bufferSize - 1);
  return s;
}

void CutAtCharBoundary(std::string& text, size_t maxBytes) {
  if (text.size() <= maxBytes) return;
  size_t i = 0, keep = 0;
  // Scans from the start because a trail byte can look like a lead byte. For one single-byte
  // character followed by a two-byte one, a limit of 2 keeps 1 byte.
  while (i < text.size()) {
    size_t len = 1;
    if (IsSjisLead(static_cast<uint8_t>(text[i])) && i + 1 < text.size() &&
        IsSjisTrail(static_cast<uint8_t>(text[i + 1])))
      len = 2;
    if (i + len > maxBytes) break;
    i += len;
    keep = i;
  }
  text.resize(keep);
}

void FormatString(std::string& out, const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  out = VFormatBounded(5120, fmt, ap);
  va_end(ap);
}

void AddMessage(Vector<std::string>& lines, const char* fmt, ...) {
  std::string line;
  va_list ap;
  va_start(ap, fmt);
  line = VFormatBounded(256, fmt, ap);
  va_end(ap);
  lines.push_back(line);
}

int CountMbcsChars(const char* text) {
  int n = 0;
  const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
  while (*p) {
    if (IsSjisLead(p[0]) && p[1] && IsSjisTrail(p[1])) {
      ++n;
      p += 2;
    } else {
      if (*p != '\n') ++n;
      ++p;
    }
  }
  return n;
}

// Draws one random number even for 0 or 100 percent, so the sequence advances equally.
bool RandPercent(int percent) { return percent >= GameRand() % 100 + 1; }

bool GetFileExt(std::string& ext, const char* fileName) {
  const char* dot = std::strrchr(fileName, '.');
  if (!dot) return false;
  ext.assign(dot + 1);
  return true;
}

bool ReplaceFileExt(std::string& out, const char* fileName, const char* newExt) {
  out.assign(fileName);
  size_t dot = out.rfind('.');
  if (dot == std::string::npos) return false;
  if (newExt) {
    out.resize(dot + 1);
    out.append(newExt);
  } else {
    out.resize(dot);
  }
  return true;
}
