#pragma once
// The ground of the scene tests: a fresh game folder holding the fixture game
// (fixture_game.h) and the sample game's pictures with its palette
// (tools/samplegame/sample_art.h names their cells and probe colours), the
// drawing layer headless (DirectDraw 32 bits) with the fonts,
// the sound effects with a log of what played, a main window that records the
// music requests and closes, the leave states' fill and cursor clear. The
// title's maker is registered and every other scene is a stand-in that only
// runs: a test puts the maker of the scene it drives into g_SceneCreate.
//
// Input goes straight into g_Input[0] for one frame (already repeated and
// one-shot), so a test presses exactly what a scene reads.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "media/input/input.h"
#include "tests/support/draw_fixture.h"
#include "tests/support/font_fixture.h"
#include "tests/support/se_log.h"
#include "tests/support/world_test_env.h"
#include "tools/samplegame/sample_art.h"

class SceneTest : public WorldDataTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // One frame of g_SceneManager with these direction and button bits.
  void Frame(WORD dir = 0, WORD buttons = 0);
  void Press(WORD buttons) { Frame(0, buttons); }
  // Frames without input until scene `type` is current and in `state`; false
  // when that takes more than `limit` frames.
  bool RunUntil(int type, int state, int limit = 120);
  // The effects played since the last call, by name, in frame order.
  std::vector<std::string> TakeSounds();
  // The music requests (channel, track) since the last call.
  std::vector<std::pair<int, int>> TakeMusic();
  // True when a close was posted to the main window since the last call.
  bool TakeClose();

  int State(int type) const;
  // The back buffer's pixel (x, y) shows palette colour `pal`.
  static bool PixelIs(int x, int y, int pal);
  // The cell's probe pixel, were the cell drawn with its top-left at (x, y).
  static bool CellAt(int x, int y, const SampleCell& cell);

  DrawFixture draw_{DrawMode::DD32};
  std::unique_ptr<FontFixture> fonts_;
  std::unique_ptr<SoundEffectLog> se_;

 private:
  std::vector<std::string> sounds_;
  HWND window_ = nullptr;
};
