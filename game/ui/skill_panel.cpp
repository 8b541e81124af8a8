// The skill lines, boxes and descriptions.
#include "data/skill_class_data.h"
#include "data/system_data.h"
#include "media/draw/blit.h"
#include "media/draw/font.h"
#include "shell/helpers.h"

// The caller picks the font, which is how DrawSkills marks a skill that costs too much; the icon
// does not change with it.
void SkillData::DrawLine(SD* dst, int x, int y, Font* font, int withCost) const {
  if (m_nIndex == 0) return;
  int icon = g_SystemData.m_SkillCategory.at(m_nCategory).m_nIcon;
  DDBltFast(dst, x, y, 16, 16, &g_SD[5], icon * 16, 0, 1);
  Font::Printf(font, dst, x + 16, y, "%s", m_strName.c_str());
  if (withCost) Font::Printf(font, dst, x + 160, y, "%2d", m_nCost);
}

void SkillData::DrawBoxedLine(SD* dst, int x, int y) const {
  if (m_nIndex == 0) return;
  // The extra cell is for the icon: a name of four characters gives a box 80 wide. The cost is
  // left out, as the width has no room for it.
  g_Font[0].DrawWindow(dst, x, y, (CountMbcsChars(m_strName.c_str()) + 1) * 16, 16);
  DrawLine(dst, x, y, &g_Font[0], 0);
}

void SkillData::DrawDescription(SD* dst, int x, int y) const {
  if (m_nIndex == 0) return;
  g_Font[0].DrawWindow(dst, x, y, 608, 16);
  Font::Printf(&g_Font[0], dst, x, y, "%s", m_strText.c_str());
}

void LearnedSkill::DrawDescription(SD* dst, int x, int y) const {
  g_SkillTable.at(m_nSkill).DrawDescription(dst, x, y);
}
