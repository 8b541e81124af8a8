/*
 * Checks the report of inspect's wav command on three tiny files: 16-bit stereo, 8-bit mono and
 * one without a format chunk.
 */
#include <gtest/gtest.h>

#include <string>

#include "tests/support/run_command.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wav_writer.h"

namespace {

// Runs inspect with the arguments; returns its output and sets the exit code.
std::string RunInspect(const std::string& args, int* code) {
  return RunCommand(std::string(VT_INSPECT_PATH) + " " + args, code);
}

TEST(InspectWav, PrintsFormatLengthAndPeak) {
  TempGameDir dir;
  // Six 16-bit values in two channels make 12 data bytes but 3 samples; the peak is 16384 / 32768
  // = 0.5, taken from the negative value.
  dir.WriteFile("a.wav", PcmWav(2, 16, 48000, Pcm16({100, -16384, 200, 300, 0, 0})));
  // 8-bit samples centre on 0x80, so 0x00 is the full negative swing and gives peak 1. The
  // explicit length keeps the zero byte in the string.
  dir.WriteFile("b.wav", PcmWav(1, 8, 16000, std::string("\x80\x80\x00\xc0", 4)));
  dir.WriteFile("c.wav", std::string("RIFF\x04\0\0\0WAVE", 12));
  int code = -1;
  EXPECT_EQ(RunInspect("wav a.wav", &code),
            "{\"file\":\"a.wav\",\"status\":\"ok\",\"format\":{\"tag\":1,\"channels\":2,\"samplesPerSec\":48000,"
            "\"avgBytesPerSec\":192000,\"blockAlign\":4,\"bitsPerSample\":16},\"dataBytes\":12,\"samples\":3,"
            "\"peak\":0.5,\"playable\":true}\n");
  EXPECT_EQ(code, 0);
  EXPECT_NE(RunInspect("wav b.wav", &code).find("\"samples\":4,\"peak\":1,"), std::string::npos);
  EXPECT_EQ(RunInspect("wav c.wav", &code), "{\"file\":\"c.wav\",\"status\":\"no fmt chunk\"}\n");
  EXPECT_EQ(code, 1);
}

}  // namespace
