#include "tools/samplegame/sample_demo.h"

#include <cstdio>

const char* const kSampleDemoScriptFile = "demo-input.txt";
const char* const kSampleDemoFramesFile = "demo-frames.txt";

namespace {

// One step of the demo: wait `wait` polls after the previous step, then tap
// `key` (none: only wait). A step with a `shot` has the present just before
// its tap captured, under that name: the screen the tap is made on.
struct DemoStep {
  int wait;
  const char* key;
  const char* shot;
};

// The keys of the default configuration: Z decides, X cancels. Waits leave
// every fade and scene change time to finish, so a tap always lands on the
// screen it is meant for.
const DemoStep kDemo[] = {
    {100, "Z", "title"},        // はじめから
    {60, "DOWN", "camp"},       // そうび
    {15, "Z", nullptr},
    {15, "Z", nullptr},         // アレン
    {15, "Z", nullptr},         // the weapon slot
    {15, "Z", nullptr},         // どうのつるぎ
    {15, "X", "equipped"},
    {15, "X", nullptr},         // back to the menu
    {15, "DOWN", nullptr},
    {10, "DOWN", nullptr},
    {10, "DOWN", nullptr},      // やとう
    {15, "Z", nullptr},
    {15, "Z", "hire list"},     // ミナ
    {15, "DOWN", nullptr},
    {15, "Z", nullptr},         // やとう
    {15, "X", nullptr},         // back to the menu
    {15, "DOWN", "hired"},
    {10, "DOWN", nullptr},
    {10, "DOWN", nullptr},
    {10, "DOWN", nullptr},      // セーブ
    {15, "Z", nullptr},
    {15, "Z", nullptr},         // slot 1
    {15, "UP", nullptr},
    {15, "Z", nullptr},         // セーブする
    {15, "X", nullptr},         // back to the menu
    {15, "DOWN", nullptr},      // しゅつげき
    {15, "Z", nullptr},
    {60, "RIGHT", "world map"},
    {20, "RIGHT", nullptr},     // onto stage 1
    {20, "UP", nullptr},
    {15, "Z", "stage 1 offered"},  // このステージにいどむ
    {80, "ESCAPE", "placement"},
};

// The poll of each step's tap.
template <typename F>
void Walk(F&& each) {
  int frame = 0;
  for (const DemoStep& s : kDemo) {
    frame += s.wait;
    each(s, frame);
  }
}

}  // namespace

std::string SampleDemoScript() {
  std::string s = "# The sample game's demo: scripted keys, one tap every few polls.\n";
  Walk([&](const DemoStep& step, int frame) {
    if (!step.key) return;
    char line[64];
    std::snprintf(line, sizeof line, "%d %s down\n%d %s up\n", frame, step.key, frame + 2, step.key);
    s += line;
  });
  return s;
}

std::vector<SampleDemoShot> SampleDemoShots() {
  std::vector<SampleDemoShot> shots;
  Walk([&](const DemoStep& step, int frame) {
    if (step.shot) shots.push_back({step.shot, frame});
  });
  return shots;
}

std::string SampleDemoFrames() {
  std::string list;
  for (const SampleDemoShot& shot : SampleDemoShots()) list += (list.empty() ? "" : ",") + std::to_string(shot.present);
  return list + "\n";
}
