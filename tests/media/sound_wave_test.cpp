/*
 * Checks which wave files the loader accepts, what it reads from them and what it reports. The
 * first test sends a table of files built in memory through DSLoadWave on disk and looks at the
 * result and the report log. The other two call DSParseWave on a memory source, which returns a
 * status and so tells the reasons for a refusal apart.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "media/sound/ds.h"
#include "media/sound/wave_reader.h"
#include "tests/support/report_log.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wav_writer.h"

namespace {

const char kBadForm[] = "不正なファイルです。";
const char kBadFmt[] = "対応していない形式か、不正なwavファイルです。";
const char kNotPcm[] = "PCM形式以外の形式です。";

// Matches part of a line, so the expected text may stand anywhere within it.
bool LogHas(const std::string& text) {
  for (const std::string& l : ReportLogLines())
    if (l.find(text) != std::string::npos) return true;
  return false;
}

// A refused file with a null message must leave the log empty, so null is an expectation too, not
// a check left out.
struct WaveCase {
  const char* what;
  std::string file;
  bool ok;
  DWORD size;           // samples bytes when ok
  const char* message;  // the second line of the report, or null for none
};

std::vector<WaveCase> Cases() {
  const std::string fmt8 = WavFmtBody(1, 1, 22050, 8);
  const std::string fmt16s = WavFmtBody(1, 2, 44100, 16);
  const std::string pcm(10, '\x40');
  std::string fmt18 = WavFmtBody(1, 1, 22050, 8, 2);
  std::string cut = PcmWav(1, 16, 22050, std::string(100, '\x11'));
  // Leaves 40 of the 100 sample bytes while the header still declares 100.
  cut.resize(cut.size() - 60);
  std::string fmtCut = WavFile({{"fmt ", fmt8}});
  // Leaves 6 of the 16 format bytes.
  fmtCut.resize(fmtCut.size() - 10);
  // A data size beyond the end of the file is no error: 0xFFFFFFF0 declared over 10 bytes loads
  // 10. The format chunk is stricter: 16 and 18 bytes pass, 20 do not.
  return {
      {"8-bit mono 22050", PcmWav(1, 8, 22050, pcm), true, 10, nullptr},
      {"16-bit stereo 44100", WavFile({{"fmt ", fmt16s}, {"data", pcm + "xy"}}), true, 12, nullptr},
      {"LIST before fmt", WavFile({{"LIST", "INFOISFT"}, {"fmt ", fmt8}, {"data", pcm}}), true, 10, nullptr},
      {"odd chunk with its pad byte", WavFile({{"junk", "abc"}, {"fmt ", fmt8}, {"data", "abcde"}}), true, 5, nullptr},
      {"18-byte fmt", WavFile({{"fmt ", fmt18}, {"data", pcm}}), true, 10, nullptr},
      {"truncated data plays what is there", cut, true, 40, nullptr},
      {"data size near 4 GiB", WavFile({{"fmt ", fmt8}, {"data", pcm, 0xFFFFFFF0}}), true, 10, nullptr},
      {"20-byte fmt", WavFile({{"fmt ", WavFmtBody(1, 1, 22050, 8, 4)}, {"data", pcm}}), false, 0, kBadFmt},
      {"fmt cut by the end of the file", fmtCut, false, 0, kBadFmt},
      {"tag 2", WavFile({{"fmt ", WavFmtBody(2, 1, 22050, 4)}, {"data", pcm}}), false, 0, kNotPcm},
      {"data before fmt", WavFile({{"data", pcm}, {"fmt ", fmt8}}), false, 0, nullptr},
      {"no fmt", WavFile({{"data", pcm}}), false, 0, nullptr},
      {"not RIFF", "BM this is a picture", false, 0, kBadForm},
      {"RIFF of another form", std::string("RIFF\4\0\0\0AVI ", 12), false, 0, kBadForm},
      {"empty file", "", false, 0, kBadForm},
  };
}

TEST(SoundWave, AcceptsPcmWavesAndRefusesTheRestWithTheSystemsMessages) {
  TempGameDir dir;
  for (const WaveCase& c : Cases()) {
    SCOPED_TRACE(c.what);
    dir.WriteFile("wave/t.wav", c.file);
    // Each case needs an empty log, or lines from an earlier refusal would fail the checks for
    // silence.
    OpenTestReportLog();
    WaveData w;
    // The file is written as t.wav and asked for as T.WAV; the report quotes the name as it was
    // asked for.
    ASSERT_EQ(DSLoadWave("wave\\T.WAV", &w), c.ok);
    if (c.ok) {
      EXPECT_EQ(w.dwSize, c.size);
      EXPECT_EQ(w.wfx.wFormatTag, 1);
      ASSERT_NE(w.pData, nullptr);
      EXPECT_TRUE(ReportLogLines().empty());
    } else if (c.message) {
      EXPECT_TRUE(LogHas("wave\\T.WAV の読み込みに失敗しました…"));
      EXPECT_TRUE(LogHas(c.message));
    } else {
      EXPECT_TRUE(ReportLogLines().empty());
    }
  }
  OpenTestReportLog();
  WaveData w;
  // Unlike an empty file, a missing one is refused without a report.
  EXPECT_FALSE(DSLoadWave("wave\\missing.wav", &w));
  EXPECT_TRUE(ReportLogLines().empty());
}

TEST(SoundWave, FormatFieldsAreReadAndThoseAFmtOf16BytesLacksAreZero) {
  std::string fmt18 = WavFmtBody(1, 2, 44100, 16);
  // The two extra bytes are cbSize in little-endian order, 0x1234. The 16-byte form has no such
  // field, and it must read as 0.
  fmt18 += std::string("\x34\x12", 2);
  for (const std::string& fmt : {WavFmtBody(1, 2, 44100, 16), fmt18}) {
    std::string file = WavFile({{"fmt ", fmt}, {"data", Pcm16({1, -1, 2, -2})}});
    MemoryWaveSource src(file.data(), file.size());
    WaveData w;
    ASSERT_EQ(DSParseWave(src, &w), WaveStatus::Ok);
    EXPECT_EQ(w.wfx.nChannels, 2);
    EXPECT_EQ(w.wfx.nSamplesPerSec, 44100u);
    // 44100 frames of 4 bytes, two channels of 16 bits.
    EXPECT_EQ(w.wfx.nAvgBytesPerSec, 176400u);
    EXPECT_EQ(w.wfx.nBlockAlign, 4);
    EXPECT_EQ(w.wfx.wBitsPerSample, 16);
    EXPECT_EQ(w.wfx.cbSize, fmt.size() == 18 ? 0x1234 : 0);
    ASSERT_EQ(w.dwSize, 8u);
    // Samples 1 and -1 are stored as 01 00 FF FF, so byte 2 is the low byte of -1.
    EXPECT_EQ(w.pData[2], 0xFF);
  }
}

TEST(SoundWave, ASmallRiffSizeHidesLaterChunks) {
  // The chunk search stays inside the RIFF body; the samples are bounded by the
  // file alone.
  std::string tight = WavFile({{"fmt ", WavFmtBody(1, 1, 22050, 8)}, {"data", std::string(10, '\x40')}}, 4 + 24);
  MemoryWaveSource src(tight.data(), tight.size());
  WaveData w;
  EXPECT_EQ(DSParseWave(src, &w), WaveStatus::NoData);
  // Eight bytes more take in just the data chunk's header. That is enough to find it, and all 10
  // samples load although they lie outside the declared body.
  std::string loose = WavFile({{"fmt ", WavFmtBody(1, 1, 22050, 8)}, {"data", std::string(10, '\x40')}}, 4 + 24 + 8);
  MemoryWaveSource src2(loose.data(), loose.size());
  ASSERT_EQ(DSParseWave(src2, &w), WaveStatus::Ok);
  EXPECT_EQ(w.dwSize, 10u);
}

}  // namespace
