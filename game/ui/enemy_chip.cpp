// The map chips of enemies.
#include "data/enemy_data.h"
#include "media/draw/blit.h"
#include "media/draw/surface.h"

namespace {
constexpr int kMapCharaSD = 13;  // 14 is its recoloured copy
constexpr int kAccessorySD = 6;
constexpr DWORD kKeyed = 1;
}  // namespace

void EnemyData::DrawChip(SD* dst, int x, int y, int) {
  if (m_nClass == 0 || m_bDead) return;
  const int p = g_ClassTable.at(m_nClass).m_nPicture;
  // The acted flag comes from a file and may hold any value: it picks one of the two sheets.
  const int sheet = kMapCharaSD + (m_bActed != 0);
  DDBltFast(dst, x, y, 32, 32, &g_SD[sheet], p / 15 * 64 + 32, p % 15 * 32, kKeyed);
  if (m_bLeader) DDBltFast(dst, x + 16, y, 16, 16, &g_SD[kAccessorySD], 64, 16, kKeyed);
}
