// The land, item and inventory lines, boxes and lists.
#include <string>

#include "data/land_item_data.h"
#include "data/system_data.h"
#include "media/draw/blit.h"
#include "media/draw/font.h"
#include "shell/helpers.h"

// Builds one string, so the movement line and the land's text share a single window. Without
// withMove only the text is shown, and if that is empty no window appears.
void LandData::DrawInfo(SD* dst, int x, int y, int withMove) const {
  std::string text;
  if (withMove) {
    if (m_bImpassable)
      FormatString(text, "%s   いどうふかのう\n", m_strName.c_str());
    else
      FormatString(text, "%s   いどうりょく-%d\n", m_strName.c_str(), m_nMoveCost);
  }
  text += m_strText;
  if (!text.empty()) g_Font[0].DrawInWindow(dst, x, y, 0, 0, text.c_str(), 0);
}

void ItemData::DrawLine(SD* dst, int x, int y, int priceMode) const {
  if (m_nIndex == 0) return;
  // m_nIcon is not the picture itself but an index into the category table, which holds the
  // picture number: a category with icon 3 is cut from x 48.
  int icon = g_SystemData.m_ItemCategory.at(m_nIcon).m_nIcon;
  DDBltFast(dst, x, y, 16, 16, &g_SD[5], icon * 16, 0, 1);
  Font::Printf(&g_Font[0], dst, x + 16, y, "%s", m_strName.c_str());
  if (priceMode == 1)
    Font::Printf(&g_Font[0], dst, x + 160, y, "%6dS", m_nPrice);
  else if (priceMode == 2)
    Font::Printf(&g_Font[0], dst, x + 160, y, "%6dS", GetSellPrice());
}

void ItemData::DrawBoxedLine(SD* dst, int x, int y) const {
  if (m_nIndex == 0) return;
  // One 16-pixel cell per character plus one for the icon: a name of five characters gives a box
  // 96 wide.
  g_Font[0].DrawWindow(dst, x, y, (CountMbcsChars(m_strName.c_str()) + 1) * 16, 16);
  DrawLine(dst, x, y, 0);
}

void ItemData::DrawDescription(SD* dst, int x, int y) const {
  if (m_nIndex == 0) return;
  g_Font[0].DrawWindow(dst, x, y, 608, 16);
  Font::Printf(&g_Font[0], dst, x, y, "%s", m_strText.c_str());
}

void ItemStack::Draw(SD* dst, int x, int y, int withCount, int priceMode) const {
  if (m_nItem == 0) return;
  g_ItemTable.at(m_nItem).DrawLine(dst, x, y, priceMode);
  // With a price shown, the count moves right to clear the price column at x + 160.
  if (withCount) Font::Printf(&g_Font[0], dst, priceMode ? x + 288 : x + 160, y, "%2d", m_nCount);
}

// Draw checks for item 0, but this goes straight to the record, whose own m_nIndex test decides
// whether anything appears.
void ItemStack::DrawDescription(SD* dst, int x, int y) const { g_ItemTable.at(m_nItem).DrawDescription(dst, x, y); }

void DrawItemList(SD* dst, int x, int y, const Vector<ItemStack>& list, int first, int rows, int withCount,
                  int priceMode, const char* title, const char* emptyText) {
  static const int kWidth[2][2] = {{160, 208}, {288, 336}};  // [price shown][count shown]
  // Any nonzero priceMode selects the wide row, so mode 2, the selling price, with a count gives
  // 336.
  int w = kWidth[priceMode != 0][withCount != 0];
  g_Font[0].DrawWindow(dst, x, y, w, (rows + 1) * 16);
  DDFillRect(dst, x, y + 15, w, 1, 189);
  g_Font[0].Draw(dst, x, y, title ? title : "    もちもの");
  // With five stacks, first at 3 and four rows, entries 3 and 4 are drawn and the other two rows
  // stay blank.
  for (int i = 0; i < rows; ++i) {
    int index = first + i;
    if (index < 0) continue;
    if (index >= static_cast<int>(list.size())) break;
    const ItemStack& stack = list[index];
    int rowY = y + 16 + 16 * i;
    if (stack.m_nItem != 0)
      stack.Draw(dst, x + 16, rowY, withCount, priceMode);
    else if (emptyText)
      Font::Printf(&g_Font[0], dst, x, rowY, " %s", emptyText);
  }
}
