// The party grid and the money window, drawn over test pictures.
#include <gtest/gtest.h>

#include "data/game_progress.h"
#include "data/system_data.h"
#include "game/party_grid.h"
#include "media/draw/blit.h"
#include "media/draw/device.h"
#include "media/draw/surface.h"
#include "tests/support/fixture_game.h"
#include "tests/support/stage_env.h"
#include "tools/samplegame/sample_art.h"

namespace {

class PartyGridTest : public StageSceneTest {
 protected:
  void SetUp() override {
    StageSceneTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    StartFixtureGame();
    static const int kSheets[] = {2, 6, 13};
    // Sheet 2 is the window's skin that the grid test compares against. TearDown has to release
    // these same three sheets.
    ASSERT_TRUE(DDCreateSurfaceTable(g_SD, kSheets, 3));
    DDFillSurface(&g_BackBuffer, 16);
  }
  void TearDown() override {
    // Released before the base class takes the stage down.
    for (int sheet : {2, 6, 13}) DDReleaseSD(&g_SD[sheet]);
    StageSceneTest::TearDown();
  }
  static CursorRec At(int col, int row) { return CursorRec{col, row, 0, 0}; }
};

}  // namespace

TEST_F(PartyGridTest, ChipsStandInTheirSlotsCells) {
  // Slot 63 is 7 x 8 + 7, so the copy must appear at column 7, row 7, the last cell of the grid.
  g_Party[63] = g_Party[0];
  g_Party[0].m_bLeader = 0;
  g_Party[63].m_bLeader = 0;
  DrawPartyGrid(&g_BackBuffer, 208, 192, 0);
  const SampleCell chip = UnitChipCell(g_ClassTable[1].m_nPicture, false);
  // Cells are 32 pixels a side, so cell (7, 7) begins at 208 + 224 = 432 across and 192 + 224 =
  // 416 down; the probe offset is added to that.
  for (auto [cx, cy] : {std::pair{0, 0}, {7, 7}})
    EXPECT_TRUE(PixelIs(208 + 32 * cx + chip.probeX, 192 + 32 * cy + chip.probeY, chip.colour)) << cx << "," << cy;
  // A free slot shows the window's skin.
  for (auto [cx, cy] : {std::pair{1, 0}, {0, 7}, {6, 7}}) {
    // Measured from the window's corner, because the skin is laid one to one from there: the same
    // offset is read on the screen and on the sheet.
    const int x = 32 * cx + chip.probeX, y = 32 * cy + chip.probeY;
    EXPECT_EQ(ReadRgbAt(&g_BackBuffer, 208 + x, 192 + y), ReadRgbAt(&g_SD[2], x, y)) << cx << "," << cy;
    EXPECT_FALSE(PixelIs(208 + x, 192 + y, chip.colour));
  }
  EXPECT_TRUE(PixelIs(207, 191, 189)) << "the window's frame";
}

TEST_F(PartyGridTest, SlotsUnderTheCursorAndTheLeader) {
  // The index comes from the position alone, occupied or not; GetPartyGridUnit also asks whether a
  // unit is there.
  EXPECT_EQ(PartyGridIndex(At(7, 7)), 63);
  EXPECT_EQ(GetPartyGridUnit(At(7, 7)), nullptr) << "slot 63 is free";
  g_Party[63] = g_Party[0];
  EXPECT_EQ(GetPartyGridUnit(At(7, 7)), &g_Party[63]);
  EXPECT_EQ(GetPartyGridUnit(At(0, 0)), &g_Party[0]);
  // Row 8 would be index 64, one past the last slot, and must give null instead of a unit.
  EXPECT_EQ(GetPartyGridUnit(At(0, 8)), nullptr) << "beyond the party";

  EXPECT_EQ(FindLeader(), 0);
  g_Party[0].m_bLeader = 0;
  g_Party[63].m_bLeader = 0;
  EXPECT_EQ(FindLeader(), -1);
  g_Party[63].m_bLeader = 1;
  // The copy carries the leader flag too, so slots 5 and 63 both have it and the lower slot wins.
  g_Party[5] = g_Party[63];
  EXPECT_EQ(FindLeader(), 5) << "the first of two";
  // The flag stays set in slot 5; class 0 alone marks the slot as free and makes the search pass
  // over it.
  g_Party[5].m_nClass = 0;
  EXPECT_EQ(FindLeader(), 63) << "a freed slot is no leader";
}

TEST_F(PartyGridTest, MoneyWindowIsAsWideAsItsText) {
  struct Case {
    int scout, money;
    int width;
  };
  // Going from 0 to 999999 adds five digits and five columns of 16 pixels, from 96 to 176.
  for (const Case& c : {Case{0, 0, 16 * 6}, Case{1, 0, 16 * 15}, Case{0, 999999, 16 * 11}}) {
    // The third window is narrower than the second, so without a repaint the old frame would still
    // be there when the last column is checked.
    DDFillSurface(&g_BackBuffer, 16);
    g_SystemData.m_bScout = c.scout;
    g_GameProgress.m_nMoney = c.money;
    DrawMoneyWindow(&g_BackBuffer, 16, 460);
    // Row 459 is the frame just above the window. At width 96 it covers x = 111 and the corner at
    // 112, and ends before 113.
    EXPECT_TRUE(PixelIs(16 + c.width - 1, 459, 189)) << c.width;
    EXPECT_TRUE(PixelIs(16 + c.width, 459, 189)) << "the frame's corner " << c.width;
    EXPECT_FALSE(PixelIs(16 + c.width + 1, 459, 189)) << c.width;
    EXPECT_TRUE(PixelIs(16, 476, 189)) << "16 high, framed below";
  }
}
