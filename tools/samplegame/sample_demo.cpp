#include "tools/samplegame/sample_demo.h"

#include <cstdio>

const char* const kSampleDemoScriptFile = "demo-input.txt";
const char* const kSampleDemoFramesFile = "demo-frames.txt";

namespace {

// The keys of the default configuration: Z decides, X cancels. Waits leave
// every fade and scene change time to finish, so a tap always lands on the
// screen it is meant for. Each part's first wait covers the change of screen
// from where the part before it left off.

// The title: a new game.
// Each tap has its own line, with the screen it is meant for.
// clang-format off
const SampleTap kNewGame[] = {
    {100, "Z", "title"},        // はじめから
};

// The first camp: equip the sword, hire ミナ, save in slot 1, set out.
const SampleTap kFirstCamp[] = {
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
};

// The world map: two steps east to stage 1.
const SampleTap kToStage1[] = {
    {60, "RIGHT", "world map"},
    {20, "RIGHT", nullptr},
    {20, "UP", nullptr},
    {15, "Z", "stage 1 offered"},  // このステージにいどむ
};

// Stage 1 to its clear.
const SampleTap kStage1[] = {
    // Stage 1: the message, the merchant (leave by でる), the placement.
    {80, "Z", "stage message"},
    {30, "UP", nullptr},
    {15, "Z", "stage shop"},    // でる
    {40, "Z", "placement"},     // はいち
    {15, "Z", nullptr},         // アレン
    {45, "Z", "placing"},       // on the placement group's anchor
    {15, "X", nullptr},
    {15, "RIGHT", nullptr},     // ミナ
    {15, "Z", nullptr},
    {15, "RIGHT", nullptr},
    {15, "Z", nullptr},         // beside アレン
    {15, "X", nullptr},
    {15, "X", nullptr},         // the placement menu
    {15, "DOWN", nullptr},
    {10, "DOWN", nullptr},
    {10, "DOWN", nullptr},
    {10, "DOWN", nullptr},
    {10, "DOWN", nullptr},      // こうりゃくかいし
    {15, "Z", nullptr},
    {135, "UP", nullptr},
    {15, "Z", nullptr},         // こうりゃくかいし
    // The player's turn: アレン walks below the slime and attacks it.
    {120, "LEFT", "player turn"},  // onto アレン
    {15, "Z", nullptr},
    {15, "RIGHT", nullptr},
    {10, "RIGHT", nullptr},
    {10, "RIGHT", nullptr},
    {10, "RIGHT", nullptr},
    {15, "Z", nullptr},         // move there
    {30, "Z", "unit menu"},     // たたかう
    {20, "UP", nullptr},        // onto the slime
    {15, "Z", nullptr},
    // The battle, its results, the clear and its reward: decide now and then.
    {115, "Z", "battle"},       // こうげき
    {40, "Z", nullptr},
    {40, "Z", nullptr},
    {40, "Z", nullptr},
    {40, "Z", nullptr},
    {40, "Z", nullptr},
    {40, "Z", nullptr},
    {40, "Z", nullptr},
    {40, "Z", nullptr},
    {40, "Z", nullptr},
};

// Back on the world map, to the camp again.
const SampleTap kSecondCamp[] = {
    // Back on the world map the castle is open. First the camp: buy a shield,
    // sell the gem, equip the shield, save in slot 2.
    {60, "X", "world map again"},
    {60, "DOWN", nullptr},
    {10, "DOWN", nullptr},
    {10, "DOWN", nullptr},      // おみせ
    {15, "Z", nullptr},
    {15, "Z", nullptr},         // かう
    {15, "DOWN", "camp shop"},  // かわのたて
    {15, "Z", nullptr},
    {15, "Z", nullptr},         // buy one
    {15, "X", nullptr},
    {15, "DOWN", nullptr},      // うる
    {15, "Z", nullptr},
    {15, "DOWN", nullptr},
    {10, "DOWN", nullptr},      // ほうせき
    {15, "Z", nullptr},
    {15, "Z", nullptr},         // sell one
    {15, "X", nullptr},
    {15, "X", nullptr},         // leave the shop
    {15, "UP", nullptr},
    {10, "UP", nullptr},        // そうび
    {15, "Z", nullptr},
    {15, "Z", nullptr},         // アレン
    {15, "DOWN", nullptr},      // the other slot
    {15, "Z", nullptr},
    {15, "Z", nullptr},         // かわのたて
    {15, "X", nullptr},
    {15, "X", nullptr},         // back to the menu
    {15, "DOWN", nullptr},
    {10, "DOWN", nullptr},
    {10, "DOWN", nullptr},
    {10, "DOWN", nullptr},
    {10, "DOWN", nullptr},
    {10, "DOWN", nullptr},
    {10, "DOWN", nullptr},      // セーブ
    {15, "Z", nullptr},
    {15, "DOWN", nullptr},      // slot 2
    {15, "Z", nullptr},
    {15, "UP", nullptr},
    {15, "Z", nullptr},         // セーブする
    {15, "X", nullptr},
    {15, "DOWN", nullptr},      // しゅつげき
    {15, "Z", nullptr},
};

// The world map: four steps east to the castle.
const SampleTap kToCastle[] = {
    {60, "RIGHT", nullptr},
    {20, "RIGHT", nullptr},
    {20, "RIGHT", nullptr},
    {20, "RIGHT", nullptr},
    {20, "UP", nullptr},
    {15, "Z", nullptr},         // このステージにいどむ
};

// The castle to the ending.
const SampleTap kCastle[] = {
    // Stage 2: the message, both placed, アレン beside the mage.
    {80, "Z", nullptr},
    {40, "Z", nullptr},         // はいち
    {15, "Z", nullptr},         // アレン
    {15, "Z", nullptr},         // on the anchor
    {15, "X", nullptr},
    {15, "RIGHT", nullptr},     // ミナ
    {15, "Z", nullptr},
    {15, "DOWN", nullptr},
    {15, "Z", nullptr},         // below アレン
    {15, "X", nullptr},
    {15, "X", nullptr},
    {15, "DOWN", nullptr},
    {10, "DOWN", nullptr},
    {10, "DOWN", nullptr},
    {10, "DOWN", nullptr},
    {10, "DOWN", nullptr},      // こうりゃくかいし
    {15, "Z", nullptr},
    {15, "UP", nullptr},
    {15, "Z", nullptr},
    {120, "UP", nullptr},       // the cursor onto アレン
    {15, "Z", nullptr},
    {15, "RIGHT", nullptr},
    {10, "DOWN", nullptr},
    {10, "RIGHT", nullptr},     // beside the mage
    {15, "Z", nullptr},
    {30, "Z", nullptr},         // たたかう
    {20, "RIGHT", nullptr},
    {15, "Z", nullptr},         // the mage
    // The battle until the mage falls, the results, the clear: the castle's
    // entry ends the game, and the program closes by itself.
    {115, "Z", "last battle"},
    {40, "Z", nullptr},
    {40, "Z", nullptr},
    {40, "Z", nullptr},
    {40, "Z", nullptr},
    {40, "Z", nullptr},
    {40, "Z", nullptr},
    {40, "Z", nullptr},
    {40, "Z", nullptr},
    {40, "Z", nullptr},
    {40, "Z", nullptr},
    {40, "Z", nullptr},
    {40, "Z", nullptr},
    {40, "Z", nullptr},
    {40, "Z", nullptr},
};
// clang-format on

// A shot is taken this many presents before its tap: every tap follows the
// one before by ten polls or more, and the event thread's frames can put the
// count of presents a present or two off the count of polls.
constexpr int kShotLead = 4;

template <size_t N>
void Append(std::vector<SampleTap>& taps, const SampleTap (&part)[N]) {
  taps.insert(taps.end(), part, part + N);
}

}  // namespace

std::vector<SampleTap> SampleDemoPart(SAMPLEDEMOPART part) {
  std::vector<SampleTap> taps;
  switch (part) {
    case DEMO_NEW_GAME: Append(taps, kNewGame); break;
    case DEMO_FIRST_CAMP: Append(taps, kFirstCamp); break;
    case DEMO_TO_STAGE1: Append(taps, kToStage1); break;
    case DEMO_STAGE1: Append(taps, kStage1); break;
    case DEMO_SECOND_CAMP: Append(taps, kSecondCamp); break;
    case DEMO_TO_CASTLE: Append(taps, kToCastle); break;
    case DEMO_CASTLE: Append(taps, kCastle); break;
    default: break;
  }
  return taps;
}

std::vector<SampleTap> SampleDemoTaps() {
  std::vector<SampleTap> taps;
  for (int p = 0; p < DEMO_PART_COUNT; ++p) {
    const std::vector<SampleTap> part = SampleDemoPart(static_cast<SAMPLEDEMOPART>(p));
    taps.insert(taps.end(), part.begin(), part.end());
  }
  return taps;
}

SampleScript ScriptOfTaps(const std::vector<SampleTap>& taps) {
  SampleScript script;
  script.text = "# Scripted keys for the sample game, one tap every few polls.\n";
  int frame = 0;
  for (const SampleTap& t : taps) {
    frame += t.wait;
    if (t.key) {
      char line[64];
      std::snprintf(line, sizeof line, "%d %s down\n%d %s up\n", frame, t.key, frame + 2, t.key);
      script.text += line;
    }
    if (t.shot) {
      script.shots.push_back({t.shot, frame - kShotLead});
      script.frames += (script.frames.empty() ? "" : ",") + std::to_string(frame - kShotLead);
    }
  }
  script.lastTap = frame;
  return script;
}

std::string SampleDemoScript() { return ScriptOfTaps(SampleDemoTaps()).text; }
std::vector<SampleDemoShot> SampleDemoShots() { return ScriptOfTaps(SampleDemoTaps()).shots; }
std::string SampleDemoFrames() { return ScriptOfTaps(SampleDemoTaps()).frames + "\n"; }
