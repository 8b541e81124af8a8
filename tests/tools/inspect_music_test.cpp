/*
 * Runs the built inspect program on small music files and compares its JSON and exit code with
 * hand-computed values. Each test writes its inputs into a temporary game folder and passes them
 * by relative name, so the folder must exist before the program runs. A readable file gives exit
 * code 0, a refused one gives 1.
 */
#include <gtest/gtest.h>

#include <string>

#include "tests/support/run_command.h"
#include "tests/support/smf_writer.h"
#include "tests/support/temp_dir.h"
#include "vox/ogg_encode.h"

namespace {

std::string Inspect(const std::string& args, int* code) {
  return RunCommand(std::string(VT_INSPECT_PATH) + " " + args, code);
}

}  // namespace

TEST(InspectMusic, MidiShowsTracksEventsAndLengthOrWhyItWasRefused) {
  TempGameDir dir;
  // The deltas of track a add up to 96 + 96 = 192 ticks; at 250000 microseconds per quarter and 96
  // ticks per quarter that is 0.5 seconds. End events are not counted, so the events are three
  // from a and one from b.
  SmfTrack a, b;
  a.Tempo(0, 250000).NoteOn(0, 0, 60, 100).NoteOff(96, 0, 60).End(96);
  b.NoteOn(48, 9, 36, 100).End(0);
  dir.WriteFile("a.mid", SmfFile(1, 96, {a, b}));
  dir.WriteFile("b.mid", SmfFile(2, 96, {a}));
  int code = -1;
  EXPECT_EQ(Inspect("midi a.mid", &code),
            "{\"file\":\"a.mid\",\"ok\":true,\"format\":1,\"tracks\":2,\"division\":96,\"events\":4,\"notes\":2,"
            "\"tempo_changes\":1,\"sysex\":0,\"channel_events\":[2,0,0,0,0,0,0,0,0,1,0,0,0,0,0,0],"
            "\"length_ticks\":192,\"length_seconds\":0.5,\"image_bytes\":45}\n");
  EXPECT_EQ(code, 0);
  // The reason is UTF-8 in the output.
  EXPECT_EQ(Inspect("midi b.mid", &code),
            reinterpret_cast<const char*>(
                u8"{\"file\":\"b.mid\",\"ok\":false,\"refused\":\"Midi b.mid Init 対応フォーマットが2でない\"}\n"));
  EXPECT_EQ(code, 1);
}

TEST(InspectMusic, OggShowsItsFormatAndDecodesItWhole) {
  TempGameDir dir;
  // 11025 frames at 22050 Hz last 0.5 seconds.
  dir.WriteFile("a.ogg", EncodeOggSine(22050, 1, 11025, 440.0));
  dir.WriteFile("b.ogg", "not ogg");
  int code = -1;
  std::string out = Inspect("ogg a.ogg", &code);
  EXPECT_NE(out.find("\"ok\":true,\"sample_rate\":22050,\"channels\":1,\"frames\":11025,\"seconds\":0.5,"
                     "\"decoded_frames\":11025,"),
            std::string::npos)
      << out;
  EXPECT_EQ(code, 0);
  EXPECT_EQ(Inspect("ogg b.ogg", &code), "{\"file\":\"b.ogg\",\"ok\":false}\n");
  EXPECT_EQ(code, 1);
}
