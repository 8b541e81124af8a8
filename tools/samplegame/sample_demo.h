#pragma once
// The demo that play.sh runs when there is no display: scripted key presses in
// the format of VELLUMTIDE_INPUT (frames count input polls from 0) and the
// presents to capture in the format of VELLUMTIDE_CAPTURE_FRAMES (presents
// count from 1). They follow the sample game, so the generator writes them
// beside it, and the end-to-end tests play the same script.
#include <string>
#include <vector>

// The script: from the title through a new game, the camp, the world map and
// the stages to the ending, which closes the game.
std::string SampleDemoScript();
// The presents worth a look, one per screen of the play, each named for what
// it shows ("title", "camp", ...): the present counted from 1 that follows the
// poll just before a scripted tap.
struct SampleDemoShot {
  const char* name;
  int present;
};
std::vector<SampleDemoShot> SampleDemoShots();
// Their presents as a capture list.
std::string SampleDemoFrames();

// File names the generator writes beside the game folder's contents.
extern const char* const kSampleDemoScriptFile;  // "demo-input.txt"
extern const char* const kSampleDemoFramesFile;  // "demo-frames.txt"
