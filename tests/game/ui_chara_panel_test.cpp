// The unit's panels and the item and skill lines they are made of, drawn from
// fixture records.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/chara_data.h"
#include "media/draw/blit.h"
#include "media/draw/device.h"
#include "tests/support/font_fixture.h"
#include "tests/support/records_fixture.h"

namespace {

// The panel fixture, the record tables, and the face and accessory sheets
// (surfaces 7 and 6) filled with palette colours.
class PanelTest : public PanelTestBase {
 protected:
  void SetUp() override {
    PanelTestBase::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    ASSERT_TRUE(DDCreateSurface(&g_SD[6], 128, 128, 1, 0, DTMEMORYTYPE_VIDEO_RT, 0, 0));
    ASSERT_TRUE(DDCreateSurface(&g_SD[7], 48, 480, 1, 0, DTMEMORYTYPE_VIDEO_RT, 0, 0));
    DDFillRect(&g_SD[6], 0, 0, 128, 128, 60);
    DDFillRect(&g_SD[6], 64, 96, 16, 16, 61);  // the empty-weapon icon
    for (int p = 0; p < 10; ++p) DDFillRect(&g_SD[7], 0, p * 48, 48, 48, static_cast<DWORD>(100 + p));
  }
  void TearDown() override {
    DDReleaseSD(&g_SD[6]);
    DDReleaseSD(&g_SD[7]);
    PanelTestBase::TearDown();
  }

  RecordsFixture records_;
};

}  // namespace

TEST_F(PanelTest, InformationPanel) {
  FriendData unit = PlainFriend();
  unit.m_strName = "アリス";
  unit.m_strText = "説明の一行目\n二行目";
  g_ClassTable[1].m_nPicture = 2;
  g_ClassTable[1].m_bUniformCost = 1;
  unit.m_Equip[1] = ItemStack(3, 1);  // the shield; no weapon
  unit.DrawInfo(&g_BackBuffer, 16, 16, 1);

  EXPECT_EQ(ReadRgbAt(&g_BackBuffer, 15, 15), FixtureColor(189));  // the frame around 608 x 160
  EXPECT_EQ(ReadRgbAt(&g_BackBuffer, 16 + 608, 100), FixtureColor(189));
  EXPECT_EQ(Count(16, 12, 48, 48, 102), 48 * 48);  // face 2 at (x, y - 4)
  EXPECT_GT(Count(18, 64, 64, 16, 190), 20);       // the name
  EXPECT_GT(Count(162, 128, 16, 16, 190), 5);      // "F" for a uniform-cost class
  EXPECT_GT(Count(216, 16, 140, 144, 190), 200);   // the stats
  EXPECT_GT(Count(376, 48, 80, 112, 190), 100);    // their base values
  EXPECT_EQ(Count(32, 144, 16, 16, 61), 256);      // the empty weapon slot's icon
  EXPECT_GT(Count(48, 144, 128, 16, 190), 20);     // "--------"
  // The description window: 610 wide, two lines high, below the panel.
  EXPECT_EQ(ReadRgbAt(&g_BackBuffer, 14 + 610, 184 + 20), FixtureColor(189));
  EXPECT_EQ(ReadRgbAt(&g_BackBuffer, 100, 184 + 32), FixtureColor(189));
  EXPECT_GT(Count(14, 184, 200, 32, 190), 50);
}

TEST_F(PanelTest, SkillPanelGreysWhatCostsTooMuch) {
  FriendData unit = PlainFriend();
  unit.m_Skills[0].m_nSkill = 1;  // ヒール, 3 SP
  unit.m_Skills[1].m_nSkill = 0;  // an empty entry leaves its row empty
  unit.m_Skills[2].m_nSkill = 2;  // ファイア, 5 SP
  unit.m_Param[1].m_nNow = 4;
  unit.DrawSkills(&g_BackBuffer, 100, 100, 0, 4);
  EXPECT_EQ(Count(100, 115, 208, 1, 189), 208);  // the line under the SP row
  EXPECT_GT(Count(100, 100, 208, 15, 190), 20);  // "SP 4 / ..."
  EXPECT_GT(Count(132, 116, 160, 16, 190), 20);
  EXPECT_EQ(Count(132, 116, 160, 16, 191), 0);
  EXPECT_EQ(Count(116, 132, 190, 16, 190) + Count(116, 132, 190, 16, 191), 0);
  EXPECT_GT(Count(132, 148, 160, 16, 191), 20);
  EXPECT_EQ(Count(132, 148, 160, 16, 190), 0);
  EXPECT_EQ(Count(116, 116, 16, 16, FontFixture::IconColor(3)), 256);  // category icons 3 and 4 of surface 5
  EXPECT_EQ(Count(116, 148, 16, 16, FontFixture::IconColor(4)), 256);
}

TEST_F(PanelTest, AFreeSlotDrawsNoUnit) {
  CharaData empty;
  empty.m_nClass = 0;
  std::vector<uint32_t> before = ReadRgb(&g_BackBuffer, 0, 0, 640, 480);
  empty.DrawInfo(&g_BackBuffer, 16, 16, 1);
  empty.DrawFace(&g_BackBuffer, 16, 16);
  EXPECT_EQ(ReadRgb(&g_BackBuffer, 0, 0, 640, 480), before);
  empty.DrawSkills(&g_BackBuffer, 100, 100, 0, 3);  // the window only
  EXPECT_EQ(Count(100, 115, 208, 1, 189), 208);
  EXPECT_EQ(Count(100, 100, 208, 64, 190), 0);
}

// A wide face sheet holds 15 faces per column of 144 pixels.
TEST_F(PanelTest, FacesOfAWideSheet) {
  DDReleaseSD(&g_SD[7]);
  ASSERT_TRUE(DDCreateSurface(&g_SD[7], 288, 720, 1, 0, DTMEMORYTYPE_VIDEO_RT, 0, 0));
  DDFillRect(&g_SD[7], 144, 2 * 48, 48, 48, 123);  // face 17: column 1, row 2
  FriendData unit = PlainFriend();
  g_ClassTable[1].m_nPicture = 17;
  unit.DrawFace(&g_BackBuffer, 200, 200);
  EXPECT_EQ(Count(200, 200, 48, 48, 123), 48 * 48);
}

TEST_F(PanelTest, ItemLinesAndLists) {
  Vector<ItemStack> list;
  list.push_back(ItemStack(1, 3));
  list.push_back(ItemStack(0, 0));
  list.push_back(ItemStack(2, 1));
  DrawItemList(&g_BackBuffer, 16, 16, list, 0, 5, 1, 1, nullptr, "なし");
  EXPECT_EQ(ReadRgbAt(&g_BackBuffer, 16 + 336, 40), FixtureColor(189));  // count and price: 336 wide
  EXPECT_EQ(Count(16, 31, 336, 1, 189), 336);
  EXPECT_GT(Count(16, 16, 120, 15, 190), 20);   // the default title
  EXPECT_GT(Count(48, 32, 100, 16, 190), 10);   // 薬
  EXPECT_GT(Count(192, 32, 112, 16, 190), 20);  // its price at x + 160 of the line
  EXPECT_GT(Count(320, 32, 32, 16, 190), 5);    // its count at x + 288 of the line
  EXPECT_GT(Count(16, 48, 100, 16, 190), 10);   // the empty row's text
  EXPECT_GT(Count(48, 64, 100, 16, 190), 10);   // 剣
  EXPECT_EQ(Count(16, 80, 336, 48, 190), 0);    // the list ends before the rows do
  g_LandTable[2].DrawInfo(&g_BackBuffer, 16, 300, 1);
  EXPECT_GT(Count(16, 300, 300, 16, 190), 30);
}
