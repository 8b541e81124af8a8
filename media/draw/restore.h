#pragma once
// Recovery after the back end lost its video memory: the surfaces are made
// again (from their files, or blank and marked bLostContent so that their
// owners draw them again) and every font re-renders its glyph sheets. The
// recovery never ends the game.
#include "media/draw/surface.h"

// Direct3D: runs on the main thread (WM_GAME_RESTORE) while the drawing thread
// waits. 1 when the device was reset and every listed surface rebuilt; 0 when
// it cannot be reset yet (nothing has been released then; the request comes
// again with the next failed present) or was not lost at all. DirectDraw: 1.
int DDRestoreSurface();

// DirectDraw: at the start of each frame, on the drawing thread. When the
// primary surface is lost, restores it, the back buffer and every lost surface
// of the table (pictures copied in again, blank ones marked bLostContent), puts
// the working palette back at 8 bits and lets the fonts re-render. Always true.
bool DDRestore();
