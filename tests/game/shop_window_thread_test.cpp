// The shop's sounds while an event page runs: handed to the game thread.
#include <gtest/gtest.h>

#include <vector>

#include "game/shop_window.h"
#include "shell/thread.h"

TEST(ShopWindowThreadTest, SoundsFromTheEventThreadBecomeRequests) {
  g_BufferGrope.assign(static_cast<size_t>(SE_COUNT), BufferGrope());
  ASSERT_TRUE(thEvent.Start([] {
    ShopWindow::PlaySE(SE_TRADE);
    ShopWindow::PlaySE(SE_ERROR);
  }));
  std::vector<int> played;
  for (;;) {
    const bool ended = thEvent.WaitRequestOrEnd();
    ThreadMsg msg;
    while (thEvent.TakeMsg(msg)) {
      EXPECT_EQ(msg.m_nKind, THREADMSG_SE);
      played.push_back(msg.m_nParam1);
    }
    if (ended) break;
  }
  thEvent.CloseHandle();
  EXPECT_EQ(played, (std::vector<int>{SE_TRADE, SE_ERROR}));
  // Without the event thread the sound is played at once: no request.
  ShopWindow::PlaySE(SE_DECIDE);
  ThreadMsg msg;
  EXPECT_FALSE(thEvent.TakeMsg(msg));
  g_BufferGrope.clear();
}
