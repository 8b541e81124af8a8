// The SMF loader: conversion into one format-0 image and refusal of bad files.
#include <gtest/gtest.h>

#include "media/music/midi_stream.h"
#include "tests/support/report_log.h"
#include "tests/support/smf_writer.h"
#include "tests/support/temp_dir.h"

namespace {

// Copies by the string's own length, so zero bytes survive. The test literals that hold a \x00 are
// built with an explicit count for the same reason: without it the string would end at the first
// zero.
std::vector<BYTE> Bytes(const std::string& s) { return std::vector<BYTE>(s.begin(), s.end()); }

// The image the loader should make from event bytes (after byte 22).
std::vector<BYTE> Image(int division, const std::string& events) {
  // The two headers take 14 + 8 = 22 bytes, and the track length counts only the event bytes.
  // Whatever format and track count the source file had, the expected image says format 0 and one
  // track.
  std::string head = "MThd" + SmfBigEndian32(6) + SmfBigEndian16(0) + SmfBigEndian16(1) +
                     SmfBigEndian16(static_cast<uint16_t>(division)) + "MTrk" +
                     SmfBigEndian32(static_cast<uint32_t>(events.size()));
  return Bytes(head + events);
}

// Hands the loader a writable copy of the file. The name x.mid is the one the expected report
// lines carry.
bool Convert(const std::string& file, std::vector<BYTE>& image) {
  std::vector<BYTE> b = Bytes(file);
  return MidiStream::CheckHeader(b.data(), b.size(), "x.mid", image);
}

}  // namespace

// In the image each channel event has its own status byte, even where the file left it out: {62,
// 90} after a note-on on channel 0 becomes 90 3E 5A, and {8} after C1 07 becomes C1 08.
TEST(SmfLoader, Format0WithRunningStatusAndAMarkerBecomesAnImageWithFullStatusBytes) {
  SmfTrack t;
  t.NoteOn(0, 0, 60, 100).Ev(10, {62, 90});                                 // running status
  t.Meta(96, 0x06, "A").Ev(0, {0x90, 64, 80}).Ev(5, {0xC1, 7}).Ev(0, {8});  // marker, then running 2-byte
  t.Sysex(3, 0xF0, std::string("\x7E\x7F\x09\x01\xF7", 5)).End(20);
  std::vector<BYTE> image;
  ASSERT_TRUE(Convert(SmfFile(0, 96, {t}), image));
  // The marker's text stands in a literal of its own because \x01A would be read as one hex
  // escape.
  std::string events = std::string("\x00\x90\x3C\x64", 4) + "\x0A\x90\x3E\x5A" +
                       "\x60\xFF\x06\x01"
                       "A" +
                       std::string("\x00\x90\x40\x50", 4) + "\x05\xC1\x07" + std::string("\x00\xC1\x08", 3) +
                       std::string("\x03\xF0\x05\x7E\x7F\x09\x01\xF7", 8) + std::string("\x14\xFF\x2F\x00", 4);
  EXPECT_EQ(image, Image(96, events));
}

// The shape sequencers write: a format-1 file of 4 tracks at 480 ticks whose
// last track has an empty text event between notes, and the notes after it in
// running status.
TEST(SmfLoader, RunningStatusAfterAMetaOrSysexRepeatsTheTracksLastChannelStatus) {
  SmfTrack tempo, lead, bass, last;
  tempo.Tempo(0, 500000).End(0);
  lead.NoteOn(0, 0, 72, 80).End(960);
  bass.NoteOn(0, 1, 36, 90).End(960);
  // The two-byte events after the empty text have no status of their own. They must take 92 from
  // this track's first note, not 91 from the bass track, whose note comes just before it in the
  // merged image. The delta 240 is written 81 70, as 1 x 128 + 112.
  last.NoteOn(0, 2, 0x2D, 0x64).Meta(240, 0x01, "").Ev(0, {0x3D, 0x64}).Ev(0, {0x39, 0x64});
  // The sysex falls at tick 480 and the end at 960, where lead and bass end too. The single end of
  // the image therefore has the delta 960 - 480 = 480, written 83 60.
  last.Sysex(240, 0xF0, std::string("\x7E\x7F\x09\x01\xF7", 5)).Ev(0, {0x3D, 0}).End(480);
  std::vector<BYTE> image;
  ASSERT_TRUE(Convert(SmfFile(1, 480, {tempo, lead, bass, last}), image));
  std::string events = std::string("\x00\xFF\x51\x03\x07\xA1\x20", 7) + std::string("\x00\x90\x48\x50", 4) +
                       std::string("\x00\x91\x24\x5A", 4) + std::string("\x00\x92\x2D\x64", 4) +
                       std::string("\x81\x70\xFF\x01\x00", 5) + std::string("\x00\x92\x3D\x64", 4) +
                       std::string("\x00\x92\x39\x64", 4) + std::string("\x81\x70\xF0\x05\x7E\x7F\x09\x01\xF7", 9) +
                       std::string("\x00\x92\x3D\x00", 4) + std::string("\x83\x60\xFF\x2F\x00", 5);
  EXPECT_EQ(image, Image(480, events));
}

// Deltas are counted from the previous event of the image, not of the track: at tick 4 the note of
// b gets delta 4 and the note of c gets 0. The ends of a at 10 and c at 4 are dropped, and the one
// left has the delta 54 - 4 = 50, or 0x32.
TEST(SmfLoader, Format1TracksMergeByTimeWithTheLowerTrackFirstAndOneEndAtTheLatest) {
  SmfTrack a, b, c;
  a.Tempo(0, 400000).NoteOn(0, 0, 60, 1).End(10);
  b.NoteOn(0, 1, 61, 2).NoteOn(4, 1, 62, 3).End(50);  // ends last, at 54
  c.NoteOn(0, 2, 63, 4).NoteOn(4, 2, 64, 5).End(0);
  std::vector<BYTE> image;
  ASSERT_TRUE(Convert(SmfFile(1, 480, {a, b, c}), image));
  std::string events = std::string("\x00\xFF\x51\x03\x06\x1A\x80", 7) + std::string("\x00\x90\x3C\x01", 4) +
                       std::string("\x00\x91\x3D\x02", 4) + std::string("\x00\x92\x3F\x04", 4) + "\x04\x91\x3E\x03" +
                       std::string("\x00\x92\x40\x05", 4) + std::string("\x32\xFF\x2F\x00", 4);
  EXPECT_EQ(image, Image(480, events));
}

TEST(SmfLoader, ManyTracksAndUnknownChunksAreAccepted) {
  std::vector<SmfTrack> tracks(300);
  // Track i has its note at tick i, so the merged notes lie one tick apart and each delta fits one
  // byte. A delta still counted from the start of the track would need two bytes from tick 128 on
  // and make the image longer.
  for (int i = 0; i < 300; ++i) tracks[i].NoteOn(static_cast<uint32_t>(i), i % 16, 60, 1).End();
  std::string file = SmfFile(1, 96, tracks);
  std::vector<BYTE> image;
  ASSERT_TRUE(Convert(file, image));
  // 300 notes of 4 bytes and the end; the deltas are 0 then 1 each.
  EXPECT_EQ(ImageEnd(image), kMidiImageHeader + 300 * 4 + 4);

  // A chunk of another type between two tracks is stepped over by its length.
  SmfTrack x, y;
  x.NoteOn(0, 0, 60, 1).End();
  y.NoteOn(0, 0, 61, 1).End();
  // The header declares two tracks but SmfFile writes only x; the chunk of y is appended by hand
  // to make the count true. If the XTra chunk counted as a track, the note of y would be missing
  // from the image.
  std::string two = SmfFile(1, 96, {x}, 2) + SmfChunk("XTra", "abc") + SmfChunk("MTrk", y.data);
  ASSERT_TRUE(Convert(two, image));
  EXPECT_EQ(ImageEnd(image), kMidiImageHeader + 4 + 4 + 4);
}

TEST(SmfLoader, BadFilesAreRefusedWithTheirReportLine) {
  TempGameDir dir;
  OpenTestReportLog();
  SmfTrack ok;
  ok.NoteOn(0, 0, 60, 1).End();
  const std::string notStandard4 = "Midi x.mid Init 標準MIDIでない(4)";
  const std::string notStandard6 = "Midi x.mid Init 標準MIDIでない(6)";
  const std::string broken = "Midi x.mid Init トラックのデータが壊れています";
  // Adds no end of track, so a case can leave it out or break off inside an event.
  auto track = [](const std::string& bytes) {
    SmfTrack t;
    t.Raw(bytes);
    return t;
  };
  // The cases damage this valid file: cut to 21 bytes it is one short of the two headers, and
  // without its last two bytes its track length points past the end of the file.
  std::string good = SmfFile(0, 96, {ok});
  struct Case {
    const char* what;
    std::string file;
    std::string line;
  } cases[] = {
      {"empty", "", notStandard4},
      {"shorter than the headers", good.substr(0, 21), notStandard4},
      {"no MThd", "RIFF" + good.substr(4), notStandard4},
      {"header length 5", SmfFile(0, 96, {ok}, -1, 5), notStandard6},
      {"header length 7", SmfFile(0, 96, {ok}, -1, 7), notStandard6},
      {"format 2", SmfFile(2, 96, {ok}), "Midi x.mid Init 対応フォーマットが2でない"},
      {"format 3", SmfFile(3, 96, {ok}), "Midi x.mid Init 対応フォーマットが0または1でない"},
      {"no MTrk at 14", SmfFile(0, 96, {}, 1) + SmfChunk("MTrX", ok.data), notStandard4},
      {"no track", SmfFile(0, 96, {ok}, 0), notStandard4},
      {"division 0", SmfFile(0, 0, {ok}), notStandard6},
      {"truncated track", good.substr(0, good.size() - 2), broken},
      {"chunk length past the end", SmfFile(0, 96, {}, 1) + SmfChunk("MTrk", ok.data, 1000), broken},
      {"more tracks declared than present", SmfFile(1, 96, {ok}, 2), broken},
      {"no end of track", SmfFile(0, 96, {track(std::string("\x00\x90\x3C\x01", 4))}), broken},
      {"meta length past the chunk",
       SmfFile(0, 96,
               {track(std::string("\x00\xFF\x01\x7F"
                                  "ab\x00\xFF\x2F\x00",
                                  10))}),
       broken},
      {"sysex length past the chunk",
       SmfFile(0, 96, {track(std::string("\x00\xF0\x8F\xFF\xFF\x7F\x00\xFF\x2F\x00", 10))}), broken},
      {"running status at the start", SmfFile(0, 96, {track(std::string("\x00\x3C\x01\x00\xFF\x2F\x00", 7))}), broken},
      {"running status after a meta with no channel status before",
       SmfFile(0, 96, {track(std::string("\x00\xFF\x06\x00\x00\x3D\x01\x00\xFF\x2F\x00", 11))}), broken},
      {"running status after a sysex with no channel status before",
       SmfFile(0, 96, {track(std::string("\x00\xF0\x01\xF7\x00\x3D\x01\x00\xFF\x2F\x00", 11))}), broken},
      {"running status from another track", SmfFile(1, 96, {ok, track(std::string("\x00\x3D\x01\x00\xFF\x2F\x00", 7))}),
       broken},
      {"a status of the wire only", SmfFile(0, 96, {track(std::string("\x00\xF8\x00\xFF\x2F\x00", 6))}), broken},
      {"a data byte with bit 7", SmfFile(0, 96, {track(std::string("\x00\x90\x3C\x81\x00\xFF\x2F\x00", 8))}), broken},
      {"a delta of five bytes", SmfFile(0, 96, {track(std::string("\x81\x81\x81\x81\x01\xFF\x2F\x00", 8))}), broken},
  };
  for (const Case& c : cases) {
    // Starts with contents, so an empty image afterwards proves that the refusal cleared it.
    std::vector<BYTE> image = {1, 2, 3};
    EXPECT_FALSE(Convert(c.file, image)) << c.what;
    EXPECT_TRUE(image.empty()) << c.what;
    std::vector<std::string> lines = ReportLogLines();
    ASSERT_FALSE(lines.empty()) << c.what;
    EXPECT_EQ(lines.back(), c.line) << c.what;
  }
  // The lines add up over the cases, so the total shows that each refusal wrote exactly one line;
  // comparing the last line alone would not notice an extra one.
  EXPECT_EQ(ReportLogLines().size(), std::size(cases));
}

TEST(SmfLoader, VariableLengthQuantities) {
  // Each byte carries seven bits, so the size grows at 128, 16384 and 1 << 21, and the values sit
  // on both sides of these limits. For example 127 is 7F and 128 is 81 00.
  struct Case {
    DWORD value;
    BYTE size;
  } cases[] = {{0, 1},        {127, 1},           {128, 2}, {16383, 2}, {16384, 3}, {(1u << 21) - 1, 3},
               {1u << 21, 4}, {(1u << 28) - 1, 4}};
  for (const Case& c : cases) {
    BYTE buf[4];
    ASSERT_EQ(WriteVarLen(buf, c.value), c.size) << c.value;
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buf), c.size), SmfVarLen(c.value));
    DWORD back = 0;
    EXPECT_EQ(ReadVarLen(buf, buf + c.size, &back), c.size);
    EXPECT_EQ(back, c.value);
    // Without its last byte a quantity is only bytes with bit 7 set, or nothing at all if it was
    // one byte long. Both must give 0, not a partial value.
    EXPECT_EQ(ReadVarLen(buf, buf + c.size - 1, &back), 0) << "cut short";
  }
  BYTE buf[5] = {0x81, 0x81, 0x81, 0x81, 0x01};
  DWORD v = 0;
  // This value needs 29 bits, one more than four bytes can hold.
  EXPECT_EQ(WriteVarLen(buf, 1u << 28), 0);
  // The buffer has been through the writer, so its first byte is set again: four bytes with bit 7
  // set ask for a fifth, which is refused although the range contains it.
  buf[0] = 0x81;
  EXPECT_EQ(ReadVarLen(buf, buf + 5, &v), 0);
}
