/*
 * Assembles MIDI data as plain byte strings. The SmfTrack methods append events to the track's
 * data and return the track, so calls can be chained; SmfFile then puts the header in front and
 * wraps each track through SmfChunk. Nothing checks the events or adds an end marker, so the
 * caller must finish a track with End.
 */
#include "tools/samplegame/smf_writer.h"

std::string SmfVarLen(uint32_t v) {
  // Seven bits go in each byte, built from the lowest up, with the top bit set on all but the
  // last: 200 becomes 81 48 in hex. Zero still yields one byte.
  std::string out(1, static_cast<char>(v & 0x7F));
  while (v >>= 7) out.insert(out.begin(), static_cast<char>(0x80 | (v & 0x7F)));
  return out;
}

std::string SmfBigEndian32(uint32_t v) {
  return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8), static_cast<char>(v)};
}

std::string SmfBigEndian16(uint16_t v) { return {static_cast<char>(v >> 8), static_cast<char>(v)}; }

SmfTrack& SmfTrack::Ev(uint32_t delta, std::initializer_list<int> bytes) {
  data += SmfVarLen(delta);
  for (int b : bytes) data.push_back(static_cast<char>(b));
  return *this;
}

SmfTrack& SmfTrack::Tempo(uint32_t delta, uint32_t us) {
  // The tempo field has three bytes, so 375000 is written as 05 B8 D8 and bits above the 24th are
  // dropped.
  return Ev(delta, {0xFF, 0x51, 0x03, static_cast<int>(us >> 16 & 0xFF), static_cast<int>(us >> 8 & 0xFF),
                    static_cast<int>(us & 0xFF)});
}

SmfTrack& SmfTrack::Meta(uint32_t delta, int type, const std::string& payload) {
  data += SmfVarLen(delta);
  data.push_back(static_cast<char>(0xFF));
  data.push_back(static_cast<char>(type));
  data += SmfVarLen(static_cast<uint32_t>(payload.size())) + payload;
  return *this;
}

SmfTrack& SmfTrack::Sysex(uint32_t delta, int status, const std::string& payload) {
  data += SmfVarLen(delta);
  data.push_back(static_cast<char>(status));
  data += SmfVarLen(static_cast<uint32_t>(payload.size())) + payload;
  return *this;
}

SmfTrack& SmfTrack::Raw(const std::string& bytes) {
  data += bytes;
  return *this;
}

std::string SmfChunk(const std::string& type, const std::string& body, int64_t length) {
  // A given length changes only the size field; the body is written whole either way.
  uint32_t n = length < 0 ? static_cast<uint32_t>(body.size()) : static_cast<uint32_t>(length);
  return type + SmfBigEndian32(n) + body;
}

std::string SmfFile(int format, int division, const std::vector<SmfTrack>& tracks, int trackCount, int headerLength) {
  uint16_t count = static_cast<uint16_t>(trackCount < 0 ? tracks.size() : static_cast<size_t>(trackCount));
  std::string head = SmfBigEndian16(static_cast<uint16_t>(format)) + SmfBigEndian16(count) +
                     SmfBigEndian16(static_cast<uint16_t>(division));
  // A given header length cuts or pads the header itself: 8 adds two zero bytes, and 4 drops the
  // division.
  if (headerLength >= 0) head.resize(static_cast<size_t>(headerLength), '\0');
  std::string out = "MThd" + SmfBigEndian32(headerLength < 0 ? 6u : static_cast<uint32_t>(headerLength)) + head;
  for (const SmfTrack& t : tracks) out += SmfChunk("MTrk", t.data);
  return out;
}
