// The save-slot list drawn from slot summaries.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/save_slot.h"
#include "media/draw/blit.h"
#include "media/draw/device.h"
#include "tests/support/font_fixture.h"

namespace {

class SavePanelTest : public PanelTestBase {
 protected:
  void SetUp() override {
    PanelTestBase::SetUp();
    slots_.assign(SAVE_SLOT_COUNT, SaveSlotInfo());
    slots_[0].m_bExist = 1;
    slots_[0].m_nMoney = 1200;
    slots_[0].m_nScoutPoint = 3;
    slots_[98].m_bExist = 1;
    slots_[98].m_nMoney = 5;
  }

  Vector<SaveSlotInfo> slots_;
};

}  // namespace

TEST_F(SavePanelTest, ListsTheSlotsFromTheTop) {
  DrawSaveSlotList(&g_BackBuffer, 152, 32, slots_, 0, 5);
  EXPECT_EQ(ReadRgbAt(&g_BackBuffer, 151, 31), FixtureColor(189));  // the frame of 320 x 96
  EXPECT_EQ(ReadRgbAt(&g_BackBuffer, 152 + 320, 128), FixtureColor(189));
  EXPECT_GT(Count(152, 32, 320, 15, 190), 50);  // "    セーブデータ"
  EXPECT_EQ(Count(152, 32, 64, 15, 190), 0);    // after four blanks
  for (int row : {47, 63, 79, 95, 111}) EXPECT_EQ(Count(152, row, 320, 1, 189), 320) << row;
  EXPECT_LT(Count(152, 127, 320, 1, 189), 320);  // no separator under the last row
  for (int i = 0; i < 5; ++i) EXPECT_GT(Count(168, 48 + 16 * i, 32, 15, 190), 5) << i;  // 1 .. 5
  EXPECT_GT(Count(216, 48, 200, 15, 190), 40);                                          // "1200S 3P"
  EXPECT_EQ(Count(216, 64, 200, 15, 190), 0);  // an empty slot shows only its number
}

// Past the last slot the rows stay empty.
TEST_F(SavePanelTest, StopsAtTheLastSlot) {
  DrawSaveSlotList(&g_BackBuffer, 152, 32, slots_, 97, 5);
  EXPECT_GT(Count(168, 48, 32, 15, 190), 5);    // 98
  EXPECT_GT(Count(168, 64, 32, 15, 190), 5);    // 99
  EXPECT_GT(Count(216, 64, 200, 15, 190), 10);  // "5S 0P"
  EXPECT_EQ(Count(152, 80, 320, 47, 190), 0);
  EXPECT_EQ(Count(152, 95, 320, 1, 189), 320);  // the row where the list ends still has its line
  EXPECT_LT(Count(152, 111, 320, 1, 189), 320);
}
