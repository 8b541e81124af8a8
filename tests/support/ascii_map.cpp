/*
 * Turns rows of text into the global stage map, and turns a grid laid over that map back into
 * text. LoadAsciiMap resizes and fills g_StageData, and GridRows takes its width and height from
 * there, so a grid has to belong to the map loaded last. A map with '~' or '^' stores land numbers
 * 4 and 5, which g_LandTable holds only once AddAsciiMapLands has run.
 */
#include "tests/support/ascii_map.h"

#include <algorithm>

#include "data/land_item_data.h"
#include "data/stage_data.h"

namespace {
struct LandChar {
  char c;
  int land;
};
constexpr LandChar kLands[] = {{'.', 1}, {':', 2}, {'#', 3}, {'~', 4}, {'^', 5}};

LandData MakeLand(const char* name, int cost) {
  LandData l;
  l.m_strName = name;
  l.m_nMoveCost = cost;
  l.m_bImpassable = 0;
  return l;
}
}  // namespace

void AddAsciiMapLands() {
  // Makes a second call do nothing, as the table then holds six lands.
  if (g_LandTable.count() != 4) return;
  g_LandTable.push_back(MakeLand("沼", 3));
  g_LandTable.push_back(MakeLand("岩場", 6));
  for (int i = 0; i < g_LandTable.count(); ++i) g_LandTable[i].m_nIndex = i;
}

std::vector<MapMark> LoadAsciiMap(const std::vector<std::string>& rows) {
  const int w = rows.empty() ? 1 : static_cast<int>(rows[0].size());
  const int h = rows.empty() ? 1 : static_cast<int>(rows.size());
  g_StageData.ResizeMap(w, h);
  std::fill(g_StageData.m_Tiles.begin(), g_StageData.m_Tiles.end(), 1);
  std::vector<MapMark> marks;
  // Cells past the end of a short row keep the land 1 of the fill; characters past w are dropped.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w && x < static_cast<int>(rows[static_cast<size_t>(y)].size()); ++x) {
      const char c = rows[static_cast<size_t>(y)][static_cast<size_t>(x)];
      int land = 1;
      bool found = false;
      for (const LandChar& lc : kLands)
        if (lc.c == c) {
          land = lc.land;
          found = true;
        }
      if (!found) marks.push_back({c, x, y});
      g_StageData.m_Tiles[MapIndex(x, y)] = land;
    }
  return marks;
}

MapMark FindMark(const std::vector<MapMark>& marks, char c) {
  for (const MapMark& m : marks)
    if (m.c == c) return m;
  return {c, -1, -1};
}

std::vector<std::string> GridRows(const Vector<int>& grid) {
  std::vector<std::string> rows;
  for (int y = 0; y < g_StageData.m_nHeight; ++y) {
    std::string row;
    for (int x = 0; x < g_StageData.m_nWidth; ++x) {
      const int v = grid.at(MapIndex(x, y));
      // For example 7 gives '7', 12 gives 'c' ('a' + 12 - 10), and -1 or 36 gives '*'.
      row += v == 0               ? '.'
             : v >= 1 && v <= 9   ? static_cast<char>('0' + v)
             : v >= 10 && v <= 35 ? static_cast<char>('a' + v - 10)
                                  : '*';
    }
    rows.push_back(row);
  }
  return rows;
}
