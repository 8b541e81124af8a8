// The save-slot list of the title's load list and the camp's save list.
#include "data/save_slot.h"
#include "media/draw/blit.h"
#include "media/draw/font.h"

void SaveSlotInfo::Draw(SD* dst, int x, int y) const {
  if (m_bExist) Font::Printf(&g_Font[0], dst, x, y, "%dS %dP", m_nMoney, m_nScoutPoint);
}

void DrawSaveSlotList(SD* dst, int x, int y, const Vector<SaveSlotInfo>& list, int top, int rows) {
  Font* font = &g_Font[0];
  font->DrawWindow(dst, x, y, 320, (rows + 1) * 16);
  DDFillRect(dst, x, y + 15, 320, 1, 189);
  font->Draw(dst, x, y, "    セーブデータ");
  for (int i = 0; i < rows; ++i) {
    int rowY = y + 16 + 16 * i;
    // The last row needs no divider, as the window ends there.
    if (i != rows - 1) DDFillRect(dst, x, rowY + 15, 320, 1, 189);
    int slot = top + i;
    if (slot < 0 || slot >= static_cast<int>(list.size())) break;
    // Slots count from 0 but are shown from 1: with top at 5, the third row is slot 7 and reads 8.
    // An empty slot shows its number alone.
    Font::Printf(font, dst, x + 16, rowY, "%d", slot + 1);
    list[slot].Draw(dst, x + 64, rowY);
  }
}
