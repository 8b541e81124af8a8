/*
 * Draws one enemy in several states and reads back which sheet its chip came from, and whether the
 * leader icon lies over it. Colour 5 around the expected cell exposes a chip cut from the wrong
 * half.
 */
#include <gtest/gtest.h>

#include "data/enemy_data.h"
#include "media/draw/blit.h"
#include "media/draw/device.h"
#include "media/draw/surface.h"
#include "tests/support/draw_fixture.h"
#include "tests/support/records_fixture.h"

TEST(EnemyChip, EnemyChipsAreTheRightHalfOfTheCell) {
  DrawFixture fx(DrawMode::DD32);
  ASSERT_TRUE(fx.ok());
  RecordsFixture db;
  // A 480-high sheet holds 15 rows of 32, so 17 = 15 + 2; the enemy half starts at 64 + 32 = 96.
  g_ClassTable[1].m_nPicture = 17;  // column 1, row 2: the enemy half at (96, 64)
  for (int sd : {13, 14}) {
    ASSERT_TRUE(DDCreateSurface(&g_SD[sd], 128, 480, 1, 0, DTMEMORYTYPE_VIDEO_RT, 0, 0));
    DDFillRect(&g_SD[sd], 0, 0, 128, 480, 5);
    DDFillRect(&g_SD[sd], 96, 64, 32, 32, sd == 13 ? 7 : 9);
  }
  ASSERT_TRUE(DDCreateSurface(&g_SD[6], 128, 128, 1, 0, DTMEMORYTYPE_VIDEO_RT, 0, 0));
  DDFillRect(&g_SD[6], 64, 16, 16, 16, 11);

  EnemyData e;
  struct Case {
    int acted, flag, leader, dead, cls;
    int want;  // palette number at the chip's left half, 3 = nothing drawn
  };
  // Acted alone picks the sheet: flag 1 with acted 0 still gives 7.
  for (Case c : {Case{0, 0, 0, 0, 1, 7}, Case{1, 0, 0, 0, 1, 9}, Case{7, 1, 0, 0, 1, 9}, Case{0, 1, 1, 0, 1, 7},
                 Case{0, 0, 1, 1, 1, 3}, Case{0, 0, 0, 0, 0, 3}}) {
    e.m_nClass = c.cls;
    e.m_bActed = c.acted;
    e.m_bLeader = c.leader;
    e.m_bDead = c.dead;
    DDFillRect(&g_BackBuffer, 0, 0, 64, 64, 3);
    e.DrawChip(&g_BackBuffer, 0, 0, c.flag);
    EXPECT_EQ(ReadRgbAt(&g_BackBuffer, 5, 5), FixtureColor(c.want)) << c.acted << c.flag << c.dead << c.cls;
    // A dead leader leaves 3 here too: no icon without a chip.
    EXPECT_EQ(ReadRgbAt(&g_BackBuffer, 20, 5), FixtureColor(c.want == 3 ? 3 : c.leader ? 11 : c.want));
  }
  for (int sd : {6, 13, 14}) DDReleaseSD(&g_SD[sd]);
}
