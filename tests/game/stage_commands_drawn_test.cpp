// The event commands that draw and take frames: the message, the wait and the
// shop, called as the event thread calls them, on the drawing layer.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "data/event_cmd.h"
#include "data/game_progress.h"
#include "media/draw/device.h"
#include "tests/support/draw_fixture.h"
#include "tests/support/event_build.h"
#include "tests/support/fixture_game.h"
#include "tests/support/stage_env.h"

namespace {

class StageDrawnCommandsTest : public StagePlacementTest {
 protected:
  StageDrawnCommandsTest() : StagePlacementTest(false) {}
  void SetUp() override {
    StagePlacementTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    g_StageData.m_Events = {MakeEvent(0, 0, {MakePage(EVENTTIMING_STAGESTART, {})})};
    s_->m_lpEvent = &g_StageData.m_Events[0];
    s_->m_lpPage = &g_StageData.m_Events[0].m_Pages[0];
  }
  // Calls the command as a fresh one, then again until it finishes or
  // `limit` calls were made; the number of calls that did not finish.
  int Run(const EventAct& act, int limit = 1000) {
    act_ = act;
    s_->m_lpAct = &act_;
    s_->m_nCmdStep = 0;
    int unfinished = 0;
    while (unfinished < limit && !s_->RunCommand()) ++unfinished;
    return unfinished;
  }
  // The message window's pixels (80, 366, 480 x 64).
  static std::vector<uint32_t> Picture() {
    std::vector<uint32_t> out;
    for (int y = 366; y < 366 + 64; ++y)
      for (int x = 80; x < 80 + 480; ++x) out.push_back(ReadRgbAt(&g_BackBuffer, x, y));
    return out;
  }

  EventAct act_;
};

TEST_F(StageDrawnCommandsTest, AMessageWithCarriageReturnsDrawsLikeItsTwin) {
  EXPECT_EQ(Run(MakeAct(EVENTCMD_MESSAGE, {}, "いちぎょうめ\nにぎょうめ"), 1), 1);
  const std::vector<uint32_t> lf = Picture();
  EXPECT_EQ(Run(MakeAct(EVENTCMD_MESSAGE, {}, "いちぎょうめ\r\nにぎょうめ"), 1), 1);
  EXPECT_EQ(Picture(), lf);
  EXPECT_EQ(Run(MakeAct(EVENTCMD_MESSAGE, {}, "いちぎょうめにぎょうめ"), 1), 1);
  EXPECT_NE(Picture(), lf) << "two lines are not one";
}

TEST_F(StageDrawnCommandsTest, AWaitCountsFramesAtSixtyASecond) {
  EXPECT_EQ(Run(MakeAct(EVENTCMD_WAIT, {30})), 30);
  EXPECT_EQ(Run(MakeAct(EVENTCMD_WAIT, {0})), 0);
  EXPECT_EQ(Run(MakeAct(EVENTCMD_WAIT, {-5})), 0);
  g_SceneManager.SetFrameRate(120);
  EXPECT_EQ(Run(MakeAct(EVENTCMD_WAIT, {30})), 60);
}

TEST_F(StageDrawnCommandsTest, TheShopOffersTheListedGoodsAndMayStockTheCamp) {
  EventAct shop = MakeAct(EVENTCMD_SHOP, {1});
  for (int item : {3, 1, 3, 99}) {
    EventItemRef ref;
    ref.m_nItem = item;
    shop.m_Goods.push_back(ref);
  }
  g_GameProgress.m_ShopGoods.clear();
  g_GameProgress.AddShopGoods(g_ItemTable.at(2));
  const int levels = g_CursorStack.levels.count();
  EXPECT_EQ(Run(shop, 3), 3) << "the shop stays open until the player leaves";
  EXPECT_EQ(g_CursorStack.levels.count(), levels + 1);
  ASSERT_EQ(s_->m_Shop.m_Goods.count(), 3);  // item 99 is beyond the table
  EXPECT_EQ(s_->m_Shop.m_Goods[0].m_nItem, 3);
  EXPECT_EQ(s_->m_Shop.m_Goods[0].m_nCount, 99);
  std::vector<int> camp;
  for (const ItemStack& g : g_GameProgress.m_ShopGoods) camp.push_back(g.m_nItem);
  EXPECT_EQ(camp, (std::vector<int>{1, 2, 3}));  // sorted, each once

  EventAct nothing = MakeAct(EVENTCMD_SHOP, {0});
  EventItemRef beyond;
  beyond.m_nItem = 99;
  nothing.m_Goods.push_back(beyond);
  Run(nothing, 2);
  EXPECT_EQ(s_->m_Shop.m_Goods.count(), 0);
}

}  // namespace
