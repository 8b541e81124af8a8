// Plays of the sample game by the built runtime: a continue from a save to the
// ending, a game over, a window on a private X server, and a long run of
// random keys.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <random>

#include "data/save_slot.h"
#include "data/system_data.h"
#include "tests/play/play_env.h"
#include "tests/support/display_env.h"
#include "tests/support/xvfb_display.h"
#include "tools/samplegame/fixture_game.h"
#include "tools/samplegame/sample_art.h"
#include "tools/samplegame/sample_demo.h"
#include "tools/samplegame/sample_game.h"

namespace {

constexpr int kMonkeyFrames = 20000;
constexpr int kMonkeyMark = 500;  // a capture every so many presents tells how far a run got

// Random presses of the game's keys (never ESC) for `frames` polls, then ESC.
std::string MonkeyScript(unsigned seed, int frames) {
  static const char* const kKeys[] = {"LEFT", "RIGHT", "UP", "DOWN", "Z", "Z", "X", "C", "V", "A"};
  std::mt19937 rng(seed);
  std::string s;
  char line[64];
  for (int f = 0; f < frames;) {
    const char* key = kKeys[rng() % (sizeof kKeys / sizeof kKeys[0])];
    const int hold = 1 + static_cast<int>(rng() % 6), gap = static_cast<int>(rng() % 12);
    std::snprintf(line, sizeof line, "%d %s down\n%d %s up\n", f, key, f + hold, key);
    s += line;
    f += hold + gap + 1;
  }
  std::snprintf(line, sizeof line, "%d ESCAPE down\n", frames + 8);
  return s + line;
}

std::string MarkFrames(int frames) {
  std::string list;
  for (int f = kMonkeyMark; f <= frames; f += kMonkeyMark) list += (list.empty() ? "" : ",") + std::to_string(f);
  return list;
}

// The title screen is up: the band, the menu picture and the hand on its first row.
bool ShowsTitle(const Capture& c) {
  return ShowsCell(c, 0, 16, SampleCellOf(CELL_TITLE_BAND)) && ShowsCell(c, 240, 360, SampleCellOf(CELL_TITLE_MENU)) &&
         ShowsCell(c, 208, 360, SampleCellOf(CELL_HAND));
}

bool WindowShowsTitle(const WindowCapture& w, const void*) {
  Capture c;
  c.ok = true;
  c.width = w.width;
  c.height = w.height;
  c.rgb = w.pixels;
  return ShowsTitle(c);
}

}  // namespace

using SamplePlay = SamplePlayTest;

namespace {

std::vector<SampleTap> Parts(std::vector<SampleTap> taps, std::initializer_list<SAMPLEDEMOPART> parts) {
  for (SAMPLEDEMOPART p : parts) {
    const std::vector<SampleTap> more = SampleDemoPart(p);
    taps.insert(taps.end(), more.begin(), more.end());
  }
  return taps;
}

// Every capture from `first` to `last`, by `step`.
std::string FrameRange(int first, int last, int step) {
  std::string list;
  for (int f = first; f <= last; f += step) list += (list.empty() ? "" : ",") + std::to_string(f);
  return list;
}

bool AnyCaptureShows(const std::string& dir, int first, int last, int step, int x, int y, const SampleCell& cell) {
  for (int f = first; f <= last; f += step)
    if (ShowsCell(ReadCapture(dir, f), x, y, cell)) return true;
  return false;
}

}  // namespace

// つづきから on the save made after stage 1: from the camp straight out to
// the world map, to the castle and its clear, which ends the game.
TEST_F(SamplePlay, ContinuesFromTheSaveToTheEnding) {
  ASSERT_EQ(chdir(game_.c_str()), 0);
  FillSampleDatabases();
  ASSERT_TRUE(WriteSampleSaves());
  ClearFixtureDatabases();
  ASSERT_EQ(chdir(dir_.path().c_str()), 0);
  const std::vector<SampleTap> taps = Parts({{100, "DOWN", nullptr},  // つづきから
                                             {15, "Z", nullptr},
                                             {15, "DOWN", nullptr},  // the save after stage 1
                                             {15, "Z", "slot 2"},
                                             {60, "X", "camp"}},  // cancel sets out
                                            {DEMO_TO_CASTLE, DEMO_CASTLE});
  const SampleScript script = ScriptOfTaps(taps);
  GameRun run;
  run.script = script.text;
  run.captureFrames = script.frames + "," + FrameRange(script.lastTap - 700, script.lastTap, 5);
  run.timeoutSeconds = 240;
  GameRunResult r = Play(run);
  ExpectCleanEnd(r);
  const Capture camp = ReadCapture(captures_, script.shots.at(1).present);
  EXPECT_TRUE(ShowsCell(camp, 240, 192, UnitChipCell(2, false))) << "ミナ is in the party";
  EXPECT_TRUE(
      AnyCaptureShows(captures_, script.lastTap - 700, script.lastTap, 5, 160, 176, SampleCellOf(CELL_CLEAR_BANNER)))
      << "no capture shows the castle's clear";
}

// A slime too strong for アレン: he falls in the first battle, the stage's
// page for a fallen leader ends the game, and the program closes.
TEST_F(SamplePlay, LosingTheLeaderEndsTheGame) {
  ASSERT_EQ(chdir(game_.c_str()), 0);
  FillSampleDatabases();
  Vector<EnemyData> enemies = SampleEnemies();
  enemies.at(1).m_nLevel = 20;
  ASSERT_TRUE(SaveTable(DataPathTable[DATAPATH_ENEMY], enemies));
  ClearFixtureDatabases();
  ASSERT_EQ(chdir(dir_.path().c_str()), 0);
  const SampleScript script = ScriptOfTaps(Parts({}, {DEMO_NEW_GAME, DEMO_FIRST_CAMP, DEMO_TO_STAGE1, DEMO_STAGE1}));
  int battle = 0;
  for (const SampleDemoShot& s : script.shots)
    if (std::string(s.name) == "battle") battle = s.present;
  GameRun run;
  run.script = script.text;
  run.captureFrames = FrameRange(battle, script.lastTap + 300, 5);
  run.timeoutSeconds = 240;
  GameRunResult r = Play(run);
  ExpectCleanEnd(r);
  EXPECT_TRUE(AnyCaptureShows(captures_, battle, script.lastTap + 300, 5, 160, 176, SampleCellOf(CELL_GAMEOVER_BANNER)))
      << "no capture shows the game over";
  EXPECT_FALSE(AnyCaptureShows(captures_, battle, script.lastTap + 300, 5, 160, 176, SampleCellOf(CELL_CLEAR_BANNER)));
}

// Random keys for 20,000 frames, run after run when a quit or a game over
// ends one early: every run ends by itself with nothing reported.
TEST_F(SamplePlay, TwentyThousandFramesOfRandomKeysEndCleanly) {
  int played = 0;
  for (unsigned seed = 1; played < kMonkeyFrames && seed <= 100; ++seed) {
    const int frames = kMonkeyFrames - played;
    GameRun run;
    run.script = MonkeyScript(seed, frames);
    run.captureFrames = MarkFrames(frames + kMonkeyMark);
    run.captureDir = captures_ + std::to_string(seed);
    run.seed = seed;
    run.timeoutSeconds = 500;
    GameRunResult r = Play(run);
    SCOPED_TRACE("monkey seed " + std::to_string(seed));
    ExpectCleanEnd(r);
    if (HasFatalFailure() || r.exitCode != 0) return;
    int marks = 0;
    while (ReadCapture(run.captureDir, (marks + 1) * kMonkeyMark).ok) ++marks;
    played += std::max(marks * kMonkeyMark, 1);
  }
  EXPECT_GE(played, kMonkeyFrames);
}

// In a window on a real X server the title looks as it does headless, and
// ESC ends the program.
TEST_F(SamplePlay, PlaysInAWindowUnderX) {
  XvfbDisplay x;
  if (!x.ok()) GTEST_SKIP() << "no X server could be started";
  DisplayEnv env(x.name());
  WindowCapture shot;
  bool shown = false;
  GameRun run;
  run.display = x.name();
  run.fakeClock = false;
  run.script = "600 ESCAPE down\n602 ESCAPE up\n";
  run.timeoutSeconds = 60;
  // SDL unloads the X extension and GL libraries it opened, and what they keep
  // for the life of the process then reads as a leak without a module to
  // name; the headless plays check for leaks.
  const char* asan = std::getenv("ASAN_OPTIONS");
  run.env.push_back(std::string("ASAN_OPTIONS=") + (asan ? asan : "") + ":detect_leaks=0");
  run.whileRunning = [&] { shown = CaptureWindow(x.name(), 640, 480, 20000, WindowShowsTitle, nullptr, shot); };
  GameRunResult r = Play(run);
  ExpectCleanEnd(r);
  EXPECT_TRUE(shown) << "the window never showed the title";
}
