#pragma once
// Builds wave files byte by byte: the sample game's sounds, and the sound
// tests' fixtures, well-formed or broken on purpose.
#include <cstdint>
#include <string>
#include <vector>

struct WavChunk {
  std::string id;    // four characters
  std::string body;  // written as it stands, padded to an even size
  // The size written in the header; -1: the body's length.
  int64_t sizeField = -1;
};

// "RIFF" size "WAVE" and the chunks. riffSize -1 writes the true size.
std::string WavFile(const std::vector<WavChunk>& chunks, int64_t riffSize = -1);
// A "fmt " body of 16 bytes, or 18 with cbSize; extra bytes make it longer.
std::string WavFmtBody(int tag, int channels, int rate, int bits, size_t extra = 0);
// A plain PCM file: "fmt " (16 bytes) and "data".
std::string PcmWav(int channels, int bits, int rate, const std::string& pcm);
// 16-bit little-endian samples as bytes.
std::string Pcm16(const std::vector<int16_t>& samples);
// Host path of a UTF-8 name written in a u8"" literal.
inline std::string Utf8(const char8_t* s) { return reinterpret_cast<const char*>(s); }
