// The map chips of units.
#include "data/chara_data.h"
#include "media/draw/blit.h"
#include "media/draw/surface.h"

namespace {
constexpr int kMapCharaSD = 13;  // 14 is its recoloured copy
constexpr int kAccessorySD = 6;
constexpr DWORD kKeyed = 1;
}  // namespace

void CharaData::DrawChip(SD*, int, int, int) {}

void FriendData::DrawChip(SD* dst, int x, int y, int flag) {
  if (m_nClass == 0 || m_bDead) return;
  const int p = g_ClassTable.at(m_nClass).m_nPicture;
  // A state flag read from a file may hold any value: it picks one of the two sheets.
  const int sheet = kMapCharaSD + ((flag ? m_bPlaced : m_bActed) != 0);
  DDBltFast(dst, x, y, 32, 32, &g_SD[sheet], p / 15 * 64, p % 15 * 32, kKeyed);
  if (m_bLeader) DDBltFast(dst, x + 16, y, 16, 16, &g_SD[kAccessorySD], 64, 16, kKeyed);
}
