#pragma once
// Builds Standard MIDI files byte by byte: the sample game's music, and the
// music tests' fixtures, including broken ones: every length and count can be
// set to a wrong value.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

// The events of one track chunk.
class SmfTrack {
 public:
  // A delta time and then the event's bytes as given (status included or not,
  // so that running status can be written).
  SmfTrack& Ev(uint32_t delta, std::initializer_list<int> bytes);
  SmfTrack& NoteOn(uint32_t delta, int ch, int key, int vel) { return Ev(delta, {0x90 | ch, key, vel}); }
  SmfTrack& NoteOff(uint32_t delta, int ch, int key) { return Ev(delta, {0x80 | ch, key, 0}); }
  SmfTrack& Tempo(uint32_t delta, uint32_t usPerQuarter);
  SmfTrack& Meta(uint32_t delta, int type, const std::string& payload);
  // F0 or F7 with a length field and the payload.
  SmfTrack& Sysex(uint32_t delta, int status, const std::string& payload);
  SmfTrack& End(uint32_t delta = 0) { return Ev(delta, {0xFF, 0x2F, 0x00}); }
  SmfTrack& Raw(const std::string& bytes);

  std::string data;
};

// A variable-length quantity (any value below 2^28).
std::string SmfVarLen(uint32_t v);
std::string SmfBigEndian32(uint32_t v);
std::string SmfBigEndian16(uint16_t v);

// An "MThd" chunk and the tracks as "MTrk" chunks. Negative values take the
// honest figure: the header length 6, the real track count, each chunk's size.
std::string SmfFile(int format, int division, const std::vector<SmfTrack>& tracks, int trackCount = -1,
                    int headerLength = -1);
// One chunk of any type, with a length that may lie.
std::string SmfChunk(const std::string& type, const std::string& body, int64_t length = -1);
