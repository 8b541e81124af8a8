#include "tools/samplegame/sample_demo.h"

#include <cstdio>

const char* const kSampleDemoScriptFile = "demo-input.txt";
const char* const kSampleDemoFramesFile = "demo-frames.txt";

namespace {

// Taps `key` at poll `frame` for two polls.
void Tap(std::string& s, int frame, const char* key) {
  char line[64];
  std::snprintf(line, sizeof(line), "%d %s down\n%d %s up\n", frame, key, frame + 2, key);
  s += line;
}

}  // namespace

std::string SampleDemoScript() {
  std::string s = "# The sample game's demo: the title for four seconds, then ESC.\n";
  Tap(s, 240, "ESCAPE");
  return s;
}

std::string SampleDemoFrames() { return "30,120,230\n"; }
