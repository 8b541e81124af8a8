#pragma once
// The ground of the plays: a game folder written by the samplegame program in
// a temporary folder, the built runtime started on it, and the checks every
// run must pass however it ends.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "tests/support/game_run.h"
#include "tests/support/play_capture.h"
#include "tests/support/temp_dir.h"

class SamplePlayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    game_ = dir_.path() + "/game";
    captures_ = game_ + "/captures";
    ASSERT_EQ(std::system((std::string(VT_SAMPLEGAME_PATH) + " " + game_).c_str()), 0);
  }

  GameRunResult Play(GameRun run) {
    run.gameDir = game_;
    if (run.captureDir.empty()) run.captureDir = captures_;
    return RunGame(VT_VELLUMTIDE_PATH, run);
  }

  // The run ended by itself in time, with no sanitizer report, no message box
  // and no checked-access report in Report_Game.txt.
  void ExpectCleanEnd(const GameRunResult& r) {
    EXPECT_TRUE(r.started);
    EXPECT_FALSE(r.timedOut) << "the run did not end in time";
    EXPECT_EQ(r.exitCode, 0) << r.stderrText;
    for (const std::string& line : TextLines(r.stderrText)) {
      EXPECT_EQ(line.find("Sanitizer"), std::string::npos) << line;
      EXPECT_EQ(line.find("runtime error"), std::string::npos) << line;
      EXPECT_NE(line.rfind("[", 0), 0u) << "a message box: " << line;
    }
    for (const std::string& line : GameReportLines(game_)) EXPECT_EQ(line.find("Vector"), std::string::npos) << line;
  }

  void WriteGameFile(const std::string& rel, const std::string& bytes) { dir_.WriteFile("game/" + rel, bytes); }

  TempGameDir dir_;
  std::string game_;
  std::string captures_;
};
