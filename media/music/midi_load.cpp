// The Standard MIDI file loader of MidiStream: header checks, track parsing and
// the conversion into one format-0 track. Every count and length is bounded by
// the chunk it stands in and by the file's end.
#include <cstring>
#include <queue>

#include "media/music/midi_stream.h"
#include "platform/core/file.h"
#include "platform/core/path.h"
#include "shell/log.h"

namespace {

// Writes the refusal "Midi <name> <what>" to the report log and hands it to the
// caller that asked.
void Refuse(std::string* reason, const char* name, const char* what) {
  std::string line = std::string("Midi ") + name + " " + what;
  ReportLogECF("%s", line.c_str());
  if (reason) *reason = line;
}

// Music files are small; anything larger than this is not one.
constexpr uint64_t kMaxMidiFile = 16u << 20;

DWORD BigEndian32(const BYTE* p) {
  return static_cast<DWORD>(p[0]) << 24 | static_cast<DWORD>(p[1]) << 16 | static_cast<DWORD>(p[2]) << 8 | p[3];
}
WORD BigEndian16(const BYTE* p) { return static_cast<WORD>(p[0] << 8 | p[1]); }
void PutBigEndian32(BYTE* p, DWORD v) {
  p[0] = static_cast<BYTE>(v >> 24);
  p[1] = static_cast<BYTE>(v >> 16);
  p[2] = static_cast<BYTE>(v >> 8);
  p[3] = static_cast<BYTE>(v);
}

struct TrackEvent {
  uint64_t time;  // absolute ticks
  BYTE status;
  size_t data;    // offset in the file of the bytes after the status
  size_t length;  // how many
};

struct Track {
  std::vector<TrackEvent> events;
  uint64_t end = 0;  // time of its end-of-track event
};

// Reads one track chunk's events [p, end) into `track`; false when it is
// malformed (a bad quantity, a length past the chunk, running status with no
// channel status before it in the track, a status the file format does not
// allow, no end of track).
bool ParseTrack(const BYTE* file, size_t begin, size_t end, Track& track) {
  size_t pos = begin;
  uint64_t time = 0;
  BYTE running = 0;
  while (pos < end) {
    DWORD delta;
    BYTE n = ReadVarLen(file + pos, file + end, &delta);
    if (n == 0) return false;
    pos += n;
    time += delta;
    if (pos >= end) return false;
    // Running status repeats the track's last channel status, also across
    // meta and sysex events between, as sequencers write it.
    BYTE status = file[pos];
    if (status & 0x80) {
      ++pos;
    } else {
      if (running == 0) return false;
      status = running;
    }
    size_t dataStart = pos;
    if (status == 0xFF) {
      if (pos >= end) return false;
      BYTE type = file[pos++];
      DWORD len;
      BYTE m = ReadVarLen(file + pos, file + end, &len);
      if (m == 0 || len > end - pos - m) return false;
      pos += m + len;
      if (type == 0x2F) {
        track.end = time;
        return true;
      }
    } else if (status == 0xF0 || status == 0xF7) {
      DWORD len;
      BYTE m = ReadVarLen(file + pos, file + end, &len);
      if (m == 0 || len > end - pos - m) return false;
      pos += m + len;
    } else if (status >= 0xF0) {
      return false;
    } else {
      size_t len = (status >= 0xC0 && status <= 0xDF) ? 1 : 2;
      if (len > end - pos) return false;
      for (size_t i = 0; i < len; ++i)
        if (file[pos + i] & 0x80) return false;
      pos += len;
      running = status;
    }
    track.events.push_back(TrackEvent{time, status, dataStart, pos - dataStart});
  }
  return false;  // the chunk ended without an end of track
}

}  // namespace

BYTE ReadVarLen(const BYTE* p, const BYTE* end, DWORD* value) {
  DWORD v = 0;
  for (BYTE i = 0; i < 4; ++i) {
    if (p + i >= end) return 0;
    v = v << 7 | (p[i] & 0x7F);
    if (!(p[i] & 0x80)) {
      *value = v;
      return static_cast<BYTE>(i + 1);
    }
  }
  return 0;
}

BYTE WriteVarLen(BYTE* p, DWORD value) {
  BYTE n;
  if (value < (1u << 7))
    n = 1;
  else if (value < (1u << 14))
    n = 2;
  else if (value < (1u << 21))
    n = 3;
  else if (value < (1u << 28))
    n = 4;
  else
    return 0;
  for (BYTE i = 0; i < n; ++i) {
    BYTE group = static_cast<BYTE>((value >> (7 * (n - 1 - i))) & 0x7F);
    p[i] = static_cast<BYTE>(group | (i + 1 < n ? 0x80 : 0));
  }
  return n;
}

size_t ImageEnd(const std::vector<BYTE>& image) {
  if (image.size() < kMidiImageHeader) return image.size();
  size_t end = kMidiImageHeader + BigEndian32(image.data() + 18);
  return end < image.size() ? end : image.size();
}

bool ReadImageEvent(const std::vector<BYTE>& image, size_t pos, MidiImageEvent& ev) {
  const BYTE* base = image.data();
  const BYTE* end = base + ImageEnd(image);
  if (pos >= ImageEnd(image)) return false;
  BYTE n = ReadVarLen(base + pos, end, &ev.delta);
  if (n == 0 || base + pos + n >= end) return false;
  const BYTE* p = base + pos + n;
  ev.offset = pos + n;
  ev.status = *p++;
  ev.metaType = 0;
  ev.dataOffset = 0;
  ev.dataLength = 0;
  if (ev.status == 0xFF || ev.status == 0xF0 || ev.status == 0xF7) {
    if (ev.status == 0xFF) {
      if (p >= end) return false;
      ev.metaType = *p++;
    }
    BYTE m = ReadVarLen(p, end, &ev.dataLength);
    if (m == 0 || ev.dataLength > static_cast<size_t>(end - p - m)) return false;
    p += m;
    ev.dataOffset = static_cast<size_t>(p - base);
    p += ev.dataLength;
  } else if (ev.status >= 0x80 && ev.status < 0xF0) {
    size_t len = (ev.status >= 0xC0 && ev.status <= 0xDF) ? 1 : 2;
    if (len > static_cast<size_t>(end - p)) return false;
    p += len;
  } else {
    return false;
  }
  ev.size = static_cast<size_t>(p - base) - ev.offset;
  return true;
}

bool MidiStream::LoadFile(const char* szFile) {
  m_strName = szFile ? szFile : "";
  m_Image.clear();
  std::string host;
  std::vector<uint8_t> bytes;
  if (ResolveDataPath(m_strName, host) != PathStatus::Ok || !ReadWholeFile(host, bytes, kMaxMidiFile)) {
    ReportLogECF("Midi %s Create ファイルが開けません", m_strName.c_str());
    return false;
  }
  return CheckHeader(bytes.data(), bytes.size(), m_strName, m_Image);
}

bool MidiStream::CheckHeader(const BYTE* file, size_t size, const std::string& name, std::vector<BYTE>& image,
                             std::string* reason) {
  image.clear();
  const char* n = name.c_str();
  // Bytes 0-21 hold the header chunk and the first track chunk's header.
  if (size < kMidiImageHeader || std::memcmp(file, "MThd", 4) != 0) {
    Refuse(reason, n, "Init 標準MIDIでない(4)");
    return false;
  }
  // A division of 0 would make every tick endless.
  if (BigEndian32(file + 4) != 6 || BigEndian16(file + 12) == 0) {
    Refuse(reason, n, "Init 標準MIDIでない(6)");
    return false;
  }
  WORD format = BigEndian16(file + 8);
  if (format == 2) {
    Refuse(reason, n, "Init 対応フォーマットが2でない");
    return false;
  }
  if (format > 2) {
    Refuse(reason, n, "Init 対応フォーマットが0または1でない");
    return false;
  }
  if (std::memcmp(file + 14, "MTrk", 4) != 0 || BigEndian16(file + 10) == 0) {
    Refuse(reason, n, "Init 標準MIDIでない(4)");
    return false;
  }
  return ConvertToFormat0(file, size, name, image, reason);
}

bool MidiStream::ConvertToFormat0(const BYTE* file, size_t size, const std::string& name, std::vector<BYTE>& image,
                                  std::string* reason) {
  WORD trackCount = BigEndian16(file + 10);
  WORD division = BigEndian16(file + 12);
  std::vector<Track> tracks(trackCount);
  bool ok = true;
  size_t pos = 14;
  for (WORD t = 0; ok && t < trackCount;) {
    if (size - pos < 8) {
      ok = false;
      break;
    }
    DWORD length = BigEndian32(file + pos + 4);
    if (length > size - pos - 8) {
      ok = false;
      break;
    }
    size_t begin = pos + 8;
    bool isTrack = std::memcmp(file + pos, "MTrk", 4) == 0;
    pos = begin + length;
    if (!isTrack) continue;  // a chunk of an unknown type is skipped whole
    ok = ParseTrack(file, begin, begin + length, tracks[t]);
    ++t;
  }
  if (!ok) {
    Refuse(reason, name.c_str(), "Init トラックのデータが壊れています");
    return false;
  }

  // Merge by absolute time; on equal times the lower track first.
  using Head = std::pair<uint64_t, size_t>;  // time, track
  std::priority_queue<Head, std::vector<Head>, std::greater<Head>> heads;
  std::vector<size_t> next(trackCount, 0);
  uint64_t latestEnd = 0;
  size_t bytes = kMidiImageHeader + 4 + 3;
  for (size_t t = 0; t < trackCount; ++t) {
    if (!tracks[t].events.empty()) heads.push({tracks[t].events[0].time, t});
    if (tracks[t].end > latestEnd) latestEnd = tracks[t].end;
    for (const TrackEvent& e : tracks[t].events) bytes += 4 + 1 + e.length;
  }
  image.assign(kMidiImageHeader, 0);
  image.reserve(bytes);
  std::memcpy(image.data(), "MThd", 4);
  PutBigEndian32(image.data() + 4, 6);
  image[11] = 1;
  image[12] = static_cast<BYTE>(division >> 8);
  image[13] = static_cast<BYTE>(division);
  std::memcpy(image.data() + 14, "MTrk", 4);
  uint64_t previous = 0;
  auto put = [&](uint64_t time, BYTE status, const BYTE* data, size_t length) {
    BYTE v[4];
    // Consecutive merged events lie less than 2^28 ticks apart: each gap is
    // within one delta of the track the later event comes from.
    BYTE n = WriteVarLen(v, static_cast<DWORD>(time - previous));
    image.insert(image.end(), v, v + n);
    image.push_back(status);
    image.insert(image.end(), data, data + length);
    previous = time;
  };
  while (!heads.empty()) {
    size_t t = heads.top().second;
    heads.pop();
    const TrackEvent& e = tracks[t].events[next[t]++];
    put(e.time, e.status, file + e.data, e.length);
    if (next[t] < tracks[t].events.size()) heads.push({tracks[t].events[next[t]].time, t});
  }
  static const BYTE kEnd[2] = {0x2F, 0x00};
  put(latestEnd, 0xFF, kEnd, 2);
  PutBigEndian32(image.data() + 18, static_cast<DWORD>(image.size() - kMidiImageHeader));
  return true;
}
