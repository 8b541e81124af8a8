/*
 * Assembles RIFF wave files as byte strings, low byte first whatever the machine's byte order.
 * PcmWav joins a format chunk and a data chunk through WavFile, and Pcm16 turns samples into the
 * bytes it takes.
 */
#include "tools/samplegame/wav_writer.h"

namespace {
void Put32(std::string& s, uint32_t v) {
  for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}
void Put16(std::string& s, uint32_t v) {
  s.push_back(static_cast<char>(v & 0xFF));
  s.push_back(static_cast<char>((v >> 8) & 0xFF));
}
}  // namespace

std::string WavFile(const std::vector<WavChunk>& chunks, int64_t riffSize) {
  std::string body = "WAVE";
  for (const WavChunk& c : chunks) {
    body += c.id;
    Put32(body, static_cast<uint32_t>(c.sizeField >= 0 ? c.sizeField : static_cast<int64_t>(c.body.size())));
    body += c.body;
    // Chunks start at even offsets, so an odd body gets a zero byte that its own size field leaves
    // out but the RIFF size includes.
    if (c.body.size() % 2) body.push_back('\0');
  }
  std::string out = "RIFF";
  // The size leaves out the eight bytes of "RIFF" and the field itself: 1544 bytes of samples with
  // a 16-byte format body give 4 + 24 + 1552 = 1580.
  Put32(out, static_cast<uint32_t>(riffSize >= 0 ? riffSize : static_cast<int64_t>(body.size())));
  return out + body;
}

std::string WavFmtBody(int tag, int channels, int rate, int bits, size_t extra) {
  std::string s;
  // Bytes per frame across all channels: 16-bit mono gives 2, and so 44100 bytes a second at 22050
  // Hz.
  const int align = channels * bits / 8;
  Put16(s, static_cast<uint32_t>(tag));
  Put16(s, static_cast<uint32_t>(channels));
  Put32(s, static_cast<uint32_t>(rate));
  Put32(s, static_cast<uint32_t>(rate * align));
  Put16(s, static_cast<uint32_t>(align));
  Put16(s, static_cast<uint32_t>(bits));
  s.append(extra, '\0');
  return s;
}

std::string PcmWav(int channels, int bits, int rate, const std::string& pcm) {
  return WavFile({{"fmt ", WavFmtBody(1, channels, rate, bits)}, {"data", pcm}});
}

std::string Pcm16(const std::vector<int16_t>& samples) {
  std::string s;
  for (int16_t v : samples) Put16(s, static_cast<uint16_t>(v));
  return s;
}
