/*
 * Maps a cursor level to a party slot and draws the party in the same row-by-row order, so the
 * picked unit is the one whose chip lies in that cell. A class of 0 marks a free slot: it is not
 * drawn, picked or taken as leader.
 */
#include "game/party_grid.h"

#include <string>

#include "data/game_progress.h"
#include "data/system_data.h"
#include "media/draw/blit.h"
#include "media/draw/font.h"
#include "media/draw/palette.h"
#include "media/draw/surface.h"
#include "shell/helpers.h"

namespace {
constexpr int kSkinSD = 2;
constexpr int kGridPixels = PARTY_GRID_COLS * PARTY_GRID_CELL;
}  // namespace

void DrawPartyGrid(SD* dst, int x, int y, int flag) {
  DDDrawWindow(dst, x, y, kGridPixels, kGridPixels, &g_SD[kSkinSD], 1, 189);
  DDBeginSpriteBatch(0);
  // A save may hold fewer slots than the grid shows; the missing ones are free.
  const int slots = g_Party.count() < PARTY_SLOT_COUNT ? g_Party.count() : PARTY_SLOT_COUNT;
  for (int i = 0; i < slots; ++i) {
    FriendData& unit = g_Party[i];
    if (unit.m_nClass == 0) continue;
    // Slot 19 lies in column 3, row 2: its chip goes to x + 96, y + 64.
    unit.DrawChip(dst, x + PARTY_GRID_CELL * (i % PARTY_GRID_COLS), y + PARTY_GRID_CELL * (i / PARTY_GRID_COLS), flag);
  }
  DDEndSpriteBatch();
}

void DrawMoneyWindow(SD* dst, int x, int y) {
  std::string text;
  FormatString(text, "おかね %dS", g_GameProgress.m_nMoney);
  if (g_SystemData.m_bScout) {
    std::string scout;
    FormatString(scout, "  スカウト %dP", g_GameProgress.m_nScoutPoint);
    text += scout;
  }
  // Characters are counted, not bytes, as kana take more than one byte: "おかね 500S" has 8 and gives
  // a width of 128.
  g_Font[0].DrawWindow(dst, x, y, 16 * CountMbcsChars(text.c_str()), 16);
  g_Font[0].Draw(dst, x, y, text.c_str());
}

int PartyGridIndex(const CursorRec& level) { return level.col + PARTY_GRID_COLS * level.row; }

FriendData* GetPartyGridUnit(const CursorRec& level) {
  const int i = PartyGridIndex(level);
  // The check covers the index alone, so the column must already lie in 0 to 7: column 8 of row 0
  // would read as slot 8.
  if (i < 0 || i >= g_Party.count()) return nullptr;
  FriendData& unit = g_Party[i];
  return unit.m_nClass != 0 ? &unit : nullptr;
}

int FindLeader() {
  for (int i = 0; i < g_Party.count(); ++i)
    if (g_Party[i].m_nClass != 0 && g_Party[i].m_bLeader) return i;
  return -1;
}
