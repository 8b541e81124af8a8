#pragma once
// CP932 (Shift-JIS with the Windows extensions), the encoding of every text of
// the system, and its conversion to UTF-8 at the platform's edges (file names,
// window title, text handed to SDL). Any thread may call these.
#include <cstdint>
#include <string>
#include <string_view>

// Lead bytes 0x81..0x9F and 0xE0..0xFC; trail bytes 0x40..0x7E and 0x80..0xFC.
// Half-width katakana 0xA1..0xDF are single bytes. Every Shift-JIS scan of the
// project uses these two tests.
constexpr bool IsSjisLead(uint8_t b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }
constexpr bool IsSjisTrail(uint8_t b) { return (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFC); }

// Strict conversions: false when the input holds a sequence with no counterpart
// (out then holds the text converted so far and nothing more).
bool Cp932ToUtf8(std::string_view in, std::string& out);
bool Utf8ToCp932(std::string_view in, std::string& out);

// Forgiving conversions for display and logs: an unconvertible byte or
// character becomes '?'.
std::string Cp932ToUtf8Lossy(std::string_view in);
std::string Utf8ToCp932Lossy(std::string_view in);

// True when the bytes are well-formed UTF-8.
bool IsValidUtf8(std::string_view in);
