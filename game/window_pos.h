#pragma once
// The place of a window box. Each scene keeps a static table of them.

// A coordinate that asks the text-window calls to centre the window on that
// axis.
constexpr int WINDOWPOS_CENTRE = 10000;

struct WindowPos {
  int x = 0;
  int y = 0;
  int w = 0;
  int h = 0;
};
