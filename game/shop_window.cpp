/*
 * Runs the shop as a state machine: each Frame call handles the keys of one step and draws its
 * picture unless a key ended the frame. The menu leads to a buy or sell list and each list to a
 * quantity window, with a cursor level pushed on the way in and popped on the way back. The list
 * steps set m_lpStack and the list's top and row count, which the quantity steps reuse to know the
 * chosen item and lay out their windows. Items and money change only in CountKeys.
 */
#include "game/shop_window.h"

#include <algorithm>
#include <climits>
#include <cstdint>

#include "data/game_progress.h"
#include "game/cursor_stack.h"
#include "game/stage/stage_scene.h"
#include "media/draw/blit.h"
#include "media/draw/device.h"
#include "media/draw/font.h"
#include "media/draw/surface.h"
#include "media/input/input.h"
#include "shell/scene.h"
#include "shell/thread.h"

const WindowPos ShopWindowPos = {192, 64, 256, 0};

namespace {
constexpr int kMarksSD = 6;
constexpr int kMenuY = 272;
constexpr int kMoneyMax = 999999;
constexpr WORD kDecide = 1;
constexpr WORD kCancel = 2;

bool InCamp() { return g_SceneManager.m_nCurrent == SCENE_CAMP; }

// Prices and stack limits come from data, so a quantity times a price is
// taken in 64 bits; money then keeps to its own limits.
void AddMoney(int64_t delta) {
  // The sum is made in 64 bits before clamping: 999990 + 50 becomes 999999 and the rest is lost.
  g_GameProgress.m_nMoney = static_cast<int>(std::clamp<int64_t>(g_GameProgress.m_nMoney + delta, 0, kMoneyMax));
}

int64_t Total(int count, int price) { return int64_t{count} * price; }

// A total as the quantity window prints it.
int Shown(int64_t total) { return static_cast<int>(std::clamp<int64_t>(total, INT_MIN, INT_MAX)); }

// The stack under the cursor of a list, or null past its end.
ItemStack* StackAtCursor(Vector<ItemStack>& list) {
  const int row = g_CursorStack.Current()->row;
  // The row alone does not prove an entry: an empty list still has its cursor on row 0.
  return row >= 0 && row < list.count() ? &list[row] : nullptr;
}
}  // namespace

void ShopWindow::Open(const Vector<ItemStack>& goods) {
  m_Goods = goods;
  m_nStep = SHOP_OPEN;
  // The pointer may refer to the goods just replaced, so it is dropped until a list step sets it
  // again.
  m_lpStack = nullptr;
}

void ShopWindow::PlaySE(SystemSE se) {
  // While a page runs the game thread waits in the event runner and plays it.
  if (thEvent.HasHandle())
    thEvent.PostMsg(THREADMSG_SE, se, 0);
  else
    DSPlayBufferGrope(&g_BufferGrope.at(se), 0);
}

int ShopWindow::Frame() {
  // Goes on into the switch, so the first call already handles keys and can draw the menu.
  if (m_nStep == SHOP_OPEN) m_nStep = SHOP_MENU;
  switch (m_nStep) {
    case SHOP_MENU: return StepMenu();
    case SHOP_BUYLIST: StepBuyList(); break;
    case SHOP_BUYCOUNT: StepBuyCount(); break;
    case SHOP_SELLLIST: StepSellList(); break;
    case SHOP_SELLCOUNT: StepSellCount(); break;
    default: m_nStep = SHOP_MENU; break;
  }
  return 0;
}

int ShopWindow::StepMenu() {
  const InputState& in = g_Input.at(0);
  g_CursorStack.MoveGrid(in.wDir, 296, kMenuY, 0, 16, 1, 3);
  DSPlayCursorSE(&in.wDir, 2, SE_CURSOR);
  if (in.wButton & kDecide) {
    switch (g_CursorStack.Current()->row) {
      case 0:
        if (m_Goods.empty()) {
          PlaySE(SE_ERROR);
          return 0;
        }
        PlaySE(SE_DECIDE);
        m_nListTop = 0;
        g_CursorStack.Push(false);
        m_nStep = SHOP_BUYLIST;
        return 0;
      case 1:
        PlaySE(SE_DECIDE);
        m_nListTop = 0;
        g_CursorStack.Push(false);
        m_nStep = SHOP_SELLLIST;
        return 0;
      default:
        PlaySE(SE_DECIDE);
        // Reset so that the next visit starts at the menu even without another Open.
        m_nStep = SHOP_OPEN;
        return 1;
    }
  }
  // On the stage the player leaves with "でる" only.
  if ((in.wButton & kCancel) && InCamp()) {
    PlaySE(SE_CANCEL);
    m_nStep = SHOP_OPEN;
    return 1;
  }
  DrawBack();
  g_Font[0].DrawInWindow(&g_BackBuffer, WINDOWPOS_CENTRE, kMenuY, 0, 0, "かう\nうる\nでる", 16);
  DrawListCursor();
  return 0;
}

bool ShopWindow::ListKeys(Vector<ItemStack>& list, bool (*tradable)(const ItemStack&), int countStep) {
  const InputState& in = g_Input.at(0);
  m_nListRows = std::min(list.count(), SHOP_LIST_ROWS);
  // Row 17 with top 5 puts the marker at y = 80 + 16 x 12 = 272.
  g_CursorStack.MoveList(in.wDir, 1, &m_nListTop, ShopWindowPos.y + 16, 16, ShopWindowPos.x, m_nListRows, list.count(),
                         1, nullptr);
  DSPlayCursorSE(&in.wDir, 3, SE_CURSOR);
  m_lpStack = StackAtCursor(list);
  if (in.wButton & kDecide) {
    if (!m_lpStack || !tradable(*m_lpStack)) {
      PlaySE(SE_ERROR);
      return true;
    }
    m_nCount = 1;
    PlaySE(SE_DECIDE);
    // The new level has no marker position until MoveGrid runs in the next frame, so this frame
    // ends undrawn.
    g_CursorStack.Push(false);
    m_nStep = countStep;
    return true;
  }
  if (in.wButton & kCancel) {
    PlaySE(SE_CANCEL);
    g_CursorStack.Pop(1);
    m_nStep = SHOP_MENU;
    return true;
  }
  return false;
}

bool ShopWindow::CountKeys(WORD buttons, int items, int64_t money, int listStep) {
  if (buttons & kDecide) {
    const int id = m_lpStack ? m_lpStack->m_nItem : 0;
    // AddItem runs inside the test, before the money moves, so a refused change costs nothing and
    // the window stays open. Zero items never reach it.
    if (items == 0 || !g_GameProgress.AddItem(id, items)) {
      PlaySE(SE_ERROR);
      return true;
    }
    PlaySE(SE_TRADE);
    AddMoney(money);
    g_CursorStack.Pop(1);
    m_nStep = listStep;
    return true;
  }
  if (buttons & kCancel) {
    PlaySE(SE_CANCEL);
    g_CursorStack.Pop(1);
    m_nStep = listStep;
    return true;
  }
  return false;
}

void ShopWindow::DrawTrade(bool goods) {
  DrawBack();
  if (goods)
    DrawGoods();
  else
    DrawInventory();
  DrawDescription();
  DrawMoney();
  DrawOwned();
}

void ShopWindow::DrawCount(bool goods, const char* verb, int64_t total) {
  DrawTrade(goods);
  Font::PrintfInWindow(&g_Font[0], &g_BackBuffer, 240, CountWindowY(), 0, 0, "いくつ%s？\n %2dコ %6dS", verb, m_nCount,
                       Shown(total));
  DrawChosenMark();
  DrawListCursor();
}

void ShopWindow::StepBuyList() {
  // A goods line without an item (an event may list one) sells nothing.
  if (ListKeys(
          m_Goods, [](const ItemStack& s) { return s.m_nItem != 0; }, SHOP_BUYCOUNT))
    return;
  DrawTrade(true);
  DrawListCursor();
}

int ShopWindow::CountDelta(WORD dir) {
  if (dir & DIR_UP) return 1;
  if (dir & DIR_DOWN) return -1;
  if (dir & DIR_LEFT) return -10;
  if (dir & DIR_RIGHT) return 10;
  return 0;
}

void ShopWindow::StepBuyCount() {
  const InputState& in = g_Input.at(0);
  // A 1 x 1 grid brings every move back to cell 0: the call only places the marker, and the keys
  // are free to change the quantity.
  g_CursorStack.MoveGrid(in.wDir, 240, CountWindowY() + 16, 0, 0, 1, 1);
  const int id = m_lpStack ? m_lpStack->m_nItem : 0;
  const ItemData& item = g_ItemTable.at(id);
  // A save can hold more than a later version of the game allows: never a
  // negative quantity, which would turn the purchase around.
  const int most = std::max(0, item.m_nStackMax - g_GameProgress.GetItemCount(id));
  // With a limit of 9 and 7 held, most is 2, so right from 1 gives 11 and is cut to 2. A full
  // stack gives 0, which CountKeys refuses.
  m_nCount = std::clamp(m_nCount + CountDelta(in.wDir), 0, most);
  DSPlayCursorSE(&in.wDir, 3, SE_CURSOR);
  const int price = item.m_nPrice;
  // A price of 0 skips the division. With 1000 money, a price of 300 and 5 chosen, 1500 is too
  // much and 1000 / 300 leaves 3.
  if (price > 0 && g_GameProgress.m_nMoney < Total(m_nCount, price))
    m_nCount = std::min(g_GameProgress.m_nMoney / price, most);
  const int64_t cost = Total(m_nCount, price);
  if (CountKeys(in.wButton, m_nCount, -cost, SHOP_BUYLIST)) return;
  DrawCount(true, "かう", cost);
}

void ShopWindow::StepSellList() {
  if (ListKeys(
          g_GameProgress.m_Items,
          [](const ItemStack& s) { return s.IsValid() && g_ItemTable.at(s.m_nItem).m_nPrice != 0; }, SHOP_SELLCOUNT))
    return;
  DrawTrade(false);
  DrawListCursor();
}

void ShopWindow::StepSellCount() {
  const InputState& in = g_Input.at(0);
  g_CursorStack.MoveGrid(in.wDir, 240, CountWindowY() + 16, 0, 0, 1, 1);
  const int id = m_lpStack ? m_lpStack->m_nItem : 0;
  const int most = m_lpStack ? m_lpStack->m_nCount : 0;
  // The upper limit is applied last, so a missing or empty stack gives 0 rather than 1; std::clamp
  // does not allow a lower limit above the upper one.
  m_nCount = std::min(std::max(m_nCount + CountDelta(in.wDir), 1), most);
  DSPlayCursorSE(&in.wDir, 3, SE_CURSOR);
  const int64_t value = Total(m_nCount, g_ItemTable.at(id).GetSellPrice());
  // Selling is the same trade with the signs turned: a negative item count and the value as a
  // gain.
  if (CountKeys(in.wButton, m_nCount > 0 ? -m_nCount : 0, value, SHOP_SELLLIST)) return;
  DrawCount(false, "うる", value);
}

void ShopWindow::DrawBack() {
  if (InCamp()) {
    DDFillRect(&g_BackBuffer, 0, 0, 640, 480, 16);
    return;
  }
  if (StageScene* stage = CurrentStage()) {
    stage->DrawStage();
    stage->DrawUnits();
  }
}

void ShopWindow::DrawGoods() {
  DrawItemList(&g_BackBuffer, ShopWindowPos.x, ShopWindowPos.y, m_Goods, m_nListTop, m_nListRows, 0, 1,
               "    しょうひん", nullptr);
}

void ShopWindow::DrawInventory() {
  DrawItemList(&g_BackBuffer, ShopWindowPos.x, ShopWindowPos.y, g_GameProgress.m_Items, m_nListTop, m_nListRows, 1, 2,
               nullptr, nullptr);
}

void ShopWindow::DrawDescription() {
  // The windows below the list are 20 pixels apart: with 15 rows the description is at y 340, the
  // money at 360, the owned count at 380 and the quantity at 400.
  if (m_lpStack) m_lpStack->DrawDescription(&g_BackBuffer, 16, ShopWindowPos.y + 16 * m_nListRows + 36);
}

void ShopWindow::DrawMoney() {
  Font::PrintfInWindow(&g_Font[0], &g_BackBuffer, 240, ShopWindowPos.y + 16 * m_nListRows + 56, 0, 0, "%dS",
                       g_GameProgress.m_nMoney);
}

void ShopWindow::DrawOwned() {
  if (!m_lpStack) return;
  Font::PrintfInWindow(&g_Font[0], &g_BackBuffer, 240, ShopWindowPos.y + 16 * m_nListRows + 76, 0, 0,
                       "%dコもっています", g_GameProgress.GetItemCount(m_lpStack->m_nItem));
}

void ShopWindow::DrawListCursor() {
  const CursorRec& c = *g_CursorStack.Current();
  DDBltFast(&g_BackBuffer, c.x, c.y, 16, 16, &g_SD[kMarksSD], 64, 0, 1);
}

void ShopWindow::DrawChosenMark() {
  // During a quantity step the level below is the list's, whose x and y still hold the chosen
  // row's marker.
  if (const CursorRec* below = g_CursorStack.Previous())
    DDBltFast(&g_BackBuffer, below->x, below->y, 16, 16, &g_SD[kMarksSD], 80, 0, 1);
}
