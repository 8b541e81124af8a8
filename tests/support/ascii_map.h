#pragma once
// Stage maps written as text, for the tests of the map searches and the stage.
// One character a cell, rows from the top:
//   '.' land 1 (cost 1)   ':' land 2 (cost 2)   '#' land 3 (impassable)
//   '~' land 4 (cost 3)   '^' land 5 (cost 6)
// Any other character is land 1 with a mark at its cell (units, targets).
// Lands 1 to 3 are the fixture game's; AddAsciiMapLands appends 4 and 5.
#include <string>
#include <vector>

#include "shell/vector.h"

struct MapMark {
  char c;
  int x;
  int y;
};

// Appends lands 4 and 5 to g_LandTable when it holds only the fixture's four.
void AddAsciiMapLands();
// Makes g_StageData's map the rows (as wide as the first row) and returns the
// marks in reading order.
std::vector<MapMark> LoadAsciiMap(const std::vector<std::string>& rows);
// The first mark of a character; {c, -1, -1} when there is none.
MapMark FindMark(const std::vector<MapMark>& marks, char c);

// A grid of g_StageData's map as rows of text: 0 '.', 1..9 the digit, 10..35
// 'a'..'z', anything else '*'.
std::vector<std::string> GridRows(const Vector<int>& grid);
