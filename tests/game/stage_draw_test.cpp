// Pixel probes of the stage screen over the sample game's pictures: each
// probe pixel of a picture's cell has a colour of its own.
#include <gtest/gtest.h>

#include <vector>

#include "data/game_progress.h"
#include "data/save_slot.h"
#include "media/draw/device.h"
#include "platform/core/path.h"
#include "tests/support/fixture_game.h"
#include "tests/support/stage_env.h"
#include "tools/samplegame/sample_art.h"

namespace {

// The frames from one change of `phase` to the next; the first run, cut short
// by the frame it started before, is not a whole one.
std::vector<int> RunsBetweenChanges(const std::vector<int>& phase) {
  std::vector<int> runs;
  int length = 0;
  for (size_t i = 1; i < phase.size(); ++i) {
    ++length;
    if (phase[i] != phase[i - 1]) {
      runs.push_back(length);
      length = 0;
    }
  }
  return runs;
}

class StageDrawTest : public StageSceneTest {
 protected:
  // Stage 1 entered (lands 1, 2, 3 drawn with chips 1, 2, 3), at the
  // placement menu.
  void SetUp() override {
    StageSceneTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    for (int land = 1; land < g_LandTable.count(); ++land) g_LandTable[land].m_nChip = land;
    EnterStage(kFixtureStage1);
    ASSERT_TRUE(RunUntilState(STAGE_PLACEMENU));
    s_ = Stage();
  }
  // The probe of `cell` drawn with its top-left at (x, y).
  static bool Shows(const SampleCell& cell, int x, int y) {
    return PixelIs(x + cell.probeX, y + cell.probeY, cell.colour);
  }
  int PixelX(int mapX) const { return (mapX - s_->m_nViewX) * 32; }
  int PixelY(int mapY) const { return (mapY - s_->m_nViewY) * 32; }

  StageScene* s_ = nullptr;
};

}  // namespace

TEST_F(StageDrawTest, MapChipsUnitsAndTheCursor) {
  ASSERT_EQ(s_->m_nViewX, -8) << "centred on the anchor (1, 7)";
  s_->PlaceUnit(&g_Party[0], 2, 7);
  s_->DrawStage();
  s_->DrawUnits();
  for (auto [x, y] : {std::pair{0, 0}, {4, 1}, {5, 0}, {11, 0}, {11, 9}, {6, 3}}) {
    const int chip = g_LandTable[GetMapChip(x, y)].m_nChip;
    EXPECT_TRUE(Shows(MapChipCell(chip), PixelX(x), PixelY(y))) << "cell " << x << "," << y << " chip " << chip;
  }
  EXPECT_TRUE(PixelIs(0, 0, SC_BACKDROP)) << "the world left of the map";
  EXPECT_TRUE(PixelIs(639, 479, SC_BACKDROP)) << "below the map";
  const int slime = g_ClassTable[s_->m_Enemies[0]->m_nClass].m_nPicture;
  EXPECT_TRUE(Shows(UnitChipCell(slime, true), PixelX(9), PixelY(2))) << "the slime on (9, 2)";
  EXPECT_TRUE(Shows(UnitChipCell(g_ClassTable[1].m_nPicture, false), PixelX(2), PixelY(7))) << "アレン";
  EXPECT_FALSE(Shows(UnitChipCell(slime, true), PixelX(10), PixelY(3))) << "the slime whose group is off";
  s_->DrawMapCursor();
  EXPECT_TRUE(Shows(SampleCellOf(CELL_MAP_CURSOR), 288, 224));
}

TEST_F(StageDrawTest, UnitsOnTheEdgeAreNotRepeatedOutsideTheMap) {
  s_->PutUnit(s_->m_Enemies[0], 0, 3);
  s_->DrawStage();
  s_->DrawUnits();
  const SampleCell chip = UnitChipCell(g_ClassTable[s_->m_Enemies[0]->m_nClass].m_nPicture, true);
  EXPECT_TRUE(Shows(chip, PixelX(0), PixelY(3)));
  EXPECT_TRUE(PixelIs(PixelX(-1) + chip.probeX, PixelY(3) + chip.probeY, SC_BACKDROP));
}

TEST_F(StageDrawTest, ThePlacementMenuScreen) {
  RunFrames(1);
  // The menu window at (32, 192), 144 wide and 16 per command, framed outside.
  EXPECT_TRUE(PixelIs(31, 191, SC_FRAME));
  EXPECT_TRUE(PixelIs(32 + 144, 192 + 16 * 7, SC_FRAME));
  EXPECT_TRUE(Shows(SampleCellOf(CELL_ARROW), 32, 192)) << "the marker on はいち";
  int text = 0;
  for (int y = 192; y < 208; ++y)
    for (int x = 48; x < 48 + 48; ++x) text += PixelIs(x, y, SC_TEXT);
  EXPECT_GT(text, 20) << "the label はいち";
  // The party grid (208, 192) with アレン in slot 0, not yet placed.
  EXPECT_TRUE(PixelIs(207, 191, SC_FRAME));
  EXPECT_TRUE(Shows(UnitChipCell(g_ClassTable[1].m_nPicture, false), 208, 192));
}

TEST_F(StageDrawTest, MarksBlinkEveryTenFramesAt30FramesASecond) {
  g_SceneManager.SetFrameRate(30);
  Vector<int> grid(static_cast<size_t>(g_StageData.m_Tiles.count()), 0);
  grid[MapIndex(3, 3)] = 1;
  const SampleCell first = SampleCellOf(CELL_BLINK0), second = SampleCellOf(CELL_BLINK1);
  for (auto draw : {0, 1}) {
    std::vector<int> phase;
    for (int frame = 0; frame < 70; ++frame) {
      s_->DrawStage();
      if (draw == 0)
        s_->DrawRangeOverlay(grid);
      else
        s_->DrawCellMarks(g_StageData.m_Groups[0].m_Cells);
      const int x = draw == 0 ? PixelX(3) : PixelX(1), y = draw == 0 ? PixelY(3) : PixelY(7);
      ASSERT_TRUE(Shows(first, x, y) || Shows(second, x, y)) << "frame " << frame;
      phase.push_back(Shows(second, x, y));
    }
    // The runs between two changes are ten frames each.
    const std::vector<int> runs = RunsBetweenChanges(phase);
    ASSERT_GE(runs.size(), 4u);
    for (size_t i = 1; i < runs.size(); ++i) EXPECT_EQ(runs[i], 10) << (draw ? "cell marks" : "range") << " run " << i;
  }
}

TEST_F(StageDrawTest, TheLandWindowStaysOffOnceSwitchedOff) {
  auto landWindowShown = [] {
    for (int x = 200; x < 440; ++x)
      if (PixelIs(x, 439, SC_FRAME)) return true;
    return false;
  };
  for (int i = 0; i < 2; ++i) Press("DOWN");
  Press("Z");  // とりけす: the map with the land window
  ASSERT_EQ(s_->m_nState, STAGE_REMOVE);
  EXPECT_TRUE(landWindowShown());
  TakeSounds();
  Press("V");
  EXPECT_EQ(g_GameProgress.m_bLandWindow, 0);
  EXPECT_EQ(TakeSounds(), std::vector<std::string>{"DECIDE"});
  EXPECT_FALSE(landWindowShown());

  ASSERT_TRUE(CreateDataDirectory("user_data"));
  ASSERT_EQ(SaveGame(3), 1);
  g_GameProgress.m_bLandWindow = 1;
  ASSERT_EQ(LoadGame(3), 1);
  EXPECT_EQ(g_GameProgress.m_bLandWindow, 0) << "kept by the save";
  RunFrames(2);
  EXPECT_FALSE(landWindowShown());
}

TEST_F(StageDrawTest, EventPicturesOfTheirCurrentPageBlinkEveryFifteenFramesAt30) {
  g_SceneManager.SetFrameRate(30);
  auto event = [](int x, int y, int graphic, int turn) {
    Event e;
    e.m_nX = x;
    e.m_nY = y;
    e.m_Pages[0].m_nTiming = EVENTTIMING_ALLY_ACTIONEND;
    e.m_Pages[0].m_nGraphic = graphic;
    e.m_Pages[0].m_nTurn = turn;
    return e;
  };
  g_StageData.m_Events = {event(4, 3, 2, 0), event(6, 3, 3, 5)};  // the second only on turn 5
  std::vector<int> phase;
  for (int frame = 0; frame < 80; ++frame) {
    s_->DrawStage();
    // The flag's cloth shows in both pictures; the second adds a sparkle.
    ASSERT_TRUE(Shows(EventCell(2, 0), PixelX(4), PixelY(3))) << "frame " << frame;
    phase.push_back(Shows(EventCell(2, 1), PixelX(4), PixelY(3)));
    ASSERT_FALSE(Shows(EventCell(3, 0), PixelX(6), PixelY(3)) || Shows(EventCell(3, 1), PixelX(6), PixelY(3)))
        << "an event without a current page is not drawn";
  }
  const std::vector<int> runs = RunsBetweenChanges(phase);
  ASSERT_GE(runs.size(), 4u);
  for (size_t i = 1; i < runs.size(); ++i) EXPECT_EQ(runs[i], 15) << "run " << i;
}
