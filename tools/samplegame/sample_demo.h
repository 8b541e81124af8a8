#pragma once
// The demo that play.sh runs when there is no display: scripted key presses in
// the format of VELLUMTIDE_INPUT (frames count input polls from 0) and the
// presents to capture in the format of VELLUMTIDE_CAPTURE_FRAMES (presents
// count from 1). They follow the sample game, so the generator writes them
// beside it, and the end-to-end tests play the same script, whole or in parts.
#include <string>
#include <vector>

// One step: wait `wait` polls after the previous step, then tap `key` for two
// polls (none: only wait). A step with a `shot` has a present shortly before
// its tap captured under that name: the screen the tap is made on.
struct SampleTap {
  int wait;
  const char* key;
  const char* shot;
};

// The demo's parts, in the order it plays them.
enum SAMPLEDEMOPART : int {
  DEMO_NEW_GAME,     // the title's はじめから
  DEMO_FIRST_CAMP,   // equip the sword, hire ミナ, save in slot 1, しゅつげき
  DEMO_TO_STAGE1,    // two steps east onto stage 1, このステージにいどむ
  DEMO_STAGE1,       // the message, the merchant, placement, the attack, the battle, the clear
  DEMO_SECOND_CAMP,  // to the camp: buy a shield, sell the gem, wear the shield, save in slot 2, しゅつげき
  DEMO_TO_CASTLE,    // four steps east onto the castle, このステージにいどむ
  DEMO_CASTLE,       // stage 2 to its clear, whose ending closes the program
  DEMO_PART_COUNT
};
std::vector<SampleTap> SampleDemoPart(SAMPLEDEMOPART part);
// Every part in order.
std::vector<SampleTap> SampleDemoTaps();

struct SampleDemoShot {
  const char* name;
  int present;
};
struct SampleScript {
  std::string text;                   // the input script
  std::vector<SampleDemoShot> shots;  // the shots' presents
  std::string frames;                 // the same as a capture list
  int lastTap = 0;                    // the poll of the last step
};
SampleScript ScriptOfTaps(const std::vector<SampleTap>& taps);

// The whole demo: its script, its shots, and their presents as a capture list.
std::string SampleDemoScript();
std::vector<SampleDemoShot> SampleDemoShots();
std::string SampleDemoFrames();

// File names the generator writes beside the game folder's contents.
extern const char* const kSampleDemoScriptFile;  // "demo-input.txt"
extern const char* const kSampleDemoFramesFile;  // "demo-frames.txt"
