/*
 * Turns map cells into tile indexes and checks that a map's header keeps those indexes inside its
 * tile list.
 */
#include "data/stage_cell.h"

int CellIndex(int x, int y, int width, int height, int bits) {
  if (x < 0) x = 0;
  if (x >= width) x = width - 1;
  if (y < 0) y = 0;
  if (y >= height) y = height - 1;
  if (x < 0) x = 0;  // a map of width 0 (never loaded; only a broken default)
  if (y < 0) y = 0;
  if (bits < 0 || bits > 30) bits = 0;
  // With bits 5, cell (3, 2) is 3 + 64 = 67.
  return static_cast<int>(static_cast<long long>(x) + (static_cast<long long>(y) << bits));
}

int CountBinaryDigits(unsigned int v) {
  int n = 0;
  for (; v != 0; v >>= 1) ++n;
  return n;
}

bool IsMapHeaderSound(int width, int height, int bits, long long tileCount) {
  if (width < 1 || height < 1 || bits < 0 || bits > 30) return false;
  if (static_cast<long long>(width) > (1LL << bits)) return false;
  // The last row needs only its width: 20 x 15 with bits 5 needs 14 * 32 + 20 = 468 tiles.
  return tileCount >= ((static_cast<long long>(height) - 1) << bits) + width;
}
