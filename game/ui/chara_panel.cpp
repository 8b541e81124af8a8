// The unit's face, information and skill panels.
#include <string>

#include "data/chara_data.h"
#include "media/draw/blit.h"
#include "media/draw/font.h"

namespace {

// The class record of a unit that has one; null for class 0 (a free slot).
const ClassData* ClassOf(const CharaData& unit) {
  if (unit.m_nClass == 0) return nullptr;
  return &g_ClassTable.at(unit.m_nClass);
}

// Gives DrawInfo the height of the text window: a text with two line feeds takes three lines, 48
// pixels.
int CountLineFeeds(const std::string& s) {
  int n = 0;
  for (char c : s) n += c == '\n';
  return n;
}

}  // namespace

void CharaData::DrawFace(SD* dst, int x, int y) const {
  const ClassData* cls = ClassOf(*this);
  if (!cls) return;
  SD* sheet = &g_SD[7];
  int p = cls->m_nPicture;
  int sx = 0, sy = p * 48;
  // A wide sheet holds the faces in columns of 15.
  if (sheet->nWidth >= 288) {
    // Picture 17 on a wide sheet is column 1, row 2, so its face is cut from x 144, y 96; on a
    // narrow sheet it would be at x 0, y 816.
    sx = (p / 15) * 144;
    sy = (p % 15) * 48;
  }
  DDBltFast(dst, x, y, 48, 48, sheet, sx, sy, 1);
}

// A free slot draws nothing at all, not even the window. The parameters are read by position: 0 is
// HP, 1 is SP, and 2 to 8 follow the order of the printed labels.
void CharaData::DrawInfo(SD* dst, int x, int y, int showBase) const {
  const ClassData* cls = ClassOf(*this);
  if (!cls) return;
  Font* font = &g_Font[0];
  font->DrawWindow(dst, x, y, 608, 160);
  DrawFace(dst, x, y - 4);
  Font::Printf(font, dst, x + 2, y + 48, "%s\n%s\nLV %3d\nEX %3d\nいどうりょく %2d", m_strName.c_str(),
               cls->m_strName.c_str(), m_nLevel, m_nExp, cls->m_nMove);
  if (cls->m_bUniformCost) font->Draw(dst, x + 146, y + 112, "F");
  const ParamBlock* p = m_Param;
  Font::Printf(font, dst, x + 200, y,
               "HP   %3d / %3d\nSP   %3d / %3d\nこうげき %3d\nまもり  %3d\nまりょく %3d\nていこう %3d\nわざ   %3d\n"
               "はんのう %3d\nはやさ  %3d\n",
               p[0].m_nNow, p[0].m_nBase, p[1].m_nNow, p[1].m_nBase, p[2].m_nNow, p[3].m_nNow, p[4].m_nNow, p[5].m_nNow,
               p[6].m_nNow, p[7].m_nNow, p[8].m_nNow);
  // HP and SP already show their base value, so this column starts two text lines lower, level
  // with parameter 2.
  if (showBase)
    Font::Printf(font, dst, x + 360, y + 32, "(%3d)\n(%3d)\n(%3d)\n(%3d)\n(%3d)\n(%3d)\n(%3d)\n", p[2].m_nBase,
                 p[3].m_nBase, p[4].m_nBase, p[5].m_nBase, p[6].m_nBase, p[7].m_nBase, p[8].m_nBase);
  if (!m_strText.empty())
    Font::PrintfInWindow(font, dst, x - 2, y + 168, 610, 16 * (1 + CountLineFeeds(m_strText)), "%s", m_strText.c_str());
  static const int kEmptyIconX[2] = {64, 80};
  // The two equipment rows fill the last 32 pixels of the 160-pixel window; an empty slot shows
  // its own icon and dashes.
  for (int slot = 0; slot < 2; ++slot) {
    int rowY = y + 128 + 16 * slot;
    if (m_Equip[slot].m_nItem != 0) {
      m_Equip[slot].Draw(dst, x + 16, rowY, 0, 0);
    } else {
      DDBltFast(dst, x + 16, rowY, 16, 16, &g_SD[6], kEmptyIconX[slot], 96, 1);
      font->Draw(dst, x + 32, rowY, "--------");
    }
  }
}

void CharaData::DrawSkills(SD* dst, int x, int y, int first, int rows) const {
  Font* font = &g_Font[0];
  font->DrawWindow(dst, x, y, 208, (rows + 1) * 16);
  DDFillRect(dst, x, y + 15, 208, 1, 189);
  // A free slot still gets the empty box and its header line.
  if (m_nClass == 0) return;
  int sp = m_Param[1].m_nNow;
  Font::Printf(font, dst, x, y, "SP %d / %d", sp, m_Param[1].m_nBase);
  for (int i = 0; i < rows; ++i) {
    int index = first + i;
    // A negative index leaves its row blank and goes on, since later rows may reach the list; an
    // index past the end stops the loop.
    if (index < 0) continue;
    if (index >= static_cast<int>(m_Skills.size())) break;
    int skill = m_Skills[index].m_nSkill;
    // An empty entry keeps its row, so the rows stay in step with the indices of m_Skills.
    if (skill == 0) continue;
    SkillData& record = g_SkillTable.at(skill);
    // Font 1 marks a skill the unit cannot pay for; a cost equal to the current SP still gets font
    // 0.
    record.DrawLine(dst, x + 16, y + 16 + 16 * i, sp < record.m_nCost ? &g_Font[1] : &g_Font[0], 1);
  }
}
