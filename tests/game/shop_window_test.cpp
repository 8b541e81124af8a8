// The shop dialog driven frame by frame, alone: the cursor stack, the input
// and the drawing are real; the scene around it is only its type.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/game_progress.h"
#include "game/cursor_stack.h"
#include "game/shop_window.h"
#include "media/draw/device.h"
#include "shell/scene.h"
#include "tests/support/fixture_game.h"
#include "tests/support/stage_env.h"

namespace {

class ShopWindowTest : public StageSceneTest {
 protected:
  void SetUp() override {
    StageSceneTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    StartFixtureGame();
    // The menu's cancel depends on the current scene: it leaves the shop in the camp but not in
    // the stage.
    g_SceneManager.m_nCurrent = SCENE_CAMP;
    // やくそう at 40 with a stack limit of 99; どうのつるぎ without a price.
    g_ItemTable[1].m_nPrice = 40;
    g_ItemTable[1].m_nStackMax = 99;
    g_ItemTable[2].m_nPrice = 0;
    // Selling pays half the price, so this item brings 40 apiece in the sale tests.
    g_ItemTable[3].m_nPrice = 80;
    g_ItemTable[3].m_nStackMax = 99;
    goods_ = {Stack(1, 5), Stack(3, 1)};
    g_CursorStack.Push(false);  // the level the camp's menu hands over
  }
  static ItemStack Stack(int item, int count) {
    ItemStack s;
    s.m_nItem = item;
    s.m_nCount = count;
    return s;
  }
  // One frame of the shop with these bits; its result.
  int Step(WORD dir = 0, WORD buttons = 0) {
    InputState& in = g_Input.at(0);
    in.wDir = dir;
    in.wButton = buttons;
    int left = shop_.Frame();
    // The input is cleared after the frame so that no key stays held for code that runs outside
    // Step.
    in.wDir = 0;
    in.wButton = 0;
    // Sounds add up over several steps until a test takes them.
    for (int se : se_->Take()) sounds_.push_back(SoundEffectName(se));
    return left;
  }
  std::vector<std::string> Sounds() { return TakeSounds(); }
  // From the menu: "かう" (row 0) or "うる" (row 1), then down to `row` of the list.
  void OpenList(int menuRow, int row) {
    shop_.Open(goods_);
    Step();
    for (int i = 0; i < menuRow; ++i) Step(DIR_DOWN);
    Step(0, BUTTON_DECIDE);
    for (int i = 0; i < row; ++i) Step(DIR_DOWN);
    Sounds();
  }

  ShopWindow shop_;
  Vector<ItemStack> goods_;
};

using Strings = std::vector<std::string>;

}  // namespace

TEST_F(ShopWindowTest, BuyingIsCappedByMoneyAndTheGoodsNeverRunOut) {
  g_GameProgress.m_nMoney = 150;
  OpenList(0, 0);
  EXPECT_EQ(shop_.m_nStep, SHOP_BUYLIST);
  Step(0, BUTTON_DECIDE);
  EXPECT_EQ(shop_.m_nStep, SHOP_BUYCOUNT);
  EXPECT_EQ(shop_.m_nCount, 1);
  // The count starts at 1 and two presses bring it to 3, for 120. A fourth piece would make 160,
  // more than the 150 at hand, so the last two presses change nothing.
  for (int i = 0; i < 4; ++i) Step(DIR_UP);
  EXPECT_EQ(shop_.m_nCount, 3) << "150 money buys three at 40";
  Sounds();
  Step(0, BUTTON_DECIDE);
  EXPECT_EQ(Sounds(), Strings{"TRADE"});
  EXPECT_EQ(shop_.m_nStep, SHOP_BUYLIST);
  EXPECT_EQ(g_GameProgress.m_nMoney, 30);
  EXPECT_EQ(g_GameProgress.GetItemCount(1), 3);
  // The goods still show 5 after three were sold: a purchase does not use up the shop's stock.
  EXPECT_EQ(shop_.m_Goods[0].m_nCount, 5);
  // One level at the bottom, one pushed in SetUp and one for the list.
  EXPECT_EQ(g_CursorStack.levels.count(), 3) << "the count level popped, the list level kept";
}

TEST_F(ShopWindowTest, AFullStackOrALoweredLimitBuysNothing) {
  g_GameProgress.m_nMoney = 999999;
  // With 99 owned, a limit of 99 leaves no room, and a limit of 50 gives 50 - 99 = -49, which must
  // count as no room and not as a negative quantity.
  for (int limit : {99, 50}) {
    g_ItemTable[1].m_nStackMax = 99;
    g_GameProgress.m_Items[1] = Stack(1, 99);
    g_ItemTable[1].m_nStackMax = limit;  // a later version of the game lowered it
    OpenList(0, 0);
    Step(0, BUTTON_DECIDE);
    // Both ways of raising the count are tried, and neither may lift it above 0.
    Step(DIR_UP);
    Step(DIR_RIGHT);
    EXPECT_EQ(shop_.m_nCount, 0) << "limit " << limit;
    Sounds();
    Step(0, BUTTON_DECIDE);
    EXPECT_EQ(Sounds(), Strings{"ERROR"});
    EXPECT_EQ(g_GameProgress.m_nMoney, 999999);
    EXPECT_EQ(g_GameProgress.GetItemCount(1), 99);
    g_CursorStack.Clear();
    g_CursorStack.Push(false);
  }
}

TEST_F(ShopWindowTest, GoodsWithoutAnItemAndAnEmptyShopAreRefused) {
  // Item 0 marks a stack without an item. It still takes a row in the list, but deciding on it
  // opens no quantity window.
  goods_ = {Stack(0, 1)};
  OpenList(0, 0);
  Step(0, BUTTON_DECIDE);
  EXPECT_EQ(Sounds(), Strings{"ERROR"});
  EXPECT_EQ(shop_.m_nStep, SHOP_BUYLIST);

  goods_.clear();
  shop_.Open(goods_);
  // With no goods at all the refusal comes earlier: the menu does not open the list.
  Step(0, BUTTON_DECIDE);
  EXPECT_EQ(Sounds(), Strings{"ERROR"});
  EXPECT_EQ(shop_.m_nStep, SHOP_MENU);
}

TEST_F(ShopWindowTest, SellingStaysAtOneAndEmptiesTheStack) {
  g_GameProgress.m_nMoney = 999990;
  // Rows of the selling list follow the inventory positions, so the stack is put at index 3 to be
  // reached with three steps down.
  g_GameProgress.m_Items[3] = Stack(3, 4);
  OpenList(1, 3);
  Step(0, BUTTON_DECIDE);
  EXPECT_EQ(shop_.m_nStep, SHOP_SELLCOUNT);
  Step(DIR_DOWN);
  EXPECT_EQ(shop_.m_nCount, 1) << "down at one stays one";
  Step(DIR_RIGHT);
  EXPECT_EQ(shop_.m_nCount, 4) << "never beyond what is owned";
  Sounds();
  Step(0, BUTTON_DECIDE);
  EXPECT_EQ(Sounds(), Strings{"TRADE"});
  // 999990 + 160 would be 1000150, so the purse stops at its limit and the whole stack is still
  // handed over.
  EXPECT_EQ(g_GameProgress.m_nMoney, 999999) << "4 x 40 clamped";
  EXPECT_EQ(g_GameProgress.m_Items[3].m_nCount, 0);
  // The item number is cleared together with the count, which leaves the position free.
  EXPECT_EQ(g_GameProgress.m_Items[3].m_nItem, 0);
  EXPECT_EQ(shop_.m_nStep, SHOP_SELLLIST);
}

TEST_F(ShopWindowTest, HugePricesAndStackLimitsFromDataKeepMoneyInItsLimits) {
  // Quantities times prices beyond the int range: a purchase stays within the
  // money, a sale fills the purse to its limit, and neither wraps around.
  g_ItemTable[1].m_nPrice = 2000000000;
  g_ItemTable[1].m_nStackMax = 2000000000;
  g_GameProgress.m_nMoney = 999999;
  OpenList(0, 0);
  Step(0, BUTTON_DECIDE);
  for (int i = 0; i < 3; ++i) Step(DIR_RIGHT);
  // The price is above the 999999 at hand, so the count falls to 0 however often it is raised.
  EXPECT_EQ(shop_.m_nCount, 0) << "not one can be paid for";
  g_GameProgress.m_nMoney = 0;
  g_ItemTable[3].m_nPrice = 2000000000;
  g_ItemTable[3].m_nStackMax = 2000000000;
  // Even four pieces at half the price make 4000000000, beyond the largest 32-bit int, 2147483647;
  // the sum must be worked out in a wider type or limited before it is added to the money.
  g_GameProgress.m_Items[3] = Stack(3, 1500000000);
  g_CursorStack.Clear();
  g_CursorStack.Push(false);
  OpenList(1, 3);
  Step(0, BUTTON_DECIDE);
  Step(DIR_RIGHT);
  Step(DIR_RIGHT);
  Sounds();
  Step(0, BUTTON_DECIDE);
  EXPECT_EQ(Sounds(), Strings{"TRADE"});
  EXPECT_EQ(g_GameProgress.m_nMoney, 999999);
}

TEST_F(ShopWindowTest, SellingRefusesEmptyStacksAndPricelessItems) {
  g_GameProgress.m_Items[2] = Stack(2, 2);  // the fixture's two swords have no price here
  // Two separate reasons for refusal: row 0 is the empty stack, while row 2 holds two pieces whose
  // price is 0.
  for (int row : {0, 2}) {
    OpenList(1, row);
    Step(0, BUTTON_DECIDE);
    EXPECT_EQ(Sounds(), Strings{"ERROR"}) << "row " << row;
    EXPECT_EQ(shop_.m_nStep, SHOP_SELLLIST);
    g_CursorStack.Clear();
    g_CursorStack.Push(false);
  }
}

TEST_F(ShopWindowTest, CancelInTheMenuLeavesOnlyInTheCamp) {
  shop_.Open(goods_);
  // A result of 1 tells the caller that the shop is finished, and the step is back at SHOP_OPEN
  // for the next opening.
  EXPECT_EQ(Step(0, BUTTON_CANCEL), 1);
  EXPECT_EQ(shop_.m_nStep, SHOP_OPEN);
  EXPECT_EQ(Sounds(), Strings{"CANCEL"});

  g_SceneManager.m_nCurrent = SCENE_STAGE;
  shop_.Open(goods_);
  // Outside the camp cancel is ignored without a sound, so the player has to leave through the
  // menu's last row.
  EXPECT_EQ(Step(0, BUTTON_CANCEL), 0);
  EXPECT_EQ(shop_.m_nStep, SHOP_MENU);
  EXPECT_TRUE(Sounds().empty());
  Step(DIR_UP);  // wraps to "でる"
  EXPECT_EQ(Step(0, BUTTON_DECIDE), 1);
  EXPECT_EQ(Sounds(), (Strings{"CURSOR", "DECIDE"}));
}

TEST_F(ShopWindowTest, TheQuantityWindowMovesDownWithTheListRows) {
  g_GameProgress.m_nMoney = 1000;
  for (int goodsCount : {1, 2}) {
    goods_.assign(static_cast<size_t>(goodsCount), Stack(1, 1));
    OpenList(0, 0);
    Step(0, BUTTON_DECIDE);
    Step();
    // One more row lowers the window by 16 pixels: its top is 176 for one entry and 192 for two.
    const int top = 64 + 16 * (goodsCount + 6);
    // The box's one-pixel frame (colour 189) lies just above it.
    int frame = 0;
    for (int x = 240; x < 280; ++x) frame += PixelIs(x, top - 1, 189);
    EXPECT_EQ(frame, 40) << goodsCount << " rows";
    int above = 0;
    // For two entries this is row 175, where the frame lies with one entry. An unbroken line there
    // would mean that the window had not moved.
    for (int x = 240; x < 280; ++x) above += PixelIs(x, top - 17, 189);
    EXPECT_LT(above, 40) << goodsCount << " rows";
    g_CursorStack.Clear();
    g_CursorStack.Push(false);
  }
}
