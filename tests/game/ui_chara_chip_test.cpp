/*
 * Draws a friend's chip from colour-coded sheets and reads two pixels back: one shows which sheet
 * was used, the other whether the leader icon lies over the right half. Each case redraws on a
 * freshly filled corner.
 */
#include <gtest/gtest.h>

#include "data/chara_data.h"
#include "media/draw/blit.h"
#include "media/draw/device.h"
#include "media/draw/surface.h"
#include "tests/support/draw_fixture.h"
#include "tests/support/records_fixture.h"

namespace {

TEST(CharaChip, FriendChipsComeFromTheSheetTheStateChooses) {
  DrawFixture fx(DrawMode::DD32);
  ASSERT_TRUE(fx.ok());
  RecordsFixture db;
  g_ClassTable[1].m_nPicture = 17;  // column 1, row 2: (64, 64)
  for (int sd : {13, 14}) {
    ASSERT_TRUE(DDCreateSurface(&g_SD[sd], 128, 480, 1, 0, DTMEMORYTYPE_VIDEO_RT, 0, 0));
    // Colour 5 marks the other cells, so a chip cut from one of them fails.
    DDFillRect(&g_SD[sd], 0, 0, 128, 480, 5);
    DDFillRect(&g_SD[sd], 64, 64, 32, 32, sd == 13 ? 7 : 9);
  }
  ASSERT_TRUE(DDCreateSurface(&g_SD[6], 128, 128, 1, 0, DTMEMORYTYPE_VIDEO_RT, 0, 0));
  DDFillRect(&g_SD[6], 64, 16, 16, 16, 11);

  FriendData f = PlainFriend();
  struct Case {
    int placed, acted, flag, leader, dead;
    int want;  // palette number at the chip's left half, 3 = nothing drawn
  };
  // With flag 0 a nonzero acted picks sheet 14; with flag 1 placed decides instead, so acted 1
  // with placed 0 still gives 7.
  for (Case c : {Case{0, 0, 0, 0, 0, 7}, Case{0, 5, 0, 0, 0, 9}, Case{1, 0, 0, 0, 0, 7}, Case{1, 0, 1, 0, 0, 9},
                 Case{0, 1, 1, 1, 0, 7}, Case{0, 0, 0, 0, 1, 3}}) {
    f.m_bPlaced = c.placed;
    f.m_bActed = c.acted;
    f.m_bLeader = c.leader;
    f.m_bDead = c.dead;
    DDFillRect(&g_BackBuffer, 0, 0, 64, 64, 3);
    f.DrawChip(&g_BackBuffer, 0, 0, c.flag);
    EXPECT_EQ(ReadRgbAt(&g_BackBuffer, 5, 5), FixtureColor(c.want)) << c.placed << c.acted << c.flag;
    EXPECT_EQ(ReadRgbAt(&g_BackBuffer, 20, 5), FixtureColor(c.dead ? 3 : c.leader ? 11 : c.want));
  }
  // The last case left the unit dead; with that cleared, only class 0 can keep the chip away.
  f.m_bDead = 0;
  f.m_nClass = 0;
  DDFillRect(&g_BackBuffer, 0, 0, 64, 64, 3);
  f.DrawChip(&g_BackBuffer, 0, 0, 0);
  EXPECT_EQ(ReadRgbAt(&g_BackBuffer, 5, 5), FixtureColor(3));
  for (int sd : {6, 13, 14}) DDReleaseSD(&g_SD[sd]);
}

}  // namespace
