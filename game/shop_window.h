#pragma once
// The buy-and-sell dialog: the camp's shop with the camp goods, and the
// stage's shop command with the goods the command lists. One frame per call.
//
// Threads: in the camp it runs on the game thread; on the stage on the event
// thread, while the game thread waits in the event runner. Its sounds then go
// to the game thread as requests of thEvent, except the cursor sound, which it
// plays itself.
#include "data/land_item_data.h"
#include "game/window_pos.h"
#include "media/sound/ds.h"
#include "shell/vector.h"

enum SHOPSTEP {
  SHOP_OPEN = 0,  // becomes SHOP_MENU on the first frame
  SHOP_MENU = 1,
  SHOP_BUYLIST = 2,
  SHOP_BUYCOUNT = 3,
  SHOP_SELLLIST = 4,
  SHOP_SELLCOUNT = 5,
};

// Where the lists go (the width is not read: the lists size themselves).
extern const WindowPos ShopWindowPos;
constexpr int SHOP_LIST_ROWS = 15;

class ShopWindow {
 public:
  // A visit with a copy of `goods`; buying never lowers their counts.
  void Open(const Vector<ItemStack>& goods);
  // One frame. Moves the current level of g_CursorStack and pushes levels above
  // it, popping them again before it leaves; the caller hands it a zeroed level
  // and pops that one once this returns 1 (the player left; the step is 0).
  int Frame();
  // A system sound: posted to the game thread while the event thread exists,
  // else played at once.
  static void PlaySE(SystemSE se);

  // Pieces of the frame's picture (R = m_nListRows).
  void DrawBack();
  void DrawGoods();
  void DrawInventory();
  void DrawDescription();
  void DrawMoney();
  void DrawOwned();

  int m_nStep = SHOP_OPEN;
  int m_nListTop = 0;
  int m_nListRows = 0;
  Vector<ItemStack> m_Goods;
  // The stack under the list cursor: into m_Goods or the party inventory,
  // neither of which changes size while the window is open.
  ItemStack* m_lpStack = nullptr;
  int m_nCount = 0;

 private:
  int StepMenu();
  void StepBuyList();
  void StepBuyCount();
  void StepSellList();
  void StepSellCount();
  // The keys of a list step over `list`: decide on a stack that `tradable`
  // accepts opens the quantity window (`countStep`) at 1, cancel goes back to
  // the menu. True when a key ended the frame.
  bool ListKeys(Vector<ItemStack>& list, bool (*tradable)(const ItemStack&), int countStep);
  // The keys of a quantity window: decide adds `items` of the chosen item to
  // the inventory and `money` to the party's money (no items, an error sound
  // only), cancel goes back to `listStep`. True when a key ended the frame.
  bool CountKeys(WORD buttons, int items, int64_t money, int listStep);
  // The picture of a list step, with the goods or the inventory.
  void DrawTrade(bool goods);
  // The picture of a quantity step, asking how many to `verb` (buy or sell).
  void DrawCount(bool goods, const char* verb, int64_t total);
  // up + 1, down - 1, left - 10, right + 10 (the first of them only).
  static int CountDelta(WORD dir);
  // The y of the quantity window below the list.
  int CountWindowY() const { return ShopWindowPos.y + 16 * (m_nListRows + 6); }
  void DrawListCursor();
  void DrawChosenMark();
};
