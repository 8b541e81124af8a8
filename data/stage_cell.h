#pragma once
// Cell addressing shared by the stage map and the world map: cell (x, y) is tile
// x + (y << bits). Both map files store their bits; only the defaults compute
// them (a stage from its width, the world map from its width - 1).

// The tile index of (x, y) with the cell clamped into the map: x into
// 0..width - 1, a negative y read as row 0, y at most height - 1. The map must
// have passed its header check (width, height >= 1, bits 0..30, the tiles
// cover the map), so the result fits an int.
int CellIndex(int x, int y, int width, int height, int bits);

// The number of base-2 digits of v (the halvings until it is 0): 0 -> 0,
// 1 -> 1, 16 -> 5, 20 -> 5, 32 -> 6.
int CountBinaryDigits(unsigned int v);

// The header check of both map files: 1 <= width, 1 <= height, 0 <= bits <= 30,
// width <= 1 << bits, and a tile list that covers every cell
// (tileCount >= ((height - 1) << bits) + width).
bool IsMapHeaderSound(int width, int height, int bits, long long tileCount);
