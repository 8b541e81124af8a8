#include "game/shop_window.h"

const WindowPos ShopWindowPos = {192, 64, 256, 0};

void ShopWindow::Open(const Vector<ItemStack>& goods) {
  m_Goods = goods;
  m_nStep = SHOP_OPEN;
}
int ShopWindow::Frame() { return 1; }
void ShopWindow::PlaySE(SystemSE) {}
void ShopWindow::DrawBack() {}
void ShopWindow::DrawGoods() {}
void ShopWindow::DrawInventory() {}
void ShopWindow::DrawDescription() {}
void ShopWindow::DrawMoney() {}
void ShopWindow::DrawOwned() {}
