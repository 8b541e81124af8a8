#pragma once
// Plays a game folder with the built runtime in a child process, the way a
// player starts it: the folder is the working directory, the host settings
// carry the scripted input, the captures, the seed and the clock. Each child
// gets a runtime folder of its own (XDG_RUNTIME_DIR), so children running at
// once never meet over the single-instance lock.
#include <functional>
#include <string>
#include <vector>

struct GameRun {
  std::string gameDir;        // host path of the game folder
  std::string script;         // the input script's text; "" plays without one
  std::string captureDir;     // host path, created; "" writes no captures
  std::string captureFrames;  // VELLUMTIDE_CAPTURE_FRAMES; "" every present
  long seed = 1;              // VELLUMTIDE_SEED; -1 leaves it unset
  bool fakeClock = true;      // VELLUMTIDE_FAKE_CLOCK (honoured headless only)
  // "" runs headless (VELLUMTIDE_HEADLESS=1); otherwise the X display to show
  // the window on, with the environment DisplayEnv sets.
  std::string display;
  int timeoutSeconds = 120;  // then the child is killed
  // Extra VAR=value settings for the child, in place of ours of the same name.
  std::vector<std::string> env;
  // Called on the caller's thread once the child has started, before the
  // wait for its end (screenshots of a window, for one).
  std::function<void()> whileRunning;
};

struct GameRunResult {
  bool started = false;
  int exitCode = -1;  // -1 when it did not exit normally
  bool timedOut = false;
  std::string stderrText;
  long maxRssKb = 0;   // the child's peak resident memory
  double seconds = 0;  // wall time from start to end
};

// Starts `program` (the runtime) for the run and waits for its end.
GameRunResult RunGame(const std::string& program, const GameRun& run);

// The game folder's Report_Game.txt as lines without their CR LF.
std::vector<std::string> GameReportLines(const std::string& gameDir);
// The lines of a text, without their ends.
std::vector<std::string> TextLines(const std::string& text);
